/*
 * The web link panel. LinkLabel turns a left press followed by a left release inside the label
 * into Clicked. LinkPanel places the label in twips, gives panel and label fixed colours and the
 * program's own hand cursor, and routes Clicked to WebLinkClick, which hands WebSiteAddress to
 * OpenLink.
 */
#include "app/link_panel.h"

#include "core/actions/hand_off.h"
#include "widgets/guarded.h"

#include <QMouseEvent>
#include <QPixmap>

namespace {

const char* const kHandXpm[] = {
    "32 32 3 1",
    "  c None",
    "# c #000000",
    ". c #FFFFFF",
    "     ##                         ",
    "    #..#                        ",
    "    #..#                        ",
    "    #..#                        ",
    "    #..#                        ",
    "    #..###                      ",
    "    #..#..###                   ",
    "    #..#..#..###                ",
    "    #..#..#..#..#               ",
    " ## #..#..#..#..#               ",
    "#..##..#..#..#..#               ",
    "#...#...........#               ",
    " #..............#               ",
    "  #.............#               ",
    "  #............#                ",
    "   #...........#                ",
    "   #..........#                 ",
    "    #.........#                 ",
    "    #........#                  ",
    "     #.......#                  ",
    "     #.......#                  ",
    "     #########                  ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// The link's blue and the panel colour it stands on, fixed together so that
// the link reads at 7:1 in a dark colour scheme as in a light one.
const QColor kLinkBlue(0, 0, 255);
const QColor kLinkPanel(239, 239, 239);

// The top of the index finger in the picture above.
constexpr int kHotSpotX = 5;
constexpr int kHotSpotY = 0;

} // namespace

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
}

void LinkLabel::mousePressEvent(QMouseEvent* event)
{
    // Only the left button arms a click; a press of another button leaves pressed_ as it was.
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the earlier left press and a release inside the label's own rect: pressing at
    // (10, 5), dragging out and releasing at (-3, 5) clears pressed_ and emits nothing.
    const bool click = pressed_ && event->button() == Qt::LeftButton
                    && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    // The base handler finishes the release before Clicked runs its slot, which may open another
    // program.
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit Clicked();
}

QCursor HandCursor()
{
    // A new cursor is built from the picture on each call, with its hot spot at (5, 0) of the 32 x
    // 32 pixmap.
    return QCursor(QPixmap(kHandXpm), kHotSpotX, kHotSpotY);
}

LinkPanel::LinkPanel(QWidget* parent) : Panel(parent, "Picture3", TwipsRect(7380, 3060, 2028, 1848),
            QStringLiteral("Web Site"))
{
    WebLink = new LinkLabel(QStringLiteral("Web Site"), this);
    WebLink->setObjectName(QStringLiteral("WebLink"));
    WebLink->setGeometry(TwipsRect(36, 1332, 1848, 264));
    WebLink->setFont(ProgramFont());
    WebLink->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Without auto fill the panel's Window colour would not be painted, and the link's blue would
    // stand on whatever background the colour scheme gives.
    setAutoFillBackground(true);
    QPalette panelColours = palette();
    panelColours.setColor(QPalette::Window, kLinkPanel);
    setPalette(panelColours);
    QPalette palette = WebLink->palette();
    palette.setColor(QPalette::WindowText, kLinkBlue);
    palette.setColor(QPalette::Window, kLinkPanel);
    WebLink->setPalette(palette);
    // The hand cursor tells the user the label acts as a link; the label has no other visible
    // change on hover.
    WebLink->setCursor(HandCursor());
    connect(WebLink, &LinkLabel::Clicked, this, &LinkPanel::WebLinkClick);
}

void LinkPanel::WebLinkClick()
{
    // A failure of OpenLink is left to Guarded, as with the program's other actions, rather than
    // to the click handler.
    Guarded([] { OpenLink(WebSiteAddress); });
}
