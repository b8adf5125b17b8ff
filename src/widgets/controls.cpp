/*
 * Makes the program's controls: each helper creates a widget under its parent, gives it an object
 * name, a rectangle, the shared font and its look, and returns it. Rectangles go to setGeometry as
 * pixels, in the form TwipsRect gives them. Value labels, text boxes and panels first call
 * InstallProgramAccessibility.
 */
#include "widgets/controls.h"

#include "widgets/program_accessibility.h"
#include "widgets/release_button.h"

#include <QApplication>

QRect TwipsRect(int left, int top, int width, int height)
{
    // Each value is rounded on its own to the nearest pixel: 1200 twips gives 80, 7 gives 0 and 8
    // gives 1.
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

QFont ProgramFont(bool bold)
{
    QFont font = QApplication::font();
    font.setStyleHint(QFont::SansSerif);
    // A fixed 7.8 points whatever the desktop's size; the rest of the application's font is kept.
    font.setPointSizeF(7.8);
    font.setBold(bold);
    return font;
}

QLabel* MakeCaption(QWidget* parent, const char* name, const QString& text, const QRect& twips,
                    bool bold)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twips);
    label->setFont(ProgramFont(bold));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QLabel* MakeValueLabel(QWidget* parent, const char* name, const QRect& twips,
                       Qt::Alignment alignment)
{
    InstallProgramAccessibility();
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twips);
    label->setFont(ProgramFont());
    // Box frame, white background and black text, whatever the desktop's palette.
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Plain text, so a value holding markup is shown as typed.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, const QRect& twips, int maxLength)
{
    InstallProgramAccessibility();
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(twips);
    box->setFont(ProgramFont());
    // Zero or less leaves QLineEdit's own length limit.
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

ReleaseButton* MakeButton(QWidget* parent, const char* name, const QString& caption,
                          const QRect& twips, const QString& subject)
{
    auto* button = new ReleaseButton(caption, parent);
    button->SetSubject(subject);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(twips);
    button->setFont(ProgramFont());
    return button;
}

Panel::Panel(QWidget* parent, const char* name, const QRect& twips, const QString& title)
    : QFrame(parent)
{
    InstallProgramAccessibility();
    setObjectName(QLatin1String(name));
    setAccessibleName(title);
    setGeometry(twips);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}
