#pragma once
// The invisible focus stop that a window keeps for handing the focus to when
// no control should have it. Tab still stops there, so a screen reader names
// it for what it is rather than as an unnamed control.

#include <QString>

inline const QString kHoldfocusName = QStringLiteral("Empty stop, no action");
