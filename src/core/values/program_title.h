#pragma once
// The billing program's names as the user sees them, apart from the shared
// state in global.h: code that shows them (message boxes, the printing
// module) needs nothing else from there.

#include <QString>

inline const QString kAppTitle = QStringLiteral(" Tarvo Quillet v2.01");
// Title of the program's message boxes.
inline const QString kMessageTitle = QStringLiteral(" Tarvo Quillet");
