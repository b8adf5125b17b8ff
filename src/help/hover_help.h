#pragma once
// The hover wiring of the quick help, in one place, so that the panels need
// not know that help exists. Each control of the main window that has a key
// (core/values/help_table.h) hands it to the help panel's QHelp on every mouse move
// over it, whether a mouse button is held or not; a panel background hands
// over "", and the other controls nothing. A disabled control gets no moves of
// its own: the pointer over it counts as over its panel. While Shift, Ctrl or
// Alt is held, nothing is handed over, so the panel keeps its texts.
//
// The same texts serve screen readers: each control with a key is described
// by the body of its key, and a text box or panel that has no name of its own
// is named by the title. Buttons keep the names their panels give them, and
// labels their captions.

class HelpPanel;
class QWidget;

// Watches every control that the main window holds at the time of the call.
void WireQuickHelp(QWidget* mainWindow, HelpPanel* panel);
