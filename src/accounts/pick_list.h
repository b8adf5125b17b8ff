#pragma once
// The pick list through which the user chooses an existing client, or staff
// member or department: a modal window listing the names in a data folder.
// The client and staff lists are this one class with a different setup.

#include "core/values/money.h"

#include "widgets/keyless_dialog.h"

#include <QString>
#include <QStringList>
#include <functional>

class QLineEdit;
class QListView;
class QPushButton;
class QStringListModel;

struct PickListSetup {
    const char* objectName;  // "ClientPicklist" or "StaffPicklist"
    int widthTwips;          // the window's width; the height is the same for both
    int listWidthTwips;
    QString folder;          // listed afresh at each opening
    QLineEdit* nameBox;      // receives the picked name
    QString* current;        // shared name of the pick
    Money* value;            // receives the first 8 bytes of the picked file
    std::function<void()> showSelected; // puts the panel into its selected state
    // For screen readers: the window ("Choose a client") and its list ("Clients").
    QString windowName;
    QString listName;
};

// The entries of a data folder listing: each file name without its last four
// characters, names too short to have them skipped, sorted without regard to
// letter case (names equal but for case in a stable order).
QStringList PickListNames(const QStringList& fileNames);

class PickList : public KeylessDialog {
    Q_OBJECT
public:
    explicit PickList(PickListSetup setup, QWidget* parent = nullptr);

    // Opens the window modally over `parent` (the main window) and returns
    // once it has closed; the window is gone by then. True when a name was picked.
    static bool Run(QWidget* parent, const PickListSetup& setup);

    // A view over the sorted names (a QStringListModel), one selected at most.
    QListView* List1 = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load();
    void Pick();
    bool List1_KeyPress(const QKeyEvent& key);

    PickListSetup setup_;
    QStringListModel* names_ = nullptr;
};
