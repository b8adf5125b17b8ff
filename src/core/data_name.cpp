#include "core/data_name.h"

#include "core/ansi_text.h"
#include "core/data_file.h"
#include "core/file_calls.h"
#include "core/layouts.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// Hidden, so that no listing of the folder counts it, and fixed: the program
// runs one handler at a time in one copy, and a leftover from a stopped
// program is removed before the name is used again.
const QString kReplacementName = QStringLiteral(".replacing.tmp");

// Characters that the file systems the data came from refuse in a file name.
const QString kReservedCharacters = QStringLiteral("\\/:*?\"<>|");

} // namespace

DataNameProblem CheckDataName(const QString& name)
{
    if (name.isEmpty())
        return DataNameProblem::Empty;
    if (std::any_of(name.begin(), name.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; }))
        return DataNameProblem::Control;
    if (std::any_of(name.begin(), name.end(), [](QChar ch) { return kReservedCharacters.contains(ch); }))
        return DataNameProblem::Reserved;
    if (name.startsWith(QLatin1Char('.')))
        return DataNameProblem::LeadingDot;
    if (name.endsWith(QLatin1Char(' ')) || name.endsWith(QLatin1Char('.')))
        return DataNameProblem::TrailingBlankOrDot;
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
    case DataNameProblem::Control:
        return QStringLiteral("The name cannot hold a line break, a tab or another control "
                              "character.");
    case DataNameProblem::Reserved:
        return QStringLiteral("The name cannot hold any of the characters \\ / : * ? \" < > | .");
    case DataNameProblem::LeadingDot:
        return QStringLiteral("The name cannot begin with a point.");
    case DataNameProblem::TrailingBlankOrDot:
        return QStringLiteral("The name cannot end in a blank or a point.");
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
    // The file holds the new value whether or not its new name lasts through
    // a power cut; only that is at stake here.
    (void)FileCalls::SyncFolder(FolderOf(path));
}

void ReplaceDataFileContent(const QString& path, const QByteArray& content)
{
    const QString folder = FolderOf(path);
    const QByteArray temporary = QFile::encodeName(folder + kReplacementName);
    const QByteArray target = QFile::encodeName(path);

    // A link in the file's place would be replaced by a file and lost.
    if (LookAtDataFile(path).kind == DataEntry::Kind::Link)
        throw DataFileError(DataFileError::Action::Write, path, ELOOP);
    // The bytes must be on disk before the new file takes the old one's place.
    if (const int error = FileCalls::WriteFlushedFile(temporary, content, 0666))
        throw DataFileError(DataFileError::Action::Write, path, error);
    if (FileCalls::Rename(temporary, target) != 0) {
        const int error = errno;
        (void)FileCalls::Unlink(temporary);
        throw DataFileError(DataFileError::Action::Write, path, error);
    }
}

std::optional<QString> DisplayNameOf(const QString& fileName)
{
    if (fileName.size() <= kDataSuffixChars)
        return std::nullopt;
    return fileName.left(fileName.size() - kDataSuffixChars);
}

QString DataFileOf(const QString& folder, const QString& name)
{
    return folder + name + QStringLiteral(".dat");
}
