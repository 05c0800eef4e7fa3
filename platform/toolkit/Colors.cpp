/*
 * Resolves a colour value to an opaque RGB. A value without the clSystemColor bit holds its own
 * colour; one with it carries an element number in its low byte, which is looked up first in the
 * palette and then in the fixed table.
 */
#include "platform/toolkit/Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>
#include <optional>

namespace {

// The classic desktop scheme, used where no palette role stands for the element.
constexpr std::array<QRgb, 31> classicSystemColors = {
    0xFFC8C8C8, 0xFF000000, 0xFF0054E3, 0xFF7A96DF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFF000000,
    0xFF000000, 0xFFFFFFFF, 0xFFD4D0C8, 0xFFD4D0C8, 0xFF808080, 0xFF316AC5, 0xFFFFFFFF, 0xFFECE9D8,
    0xFFACA899, 0xFFACA899, 0xFF000000, 0xFFD8E4F8, 0xFFFFFFFF, 0xFF716F64, 0xFFF1EFE2, 0xFF000000,
    0xFFFFFFE1, 0xFF0000FF, 0xFFB9D1EA, 0xFF3D95FF, 0xFF9DB9EB, 0xFF316AC5, 0xFFF0F0F0};

// No value means that the table decides, as for element 10.
std::optional<QPalette::ColorRole> paletteRole(unsigned element) {
    switch (element) {
    case 4:
        return QPalette::Window; // menu
    case 5:
        return QPalette::Base; // window
    case 7:
        return QPalette::WindowText; // menu text
    case 8:
        return QPalette::Text; // window text
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15:
        return QPalette::Button; // button face
    case 16:
        return QPalette::Mid; // button shadow
    case 18:
        return QPalette::ButtonText;
    case 20:
        return QPalette::Light; // button highlight
    case 21:
        return QPalette::Shadow;
    case 22:
        return QPalette::Midlight;
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    default:
        return std::nullopt;
    }
}

} // namespace

QRgb ColorToRGB(TColor color) {
    if ((color & clSystemColor) == 0) {
        // Tested before the mask below, which would turn either into an ordinary colour.
        if (color == clNone || color == clDefault)
            return 0xFF000000;
        return PlainColorToRgb(color & 0xFFFFFF);
    }
    const unsigned element = color & 0xFF;
    // The palette needs a QGuiApplication; without one the table answers. Element 15 is then
    // 0xFFECE9D8 instead of the palette's Button.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto role = paletteRole(element))
            return QGuiApplication::palette().color(QPalette::Active, *role).rgb() | 0xFF000000;
    }
    // The low byte reaches 255 but the table ends at 30; a larger element is black.
    if (element < classicSystemColors.size())
        return classicSystemColors[element];
    return 0xFF000000;
}
