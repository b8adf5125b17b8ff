#pragma once
#include "core/values/listing_kind.h"
#include "widgets/controls.h"

class ReleaseButton;
class Refusal;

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
    void StaffSelect_MouseUp();
    // Opens the staff pick list whatever the Select button's caption was.
    void ChooseStaff();

    QLabel* Label5 = nullptr;
    QLabel* StaffLabel = nullptr;
    QLabel* StaffCostLabel = nullptr;
    QLineEdit* StaffNameBox = nullptr;
    QLineEdit* StaffCostBox = nullptr;
    ReleaseButton* StaffAdd = nullptr;
    ReleaseButton* StaffSelect = nullptr;
    ReleaseButton* StaffDelete = nullptr;
    ReleaseButton* StaffUpdate = nullptr;
    ReleaseButton* Itemize1 = nullptr; // Itemize(1): the charge rates

signals:
    // The picked name whenever the panel changes state; "" when cleared.
    void StaffShown(const QString& name);
    // The panel is done with the focus: it goes back to the first box of the window.
    void FocusReturned();
    void ListingRequested(ListingKind kind);

private:
    void StaffAdd_MouseUp();
    void StaffDelete_MouseUp();
    void StaffUpdate_MouseUp();
    // Shows a refused rate and gives the focus to the box that refused it.
    void ShowRefusal(const Refusal& refusal);
    bool StaffNameBox_KeyPress(const QString& text);
    void StaffNameBox_KeyUp();
    bool StaffCostBox_KeyPress(const QString& text);
};
