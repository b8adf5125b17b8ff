#pragma once
// libarchive's calls, for the backups alone. The library is loaded by its
// soname when a backup is written or read, not at the program's start: with
// the compression and XML libraries it brings it is a third of what a
// start maps, and the commands that only read never use it.

#include <QString>

#include <archive.h>
#include <archive_entry.h>

// Every call the backups make, each named once: the table's members carry
// the library's own names and types.
#define FENDREL_ARCHIVE_CALLS(CALL)                                                              \
    CALL(archive_entry_clear) CALL(archive_entry_filetype) CALL(archive_entry_free)               \
    CALL(archive_entry_hardlink) CALL(archive_entry_new) CALL(archive_entry_pathname)             \
    CALL(archive_entry_pathname_utf8) CALL(archive_entry_set_filetype)                            \
    CALL(archive_entry_set_mtime) CALL(archive_entry_set_pathname_utf8)                           \
    CALL(archive_entry_set_perm) CALL(archive_entry_set_size) CALL(archive_entry_size)            \
    CALL(archive_entry_size_is_set) CALL(archive_entry_symlink) CALL(archive_error_string)        \
    CALL(archive_free) CALL(archive_read_close) CALL(archive_read_data) CALL(archive_read_new)     \
    CALL(archive_read_next_header) CALL(archive_read_open) CALL(archive_read_support_format_tar)   \
    CALL(archive_set_error) CALL(archive_write_add_filter_gzip) CALL(archive_write_close)          \
    CALL(archive_write_data) CALL(archive_write_header) CALL(archive_write_new)                   \
    CALL(archive_write_open_fd) CALL(archive_write_set_format_pax_restricted)

struct ArchiveCalls {
#define FENDREL_ARCHIVE_MEMBER(name) decltype(&::name) name = nullptr;
    FENDREL_ARCHIVE_CALLS(FENDREL_ARCHIVE_MEMBER)
#undef FENDREL_ARCHIVE_MEMBER
};

// The library's calls, loaded at the first use and kept. Throws CommandError
// naming the library and why it cannot be loaded (missing, or lacking a call).
const ArchiveCalls& Archive();
