#pragma once
// A text box that lets its owner see each typed character before the box does,
// so that a refused character never reaches it, and each key release after.

#include <QLineEdit>
#include <functional>

class QKeyEvent;

// The characters a key press types, with the codes the program's filters
// expect: Enter is "\r", Backspace "\b", Ctrl with a letter gives the control
// character of that letter (Ctrl+V is character 22), whatever text the
// platform put into the event. Keys that type nothing (arrows, Tab, Delete,
// function keys) give "".
QString TypedCharacters(const QKeyEvent& event);

class KeyFilterBox : public QLineEdit {
    Q_OBJECT
public:
    // Gets the typed characters of a key press; returns true to drop them.
    using KeyPressHandler = std::function<bool(const QString& typed)>;

    KeyFilterBox(QWidget* parent, const char* name, const QRect& twips, int maxLength);

    void SetKeyPress(KeyPressHandler handler) { keyPress_ = std::move(handler); }
    void SetKeyUp(std::function<void()> handler) { keyUp_ = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    KeyPressHandler keyPress_;
    std::function<void()> keyUp_;
};
