#pragma once
// Helpers for driving the real windows in tests: a temporary data home, modal
// windows answered from a timer, mouse releases on buttons; the file helpers
// come with them.

#include "support/test_files.h"

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

class Edit;

// A fresh data home: XDG_DATA_HOME points at a temporary folder and the shared
// paths (Global::DataPath, StaffPath, ClientsPath) are set up under it, folders
// made; XDG_RUNTIME_DIR points at a private folder inside it, so that the
// window registry holds only this test's windows. The previous values come
// back when it goes out of scope.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    QString Root() const { return dir_.path(); }
    QString DataPath() const;     // ends in '/'
    QString ClientsPath() const;  // ends in '/'
    QString StaffPath() const;    // ends in '/'

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
    QByteArray previousRuntime_;
    bool hadPreviousRuntime_ = false;
};

// Runs `answer` on the next modal window that opens (message box, pick list),
// polling from a timer; gives up quietly after `timeoutMs`. Use before the
// action that opens the window.
void AnswerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 5000);

// Text, title and icon of the last message box answered by one of these.
struct SeenMessage {
    QString title;
    QString text;
    int icon = -1; // QMessageBox::Icon
    int count = 0;
};

// Answers the next message box with OK (or Cancel / Esc) and records it.
void AcceptNextMessage(SeenMessage* seen = nullptr);
void CancelNextMessage(SeenMessage* seen = nullptr);
void EscapeNextMessage(SeenMessage* seen = nullptr);

// Presses and releases a mouse button on a widget, as a person would.
void PressRelease(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                  QPoint at = QPoint());

// Shows a top-level window and waits until it is active; a test failure when
// it does not become active.
void ShowActive(QWidget* window);

// Presses and releases the mouse `button` on `control`; while the modal window
// that opens is a `Window`, hands it to `inspect`, then closes it with `close`
// unless `inspect` already closed it. Any other modal window is closed at once.
// False when no `Window` became modal.
template <typename Window>
bool WithModalAfterRelease(QWidget* control, const std::function<void(Window*)>& inspect,
                           const std::function<void(Window*)>& close,
                           Qt::MouseButton button = Qt::LeftButton)
{
    bool opened = false;
    AnswerNextModal([&](QWidget* modal) {
        auto* window = qobject_cast<Window*>(modal);
        if (!window) {
            modal->close();
            return;
        }
        opened = true;
        inspect(window);
        if (window->isVisible())
            close(window);
    });
    PressRelease(control, button);
    return opened;
}

// The logical-pixel place of a control placed in twips (15 twips a pixel).
QRect PixelsOfTwips(int left, int top, int width, int height);
inline QRect PixelsOfTwips(const QRect& twips)
{
    return PixelsOfTwips(twips.x(), twips.y(), twips.width(), twips.height());
}

// The caption or text a control shows: a label's or button's caption, a text
// box's text; empty for anything else.
QString ControlText(const QWidget* widget);

