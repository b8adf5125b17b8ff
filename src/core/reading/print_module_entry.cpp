/*
 * Packs the printing module's file, entry name and version into one ModuleKind for the shared
 * module loader and casts the entry it returns back to PrintEntry. The static_assert keeps the
 * version where the loader reads it.
 */
#include "core/reading/print_module_entry.h"

#include "platform/module_entry.h"

#include <cstddef>
#include <type_traits>

namespace {

// The loader reads the version as the entry's first member.
static_assert(std::is_standard_layout_v<PrintEntry> && offsetof(PrintEntry, version) == 0);

constexpr ModuleKind kPrintModule{kPrintModuleFile, kPrintEntryName, kPrintEntryVersion,
                                  "printing module"};

} // namespace

const PrintEntry* AcceptedPrintEntry(const PrintEntry* entry, const QString& path, QString* problem)
{
    return static_cast<const PrintEntry*>(AcceptedModuleEntry(entry, kPrintModule, path, problem));
}

const PrintEntry* LoadPrintEntry(const QString& programFolder, QString* problem)
{
    return static_cast<const PrintEntry*>(LoadModuleEntry(programFolder, kPrintModule, problem));
}
