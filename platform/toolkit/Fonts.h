#pragma once

#include <QFont>

namespace platform {

// The stand-in for "MS Sans Serif": the desktop's sans at that pixel height, narrowed, since
// the dialogs were laid out for that narrow font.
QFont DialogFont(int pixelSize);

// The stand-in for "Verdana".
QFont VerdanaFont(int pixelSize);

} // namespace platform
