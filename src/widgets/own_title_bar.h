#pragma once
// Where the compositor draws no title bars, Qt draws its own, and that one
// offers maximize on every window whatever its flags. There the program's
// windows are frameless and carry the program's own bar (TitleBar) instead.

class QString;
class QWidget;

// True for the platforms on which the program draws its windows' title bars:
// Wayland's.
bool DrawsOwnTitleBars(const QString& platformName);

// Makes the top-level `window` frameless and puts the program's title bar
// across its top, above the content, which keeps its size and its geometry:
// a window of one size grows by the bar's height, a layout gets a top margin
// of that height, and children placed by coordinates (before the window is
// first shown) move down by it. Call it before the window is shown.
void AddOwnTitleBar(QWidget* window);

// AddOwnTitleBar on the platforms where DrawsOwnTitleBars holds; elsewhere
// the window is left as it is.
void AddOwnTitleBarWhereNeeded(QWidget* window);
