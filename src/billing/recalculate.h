#pragma once
// The Recalculate action: every bill charged again at the current rates, with
// the Wait window up and the wait cursor for at least a second.

#include <QString>
#include <functional>

struct DataFolders;
class QWidget;

// Recalculates the data set in `folders` with the Wait window over
// `mainWindow`, covering `panel`. `clientNameText` is the text of the client
// name box: the client of that name takes its new charges to date as
// CurrentClientBill, and TotalOutstanding the new total. The run is all or
// nothing: a failure is shown as a message and changes neither. True when
// CurrentClientBill took a new value.
bool Recalculate(QWidget* mainWindow, QWidget* panel, const DataFolders& folders,
                 const QString& clientNameText);

// Called with the Wait window once it is shown and painted, before the pause;
// lets tests look at it while it stands. Empty to stop.
void SetWaitObserver(std::function<void(QWidget* wait)> observer);
