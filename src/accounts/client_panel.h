#pragma once
#include "core/values/listing_kind.h"
#include "widgets/controls.h"

class ReleaseButton;

// The client accounts panel. Its state (cleared or selected) lives only in the
// properties of its controls; SetClientPanel moves it between the two. It
// reaches no other panel: what others must show, it emits.
class ClientPanel : public Panel {
    Q_OBJECT
public:
    explicit ClientPanel(QWidget* parent);

    // Non-zero: cleared (nothing picked, a new name can be typed).
    // Zero: selected (CurrentClient shown read-only with its charges).
    // Leaves CurrentClient, CurrentClientBill and the focus alone.
    void SetClientPanel(qint16 flag);

    // Caption "Select" opens the client pick list; "Clear" clears the panel.
    void ClientSelect_MouseUp();
    // Opens the client pick list whatever the Select button's caption was.
    void ChooseClient();
    // Shows CurrentClientBill in ClientBill.
    void ShowBill();

    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ClientNameBox = nullptr;
    QLabel* ClientBill = nullptr;
    ReleaseButton* ClientAdd = nullptr;
    ReleaseButton* ClientSelect = nullptr;
    ReleaseButton* ClientDelete = nullptr;
    ReleaseButton* ClientReset = nullptr;
    ReleaseButton* Itemize0 = nullptr; // Itemize(0): the picked client's charges

signals:
    // The picked client's name whenever the panel changes state; "" when cleared.
    void ClientShown(const QString& name);
    // TotalOutstanding has changed.
    void TotalChanged();
    // The panel is done with the focus: it goes back to the first box of the window.
    void FocusReturned();
    void ListingRequested(ListingKind kind);

private:
    void ClientAdd_MouseUp();
    void ClientDelete_MouseUp();
    void ClientReset_MouseUp();
    // Delete (`fresh` false) or Reset of the picked client, after the question.
    bool DropClient(bool fresh, const QString& question);
    // KeyPress of the name box; true when the key is dropped.
    bool ClientNameBox_KeyPress(const QString& typed);
};
