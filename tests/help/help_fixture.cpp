#include "help_fixture.h"

#include "accounts/client_panel.h"
#include "accounts/pick_list.h"
#include "core/values/layouts.h"
#include "widgets/release_button.h"

#include <QListView>
#include <QWindow>
#include <QtTest>

HelpFixture::HelpFixture()
{
    WriteFileBytes(home.DataPath() + "Tot.dat", QByteArray(8, '\0'));
    edit.show();
    edit.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    // The desktop drops a move to where the pointer already is; a window of an
    // earlier test may have left it on the very control a test aims at.
    QTest::mouseMove(edit.windowHandle(), QPoint(0, 1));
}

QWidget* HelpFixture::Control(const QString& name) const
{
    auto* control = edit.findChild<QWidget*>(name);
    if (!control)
        QTest::qFail(qPrintable("no control named " + name), __FILE__, __LINE__);
    return control;
}

QPoint HelpFixture::InWindow(QWidget* over, QPoint at) const
{
    if (at.isNull())
        at = over->rect().center();
    // A control reaching below its panel is cut off there; aim at what shows.
    const QRect shown = over->visibleRegion().boundingRect();
    if (!shown.contains(at))
        at = shown.center();
    return over->mapTo(&edit, at);
}

void HelpFixture::MoveOver(QWidget* over, Qt::KeyboardModifiers keys, QPoint at)
{
    QTest::mouseEvent(QTest::MouseMove, edit.windowHandle(), Qt::NoButton, keys,
                      InWindow(over, at));
}

void HelpFixture::MoveOver(const QString& name, Qt::KeyboardModifiers keys, QPoint at)
{
    if (QWidget* control = Control(name))
        MoveOver(control, keys, at);
}

void HelpFixture::ClickOn(QWidget* over, Qt::MouseButton button, Qt::KeyboardModifiers keys,
                          QPoint at)
{
    const QPoint place = InWindow(over, at);
    QTest::mousePress(edit.windowHandle(), button, keys, place);
    QTest::mouseRelease(edit.windowHandle(), button, keys, place);
}

void HelpFixture::PickClient(const QString& name)
{
    WriteFileBytes(home.ClientsPath() + name + ".dat", EncodeMoney(Money{}));
    bool picked = false;
    AnswerNextModal([&](QWidget* modal) {
        auto* list = qobject_cast<PickList*>(modal);
        if (!list) {
            modal->close();
            return;
        }
        const QAbstractItemModel* names = list->List1->model();
        const QModelIndexList items = names->match(names->index(0, 0), Qt::DisplayRole, name, -1,
                                                   Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (items.size() == 1) {
            QTest::mouseClick(list->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->List1->visualRect(items.first()).center());
            picked = true;
        }
        if (list->isVisible())
            list->reject();
    });
    ClickOn(edit.ClientFrame->ClientSelect, Qt::LeftButton);
    QVERIFY2(picked, qPrintable(name));
}
