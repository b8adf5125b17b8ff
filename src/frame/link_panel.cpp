/*
 * Places the link panel, named Picture3, at a fixed spot in twips.
 */
#include "frame/link_panel.h"

LinkPanel::LinkPanel(QWidget* parent) : Panel(parent, "Picture3", TwipsRect(7380, 3060, 2028, 1848))
{
}
