#pragma once
#include "frame/controls.h"

class ReleaseButton;

// The client accounts panel. Its state (cleared or selected) lives only in the
// properties of its controls; SetClientPanel moves it between the two.
class ClientPanel : public Panel {
    Q_OBJECT
public:
    explicit ClientPanel(QWidget* parent);

    // Non-zero: cleared (nothing picked, a new name can be typed).
    // Zero: selected (CurrentClient shown read-only with its charges).
    // Leaves CurrentClient, CurrentClientBill and the focus alone.
    void SetClientPanel(qint16 flag);

    // Caption "Select" opens the client pick list; "Clear" clears the panel.
    // Posting runs it directly after setting the caption to "Select".
    void ClientSelect_MouseUp();

    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ClientNameBox = nullptr;
    QLabel* ClientBill = nullptr;
    ReleaseButton* ClientAdd = nullptr;
    ReleaseButton* ClientSelect = nullptr;
    ReleaseButton* ClientDelete = nullptr;
    ReleaseButton* ClientReset = nullptr;
    ReleaseButton* Itemize0 = nullptr; // Itemize(0); its action belongs to the listings

private:
    void ClientAdd_MouseUp();
    void ClientDelete_MouseUp();
    void ClientReset_MouseUp();
    // KeyPress of the name box; true when the key is dropped.
    bool ClientNameBox_KeyPress(const QString& text);
};
