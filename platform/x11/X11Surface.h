#pragma once

#include <QRect>
#include <QRgb>
#include <span>

class QWidget;

namespace platform {

// Shows a colour-keyed top-level window straight through the X server: its widgets paint
// into a picture that the program keeps, and each paint sends the X server only the changed
// rectangles, of the pixels and of the window's shape together (pixels of the key colour
// are cut out of the shape, and are transparent on a 32-bit visual). The window's shape is
// in place before it is first mapped. Qt keeps the event loop, input and every other window.
//
// Returns false, and leaves the window to Qt, off X11 or on an X server whose pixel layout
// this does not know. Call it before the window is first shown.
bool PaintKeyedWindowDirect(QWidget* window, QRgb key);

// Whether the widget's top-level window is shown that way.
bool PaintsDirect(const QWidget* widget);
// Whether a paint of the widget now is one of Qt's own, which that way never shows.
bool PaintIsHidden(const QWidget* widget);

// Asks for a repaint of a rectangle of a widget (its own coordinates) of a window shown that
// way; false when the window is not, and the caller then asks Qt.
bool InvalidateDirect(const QWidget* widget, const QRect& rect);

// The surface of the paint in progress, for a widget that paints only what changed: whether
// the target still holds what the widget painted there last (so the widget may copy only
// the changed rectangles), and the widget's report of the rectangles that it changed (its
// own coordinates; by default the whole paint).
bool PaintTargetRetained(const QWidget* widget, const void* device);
void ReportChangedRects(const QWidget* widget, std::span<const QRect> rects);

} // namespace platform
