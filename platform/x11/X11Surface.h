#pragma once

#include "platform/window/WindowSystem.h"

#include <QRgb>
#include <memory>

class QWidget;

namespace platform::x11 {

class Connection;

// Shows a colour-keyed top-level window straight through the X server: the controls of the
// window that keep their own picture (PictureSource) compose it, and each paint sends the X
// server only the changed rectangles, of the pixels and of the window's shape together
// (pixels of the key colour are cut out of the shape, and are transparent on a 32-bit
// visual). The window's shape is in place before it is first mapped. Qt keeps the event
// loop, input and every other window.
//
// Returns null, and leaves the window to Qt, on an X server whose pixel layout this does not
// know, where Qt would give the window a depth other than 24 or 32 (a 16-bit screen), or
// that has no shape extension. Call it before the window is first shown.
std::unique_ptr<KeyedWindow> ShowKeyedDirect(QWidget* window, QRgb key, Connection& connection);

} // namespace platform::x11
