/*
 * Loads libarchive by its soname on the first call to Archive() and keeps the outcome for the rest
 * of the run. Load opens the library and fills one pointer for each call FENDREL_ARCHIVE_CALLS
 * names; Archive then hands out that table or throws CommandError. A failed load is not tried
 * again, so every later call throws the same reason.
 */
#include "cli/archive_library.h"

#include "cli/cli_error.h"

#include <dlfcn.h>
#include <optional>
#include <type_traits>

namespace {

constexpr char kArchiveLibrary[] = "libarchive.so.13";

// The loaded calls, or why there are none.
struct Loaded {
    std::optional<ArchiveCalls> calls;
    QString problem;
};

Loaded Load()
{
    void* handle = ::dlopen(kArchiveLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return {std::nullopt, QString::fromLocal8Bit(::dlerror())};
    ArchiveCalls calls;
    const char* missing = nullptr;
    // Casts each symbol to its member's own pointer type, and keeps only the first name that could
    // not be found for the message.
    const auto find = [&](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(handle, name));
        if (!call && !missing)
            missing = name;
    };
#define FENDREL_ARCHIVE_FIND(name) find(calls.name, "archive_" #name);
    FENDREL_ARCHIVE_CALLS(FENDREL_ARCHIVE_FIND)
#undef FENDREL_ARCHIVE_FIND
    if (missing)
        return {std::nullopt, QStringLiteral("%1 has no %2").arg(QLatin1String(kArchiveLibrary),
                                                                  QLatin1String(missing))};
    return {calls, {}};
}

} // namespace

const ArchiveCalls& Archive()
{
    static const Loaded loaded = Load();
    if (!loaded.calls)
        throw CommandError(QStringLiteral("libarchive, which backups are written and read with, "
                                          "cannot be loaded (%1).")
                               .arg(loaded.problem));
    return *loaded.calls;
}
