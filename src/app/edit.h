#pragma once
// The main window: a fixed frame of seven panels. Each panel is its own class
// that emits what the others must hear of; this window builds them, connects
// them in one place, runs the actions that belong to no one panel (the
// listings, Recalculate) and ends the program when it is closed.

#include "core/values/listing_kind.h"

#include <QWidget>

#include <memory>

class ClientPanel;
class StaffPanel;
class TimeEntryPanel;
class TotalsPanel;
class HelpPanel;
class LinkPanel;
class CloseRequestFilter;

class Edit : public QWidget {
    Q_OBJECT
public:
    // Size of the window in twips; on an undecorated display its outer size.
    static constexpr int kOuterWidthTwips = 9480;
    static constexpr int kOuterHeightTwips = 4980;

    explicit Edit(QWidget* parent = nullptr);
    ~Edit() override;

    // Ends the program at once: every event loop, the modal ones included,
    // returns, so no window stays open and no handler waits for an answer.
    // Nothing is saved, since every change is written when it is made.
    void EndProgram();

    // Shows TotalOutstanding in the totals panel.
    void ShowTotal();

    // Places the window's outer frame in the middle of the screen. A window
    // manager's frame is known only once it has framed the shown window, so a
    // window not yet on screen is placed again from its real frame then.
    void CenterOnScreen();

    TimeEntryPanel* Picture1 = nullptr;
    ClientPanel* ClientFrame = nullptr;
    StaffPanel* StaffFrame = nullptr;
    TotalsPanel* TotalFrame = nullptr;
    HelpPanel* Helpframe = nullptr;
    LinkPanel* Picture3 = nullptr;
    QWidget* Holdfocus = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Connect();
    // The focus goes back to the first box of the window, the hours box.
    void FocusHours();
    void Itemize(ListingKind kind);
    void Recalculate();

    bool centerWhenFramed_ = false;
    // Closing the window must end the program while a modal window is open too.
    std::unique_ptr<CloseRequestFilter> closeRequests_;
};
