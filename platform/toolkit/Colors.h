#pragma once

#include "platform/core/ColorValues.h"

#include <QRgb>

// Resolves a colour value to an opaque RGB for drawing: system colours take the desktop's
// current palette where a role fits and a fixed classic value otherwise; clNone and clDefault
// resolve to black.
QRgb ColorToRGB(TColor color);
