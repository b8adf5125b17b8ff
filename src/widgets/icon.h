#pragma once
#include <QIcon>

// The program's icon, shared by its windows.
QIcon ProgramIcon();
