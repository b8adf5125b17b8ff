#include "core/values/data_name.h"

#include "core/values/ansi_text.h"
#include "core/values/layouts.h"

#include <QFile>

#include <algorithm>

namespace {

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
