#include "core/data_name.h"

#include "core/ansi_text.h"
#include "core/data_file.h"
#include "core/layouts.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Hidden, so that no listing of the folder counts it, and fixed: the program
// runs one handler at a time in one copy, and a leftover from a stopped
// program is simply written over next time.
const QString kReplacementName = QStringLiteral(".replacing.tmp");

int WriteAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done,
                                    static_cast<size_t>(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (put == 0)
            return ENOSPC;
        done += put;
    }
    return 0;
}

void SyncFolder(const QString& folder)
{
    // Makes the new name last across a power cut; a failure costs only that.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}

} // namespace

DataNameProblem CheckDataName(const QString& name)
{
    if (name.isEmpty())
        return DataNameProblem::Empty;
    if (name.contains(QLatin1Char('/')))
        return DataNameProblem::Slash;
    if (name.contains(QChar(0)))
        return DataNameProblem::Nul;
    if (name.startsWith(QLatin1Char('.')))
        return DataNameProblem::LeadingDot;
    if (!ToAnsi(name))
        return DataNameProblem::NotAnsi;
    if (QFile::encodeName(name + QStringLiteral(".dat")).size() > kMaxFileNameBytes)
        return DataNameProblem::TooLong;
    return DataNameProblem::None;
}

bool IsRefusedNameKey(QChar ch)
{
    static const QString refused = QStringLiteral("/\\<>?*:|");
    return refused.contains(ch) || !IsAnsiChar(ch.unicode());
}

QString DataNameRefusal(DataNameProblem problem)
{
    switch (problem) {
    case DataNameProblem::None:
        return QString();
    case DataNameProblem::Empty:
        return QStringLiteral("Please enter a name.");
    case DataNameProblem::Slash:
        return QStringLiteral("The name cannot hold the character / .");
    case DataNameProblem::Nul:
        return QStringLiteral("The name cannot hold a NUL character.");
    case DataNameProblem::LeadingDot:
        return QStringLiteral("The name cannot begin with a point.");
    case DataNameProblem::TooLong:
        return QStringLiteral("The name is too long for a file name.");
    case DataNameProblem::NotAnsi:
        return QStringLiteral("The name holds a character that the data files cannot hold.");
    }
    return QString();
}

void ReplaceDataFile(const QString& path, Money value)
{
    ReplaceDataFileContent(path, EncodeMoney(value));
}

void ReplaceDataFileContent(const QString& path, const QByteArray& content)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    const QByteArray temporary = QFile::encodeName(folder + kReplacementName);
    const QByteArray target = QFile::encodeName(path);

    const auto fail = [&](int error) {
        (void)::unlink(temporary.constData());
        throw DataFileError(DataFileError::Action::Write, path, error);
    };

    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw DataFileError(DataFileError::Action::Write, path, errno);
    int error = WriteAll(fd, content);
    // The bytes must be on disk before the new file takes the old one's place.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        fail(error);
    if (::rename(temporary.constData(), target.constData()) != 0)
        fail(errno);
    SyncFolder(folder);
}
