#pragma once
#include "frame/controls.h"

class ReleaseButton;

// The charge rates panel. Like the client panel, its state lives only in its
// controls; unlike it, the rate box stays editable when a name is picked so
// that Change can store a new rate, and Itemize(1) is usable in both states.
class StaffPanel : public Panel {
    Q_OBJECT
public:
    explicit StaffPanel(QWidget* parent);

    // Non-zero: cleared. Zero: selected (the name read-only, CurrentRate in the
    // rate box). Leaves CurrentStaff, CurrentRate and the focus alone.
    void SetStaffPanel(qint16 flag);

    // Caption "Select" opens the staff pick list; "Clear" clears the panel.
    // Posting runs it directly after setting the caption to "Select".
    void StaffSelect_MouseUp();

    QLabel* Label5 = nullptr;
    QLabel* StaffLabel = nullptr;
    QLabel* StaffCostLabel = nullptr;
    QLineEdit* StaffNameBox = nullptr;
    QLineEdit* StaffCostBox = nullptr;
    ReleaseButton* StaffAdd = nullptr;
    ReleaseButton* StaffSelect = nullptr;
    ReleaseButton* StaffDelete = nullptr;
    ReleaseButton* StaffUpdate = nullptr;
    ReleaseButton* Itemize1 = nullptr; // Itemize(1); its action belongs to the listings

private:
    void StaffAdd_MouseUp();
    void StaffDelete_MouseUp();
    void StaffUpdate_MouseUp();
    bool StaffNameBox_KeyPress(const QString& text);
    void StaffNameBox_KeyUp();
    bool StaffCostBox_KeyPress(const QString& text);
};
