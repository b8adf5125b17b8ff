#pragma once
// How the program's own controls show themselves to screen readers where Qt's
// defaults say the wrong thing: a top-level window is a window (not a filler),
// a panel of the main window is a group of controls (not a window frame), and
// a text box takes text set by a screen reader as key presses, through the
// same key filter as typed text, so that such text obeys the same rules.

// Puts the program's accessibility factory ahead of Qt's; once is enough, and
// later calls do nothing. Called by the controls that need it.
void InstallProgramAccessibility();
