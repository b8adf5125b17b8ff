#include "help/help_panel.h"

HelpPanel::HelpPanel(QWidget* parent) : Panel(parent, "Helpframe", TwipsRect(5256, 36, 4164, 2952))
{
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 192));
    setPalette(colours);
}
