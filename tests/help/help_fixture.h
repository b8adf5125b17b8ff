#pragma once
// The main window on a fresh data home, shown and active, driven through its
// window as the desktop would: mouse moves and button releases land on the
// control that lies under the pointer.

#include "app/edit.h"
#include "help/help_panel.h"
#include "support/ui_helpers.h"

#include <QPoint>
#include <QString>

class HelpFixture {
public:
    HelpFixture();

    HelpPanel* Help() const { return edit.Helpframe; }
    QString Title() const { return Help()->HelpLabel[0]->text(); }
    QString Body() const { return Help()->HelpLabel[1]->text(); }

    // The control of the main window with that object name; fails the test
    // when there is none.
    QWidget* Control(const QString& name) const;

    // A mouse move to `at` inside `over` (its centre when null), with those
    // keys held. The move goes to the window, which hands it to whatever
    // control lies there.
    void MoveOver(QWidget* over, Qt::KeyboardModifiers keys = Qt::NoModifier, QPoint at = QPoint());
    void MoveOver(const QString& name, Qt::KeyboardModifiers keys = Qt::NoModifier,
                  QPoint at = QPoint());
    // Press and release of `button` at `at` inside `over`.
    void ClickOn(QWidget* over, Qt::MouseButton button, Qt::KeyboardModifiers keys = Qt::NoModifier,
                 QPoint at = QPoint());

    // Picks a client through ClientSelect and its pick list, with the pointer
    // left on the button.
    void PickClient(const QString& name);

    // The place in the window of `at` inside `over`; for a null `at`, the
    // middle of the part of `over` that shows.
    QPoint InWindow(QWidget* over, QPoint at) const;

    TempDataHome home;
    Edit edit;
};

// A point on a panel's own background, clear of its controls.
inline constexpr QPoint kBackground{2, 2};
