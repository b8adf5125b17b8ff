#pragma once
// Reading what the message recorder (message_recorder.cpp, preloaded into a
// real program) saw: the message boxes the program showed, in order.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

inline constexpr char kMessageLinePrefix[] = "message-box ";

struct RecordedMessage {
    QString title;
    QString text;
    int icon = -1;      // QMessageBox::Icon
    QList<int> buttons; // QMessageBox::StandardButton of each
};

// The messages found in a program's standard output.
inline QList<RecordedMessage> RecordedMessages(const QByteArray& output)
{
    QList<RecordedMessage> messages;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith(kMessageLinePrefix))
            continue;
        const QJsonObject object =
            QJsonDocument::fromJson(line.mid(int(sizeof kMessageLinePrefix) - 1)).object();
        RecordedMessage message;
        message.title = object.value(QStringLiteral("title")).toString();
        message.text = object.value(QStringLiteral("text")).toString();
        message.icon = object.value(QStringLiteral("icon")).toInt(-1);
        for (const QJsonValue& button : object.value(QStringLiteral("buttons")).toArray())
            message.buttons << button.toInt();
        messages << message;
    }
    return messages;
}

#ifdef MESSAGE_RECORDER
// Makes a program started with this environment load the recorder: the one
// the build made, or a copy of it at `recorder`.
inline void PreloadMessageRecorder(QProcessEnvironment& environment,
                                   const QString& recorder = QStringLiteral(MESSAGE_RECORDER))
{
    environment.insert(QStringLiteral("LD_PRELOAD"), recorder);
}
#endif
