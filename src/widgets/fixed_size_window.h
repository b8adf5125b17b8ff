#pragma once
// Every top-level window of the program that has one size goes through here.

class QWidget;

// Gives the window its one size (width and height in pixels), so that no
// desktop offers to resize it. On Wayland it also keeps the window from being
// maximized: Qt's own title bar (drawn by the program where the compositor
// draws none) offers maximize on every window, and a compositor may maximize
// any window from its own keys or menu. A maximized window must then fill the
// size the compositor gave, which a window of one size cannot, and a strict
// compositor (weston) ends the connection at the next frame drawn. So the
// window asks to be restored at once and draws nothing until the compositor
// has answered.
void FixWindowSize(QWidget* window, int width, int height);
