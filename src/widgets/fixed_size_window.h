#pragma once
// Every top-level window of the program that has one size goes through here.

class QWidget;

// Gives the window its one size (width and height in pixels). On X11 the
// window manager is told so and offers no resizing or maximizing. On Wayland
// the window carries the program's own title bar, which offers no maximize,
// above that area and is that much taller; but a compositor may maximize any
// window from its own keys or menu, and the window must then fill the size
// given (weston ends the connection at a frame of another size). So there the
// window takes every size the compositor gives and comes back to its own:
// maximized or full screen, it asks at once to be restored; given another
// size, it takes its own.
void FixWindowSize(QWidget* window, int width, int height);
