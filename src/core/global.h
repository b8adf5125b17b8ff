#pragma once
// State shared by the whole program. The paths are set once at start-up and
// then only read; the selection and the total follow the data files.

#include "core/money.h"

#include <QString>

namespace Global {

inline QString AppTitle;    // " Tarvo Quillet v2.01"
inline QString AppPath;     // program folder, ends in '/'
inline QString UserName;    // logged-on user, or ""
inline QString DataPath;    // data folder, ends in '/'
inline QString StaffPath;   // DataPath + "Staff/"
inline QString ClientsPath; // DataPath + "Clients/"

inline Money TotalOutstanding; // mirrors Tot.dat

// The selection, set by the pick lists. Clearing a panel leaves these as they
// were; the empty InClient / InStaff captions say that nothing is picked.
inline QString CurrentClient;
inline Money CurrentClientBill;
inline QString CurrentStaff;
inline Money CurrentRate;

} // namespace Global

inline const QString kAppTitle = QStringLiteral(" Tarvo Quillet v2.01");
// Title of the program's message boxes.
inline const QString kMessageTitle = QStringLiteral(" Tarvo Quillet");
