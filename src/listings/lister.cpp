#include "listings/lister.h"

#include "core/values/global.h"
#include "listings/print_loader.h"
#include "widgets/controls.h"
#include "widgets/fixed_size_window.h"
#include "widgets/hold_focus.h"
#include "widgets/icon.h"
#include "widgets/program_accessibility.h"
#include "widgets/release_button.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// A display frame at 60 Hz.
constexpr qint64 kFrameMs = 16;
// The size the box's font starts from before it is fitted to the box.
constexpr qreal kBoxPointSize = 10.8;

// A font of one pitch, which the listing's columns need: the system's fixed
// font, unless the theme hands out a proportional one under that name; then
// the font set-up's monospace, and failing that the first family of one pitch.
QFont FixedPitchFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    if (QFontInfo(font).fixedPitch())
        return font;
    font.setFamilies({QStringLiteral("monospace")});
    font.setFixedPitch(true);
    if (QFontInfo(font).fixedPitch())
        return font;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isFixedPitch(family))
            continue;
        font.setFamilies({family});
        if (QFontInfo(font).fixedPitch())
            return font;
    }
    return font;
}

// The fixed-pitch font at the largest size, from 10.8 points down, at which
// `chars` characters fit into `width` pixels.
QFont FittedFixedFont(qreal width, int chars)
{
    QFont font = FixedPitchFont();
    for (qreal size = kBoxPointSize; size > 4.0; size -= 0.1) {
        font.setPointSizeF(size);
        if (QFontMetricsF(font).horizontalAdvance(QString(chars, QLatin1Char('0'))) <= width)
            break;
    }
    return font;
}

// Room for text in a box with a vertical scroll bar always shown.
qreal TextWidth(const QPlainTextEdit& box)
{
    const int frame = box.frameWidth();
    const int scrollBar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
    return box.width() - 2 * frame - scrollBar - 2 * box.document()->documentMargin()
         - box.cursorWidth();
}

bool IsMovingKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down;
}

} // namespace

Lister::Lister(QWidget* parent)
    : KeylessDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Lister"));
    setWindowTitle(kMessageTitle);
    setWindowIcon(ProgramIcon());
    setFont(ProgramFont());
    FixWindowSize(this, TwipsToPixels(kWidthTwips), TwipsToPixels(kHeightTwips));

    InstallProgramAccessibility();
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setGeometry(TwipsRect(72, 72, 9300, 4476));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1->setFont(FittedFixedFont(TextWidth(*Text1), kLineChars));
    Text1->setAccessibleName(QStringLiteral("Listing"));
    Text1->installEventFilter(this);
    // No text is dragged within the box or dropped into it: a drag would move
    // the listing's lines about.
    Text1->setAcceptDrops(false);
    Text1->viewport()->setAcceptDrops(false);
    Text1->viewport()->installEventFilter(this);

    Print = MakeButton(this, "Print", QStringLiteral("Print"), TwipsRect(72, 4644, 1920, 300), QStringLiteral("listing"));
    connect(Print, &ReleaseButton::Released, this, &Lister::PrintListing);

    Close = new QPushButton(QStringLiteral("Close"), this);
    Close->setObjectName(QStringLiteral("Close"));
    Close->setGeometry(TwipsRect(7488, 4644, 1920, 300));
    Close->setFont(ProgramFont());
    // Not a default button: Enter closes nothing; Space on the focused button clicks it.
    Close->setAutoDefault(false);
    Close->setDefault(false);
    connect(Close, &QPushButton::clicked, this, &QWidget::close);

    // Below the client area: never seen, it only takes the focus.
    Holdfocus = new QWidget(this);
    Holdfocus->setObjectName(QStringLiteral("Holdfocus"));
    Holdfocus->setGeometry(TwipsRect(2196, 5796, 300, 192));
    Holdfocus->setFocusPolicy(Qt::StrongFocus);
    Holdfocus->setAccessibleName(kHoldfocusName);

    setTabOrder(Text1, Print);
    setTabOrder(Print, Close);
    setTabOrder(Close, Holdfocus);
}

void Lister::AppendText(const QString& text)
{
    pending_ += text;
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= kFrameMs)
        FlushText();
}

void Lister::FlushText()
{
    if (!pending_.isEmpty()) {
        // The box keeps each line as one block; CR LF is the listing's line end.
        pending_.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QTextCursor end(Text1->document());
        end.movePosition(QTextCursor::End);
        end.insertText(pending_);
        pending_.clear();
    }
    repaint();
    sinceRepaint_.start();
}

void Lister::ShowEnd()
{
    QTextCursor caret = Text1->textCursor();
    caret.movePosition(QTextCursor::End);
    caret.movePosition(QTextCursor::StartOfBlock);
    Text1->setTextCursor(caret);
    Text1->verticalScrollBar()->setValue(Text1->verticalScrollBar()->maximum());
    Text1->ensureCursorVisible();
}

void Lister::PrintListing()
{
    Holdfocus->setFocus();
    // An empty box, whether the listing was empty or the user emptied it
    // through the edit menu, prints nothing: no job, not even an empty page.
    if (Text1->document()->isEmpty())
        return;
    PrintOnDefaultPrinter(this, source_);
}

void Lister::done(int result)
{
    Global::EmptyFileList();
    KeylessDialog::done(result);
}

bool Lister::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && Text1_Key(event))
        return true;
    if (watched == Text1->viewport() && event->type() == QEvent::MouseButtonPress)
        Text1_MouseDown(*static_cast<QMouseEvent*>(event));
    return KeylessDialog::eventFilter(watched, event);
}

bool Lister::Text1_Key(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsMovingKey(key->key()))
            return false;
        // Tab still leaves the box for the buttons, as between any controls.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && key->key() == Qt::Key_Tab)
            focusNextPrevChild(true);
        else if (plain && key->key() == Qt::Key_Backtab)
            focusNextPrevChild(false);
        return true;
    }
    case QEvent::KeyRelease:
        return !IsMovingKey(static_cast<QKeyEvent*>(event)->key());
    case QEvent::InputMethod:
        // Composed characters would reach the box without a key press.
        return true;
    default:
        return false;
    }
}

void Lister::Text1_MouseDown(const QMouseEvent& press)
{
    // A left press inside the selection would start dragging it. Without
    // Shift (which extends the selection) the press drops the selection
    // anyway, so dropping it first leaves a plain press: a click places the
    // caret, a drag selects.
    if (press.button() != Qt::LeftButton || (press.modifiers() & Qt::ShiftModifier))
        return;
    QTextCursor caret = Text1->textCursor();
    if (!caret.hasSelection())
        return;
    caret.clearSelection();
    Text1->setTextCursor(caret);
}
