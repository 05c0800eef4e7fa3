/*
 * Builds the dialogs' fonts from fonts of the desktop, sized in pixels.
 */
#include "platform/toolkit/Fonts.h"

#include <QFontDatabase>

namespace platform {

QFont DialogFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Pixels, not points, keep the height independent of the screen's DPI.
    font.setPixelSize(pixelSize);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

QFont VerdanaFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace platform
