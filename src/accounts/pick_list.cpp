#include "accounts/pick_list.h"

#include "core/disk/data_file.h"
#include "core/reading/folder_reads.h"
#include "core/values/data_name.h"
#include "core/values/layouts.h"
#include "widgets/controls.h"
#include "widgets/fixed_size_window.h"
#include "widgets/guarded.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>

namespace {

constexpr int kHeightTwips = 4980;

} // namespace

QStringList PickListNames(const QStringList& fileNames)
{
    QStringList names;
    for (const QString& fileName : fileNames) {
        // An entry with no name left would stand for the hidden file ".dat".
        if (const std::optional<QString> name = DisplayNameOf(fileName))
            names.append(*name);
    }
    // Cutting the suffix can change the order ("A b.dat" < "A.dat" but "A" < "A b");
    // mostly it does not, and the check costs one pass.
    if (!std::is_sorted(names.begin(), names.end(), FolderOrderLess))
        std::sort(names.begin(), names.end(), FolderOrderLess);
    return names;
}

PickList::PickList(PickListSetup setup, QWidget* parent)
    : KeylessDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      setup_(std::move(setup))
{
    setObjectName(QLatin1String(setup_.objectName));
    setWindowTitle(QStringLiteral("Please choose..."));
    setAccessibleName(setup_.windowName);
    setFont(ProgramFont());
    // The size is that of the area inside the frame, so that the Cancel button,
    // the only way out, is never hidden under a title bar.
    FixWindowSize(this, TwipsToPixels(setup_.widthTwips), TwipsToPixels(kHeightTwips));

    names_ = new QStringListModel(this);
    List1 = new QListView(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setAccessibleName(setup_.listName);
    List1->setGeometry(TwipsRect(36, 36, setup_.listWidthTwips, 4464));
    List1->setModel(names_);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    List1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of the same font: no row is measured on its own,
    // so a folder of many thousand names opens at once.
    List1->setUniformItemSizes(true);
    List1->setFont(ProgramFont());
    List1->installEventFilter(this);
    List1->viewport()->installEventFilter(this);

    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(TwipsRect(36, 4572, 4044, 372));
    CancelBtn->setFont(ProgramFont());
    // Neither the default nor the cancel role: Enter and Esc never press it.
    CancelBtn->setAutoDefault(false);
    CancelBtn->setDefault(false);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(List1, CancelBtn);
    List1->setFocus();
    Load();
}

bool PickList::Run(QWidget* parent, const PickListSetup& setup)
{
    PickList window(setup, parent);
    return window.exec() == QDialog::Accepted;
}

void PickList::Load()
{
    names_->setStringList(PickListNames(ListedFilesOf(setup_.folder)));
    List1->clearSelection();
    if (parentWidget())
        move(parentWidget()->pos());
}

void PickList::Pick()
{
    const QModelIndexList selected = List1->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    const QString name = selected.first().data().toString();

    Money value;
    // A file that cannot be read leaves the window open and nothing changed.
    if (!Guarded([&] {
            const QString path = setup_.folder + name + QStringLiteral(".dat");
            const DataEntry file = ReadDataFileAt(path, kMoneyBytes);
            value = FirstMoneyOf(file.bytes);
            // The name picked is the file's from now on: one gone, or one
            // listed under another ending, is made, empty.
            if (file.kind == DataEntry::Kind::Missing) {
                OpenDataFile(path);
                CloseAllSlots();
            }
        }))
        return;

    setup_.nameBox->setText(name);
    *setup_.current = name;
    *setup_.value = value;
    setup_.showSelected();
    accept();
}

bool PickList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == List1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Only the left button chooses a name; any button's release picks.
            return static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
        case QEvent::MouseButtonRelease:
            Pick();
            break;
        default:
            break;
        }
    } else if (watched == List1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyPress)
            return List1_KeyPress(*key);
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat()
            && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))
            Pick();
    }
    return KeylessDialog::eventFilter(watched, event);
}

// The list opens with nothing selected, yet the view keeps its first row as
// the current one: moving up or down from there would skip the first name, or
// with a single name never select it. The first such key selects the first name.
bool PickList::List1_KeyPress(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_PageUp:
        break;
    default:
        return false;
    }
    if (List1->selectionModel()->hasSelection() || names_->rowCount() == 0)
        return false;
    const QModelIndex first = names_->index(0);
    List1->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect);
    List1->scrollTo(first);
    return true;
}
