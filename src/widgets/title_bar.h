#pragma once
// The title bar the program draws at the top of a frameless window: the
// window's title, and a close box that asks for the close as a compositor
// would, where the window's flags ask for a close button (as a window
// manager on X11 reads them). It offers nothing else: no maximize, no
// minimize, and a double click on it does nothing. Pressing and dragging it
// moves the window.

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QPalette;

// The bar's colours: a background with its partner text colour, both taken
// from the palette so that a dark palette gives a dark bar.
struct TitleBarColours {
    QColor background;
    QColor text;
};
TitleBarColours TitleBarColoursFor(const QPalette& palette, bool active);

class TitleBar : public QWidget {
public:
    // The bar's height in pixels; the close box is a square of this side at
    // the right end.
    static constexpr int kHeight = 28;

    // Becomes a child of `window`, across its top, and follows its title,
    // width and activation.
    explicit TitleBar(QWidget* window);

    // The bar of `window`, or nullptr when it has none.
    static TitleBar* Of(const QWidget& window);
    // True when `window` carries a bar whose close box is at `pos` (in the
    // window's coordinates).
    static bool CloseBoxAt(const QWidget& window, const QPoint& pos);

    QString Title() const { return title_; }
    // nullptr on a window whose flags ask for no close button.
    QAbstractButton* CloseBox() const { return closeBox_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FollowWindow();

    QWidget* window_;
    QAbstractButton* closeBox_ = nullptr;
    QString title_;
    // Where the left button went down on the bar; (-1, -1) when it is up.
    QPoint pressedAt_{-1, -1};
};
