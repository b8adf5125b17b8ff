/*
 * Sets up and tears down the state each accounts test starts from, and gives helpers that drive a
 * pick list through its list view. The constructor clears the current client, staff, bill and rate
 * in Global, puts the same total in memory and in Tot.dat, sends every sound cue into cues and
 * shows the main window active. The destructor stops recording and calls CloseAllSlots.
 */
#include "accounts_fixture.h"

#include "core/disk/data_file.h"
#include "core/values/global.h"
#include "core/values/layouts.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <algorithm>
#include <QtTest>

AccountsFixture::AccountsFixture(qint64 totalCents)
{
    // Memory and Tot.dat get the same total, so a test that checks both starts from agreement.
    Global::TotalOutstanding = Cents(totalCents);
    Global::CurrentClient.clear();
    Global::CurrentClientBill = Money{};
    Global::CurrentStaff.clear();
    Global::CurrentRate = Money{};
    WriteFileBytes(TotalFile(), MoneyBytes(totalCents));
    // The observer captures this, so the destructor clears it before the fixture goes away.
    SetSoundObserver([this](SoundCue cue) { cues.push_back(cue); });
    ShowActive(&edit);
}

AccountsFixture::~AccountsFixture()
{
    SetSoundObserver({});
    CloseAllSlots();
}

QStringList AccountsFixture::FilesIn(const QString& folder)
{
    // Hidden and system files are listed too, so a leftover temporary file shows up in a
    // comparison.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

int AccountsFixture::Asterisks() const
{
    return static_cast<int>(std::count(cues.begin(), cues.end(), SoundCue::Asterisk));
}

bool AccountsFixture::WithPickList(QWidget* selectButton,
                                   const std::function<void(PickList*)>& answer)
{
    // Whatever the answer did, the window must not outlive the test.
    return WithModalAfterRelease<PickList>(selectButton, answer,
                                           [](PickList* list) { list->reject(); });
}

void AccountsFixture::Pick(QWidget* selectButton, const QString& name)
{
    QVERIFY(WithPickList(selectButton, [&](PickList* list) { ClickItem(list, name); }));
}

void TypeCharacter(QWidget* widget, QChar ch)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(widget, &release);
}

void ClickItem(PickList* list, const QString& name, Qt::MouseButton button)
{
    const QAbstractItemModel* model = list->List1->model();
    // A hit count of -1 returns every row whose text matches exactly, letter case included. The
    // check below then rejects a name that is missing or listed twice, and prints the name.
    const QModelIndexList items = model->match(model->index(0, 0), Qt::DisplayRole, name, -1,
                                               Qt::MatchExactly | Qt::MatchCaseSensitive);
    QVERIFY2(items.size() == 1, qPrintable(name));
    // Scrolling first makes visualRect return a point inside the viewport; for an item scrolled
    // out of view, the click would land outside the list.
    list->List1->scrollTo(items.first());
    const QPoint at = list->List1->visualRect(items.first()).center();
    QTest::mouseClick(list->List1->viewport(), button, Qt::NoModifier, at);
}

QStringList ListedNames(const PickList* list)
{
    QStringList names;
    const QAbstractItemModel* model = list->List1->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 0).data().toString();
    return names;
}

QStringList SelectedNames(const PickList* list)
{
    QStringList names;
    for (const QModelIndex& index : list->List1->selectionModel()->selectedIndexes())
        names << index.data().toString();
    return names;
}
