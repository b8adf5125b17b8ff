#pragma once
// The listing window: one itemized listing in a box that can be scrolled and
// moved through with Up and Down but takes no typing, a Print button and a
// Close button. Closing it in any way (Close, the close box, the system's
// close) empties Global::FileList; Global::ListKind is left as it is.
//
// The Itemize handler fills it while it is shown without modality (AppendText,
// then ShowEnd) and then runs it modally until it is closed.

#include "core/reading/listing.h"

#include "widgets/keyless_dialog.h"

#include <QElapsedTimer>
#include <QString>

class QMouseEvent;
class QPlainTextEdit;
class QPushButton;
class ReleaseButton;

class Lister : public KeylessDialog {
    Q_OBJECT
public:
    // Client area in twips.
    static constexpr int kWidthTwips = 9480;
    static constexpr int kHeightTwips = 5016;
    // Characters of the widest listing line, which must fit beside the scroll bar.
    static constexpr int kLineChars = 72;

    explicit Lister(QWidget* parent = nullptr);

    // Appends listing text (lines separated by CR LF) to the end of the box.
    // The box is repainted at most about once per display frame, so a long
    // listing grows visibly without a repaint for every line.
    void AppendText(const QString& text);
    // Puts what is still waiting into the box and repaints the window.
    void FlushText();
    // The caret at the start of the last line, the end of the listing in view.
    void ShowEnd();

    // What Print reads the listing from again.
    void SetSource(ListingSource source) { source_ = std::move(source); }

    // Prints the listing; acts on the release of any mouse button on Print.
    void PrintListing();

    QPlainTextEdit* Text1 = nullptr;
    ReleaseButton* Print = nullptr;
    QPushButton* Close = nullptr;
    QWidget* Holdfocus = nullptr;

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Key and input-method events of Text1; true when the box must not see them.
    bool Text1_Key(QEvent* event);
    // A mouse press in Text1, before the box sees it.
    void Text1_MouseDown(const QMouseEvent& press);

    ListingSource source_;
    QString pending_;
    QElapsedTimer sinceRepaint_;
};
