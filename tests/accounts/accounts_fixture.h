#pragma once
// The main window on a fresh data home, shown and active, with the sound cues
// recorded: what the tests of the accounts panels drive.

#include "accounts/client_panel.h"
#include "accounts/pick_list.h"
#include "accounts/staff_panel.h"
#include "app/edit.h"
#include "billing/time_entry_panel.h"
#include "core/values/money.h"
#include "platform/sound.h"
#include "support/file_layouts.h"
#include "support/ui_helpers.h"
#include "widgets/release_button.h"

#include <QByteArray>
#include <QListView>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

class AccountsFixture {
public:
    // Tot.dat holds `totalCents`, and TotalOutstanding with it.
    explicit AccountsFixture(qint64 totalCents = 0);
    ~AccountsFixture();

    ClientPanel* Client() const { return edit.ClientFrame; }
    StaffPanel* Staff() const { return edit.StaffFrame; }
    TimeEntryPanel* Entry() const { return edit.Picture1; }

    QString ClientFile(const QString& name) const { return home.ClientsPath() + name + ".dat"; }
    QString StaffFile(const QString& name) const { return home.StaffPath() + name + ".dat"; }
    QString TotalFile() const { return home.DataPath() + "Tot.dat"; }
    // Every file in the folder, hidden ones included: what a panel left behind.
    QStringList ClientFiles() const { return FilesIn(home.ClientsPath()); }
    QStringList StaffFiles() const { return FilesIn(home.StaffPath()); }

    int Asterisks() const;
    static QStringList FilesIn(const QString& folder);

    // Opens the pick list with a release on the Select button, hands it to
    // `answer`, and returns once it has closed. False when it never opened.
    bool WithPickList(QWidget* selectButton, const std::function<void(PickList*)>& answer);
    // Picks `name` with a left click on its item.
    void Pick(QWidget* selectButton, const QString& name);

    TempDataHome home;
    Edit edit;
    std::vector<SoundCue> cues;
};

// Types one character as a key press and release carrying it, whatever the
// keyboard layout (QTest types only Latin-1 keys).
void TypeCharacter(QWidget* widget, QChar ch);

// The item of a list with that text, clicked (pressed and released) with `button`.
void ClickItem(PickList* list, const QString& name, Qt::MouseButton button = Qt::LeftButton);

// The names a pick list shows, in order, and those of them selected.
QStringList ListedNames(const PickList* list);
QStringList SelectedNames(const PickList* list);
