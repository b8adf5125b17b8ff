/*
 * Starts a benchmark's child process with posix_spawn, its environment given in full and its
 * output sent to a file, then waits for it and reports its wall-clock time and peak memory from
 * wait4. A caller takes the clock before Spawn and hands that time to Reap, so the figure covers
 * the spawn, the run and the reaping. OwnEnvironment turns this process's environ into the strings
 * Spawn takes.
 */
#include "bench_process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const char* output)
{
    // args and vars point into the callers' strings, so those must live until posix_spawn returns;
    // each array ends with the null pointer posix_spawn needs.
    std::vector<char*> args, vars;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& v : env)
        vars.push_back(const_cast<char*>(v.c_str()));
    vars.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so argv[0] must be a path.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), vars.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv.front().c_str());
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Ended Reap(pid_t pid, Clock::time_point start)
{
    Ended ended;
    struct rusage usage {};
    // A wait interrupted by a signal is tried again.
    while (::wait4(pid, &ended.status, 0, &usage) < 0 && errno == EINTR) {
    }
    ended.milliseconds = MillisecondsSince(start);
    // ru_maxrss is taken as kilobytes, so 9216 reads as 9 MB.
    ended.peakMegabytes = double(usage.ru_maxrss) / 1024.0;
    return ended;
}

std::vector<std::string> OwnEnvironment()
{
    std::vector<std::string> env;
    for (char** at = environ; *at; ++at)
        env.emplace_back(*at);
    return env;
}
