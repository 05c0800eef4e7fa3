#pragma once

// The colours and test pictures that the face tests paint with.
#include "platform/toolkit/Colors.h"
#include "platform/toolkit/Graphics.h"

#include <QImage>

namespace faceskins {

constexpr QRgb rgb(TColor color) {
    return PlainColorToRgb(color);
}
constexpr QRgb key = rgb(clFuchsia);
constexpr TColor skinColor = 0x336699;

// A picture of one colour.
inline void SetPlainSkin(TBitmap& face, int size, TColor color = skinColor) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(rgb(color));
    face.SetImage(image);
}

// A picture whose every pixel names its own position: red = x, green = y, blue = 0x5A.
inline void SetCoordinateSkin(TBitmap& face, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 0x5A));
    face.SetImage(image);
}

} // namespace faceskins
