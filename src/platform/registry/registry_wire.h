#pragma once
// Inside the window registry: the bytes that programs exchange, with no I/O.
// A titles file holds a line "<id> <title>" a window, the title
// percent-encoded UTF-8 so that no title can break a line; lines that do not
// start with a number and a blank are passed over. On a socket a request is
// one line, "SHOW <id> normal|minimized [<token>]" or "STATE <id>", answered
// by one line: "OK", "NONE" when the program has no such window, "ERROR" for a
// request it does not understand, or "STATE <visible> <minimized> <active>" in
// 0s and 1s.
// The token of a SHOW is the activation token that the compositor asks for
// before it brings a window forward, percent-encoded; a program that predates
// it answers such a request "ERROR". The lines here carry no '\n'; the sender
// adds it.

#include "platform/registry/registry_base.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace RegistryDetail {

// The longest activation token a request carries, encoded: far above what
// compositors hand out (a few dozen characters); a longer one is not sent.
inline constexpr qsizetype kMaxTokenBytes = 512;

// The longest request line a server reads, and the most of an answer a client
// keeps.
inline constexpr qint64 kMaxRequestBytes = kMaxTokenBytes + 64;

inline constexpr char kReplyOk[] = "OK";
inline constexpr char kReplyNone[] = "NONE";
inline constexpr char kReplyError[] = "ERROR";

// The titles file for `windows` (their processes are not written).
QByteArray EncodeTitles(const QList<RegisteredWindow>& windows);

// The windows of `process` in a titles file's text.
QList<RegisteredWindow> DecodeTitles(qint64 process, const QByteArray& text);

// The request carries `activationToken` unless it is empty or too long.
QByteArray ShowRequest(quint64 id, ShowCommand command, const QString& activationToken = {});
QByteArray StatusRequest(quint64 id);

struct Request {
    enum class Kind { Show, Status };
    Kind kind = Kind::Status;
    quint64 id = 0;
    ShowCommand command = ShowCommand::Normal; // for Show only
    QString activationToken;                   // for Show only; empty for none
};

// A request line without its '\n' and outer blanks; nullopt for one that
// must be answered "ERROR".
std::optional<Request> ParseRequest(const QByteArray& line);

QByteArray StatusReply(const WindowStatus& status);

// The state in a "STATE" answer; nullopt for any other answer.
std::optional<WindowStatus> ParseStatusReply(const QByteArray& reply);

} // namespace RegistryDetail
