#pragma once
// The program's command button: it acts when a mouse button (any of them) that
// was pressed on it is released, wherever the pointer is then. Keyboard
// activation (Space, Enter) does nothing. The press action that screen readers
// and other assistive tools offer (a programmatic click) does what a release
// of the left button does.

#include <QPushButton>

class ReleaseButton : public QPushButton {
    Q_OBJECT
public:
    explicit ReleaseButton(const QString& caption, QWidget* parent = nullptr);

    // What the button acts on ("client", "charge rate"): a screen reader hears
    // the caption followed by it ("Add client"), since several buttons share
    // a caption. The caption shown stays as it is.
    void SetSubject(const QString& subject);
    // Sets the caption; the name a screen reader hears follows it. Hides
    // QAbstractButton::setText for that reason: call it on a ReleaseButton.
    void setText(const QString& caption);

signals:
    void Released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Name();

    bool pressed_ = false;
    QString subject_;
};
