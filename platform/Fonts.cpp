/*
 * Supplies fonts sized in pixels, and gives dialogs their font and background colour.
 */
#include "Fonts.h"

#include "Colors.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace platform {

QFont DialogFont(int pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

void ApplyDialogLook(QWidget& dialog) {
    dialog.setFont(DialogFont(11));
    QPalette face = dialog.palette();
    face.setColor(QPalette::Window, QColor::fromRgb(ColorToRGB(clBtnFace)));
    dialog.setPalette(face);
    // A child widget does not paint its palette's Window colour unless this is set, so the colour
    // above would not show in an embedded dialog.
    dialog.setAutoFillBackground(true);
}

QFont VerdanaFont(int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace platform
