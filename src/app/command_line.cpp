/*
 * Answers --help and --version itself and checks every other argument against Qt's own option
 * names. A flag, or an option with an attached value, is skipped; an option that takes a value
 * also skips the next argument; anything else ends with code 2 and a usage message on the error
 * stream. A failed write of an answer ends with 1 instead of 0.
 */
#include "app/command_line.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#ifndef FENDREL_VERSION
#error "FENDREL_VERSION must name the project version"
#endif

namespace {

constexpr char kUsage[] = "Usage: fendrel [--help | --version]\n";

constexpr char kHelp[] =
    "Tarvo Quillet: bills an office's clients for time.\n"
    "\n"
    "With no options it opens the program's window, or brings the copy that\n"
    "is running forward.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n"
    "\n"
    "Qt's standard options (-platform, -style, -session, ...) are passed to Qt.\n"
    "The data folder is $XDG_DATA_HOME/Tarvo Software/Quillet/ (by default\n"
    "~/.local/share/Tarvo Software/Quillet/). See fendrel(1).\n";

// Qt's own options, which QApplication takes from the same command line:
// those followed by a value, those without one, and those with `=value`.
// A single leading dash or two, as Qt accepts both.
constexpr std::string_view kQtOptionsWithValue[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle", "-session", "-style", "-stylesheet",
    "-display", "-geometry", "-name", "-title", "-visual",
};
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
constexpr std::string_view kQtOptionsWithAttachedValue[] = {"-style=", "-stylesheet=", "-qmljsdebugger="};

// Exact match of the whole option against any entry of a fixed array.
template <typename List>
bool Holds(const List& list, std::string_view option)
{
    return std::find(std::begin(list), std::end(list), option) != std::end(list);
}

// "-style=fusion" is skipped as one argument, while "-style" alone takes the next argument as its
// value.
bool HasAttachedValue(std::string_view option)
{
    return std::any_of(std::begin(kQtOptionsWithAttachedValue), std::end(kQtOptionsWithAttachedValue),
                       [option](std::string_view prefix) { return option.starts_with(prefix); });
}

// Writes the answer; a failed write (a closed or full output) ends with 1.
int Answer(std::FILE* stream, const char* text, int exitCode)
{
    std::fputs(text, stream);
    // fflush reports a failed write that fputs only buffered; ferror catches one that fputs
    // already met.
    return std::fflush(stream) == 0 && !std::ferror(stream) ? exitCode : 1;
}

int Refuse(std::FILE* err, const char* what, std::string_view argument)
{
    // For "-x" this prints "fendrel: unknown option '-x'", then the usage and a pointer to --help.
    std::fprintf(err, "fendrel: %s '%.*s'\n", what, int(argument.size()), argument.data());
    std::fputs(kUsage, err);
    std::fputs("Try 'fendrel --help' for more information.\n", err);
    std::fflush(err);
    return 2;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err)
{
    // Arguments are read in order and the first one decides, so with "--bogus --help" the program
    // refuses --bogus before it ever sees --help.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h")
            return Answer(out, (std::string(kUsage) + '\n' + kHelp).c_str(), 0);
        if (argument == "--version")
            return Answer(out, "fendrel " FENDREL_VERSION "\n", 0);

        // One dash is cut from a double-dash argument, so "--style" is matched as "-style"; --help
        // and --version were caught above.
        const std::string_view qt = argument.starts_with("--") ? argument.substr(1) : argument;
        if (Holds(kQtFlags, qt) || HasAttachedValue(qt))
            continue;
        if (Holds(kQtOptionsWithValue, qt)) {
            // An option that takes a value but comes last, such as a trailing -platform, is
            // refused rather than left for Qt.
            if (++i < argc)
                continue;
            return Refuse(err, "option needs a value:", argument);
        }
        return Refuse(err, argument.starts_with('-') ? "unknown option" : "unexpected argument", argument);
    }
    return std::nullopt;
}
