// The launcher: takes the link that the billing program left in the data
// folder's hand-off file, deletes the file and asks the desktop to open the
// link. It reads no arguments, shows nothing but the lock message, and always
// ends with 0: nobody waits for its result.

#include "core/actions/hand_off.h"
#include "core/disk/data_file.h"
#include "core/disk/private_folder.h"
#include "core/values/ansi_text.h"
#include "core/values/data_path.h"
#include "platform/folders.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QList>
#include <QProcess>

#include <cstdio>
#include <cstdlib>

namespace {

// The longest hand-off file taken: far above any link a desktop opens, and
// within what one argument of a started program may hold (128 KiB on Linux)
// even when each character takes three bytes of UTF-8. A longer file is no
// link to open.
constexpr qint64 kLargestHandOff = qint64(1) << 15;

// The whole file, deleted once read; empty when nothing was handed over or the
// file cannot be used. A file that cannot be read, is longer than any link or
// is not one link to the opener is left where it is.
QByteArray TakeHandOff(const QString& path)
{
    try {
        OpenDataFile(path);
        DataSlot& file = Slot(1);
        const qint64 length = file.Length();
        if (length > kLargestHandOff) {
            CloseAllSlots();
            return {};
        }
        const QByteArray bytes = length > 0 ? file.Read(length) : QByteArray();
        CloseAllSlots();
        if (!IsOneLink(bytes)) {
            std::fputs("zelk2: the hand-off file holds no single link to open (a NUL byte, or a"
                       " leading \"-\"); it is left in place and nothing is opened\n",
                       stderr);
            return {};
        }
        try {
            RemoveDataFile(path);
        } catch (const DataFileError&) {
            // The link is read: a file that cannot be deleted does not keep
            // it from being opened.
        }
        return bytes;
    } catch (const DataFileError&) {
        CloseAllSlots();
        return {};
    }
}

// What Qt says while it looks for a display, held back so that a launcher
// without one says a single line of its own.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
QList<HeldMessage> heldMessages;

void HoldOrGiveUp(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Nothing can be shown or opened without a display; nobody waits for
        // the launcher's result, so this is no failure to report either.
        std::fputs("zelk2: no display could be reached (DISPLAY, WAYLAND_DISPLAY); nothing is"
                   " opened\n",
                   stderr);
        std::_Exit(0);
    }
    heldMessages.append({type, QByteArray(context.category), text});
}

} // namespace

int main(int, char**)
{
    // Qt is given no command line to read options from.
    char name[] = "zelk2";
    char* qtArgv[] = {name, nullptr};
    int qtArgc = 1;
    const QtMessageHandler previousHandler = qInstallMessageHandler(HoldOrGiveUp);
    QApplication app(qtArgc, qtArgv);
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& held : std::as_const(heldMessages))
        qt_message_output(held.type, QMessageLogContext(nullptr, 0, nullptr, held.category.constData()),
                          held.text);
    SetMessageTitle(QStringLiteral("TarvoLauncher"));
    SetAccessRefusedHandler([](const QString& message) {
        ShowLockMessage(message);
        // The lock message is the launcher's end, not a failure to report.
        std::_Exit(0);
    });

    if (const QString variable = UndecodableDataHomeVariable(); !variable.isEmpty()) {
        std::fprintf(stderr, "zelk2: %s\n", qPrintable(UndecodableDataHomeMessage(variable)));
        return 0;
    }
    const QString dataPath = BuildDataPath(SpecialFolderPath(kAppDataFolder), LogonUserName());
    const QByteArray link = TakeHandOff(dataPath + kHandOffFileName);
    if (link.isEmpty())
        return 0;

    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The link is one argument of a program started directly: no shell ever
    // sees it, whatever characters it holds.
    (void)QProcess::startDetached(QStringLiteral("xdg-open"), {FromAnsi(link)});
    return 0;
}
