#include "core/actions/archive.h"

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/private_folder.h"
#include "core/values/layouts.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace {

QString MakeArchiveFolder(const QString& clientsFolder)
{
    const QString folder = clientsFolder + kArchiveFolderName;
    const QByteArray name = QFile::encodeName(folder.chopped(1));
    if (const int error = MakePrivateFolder(folder))
        throw DataFileError(DataFileError::Action::Write, folder, error);
    struct stat info {};
    if (FileCalls::LStat(name, &info) != 0)
        throw DataFileError(DataFileError::Action::Open, folder, errno);
    if (S_ISLNK(info.st_mode))
        throw DataFileError(DataFileError::Action::Open, folder, ELOOP);
    if (!S_ISDIR(info.st_mode))
        throw DataFileError(DataFileError::Action::Open, folder, ENOTDIR);
    return folder;
}

// The stem cut, whole characters at a time, so that the file name stays
// within what a folder takes.
QString FittingStem(QString stem, const QString& tail)
{
    while (!stem.isEmpty() && QFile::encodeName(stem + tail).size() > 255)
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem;
}

} // namespace

QString ArchivePathFor(const QString& clientsFolder, const QString& client, const QDateTime& moment)
{
    const QString folder = MakeArchiveFolder(clientsFolder);
    const QString when = moment.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    for (int number = 1;; ++number) {
        const QString tail = QStringLiteral(" ") + when
                           + (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString())
                           + QStringLiteral(".dat");
        const QString path = folder + FittingStem(client, tail) + tail;
        if (LookAtDataFile(path).kind == DataEntry::Kind::Missing)
            return path;
    }
}

void KeepInArchive(const QString& accountPath, const QString& archivePath,
                   const QByteArray& content)
{
    if (FileCalls::Link(QFile::encodeName(accountPath), QFile::encodeName(archivePath)) == 0)
        return;
    if (!FileCalls::KeepsNoSecondNames(errno))
        throw DataFileError(DataFileError::Action::Write, archivePath, errno);
    CreateDataFile(archivePath, content);
}

bool IsWorthArchiving(const QByteArray& accountFile)
{
    return accountFile != QByteArray(kClientHeaderBytes, '\0');
}

std::optional<ArchivedName> ParseArchiveName(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+) (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(?: \\(([2-9]|[1-9]\\d+)\\))?\\.dat$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime moment =
        QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    if (!moment.isValid())
        return std::nullopt;
    return ArchivedName{match.captured(1), moment};
}
