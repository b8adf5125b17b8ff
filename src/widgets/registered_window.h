#pragma once
// Puts a top-level window into the per-user window registry, so that other
// programs find it by its title and can have it shown or minimised.

class QWidget;

// The window stays registered, under its current title, until it is destroyed.
void RegisterTopLevelWindow(QWidget* window);
