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
#include <QProcess>

#include <cstdlib>

namespace {

// The longest hand-off file taken: far above any link a desktop opens, and
// within what one argument of a started program may hold (128 KiB on Linux)
// even when each character takes three bytes of UTF-8. A longer file is no
// link to open.
constexpr qint64 kLargestHandOff = qint64(1) << 15;

// The whole file, deleted once read; empty when nothing was handed over or the
// file cannot be used. A file that cannot be read, or is longer than any
// link, is left where it is.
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

} // namespace

int main(int, char**)
{
    // Qt is given no command line to read options from.
    char name[] = "zelk2";
    char* qtArgv[] = {name, nullptr};
    int qtArgc = 1;
    QApplication app(qtArgc, qtArgv);
    SetMessageTitle(QStringLiteral("TarvoLauncher"));
    SetAccessRefusedHandler([](const QString& message) {
        ShowLockMessage(message);
        // The lock message is the launcher's end, not a failure to report.
        std::_Exit(0);
    });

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
