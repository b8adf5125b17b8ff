#pragma once
// The clock in the main window's title: every two seconds the title is
// brought up to the present minute. It keeps ticking while the window is
// minimised or hidden.

#include <QObject>
#include <QString>
#include <functional>

class QTimer;
class QWidget;

class TitleClock : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 2000;
    using StampSource = std::function<QString()>;

    // Becomes a child of `window` and starts ticking. `stamp` gives the
    // present clock stamp (ClockStamp when empty).
    explicit TitleClock(QWidget* window, StampSource stamp = {});

    // The clock of `window`, or nullptr when it has none.
    static TitleClock* Of(const QWidget* window);

    // Retitles the window when the stamp differs from LastStamp.
    void Tick();

    QTimer* Timerclock = nullptr;
    // The stamp the clock last put into the title; empty until the first tick.
    QString LastStamp;

private:
    QWidget* window_;
    StampSource stamp_;
};
