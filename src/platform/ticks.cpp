/*
 * Reads the monotonic clock as wrapping 32-bit milliseconds and busy-waits on it, either on
 * TickCount or on any given tick source.
 */
#include "platform/ticks.h"

#include <time.h>

std::int32_t TickCount()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u
                  + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void PauseOn(std::int16_t durationMs, const std::function<std::int32_t()>& tick)
{
    const std::int32_t start = tick();
    // In 64 bits the sum cannot overflow; from a start near the 32-bit top, only a wrap can end
    // the wait.
    const std::int64_t end = static_cast<std::int64_t>(start) + durationMs;
    for (;;) {
        const std::int32_t now = tick();
        if (now > end || now < start)
            return;
    }
}

void Pause(std::int16_t durationMs)
{
    PauseOn(durationMs, TickCount);
}
