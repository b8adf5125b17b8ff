#include "accounts/staff_panel.h"

StaffPanel::StaffPanel(QWidget* parent) : Panel(parent, "StaffFrame", TwipsRect(36, 1548, 5160, 1416))
{
}
