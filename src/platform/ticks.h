#pragma once
// The tick count and the short busy wait built on it.

#include <cstdint>
#include <functional>

// Milliseconds of a monotonic clock, taken as a signed 32-bit number (it wraps).
std::int32_t TickCount();

// Busy-waits until the tick count passes start + duration, or until it reads
// lower than the start (the counter wrapped). Does not sleep.
void Pause(std::int16_t durationMs);

// Pause on another clock; for checking the wait's rule.
void PauseOn(std::int16_t durationMs, const std::function<std::int32_t()>& tick);
