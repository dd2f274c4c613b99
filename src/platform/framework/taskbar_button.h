#pragma once

class QWidget;

// Shows or hides the taskbar button of a top-level window through the window manager's
// skip-taskbar state. Where the display offers no such state (Wayland, no window system) nothing
// happens.
void SetTaskbarButtonVisible(QWidget* window, bool visible);

// Whether the window currently asks the window manager to leave it off the taskbar (X11 only;
// false elsewhere).
bool TaskbarButtonHidden(QWidget* window);
