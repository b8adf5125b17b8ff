/*
 * Keeps a window's title carrying a clock stamp. The constructor parents itself and a repeating
 * timer to the window, so both live and die with it; each timeout calls Tick, which asks the stamp
 * source for the present stamp and rewrites the title only when it differs from the stamp last
 * written.
 */
#include "widgets/title_clock.h"

#include "core/values/clock_stamp.h"
#include "core/values/global.h"

#include <QTimer>
#include <QWidget>

TitleClock::TitleClock(QWidget* window, StampSource stamp)
    : QObject(window), window_(window), stamp_(std::move(stamp))
{
    setObjectName(QStringLiteral("TitleClock"));
    // An empty source falls back to ClockStamp, so Tick can always call stamp_ without checking
    // it.
    if (!stamp_)
        stamp_ = [] { return ClockStamp(); };
    Timerclock = new QTimer(this);
    Timerclock->setObjectName(QStringLiteral("Timerclock"));
    Timerclock->setInterval(kIntervalMs);
    connect(Timerclock, &QTimer::timeout, this, &TitleClock::Tick);
    Timerclock->start();
}

TitleClock* TitleClock::Of(const QWidget* window)
{
    return window->findChild<TitleClock*>(QStringLiteral("TitleClock"), Qt::FindDirectChildrenOnly);
}

void TitleClock::Tick()
{
    const QString stamp = stamp_();
    if (stamp == LastStamp)
        return;
    LastStamp = stamp;
    window_->setWindowTitle(WindowTitleWithStamp(Global::AppTitle, stamp));
}
