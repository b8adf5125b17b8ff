#pragma once
// How the program's own controls show themselves to screen readers where Qt's
// defaults say the wrong thing: a top-level window is a window (not a filler),
// a panel of the main window is a group of controls (not a window frame), a
// text box takes text set by a screen reader as key presses, through the same
// key filter as typed text, so that such text obeys the same rules, a value
// label is named for what it shows even while empty, and the listing's text,
// which its key filter keeps unchanged, is read-only text.

// Puts the program's accessibility factory ahead of Qt's; once is enough, and
// later calls do nothing. Called by the controls that need it.
void InstallProgramAccessibility();
