#include "accounts/client_panel.h"

ClientPanel::ClientPanel(QWidget* parent) : Panel(parent, "ClientFrame", TwipsRect(36, 36, 5160, 1416))
{
}
