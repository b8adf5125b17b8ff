/*
 * Builds the data folder path and converts between full paths and relative names inside that
 * folder. RelativeTo strips the folder prefix, encodes the rest in the local 8-bit encoding and
 * accepts it only if IsInsideName does; PathOf reverses the conversion.
 */
#include "core/values/data_path.h"

#include <QFile>

QString DataPathWithin(const QString& specialFolder, const QString& userName,
                       const QString& fallbackRoot)
{
    const QString root = specialFolder != QLatin1String("<bad>")
                             ? specialFolder + QLatin1Char('/')
                             : fallbackRoot
                                   + (userName.isEmpty() ? QStringLiteral("All Users") : userName)
                                   + QStringLiteral("/.local/share/");
    return root + QStringLiteral("Tarvo Software/Quillet/");
}

bool IsInsideName(const QByteArray& relative)
{
    if (relative.isEmpty() || relative.contains('\0'))
        return false;
    // Part by part, without copying: every recalculated file passes here twice.
    const QByteArrayView whole(relative);
    // The bound is <= so that a trailing '/' yields a last, empty part and is refused: "a/",
    // "a//b" and "/a" all fail.
    for (qsizetype start = 0; start <= whole.size();) {
        qsizetype end = whole.indexOf('/', start);
        if (end < 0)
            end = whole.size();
        const QByteArrayView part = whole.sliced(start, end - start);
        if (part.isEmpty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::optional<QByteArray> RelativeTo(const QString& dataFolder, const QString& path)
{
    // This is a plain prefix test; a path equal to the folder leaves an empty name, which
    // IsInsideName refuses.
    if (!path.startsWith(dataFolder))
        return std::nullopt;
    // As QFile::encodeName, without a copy of the rest of the path first.
    QByteArray relative = QStringView(path).sliced(dataFolder.size()).toLocal8Bit();
    if (!IsInsideName(relative))
        return std::nullopt;
    return relative;
}

QString PathOf(const QString& dataFolder, const QByteArray& relative)
{
    return dataFolder + QFile::decodeName(relative);
}
