/*
 * Prepares each test's environment and drives modal windows from a timer. TempDataHome points
 * XDG_DATA_HOME and XDG_RUNTIME_DIR into a temporary folder before it calls SetUpIdentity and
 * SetUpDataFolders, and its destructor puts both variables back. AnswerNextModal polls for the
 * active modal widget, and the three message-box helpers build on it. The remaining functions are
 * small conversions and input helpers.
 */
#include "support/ui_helpers.h"

#include "app/startup.h"
#include "core/values/global.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

TempDataHome::TempDataHome()
{
    // An unset variable and an empty one differ, so both the flag and the value are kept for the
    // destructor.
    hadPrevious_ = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    previous_ = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.path()));
    // A private window registry too: a test's main window must not meet the
    // windows of other tests or of a copy the user is running.
    hadPreviousRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    previousRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    // Owner-only permissions, as the XDG base directory rules require of a runtime folder.
    QDir(dir_.path()).mkdir(QStringLiteral("runtime"),
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir_.path() + QStringLiteral("/runtime")));
    // Both calls come only after the two variables point into the temporary folder.
    SetUpIdentity();
    SetUpDataFolders(QDir(dir_.path()).absolutePath());
}

TempDataHome::~TempDataHome()
{
    if (hadPrevious_)
        qputenv("XDG_DATA_HOME", previous_);
    else
        qunsetenv("XDG_DATA_HOME");
    if (hadPreviousRuntime_)
        qputenv("XDG_RUNTIME_DIR", previousRuntime_);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

QString TempDataHome::DataPath() const
{
    return dir_.path() + QStringLiteral("/Tarvo Software/Quillet/");
}

QString TempDataHome::ClientsPath() const
{
    return DataPath() + QStringLiteral("Clients/");
}

QString TempDataHome::StaffPath() const
{
    return DataPath() + QStringLiteral("Staff/");
}

void AnswerNextModal(std::function<void(QWidget*)> answer, int timeoutMs)
{
    // The timer is parented to qApp so that it outlives the caller's scope; each branch below
    // stops it and deletes it later.
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, answer, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            // Stopping the timer before answer runs means a nested event loop inside answer cannot
            // fire it again and answer twice.
            timer->stop();
            timer->deleteLater();
            answer(modal);
        } else if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

namespace {

void AnswerMessage(SeenMessage* seen, QMessageBox::StandardButton button, bool escape)
{
    AnswerNextModal([seen, button, escape](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A modal window that is not a message box is closed so that the test's exec() returns
        // instead of hanging.
        if (!box) {
            QTest::qFail("a message box was expected", __FILE__, __LINE__);
            modal->close();
            return;
        }
        if (seen) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            ++seen->count;
        }
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else if (QAbstractButton* b = box->button(button))
            b->click();
        else
            box->close();
    });
}

} // namespace

void AcceptNextMessage(SeenMessage* seen)
{
    AnswerMessage(seen, QMessageBox::Ok, false);
}

void CancelNextMessage(SeenMessage* seen)
{
    AnswerMessage(seen, QMessageBox::Cancel, false);
}

void EscapeNextMessage(SeenMessage* seen)
{
    // The button is unused here because escape takes the Escape-key path.
    AnswerMessage(seen, QMessageBox::Cancel, true);
}

void PressRelease(QWidget* widget, Qt::MouseButton button, QPoint at)
{
    // A null point, (0,0), stands for "not given", so an exact click at the top-left corner cannot
    // be asked for.
    if (at.isNull())
        at = widget->rect().center();
    QTest::mousePress(widget, button, Qt::NoModifier, at);
    QTest::mouseRelease(widget, button, Qt::NoModifier, at);
}

void ShowActive(QWidget* window)
{
    window->show();
    window->activateWindow();
    // QVERIFY returns only from ShowActive, so the caller carries on after the recorded failure.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

QRect PixelsOfTwips(int left, int top, int width, int height)
{
    // For example, 948 twips is 63.2 pixels, which rounds to 63, and 300 twips is 20.
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0),
                 qRound(height / 15.0));
}

QString ControlText(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    // QAbstractButton also covers check boxes and radio buttons.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (const auto* box = qobject_cast<const QLineEdit*>(widget))
        return box->text();
    return QString();
}
