#pragma once
#include "widgets/controls.h"

#include <QCursor>
#include <QLabel>

// A label that acts like a link: a left-button press and release on it is a click.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent);

signals:
    void Clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The program's own pointing hand: 32 x 32, hot spot on the fingertip.
QCursor HandCursor();

// The panel that holds the "Web Site" link; a click hands the maker's web
// address to the launcher program.
class LinkPanel : public Panel {
    Q_OBJECT
public:
    explicit LinkPanel(QWidget* parent);

    LinkLabel* WebLink = nullptr;

private:
    void WebLinkClick();
};
