#pragma once
#include "widgets/controls.h"

// The totals panel: the total outstanding over all clients.
class TotalsPanel : public Panel {
    Q_OBJECT
public:
    explicit TotalsPanel(QWidget* parent);

    QLabel* Label7 = nullptr;
    QLabel* Total = nullptr;
    ReleaseButton* Itemize2 = nullptr; // Itemize(2): the client totals listing
    ReleaseButton* ReCalc = nullptr;   // Recalculate
};
