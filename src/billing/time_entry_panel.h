#pragma once
#include "widgets/controls.h"

#include <array>
#include <cstdint>

class QKeyEvent;

// The time-entry panel: the client to bill, hours and minutes, the staff
// member or department whose rate applies, and Save. It picks nothing itself:
// choosing asks for the Select actions of the client and staff panels, whose
// pick lists fill InClient and InStaff. An empty caption there means that
// nothing is picked.
class TimeEntryPanel : public Panel {
    Q_OBJECT
public:
    explicit TimeEntryPanel(QWidget* parent);

    // Asks for the client (staff) pick list of the client (staff) panel,
    // whatever its Select button's caption was, then gives the focus to InHrs.
    // Cancelling the pick list keeps the previous selection.
    void ChooseClient();
    void ChooseStaff();

    // Posts the typed time for the picked client at the picked rate, or asks
    // for the missing selection. The boxes are emptied only by a posting that
    // reached every file; any failure leaves files, totals and boxes as they were.
    void Post();

    std::array<QLabel*, 4> Label6{};
    QLabel* InClient = nullptr;
    ReleaseButton* InClientSelect = nullptr;
    QLineEdit* InHrs = nullptr;
    QLineEdit* InMins = nullptr;
    ReleaseButton* InSave = nullptr;
    QLabel* InStaff = nullptr;
    ReleaseButton* inStaffSelect = nullptr;

signals:
    void ChooseClientRequested();
    void ChooseStaffRequested();
    // A charge is on disk: CurrentClientBill and TotalOutstanding have changed.
    void Posted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // KeyPress of either time box; true when the key is dropped.
    bool TimeBox_KeyPress(const QKeyEvent& key);
    // The file work of a posting; true when the charge is on disk and counted.
    bool PostTime(std::int64_t minutes);
};
