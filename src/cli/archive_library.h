#pragma once
// libarchive's calls, for the backups alone. The library is loaded by its
// soname when a backup is written or read, not at the program's start: with
// the compression and XML libraries it brings it is a third of what a
// start maps, and the commands that only read never use it.

#include <QString>

#include <archive.h>
#include <archive_entry.h>

// Every call the backups make, each named once: the table's member `name`
// is the library's archive_name, of its type.
#define FENDREL_ARCHIVE_CALLS(CALL)                                                          \
    CALL(entry_clear) CALL(entry_filetype) CALL(entry_free) CALL(entry_hardlink)             \
    CALL(entry_new) CALL(entry_pathname) CALL(entry_pathname_utf8) CALL(entry_set_filetype)  \
    CALL(entry_set_mtime) CALL(entry_set_pathname_utf8) CALL(entry_set_perm)                 \
    CALL(entry_set_size) CALL(entry_size) CALL(entry_size_is_set) CALL(entry_symlink)        \
    CALL(error_string) CALL(free) CALL(read_close) CALL(read_data) CALL(read_new)            \
    CALL(read_next_header) CALL(read_open) CALL(read_support_format_tar) CALL(set_error)     \
    CALL(write_add_filter_gzip) CALL(write_close) CALL(write_data) CALL(write_header)        \
    CALL(write_new) CALL(write_open_fd) CALL(write_set_format_pax_restricted)

struct ArchiveCalls {
#define FENDREL_ARCHIVE_MEMBER(name) decltype(&::archive_##name) name = nullptr;
    FENDREL_ARCHIVE_CALLS(FENDREL_ARCHIVE_MEMBER)
#undef FENDREL_ARCHIVE_MEMBER
};

// The library's calls, loaded at the first use and kept. Throws CommandError
// naming the library and why it cannot be loaded (missing, or lacking a call).
const ArchiveCalls& Archive();
