/*
 * Writes and reads a backup as a gzip-compressed pax tar through the libarchive calls loaded at
 * run time. Writing hands libarchive the open descriptor and lets it compress. Reading keeps gzip
 * away from libarchive: Inflater reads the file and inflates it with zlib, and ReadInflated feeds
 * those bytes to libarchive as its read callback. Each entry is checked before it is passed on: no
 * links, only files and folders, an allowed path, no repeats and a bounded size. After the last
 * entry the stream is inflated to its end, so a bad trailer still refuses the whole archive.
 */
#include "cli/backup_archive.h"

#include "cli/archive_library.h"
#include "cli/cli_error.h"
#include "core/disk/data_slot.h"

#include <QDateTime>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <zlib.h>

namespace {

// A handle exists only after Archive() has succeeded, so the call here finds the table that was
// kept.
struct ArchiveFree {
    void operator()(archive* handle) const { Archive().free(handle); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveFree>;

struct EntryFree {
    void operator()(archive_entry* entry) const { Archive().entry_free(entry); }
};

// Falls back to a fixed text when libarchive has no message for the handle.
QString ErrorOf(archive* handle)
{
    const char* text = Archive().error_string(handle);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// Each refusal while reading goes through here, so all of them name the backup in the same words.
[[noreturn]] void Refuse(const QString& path, const QString& why)
{
    throw CommandError(QStringLiteral("The backup \"%1\" cannot be used: %2.").arg(path, why));
}

// The entry's path as a backup names it: a folder's ends in '/'. Empty when
// it has none that reads as UTF-8.
QString PathOf(archive_entry* entry)
{
    // A null result, returned for a name that is not UTF-8, gives an empty path.
    const char* raw = Archive().entry_pathname_utf8(entry);
    if (!raw)
        return {};
    QString path = QString::fromUtf8(raw);
    // A tar may store a folder with or without its closing slash; adding one makes "a" and "a/"
    // both read as "a/".
    if (Archive().entry_filetype(entry) == AE_IFDIR && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The archive's gzip stream, inflated for libarchive as it asks. libarchive
// does not hold the stream against the checksum and length at its end;
// zlib does, so the stream is inflated here, and to its very end.
class Inflater {
public:
    // Both buffers hold 64 KiB.
    explicit Inflater(int fd) : fd_(fd), in_(1 << 16, Qt::Uninitialized), out_(1 << 16, Qt::Uninitialized)
    {
        // 15 + 16: a gzip wrapper and its trailer, nothing else.
        if (inflateInit2(&stream_, 15 + 16) != Z_OK)
            problem_ = QStringLiteral("out of memory");
    }
    ~Inflater() { inflateEnd(&stream_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    const QString& Problem() const { return problem_; }

    // The next inflated bytes in `*data`: their count, 0 at the end of the
    // stream, -1 with Problem() set.
    la_ssize_t Next(const void** data)
    {
        // Once a problem is recorded, every later call fails at once without touching zlib.
        if (!problem_.isEmpty())
            return -1;
        *data = out_.constData();
        // Each call refills the output buffer from its start, so the bytes handed out last time
        // are valid only until the next call.
        stream_.next_out = reinterpret_cast<Bytef*>(out_.data());
        stream_.avail_out = uInt(out_.size());
        // Loops until some output has been produced or the stream has ended, reading more input
        // whenever zlib has used all it had.
        while (!ended_ && stream_.avail_out == uInt(out_.size())) {
            if (stream_.avail_in == 0 && !FillInput())
                return -1;
            const int status = inflate(&stream_, Z_NO_FLUSH);
            if (status == Z_STREAM_END)
                ended_ = true;
            else if (status == Z_BUF_ERROR && stream_.avail_in == 0 && inputEnded_)
                return Fail(QStringLiteral("it ends before its last byte"));
            else if (status != Z_OK && status != Z_BUF_ERROR)
                return Fail(stream_.msg ? QString::fromLatin1(stream_.msg) : QStringLiteral("bad data"));
        }
        // For example, 40000 bytes of room left out of 65536 gives 25536 bytes handed to
        // libarchive.
        return la_ssize_t(out_.size() - stream_.avail_out);
    }

    // Inflates what libarchive left unread (the tar's closing blocks) to the
    // stream's end, which zlib holds against its checksum, and makes sure
    // nothing follows it. False with Problem() set when the stream is not whole.
    bool Finish()
    {
        const void* ignored = nullptr;
        // got starts at 1 so the loop runs; it stops at 0 (the stream's end) or -1 (a problem).
        for (la_ssize_t got = 1; got > 0;)
            got = Next(&ignored);
        if (!problem_.isEmpty())
            return false;
        // After the stream's end, zlib may still hold unread input; that means bytes follow the
        // trailer. With none held, one more read must return nothing. If that read fails, its own
        // problem stays the one reported, because Fail keeps the first.
        if (stream_.avail_in == 0 && FillInput() && stream_.avail_in == 0)
            return true;
        Fail(QStringLiteral("more follows its end"));
        return false;
    }

private:
    // Reads more of the file; false with Problem() set when that fails.
    bool FillInput()
    {
        // The read is retried when a signal interrupts it.
        ssize_t got;
        do
            got = ::read(fd_, in_.data(), size_t(in_.size()));
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            Fail(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // A read of zero bytes marks the file's end, which Next uses to tell a cut stream apart
        // from one that needs more input.
        inputEnded_ = got == 0;
        stream_.next_in = reinterpret_cast<Bytef*>(in_.data());
        stream_.avail_in = uInt(got);
        return true;
    }
    la_ssize_t Fail(const QString& problem)
    {
        // The first problem wins; later ones do not replace it.
        if (problem_.isEmpty())
            problem_ = problem;
        return -1;
    }

    int fd_;
    QByteArray in_;
    QByteArray out_;
    z_stream stream_ {};
    bool ended_ = false;
    bool inputEnded_ = false;
    QString problem_;
};

// libarchive's read callback, whose client data is the Inflater. A failure is copied into
// libarchive's error so that ErrorOf reports the Inflater's reason.
la_ssize_t ReadInflated(archive* handle, void* inflater, const void** data)
{
    Inflater& from = *static_cast<Inflater*>(inflater);
    const la_ssize_t got = from.Next(data);
    if (got < 0)
        Archive().set_error(handle, EILSEQ, "%s", from.Problem().toUtf8().constData());
    return got;
}

// Closes the descriptor on every way out of ReadBackupArchive, throws included; a negative
// descriptor is skipped.
struct FdClose {
    int fd;
    ~FdClose()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// The gzip filter and pax format are set on the writer before it is opened on fd. The first step
// that fails is reported through `fail`, which always throws.
void WriteBackupArchive(int fd, const QString& path, const std::vector<BackupFile>& files)
{
    const auto fail = [&](const QString& why) {
        throw CommandError(QStringLiteral("The backup \"%1\" could not be written: %2.").arg(path, why));
    };
    ArchivePtr writer(Archive().write_new());
    if (!writer || Archive().write_add_filter_gzip(writer.get()) != ARCHIVE_OK
        || Archive().write_set_format_pax_restricted(writer.get()) != ARCHIVE_OK
        || Archive().write_open_fd(writer.get(), fd) != ARCHIVE_OK)
        fail(writer ? ErrorOf(writer.get()) : QStringLiteral("out of memory"));
    // One entry object is reused; clearing it for each file keeps no field of the previous one.
    const std::unique_ptr<archive_entry, EntryFree> entry(Archive().entry_new());
    // Every entry gets the same time: the moment of writing.
    const time_t now = QDateTime::currentSecsSinceEpoch();
    for (const BackupFile& file : files) {
        Archive().entry_clear(entry.get());
        Archive().entry_set_pathname_utf8(entry.get(), file.path.toUtf8().constData());
        Archive().entry_set_filetype(entry.get(), file.IsFolder() ? AE_IFDIR : AE_IFREG);
        Archive().entry_set_perm(entry.get(), file.IsFolder() ? 0755 : 0644);
        // A folder is given size 0 and no data.
        Archive().entry_set_size(entry.get(), file.IsFolder() ? 0 : file.bytes.size());
        Archive().entry_set_mtime(entry.get(), now, 0);
        if (Archive().write_header(writer.get(), entry.get()) != ARCHIVE_OK)
            fail(ErrorOf(writer.get()));
        // An empty file needs no data call. A write that returns fewer bytes than asked counts as
        // failure.
        if (!file.IsFolder() && !file.bytes.isEmpty()
            && Archive().write_data(writer.get(), file.bytes.constData(), size_t(file.bytes.size()))
                   != file.bytes.size())
            fail(ErrorOf(writer.get()));
    }
    // Closing writes the tar's end and the gzip trailer; only then are the bytes flushed to the
    // disk.
    if (Archive().write_close(writer.get()) != ARCHIVE_OK)
        fail(ErrorOf(writer.get()));
    if (::fdatasync(fd) != 0)
        fail(QString::fromLocal8Bit(strerror(errno)));
}

void ReadBackupArchive(const QString& path, const std::function<void(BackupFile&&)>& take)
{
    const FdClose file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        Refuse(path, QString::fromLocal8Bit(std::strerror(errno)));
    Inflater inflater(file.fd);
    ArchivePtr reader(Archive().read_new());
    if (!reader || Archive().read_support_format_tar(reader.get()) != ARCHIVE_OK)
        Refuse(path, reader ? ErrorOf(reader.get()) : QStringLiteral("out of memory"));
    // Only a read callback is given, with no open or close callback, so the Inflater owns all
    // reading of the file.
    if (Archive().read_open(reader.get(), &inflater, nullptr, &ReadInflated, nullptr) != ARCHIVE_OK)
        Refuse(path, QStringLiteral("it is damaged or cut short (%1)").arg(ErrorOf(reader.get())));
    // Collects each name handed over, so a repeated path is refused.
    QSet<QString> seen;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = Archive().read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        if (status != ARCHIVE_OK)
            Refuse(path, QStringLiteral("it is damaged or cut short (%1)").arg(ErrorOf(reader.get())));
        // `name` is the normalized path used for the checks; `shown` is the path as stored, used
        // in messages.
        const QString name = PathOf(entry);
        const QString shown = QString::fromUtf8(Archive().entry_pathname(entry));
        // A link of any form is refused before any other check.
        if (Archive().entry_hardlink(entry) || Archive().entry_symlink(entry)
            || Archive().entry_filetype(entry) == AE_IFLNK)
            Refuse(path, QStringLiteral("it holds a link at \"%1\"").arg(shown));
        const bool folder = Archive().entry_filetype(entry) == AE_IFDIR;
        if (!folder && Archive().entry_filetype(entry) != AE_IFREG)
            Refuse(path, QStringLiteral("\"%1\" is neither a file nor a folder").arg(shown));
        // PathOf ends a folder's name in '/', so this refuses a file entry whose stored name ends
        // in '/'.
        if (!IsBackupPath(name) || folder != name.endsWith(QLatin1Char('/')))
            Refuse(path, QStringLiteral("it holds \"%1\", which is not a file of a data set").arg(shown));
        if (seen.contains(name))
            Refuse(path, QStringLiteral("it holds \"%1\" twice").arg(shown));
        seen.insert(name);
        // A header with no size set is taken as size 0.
        const la_int64_t size =
            Archive().entry_size_is_set(entry) ? Archive().entry_size(entry) : 0;
        // The size is bounded before the buffer below is allocated. A folder must carry no data.
        if (size < 0 || size > kLargestDataFile || (folder && size != 0))
            Refuse(path, QStringLiteral("\"%1\" is larger than a data file may be").arg(shown));
        BackupFile file{name, QByteArray(qsizetype(size), Qt::Uninitialized)};
        qsizetype done = 0;
        // read_data may return less than asked, so it is called until the entry is whole. A return
        // of 0 before then means the data is shorter than the header said.
        while (done < file.bytes.size()) {
            const la_ssize_t got = Archive().read_data(reader.get(), file.bytes.data() + done,
                                                     size_t(file.bytes.size() - done));
            if (got <= 0)
                Refuse(path, QStringLiteral("it is damaged or cut short at \"%1\" (%2)")
                                 .arg(shown, got < 0 ? ErrorOf(reader.get())
                                                     : QStringLiteral("it ends early")));
            done += got;
        }
        // An exception thrown by `take` leaves through this function unchanged.
        take(std::move(file));
    }
    // libarchive stops reading at the tar's end blocks. Finish then inflates the rest, so a wrong
    // checksum or trailing bytes are refused even after every entry has been handed over.
    if (Archive().read_close(reader.get()) != ARCHIVE_OK)
        Refuse(path, QStringLiteral("it is damaged or cut short (%1)").arg(ErrorOf(reader.get())));
    if (!inflater.Finish())
        Refuse(path, QStringLiteral("it is damaged or cut short (%1)").arg(inflater.Problem()));
}
