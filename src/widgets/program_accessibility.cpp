#include "widgets/program_accessibility.h"

#include "widgets/read_only_text_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A text box as a screen reader sees it. Every text box of the program
// filters its keys (a key-filter box, or a panel's event filter). Reading goes
// straight to the box; every change is made as key presses on the box, which
// its filter sees as typed characters and may drop, so that nothing reaches
// the box that typing could not put there.
class TypedBoxAccessible : public QAccessibleWidget,
                              public QAccessibleTextInterface,
                              public QAccessibleEditableTextInterface {
public:
    explicit TypedBoxAccessible(QLineEdit* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return Box()->echoMode() == QLineEdit::Normal ? Box()->text() : QString();
        return QAccessibleWidget::text(which);
    }
    void setText(QAccessible::Text which, const QString& text) override
    {
        if (which != QAccessible::Value) {
            QAccessibleWidget::setText(which, text);
            return;
        }
        Replace(0, Box()->text().size(), text);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Box()->isReadOnly();
        state.readOnly = Box()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    // Reading.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0 && Box()->hasSelectedText()) {
            *start = Box()->selectionStart();
            *end = *start + static_cast<int>(Box()->selectedText().size());
        }
    }
    int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
    int cursorPosition() const override { return Box()->cursorPosition(); }
    QString text(int start, int end) const override
    {
        const QString all = Box()->text();
        start = qBound(0, start, int(all.size()));
        end = qBound(start, end < 0 ? int(all.size()) : end, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Box()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString all = Box()->text();
        const QFontMetrics metrics(Box()->font());
        const QRect inner = Box()->contentsRect().marginsRemoved(Box()->textMargins());
        const int x = metrics.horizontalAdvance(all.left(offset));
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 1;
        const QRect local(inner.left() + x, inner.top(), width, inner.height());
        return QRect(Box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Box()->cursorPositionAt(Box()->mapFromGlobal(point));
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return QString();
    }
    void scrollToSubstring(int, int) override {}

    // Moving the cursor and the selection changes no text.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { Box()->deselect(); }
    void setSelection(int, int start, int end) override { Box()->setSelection(start, end - start); }
    void setCursorPosition(int position) override { Box()->setCursorPosition(position); }

    // Changing the text.
    void deleteText(int start, int end) override { Replace(start, end, QString()); }
    void insertText(int offset, const QString& text) override { Replace(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { Replace(start, end, text); }

private:
    QLineEdit* Box() const { return static_cast<QLineEdit*>(widget()); }

    void Key(int key, const QString& text) const
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(Box(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(Box(), &release);
    }
    // Selects the range, removes it with Delete when it holds anything, then
    // types the new text one character at a time.
    void Replace(int start, int end, const QString& text) const
    {
        if (Box()->isReadOnly() || !Box()->isEnabled())
            return;
        const int length = static_cast<int>(Box()->text().size());
        start = qBound(0, start, length);
        end = qBound(start, end, length);
        Box()->setSelection(start, end - start);
        if (end > start)
            Key(Qt::Key_Delete, QString());
        for (const QChar ch : text)
            Key(Qt::Key_unknown, QString(ch));
    }
};

// A top-level plain widget is a window, not a filler.
bool IsPlainWindow(const QString& className, QObject* object)
{
    return className == QLatin1String("QWidget") && object->isWidgetType()
        && static_cast<QWidget*>(object)->isWindow();
}

QAccessibleInterface* ProgramFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QLineEdit"))
        return new TypedBoxAccessible(static_cast<QLineEdit*>(object));
    // A label given a name says what it shows: a value label.
    if (className == QLatin1String("QLabel") && !static_cast<QWidget*>(object)->accessibleName().isEmpty())
        return NewValueLabelAccessible(static_cast<QLabel*>(object));
    if (className == QLatin1String("QPlainTextEdit"))
        return NewListingTextAccessible(static_cast<QPlainTextEdit*>(object));
    if (className == QLatin1String("Panel"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    if (IsPlainWindow(className, object))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallProgramAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ProgramFactory);
}
