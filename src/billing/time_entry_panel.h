#pragma once
#include "frame/controls.h"

#include <array>

// The time-entry panel: the client to bill, hours and minutes, the staff
// member or department whose rate applies, and Save.
class TimeEntryPanel : public Panel {
    Q_OBJECT
public:
    explicit TimeEntryPanel(QWidget* parent);

    std::array<QLabel*, 4> Label6{};
    QLabel* InClient = nullptr;
    ReleaseButton* InClientSelect = nullptr;
    QLineEdit* InHrs = nullptr;
    QLineEdit* InMins = nullptr;
    ReleaseButton* InSave = nullptr;
    QLabel* InStaff = nullptr;
    ReleaseButton* inStaffSelect = nullptr;
};
