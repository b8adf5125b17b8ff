#pragma once
// The billing program's command line, read before anything else runs: no
// display connection, no data folder, no look for a running copy. The program
// takes no arguments of its own but --help and --version; Qt's standard
// options (-platform, -style, -session, ...) are left to Qt as ever.

#include <cstdio>
#include <optional>

// The exit code when the command line has been answered on `out` or `err`
// (--help and --version: 0; anything the program does not know: 2, with a
// short usage on `err`), or nothing when the program starts as usual.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out = stdout,
                                     std::FILE* err = stderr);
