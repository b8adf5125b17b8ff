#pragma once
// The Recalculate button: every bill charged again at the current rates, with
// the Wait window up and the wait cursor for at least a second.

#include <functional>

class Edit;
class QWidget;

// The action of a release of any mouse button pressed on ReCalc.
void ReCalc_MouseUp(Edit& edit);

// Connects ReCalc's release to its action.
void ConnectRecalculate(Edit& edit);

// Called with the Wait window once it is shown and painted, before the pause;
// lets tests look at it while it stands. Empty to stop.
void SetWaitObserver(std::function<void(QWidget* wait)> observer);
