#pragma once
// Making controls at places given in twips (15 twips to a logical pixel).

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QString>

class ReleaseButton;

inline constexpr int kTwipsPerPixel = 15;

inline int TwipsToPixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

QRect TwipsRect(int left, int top, int width, int height);

// The desktop's sans-serif at the size every control of the program uses.
QFont ProgramFont(bool bold = false);

// A plain caption.
QLabel* MakeCaption(QWidget* parent, const char* name, const QString& text,
                    const QRect& twips, bool bold = false);
// A white, single-bordered label that shows a value. Given an accessible name
// (what it shows), a screen reader reads that name even while the label is
// empty, and the value as its text.
QLabel* MakeValueLabel(QWidget* parent, const char* name, const QRect& twips,
                       Qt::Alignment alignment = Qt::AlignLeft);
QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QRect& twips, int maxLength);
// `subject` says what the button acts on, for screen readers (ReleaseButton::SetSubject).
ReleaseButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& twips, const QString& subject);

// A picture box used as a panel on the main window. `title` names it for
// screen readers, so that moving into it says which group of controls it is.
class Panel : public QFrame {
    Q_OBJECT
public:
    Panel(QWidget* parent, const char* name, const QRect& twips, const QString& title);
};
