#pragma once
// The program's command button: it acts when a mouse button (any of them) that
// was pressed on it is released, wherever the pointer is then. Keyboard
// activation (Space, Enter) does nothing.

#include <QPushButton>

class ReleaseButton : public QPushButton {
    Q_OBJECT
public:
    explicit ReleaseButton(const QString& caption, QWidget* parent = nullptr);

signals:
    void Released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool pressed_ = false;
};
