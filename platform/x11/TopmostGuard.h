#pragma once

class QWidget;

namespace platform {

namespace x11 {
class Connection;
}

// Keeps a stay-on-top window above the others where no window manager does: with none
// running, an X window stays where the stacking order puts it. Watches the window's
// visibility and, when a window of another program that is not a popup comes to cover it
// while it has the stay-on-top hint, raises it just above that window, so the program's
// own menus and dialogs stay above it. Call on every show and every change of the hint; it
// also raises at once a window that is covered then. Does nothing under a window manager
// or off X11. The atoms come from Qt's connection.
void KeepOnTopWithoutWindowManager(QWidget* window, x11::Connection& connection);

} // namespace platform
