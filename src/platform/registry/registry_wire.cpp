/*
 * Builds and parses the text of the registry's titles files and socket lines, with no I/O; each
 * encoder writes what the matching decoder accepts, and decoders skip a line or return nullopt on
 * anything malformed. Titles and tokens are percent-encoded, which leaves no blank or newline in
 * them.
 */
#include "platform/registry/registry_wire.h"

#include <QUrl>

namespace RegistryDetail {

namespace {

const char kNormalWord[] = "normal";
const char kMinimizedWord[] = "minimized";

} // namespace

QByteArray EncodeTitles(const QList<RegisteredWindow>& windows)
{
    QByteArray text;
    for (const RegisteredWindow& window : windows)
        text += QByteArray::number(window.id) + ' ' + QUrl::toPercentEncoding(window.title) + '\n';
    return text;
}

QList<RegisteredWindow> DecodeTitles(qint64 process, const QByteArray& text)
{
    QList<RegisteredWindow> windows;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype blank = line.indexOf(' ');
        // A line with no blank, or one starting with a blank, is skipped; the empty piece after
        // the final '\n' lands here too.
        if (blank <= 0)
            continue;
        bool ok = false;
        const quint64 id = line.left(blank).toULongLong(&ok);
        if (!ok)
            continue;
        // Everything after the first blank is the title, so the line "7 Report%20A" gives id 7 and
        // title "Report A".
        windows.append({process, id,
                        QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(blank + 1)))});
    }
    return windows;
}

QByteArray ShowRequest(quint64 id, ShowCommand command, const QString& activationToken)
{
    QByteArray line = "SHOW " + QByteArray::number(id) + ' '
                    + (command == ShowCommand::Normal ? kNormalWord : kMinimizedWord);
    const QByteArray token = QUrl::toPercentEncoding(activationToken);
    // Leaving the token off makes the line identical to the tokenless form, which
    // ShowRegisteredWindow compares against to decide whether to retry.
    if (!token.isEmpty() && token.size() <= kMaxTokenBytes)
        line += ' ' + token;
    return line;
}

QByteArray StatusRequest(quint64 id)
{
    return "STATE " + QByteArray::number(id);
}

std::optional<Request> ParseRequest(const QByteArray& line)
{
    const QList<QByteArray> words = line.split(' ');
    bool ok = false;
    // The id is read before the verb is looked at, so "STATE x" or a lone "SHOW" fails here.
    const quint64 id = words.size() >= 2 ? words[1].toULongLong(&ok) : 0;
    if (!ok)
        return std::nullopt;
    if (words[0] == "SHOW" && (words.size() == 3 || words.size() == 4)) {
        QString token;
        if (words.size() == 4) {
            // A trailing blank splits off an empty fourth word, as in "SHOW 1 normal ", which is
            // refused rather than read as no token.
            if (words[3].isEmpty())
                return std::nullopt;
            token = QString::fromUtf8(QByteArray::fromPercentEncoding(words[3]));
        }
        if (words[2] == kNormalWord)
            return Request{Request::Kind::Show, id, ShowCommand::Normal, token};
        if (words[2] == kMinimizedWord)
            return Request{Request::Kind::Show, id, ShowCommand::Minimized, token};
        return std::nullopt;
    }
    if (words[0] == "STATE" && words.size() == 2)
        return Request{Request::Kind::Status, id, ShowCommand::Normal, {}};
    return std::nullopt;
}

QByteArray StatusReply(const WindowStatus& status)
{
    return QByteArrayLiteral("STATE ") + (status.visible ? "1 " : "0 ")
         + (status.minimized ? "1 " : "0 ") + (status.active ? "1" : "0");
}

std::optional<WindowStatus> ParseStatusReply(const QByteArray& reply)
{
    const QList<QByteArray> words = reply.split(' ');
    if (words.size() != 4 || words[0] != "STATE")
        return std::nullopt;
    return WindowStatus{words[1] == "1", words[2] == "1", words[3] == "1"};
}

} // namespace RegistryDetail
