/*
 * Gives screen readers read-only text interfaces for value labels and for the listing box.
 * ReadOnlyText answers every text query from one string, All(), which each subclass takes from its
 * widget. The label version has no caret and places characters by font metrics and alignment; the
 * listing version goes through the box's QTextCursor and viewport.
 */
#include "widgets/read_only_text_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The reading half of a text interface, over what the subclass shows. Nothing
// here changes the text; moving the caret or the selection is left to the
// subclass, which may refuse it.
class ReadOnlyText : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    ReadOnlyText(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return All();
        return QAccessibleWidget::text(which);
    }

    QString text(int start, int end) const override
    {
        const QString all = All();
        // An end below zero means the end of the text; with 5 characters, text(2, -1) gives
        // characters 2 to 4 and text(7, 9) clamps to 5..5, an empty string.
        start = qBound(0, start, int(all.size()));
        end = qBound(start, end < 0 ? int(all.size()) : end, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(All().size()); }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return QString();
    }
    void scrollToSubstring(int, int) override {}
    // Routed through each subclass's setSelection, which the label ignores.
    void addSelection(int start, int end) override { setSelection(0, start, end); }

protected:
    virtual QString All() const = 0;
};

class ValueLabelAccessible : public ReadOnlyText {
public:
    // The name still comes from QAccessibleWidget, so a named label keeps its name while it shows
    // nothing.
    explicit ValueLabelAccessible(QLabel* label) : ReadOnlyText(label, QAccessible::StaticText) {}

    // A label has no caret and no selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    int cursorPosition() const override { return 0; }
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    void setCursorPosition(int) override {}

    // The rectangle begins at the width of the text before offset, is one character wide (1 pixel
    // at the end), spans the contents' height, and is returned in screen coordinates.
    QRect characterRect(int offset) const override
    {
        const QString all = All();
        const QFontMetrics metrics(Label()->font());
        const int x = TextLeft() + metrics.horizontalAdvance(all.left(offset));
        const int width = offset < all.size() ? metrics.horizontalAdvance(all.at(offset)) : 1;
        const QRect local(x, Label()->contentsRect().top(), width, Label()->contentsRect().height());
        return QRect(Label()->mapToGlobal(local.topLeft()), local.size());
    }
    // Walks prefixes until x falls inside one: with prefix widths 7, 14, 21 for "abc", x = 10
    // gives offset 1; a point left of the text or beyond its end gives -1.
    int offsetAtPoint(const QPoint& point) const override
    {
        const QString all = All();
        const QFontMetrics metrics(Label()->font());
        const int x = Label()->mapFromGlobal(point).x() - TextLeft();
        for (int offset = 0; offset < all.size(); ++offset) {
            if (x < metrics.horizontalAdvance(all.left(offset + 1)))
                return x < 0 ? -1 : offset;
        }
        return -1;
    }

protected:
    QString All() const override { return Label()->text(); }

private:
    QLabel* Label() const { return static_cast<QLabel*>(widget()); }
    // Without AlignRight the text starts at the contents' left edge; with it, the text ends at the
    // right edge, so right() 99 and a 40-pixel text give 60.
    int TextLeft() const
    {
        const QRect inner = Label()->contentsRect();
        if (!(Label()->alignment() & Qt::AlignRight))
            return inner.left();
        return inner.right() + 1 - QFontMetrics(Label()->font()).horizontalAdvance(All());
    }
};

class ListingTextAccessible : public ReadOnlyText {
public:
    explicit ListingTextAccessible(QPlainTextEdit* box) : ReadOnlyText(box, QAccessible::EditableText) {}

    // Reported as multi-line, selectable and never editable, whatever the widget's own read-only
    // flag says.
    QAccessible::State state() const override
    {
        QAccessible::State state = ReadOnlyText::state();
        state.editable = false;
        state.readOnly = true;
        state.selectableText = true;
        state.multiLine = true;
        return state;
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // Only selection 0 exists; any other index, or no selection, gives 0 to 0.
        const QTextCursor caret = Box()->textCursor();
        if (index == 0 && caret.hasSelection()) {
            *start = caret.selectionStart();
            *end = caret.selectionEnd();
        }
    }
    int selectionCount() const override { return Box()->textCursor().hasSelection() ? 1 : 0; }
    int cursorPosition() const override { return Box()->textCursor().position(); }
    void removeSelection(int) override
    {
        QTextCursor caret = Box()->textCursor();
        caret.clearSelection();
        Box()->setTextCursor(caret);
    }
    void setSelection(int, int start, int end) override
    {
        // Anchors at start and extends to end, so a reversed range leaves the caret at end.
        QTextCursor caret(Box()->document());
        caret.setPosition(Clamped(start));
        caret.setPosition(Clamped(end), QTextCursor::KeepAnchor);
        Box()->setTextCursor(caret);
    }
    void setCursorPosition(int position) override
    {
        QTextCursor caret(Box()->document());
        caret.setPosition(Clamped(position));
        Box()->setTextCursor(caret);
    }

    QRect characterRect(int offset) const override
    {
        QTextCursor at(Box()->document());
        at.setPosition(Clamped(offset));
        // cursorRect is in viewport coordinates, hence the viewport's mapToGlobal below.
        const QRect caret = Box()->cursorRect(at);
        const QString all = All();
        const int width = offset >= 0 && offset < all.size()
                            ? QFontMetrics(Box()->font()).horizontalAdvance(all.at(offset))
                            : 1;
        return QRect(Box()->viewport()->mapToGlobal(caret.topLeft()), QSize(width, caret.height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Box()->cursorForPosition(Box()->viewport()->mapFromGlobal(point)).position();
    }

protected:
    QString All() const override { return Box()->toPlainText(); }

private:
    QPlainTextEdit* Box() const { return static_cast<QPlainTextEdit*>(widget()); }
    // Keeps positions within the text so QTextCursor::setPosition is never given one outside the
    // document.
    int Clamped(int position) const { return qBound(0, position, characterCount()); }
};

} // namespace

// Each call allocates a new interface for the caller.
QAccessibleInterface* NewValueLabelAccessible(QLabel* label)
{
    return new ValueLabelAccessible(label);
}

QAccessibleInterface* NewListingTextAccessible(QPlainTextEdit* box)
{
    return new ListingTextAccessible(box);
}
