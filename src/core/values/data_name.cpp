/*
 * Checks names that are to become data file names, compares and groups names the way case-blind
 * file systems do, and maps between names and their ".dat" files. CheckDataName runs its tests in
 * a fixed order and reports only the first one that fails.
 */
#include "core/values/data_name.h"

#include "core/values/ansi_text.h"
#include "core/values/layouts.h"

#include <QFile>

#include <algorithm>

namespace {

// Characters that the file systems the data came from refuse in a file name.
const QString kReservedCharacters = QStringLiteral("\\/:*?\"<>|");

} // namespace

Refusal CheckDataName(const QString& name, EntryKind kind)
{
    if (name.isEmpty())
        return Refusal(RefusalKind::EmptyName);
    if (std::any_of(name.begin(), name.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; }))
        return Refusal(RefusalKind::NameHasControl);
    if (std::any_of(name.begin(), name.end(), [](QChar ch) { return kReservedCharacters.contains(ch); }))
        return Refusal(RefusalKind::NameHasReserved);
    if (name.startsWith(QLatin1Char('.')))
        return Refusal(RefusalKind::NameBeginsWithPoint);
    if (kind == EntryKind::Rate && name.endsWith(QLatin1Char(' ')))
        return Refusal(RefusalKind::NameEndsInBlank);
    if (!ToAnsi(name))
        return Refusal(RefusalKind::NameNotAnsi);
    // The length is counted in bytes of the local file-name encoding with the suffix included, so
    // a 251-character ASCII name makes 255 bytes and passes, while 252 characters do not.
    if (QFile::encodeName(name + QStringLiteral(".dat")).size() > kMaxFileNameBytes)
        return Refusal(RefusalKind::NameTooLong);
    return Refusal();
}

bool IsSameFileName(QStringView a, QStringView b)
{
    // The size test comes first so that two keys are never built for names of different lengths;
    // folding never changes a name's length.
    return a.size() == b.size() && SameFileNameKey(a) == SameFileNameKey(b);
}

QString SameFileNameKey(QStringView name)
{
    QString key(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        key[i] = QChar(FoldAsciiLetter(name[i].unicode()));
    return key;
}

bool IsRefusedNameKey(QChar ch)
{
    static const QString refused = QStringLiteral("/\\<>?*:|");
    return refused.contains(ch) || !IsAnsiChar(ch.unicode());
}

std::optional<QString> DisplayNameOf(const QString& fileName)
{
    // For example, "Smith.dat" gives "Smith", and ".dat" alone gives nullopt.
    if (fileName.size() <= kDataSuffixChars)
        return std::nullopt;
    return fileName.left(fileName.size() - kDataSuffixChars);
}

QString DataFileOf(const QString& folder, const QString& name)
{
    return folder + name + QStringLiteral(".dat");
}
