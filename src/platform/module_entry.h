#pragma once
// The program's modules: shared libraries under the program folder that each
// export one entry, a struct whose first member is the int version of the
// layout it was built against. Every module is opened, its entry found and
// its version checked by the one rule here; the module's own header names the
// entry's type and wraps these for it.

#include <QString>

struct ModuleKind {
    const char* file;      // under the program folder
    const char* entryName; // the one symbol the module exports
    int version;           // the entry's version this program needs
    const char* word;      // what the module is, for messages: "printing module"
};

// The entry of the module `kind` under `programFolder` (ending in '/'), loaded
// for the rest of the run with every symbol bound at once, so that a module
// that does not fit fails here and not part way through its work; nullptr
// with the reason in `problem` when it cannot be loaded, has no entry or is of
// another version. A refused module is closed again.
const void* LoadModuleEntry(const QString& programFolder, const ModuleKind& kind, QString* problem);

// `entry` when it is of kind.version; otherwise nullptr with the reason
// (naming the module's file `path`) in `problem`. `entry` may be nullptr: a
// module without the entry.
const void* AcceptedModuleEntry(const void* entry, const ModuleKind& kind, const QString& path,
                                QString* problem);
