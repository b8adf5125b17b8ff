/*
 * Finds, fills and reads back archive names for a client's old account file. ArchivePathFor makes
 * the archive folder through MakeArchiveFolder, then tries names built from the client, the moment
 * and a rising number until one is missing. KeepInArchive places the account file under that name,
 * as a second name or else as a copy. ParseArchiveName reads such a name back, and
 * IsWorthArchiving decides whether an account file is worth keeping at all.
 */
#include "core/actions/archive.h"

#include "core/disk/data_file.h"
#include "core/disk/file_calls.h"
#include "core/disk/open_data_set.h"
#include "core/disk/private_folder.h"
#include "core/values/data_path.h"
#include "core/values/layouts.h"

#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>

namespace {

// The archive folder, made when it is missing, beneath the clients folder
// held open: never a link, so that nothing is written outside the data set.
int MakeArchiveFolder(OpenDataSet& tree)
{
    const QString folder = DataFoldersIn(tree.DataFolder()).clients + kArchiveFolderName;
    const QByteArray clientsName = QFile::encodeName(kClientsFolder.chopped(1));
    const QByteArray name = QFile::encodeName(kArchiveFolderName.chopped(1));
    // Each folder is reached through the open data set, step by step beneath the data folder; a
    // negative descriptor means errno tells why.
    const int clients = tree.Folder(clientsName);
    if (clients < 0)
        throw DataFileError(DataFileError::Action::Write, folder, errno);
    // A non-zero result is the error number itself, thrown as a write failure of the archive
    // folder.
    if (const int error = MakePrivateFolderAt(clients, name))
        throw DataFileError(DataFileError::Action::Write, folder, error);
    const int archive = tree.Folder(clientsName + '/' + name);
    if (archive >= 0)
        return archive;
    // Any error but ENOTDIR is thrown as it is; ENOTDIR means something other than a folder stands
    // there, and looking at that entry without following it tells a link from anything else.
    if (errno != ENOTDIR)
        throw DataFileError(DataFileError::Action::Open, folder, errno);
    // A link in the folder's place is not opened: it is told as a link.
    struct stat info {};
    const bool link = FileCalls::FStatAt(clients, name, &info) == 0 && S_ISLNK(info.st_mode);
    throw DataFileError(DataFileError::Action::Open, folder, link ? ELOOP : ENOTDIR);
}

// The stem cut, whole characters at a time, so that the file name stays
// within what a folder takes.
QString FittingStem(QString stem, const QString& tail)
{
    // The 255 limit is measured in encoded bytes, so a name with many non-ASCII characters is cut
    // further than its character count suggests. A surrogate pair is chopped as one, so no half
    // character is left. An empty stem ends the loop even when the tail alone is too long.
    while (!stem.isEmpty() && QFile::encodeName(stem + tail).size() > 255)
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    return stem;
}

} // namespace

QString ArchivePathFor(OpenDataSet& tree, const QString& client, const QDateTime& moment)
{
    const int archive = MakeArchiveFolder(tree);
    const QString folder = DataFoldersIn(tree.DataFolder()).clients + kArchiveFolderName;
    const QString when = moment.toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    // The first try carries no number and the second adds " (2)". The loop ends only when a name
    // is found missing in the archive folder held open.
    for (int number = 1;; ++number) {
        const QString tail = QStringLiteral(" ") + when
                           + (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString())
                           + QStringLiteral(".dat");
        const QString file = FittingStem(client, tail) + tail;
        if (LookAtDataFile(Spot{archive, QFile::encodeName(file), folder + file}).kind
            == DataEntry::Kind::Missing)
            return folder + file;
    }
}

void KeepInArchive(const Spot& account, const Spot& archived, const QByteArray& content)
{
    // A second name needs no copy; a failure for any reason other than the file system lacking
    // second names is thrown rather than falling back.
    if (FileCalls::LinkAt(account.folder, account.name, archived.folder, archived.name) == 0)
        return;
    if (!FileCalls::KeepsNoSecondNames(errno))
        throw DataFileError(DataFileError::Action::Write, archived.path, errno);
    // Where second names are not kept, the archive gets a new file holding the content given.
    CreateDataFile(archived, content);
}

bool IsWorthArchiving(const QByteArray& accountFile)
{
    // Only the exact zero header that Add writes is passed over; a longer file, even one whose
    // header is zero, is kept.
    return accountFile != QByteArray(kClientHeaderBytes, '\0');
}

std::optional<ArchivedName> ParseArchiveName(const QString& fileName)
{
    // The number group accepts 2 to 9 or any number of two or more digits not starting with 0,
    // matching what ArchivePathFor adds, which never writes " (1)". The greedy first group takes
    // the client, and DotMatchesEverything lets it hold line breaks.
    static const QRegularExpression pattern(QStringLiteral(
        "^(.+) (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(?: \\(([2-9]|[1-9]\\d+)\\))?\\.dat$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    const QDateTime moment =
        QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    // A name with the right shape but an impossible date or time, such as month 13, gives nullopt
    // here.
    if (!moment.isValid())
        return std::nullopt;
    return ArchivedName{match.captured(1), moment};
}
