// Loaded into a real program through LD_PRELOAD, it stands in for the user in
// front of the program's message boxes: each box that opens is written to
// standard output as one line, kMessageLinePrefix followed by the box's title,
// text, icon and buttons as JSON, and is then answered with OK. The program
// itself is the one that ships, unchanged.

#include "app/message_recorder.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void Record(QMessageBox* box)
{
    QJsonArray buttons;
    for (QAbstractButton* button : box->buttons())
        buttons.append(static_cast<int>(box->standardButton(button)));
    const QJsonObject message{{QStringLiteral("title"), box->windowTitle()},
                              {QStringLiteral("text"), box->text()},
                              {QStringLiteral("icon"), static_cast<int>(box->icon())},
                              {QStringLiteral("buttons"), buttons}};
    std::printf("%s%s\n", kMessageLinePrefix,
                QJsonDocument(message).toJson(QJsonDocument::Compact).constData());
    // The program may end the moment the box is answered.
    std::fflush(stdout);
}

void WatchForMessageBoxes()
{
    auto* timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, timer, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        Record(box);
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            ok->click();
        else
            box->close();
    });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(WatchForMessageBoxes)
