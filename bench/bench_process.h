#pragma once
// Benchmarks that time whole processes, as a user runs them: starting one
// and reaping it with the system's own account of its peak memory.

#include "bench_support.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct Ended {
    double milliseconds = 0;
    double peakMegabytes = 0;
    int status = 0;
};

// Starts `argv` (argv[0] a path) with exactly `env`, its standard output into
// the file `output` (made afresh) and its errors thrown away; ends the
// benchmark when it cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const char* output = "/dev/null");
// Waits for `pid`: the time since `start` and its peak resident memory. The
// kernel starts a child's peak from its parent's size at the spawn, so a
// peak below the benchmark's own (about 9 MB) reads as that.
Ended Reap(pid_t pid, Clock::time_point start);
// This process's own environment, for a child that needs nothing else.
std::vector<std::string> OwnEnvironment();
