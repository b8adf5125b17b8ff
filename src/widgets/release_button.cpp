#include "widgets/release_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

bool BehindModalWindow(const QWidget& widget)
{
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != widget.window() && !modal->isAncestorOf(&widget);
}

} // namespace

ReleaseButton::ReleaseButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
    // The mouse and the keys never reach QAbstractButton's own handling, so
    // a click comes only from click() or animateClick(): the accessibility
    // press action.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A modal window keeps this press from the windows behind it, as it
        // keeps their clicks.
        if (BehindModalWindow(*this))
            return;
        setFocus(Qt::OtherFocusReason);
        emit Released();
    });
}

void ReleaseButton::SetSubject(const QString& subject)
{
    subject_ = subject;
    Name();
}

void ReleaseButton::setText(const QString& caption)
{
    QPushButton::setText(caption);
    Name();
}

void ReleaseButton::Name()
{
    setAccessibleName(subject_.isEmpty() ? QString() : text() + QLatin1Char(' ') + subject_);
}

void ReleaseButton::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    setDown(true);
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

void ReleaseButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (!pressed_)
        return;
    // A handler may open a modal window; the button must look released first.
    pressed_ = false;
    setDown(false);
    emit Released();
}

void ReleaseButton::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}

void ReleaseButton::keyPressEvent(QKeyEvent* event)
{
    // Not even Space or Enter: pass every key on, as if the button had no part in it.
    QWidget::keyPressEvent(event);
}

void ReleaseButton::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}
