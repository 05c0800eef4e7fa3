/*
 * Gives dialogs laid out by pixel their look, labels and first position; ApplyDialogLook comes
 * before AddLabel, which measures text in the inherited font.
 */
#include "platform/toolkit/DialogLayout.h"

#include "platform/toolkit/Colors.h"
#include "platform/toolkit/Fonts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace platform {

void ApplyDialogLook(QWidget& dialog) {
    dialog.setFont(DialogFont(11));
    QPalette face = dialog.palette();
    face.setColor(QPalette::Window, QColor::fromRgb(ColorToRGB(clBtnFace)));
    dialog.setPalette(face);
    dialog.setAutoFillBackground(true);
}

QLabel* AddLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->move(left, top);
    // Measured once: a later font change leaves the old size.
    label->adjustSize();
    return label;
}

QPoint DesktopCentre(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {0, 0};
    const QRect desktop = screen->virtualGeometry();
    // The left edge can be negative: from -1920, 3840 wide, a 400-wide dialog lands at -1920 +
    // 1720 = -200. An oversized dialog gets offset 0.
    return {desktop.left() + std::max(0, (desktop.width() - size.width()) / 2),
            desktop.top() + std::max(0, (desktop.height() - size.height()) / 2)};
}

} // namespace platform
