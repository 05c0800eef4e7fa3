#include "app/SettingsFile.h"
#include "platform/toolkit/Graphics.h"

#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const std::string folder = VELMORA_SKINS_DIR "/";
const char* const shipped[] = {"Classic.bmp", "Midnight.bmp", "Ring.bmp", "Roman.bmp",
                               "Station.bmp"};
constexpr QRgb key = 0xFFFF00FF;

// Distance from the key colour in the sum of channel differences.
int keyDistance(QRgb c) {
    return std::abs(qRed(c) - 255) + qGreen(c) + std::abs(qBlue(c) - 255);
}

struct Face {
    QImage image;
    int keyPixels = 0;     // inside the circle
    int nearKeyPixels = 0; // inside the circle, close to the key colour without being it
};

Face load(const char* name) {
    TBitmap bitmap;
    bitmap.LoadFromFile(folder + name);
    Face face{bitmap.Image()};
    const double r = face.image.width() / 2.0;
    for (int y = 0; y < face.image.height(); ++y)
        for (int x = 0; x < face.image.width(); ++x) {
            if (std::hypot(x + 0.5 - r, y + 0.5 - r) >= r)
                continue;
            const QRgb c = face.image.pixel(x, y) | 0xFF000000u;
            if (c == key)
                ++face.keyPixels;
            else if (keyDistance(c) < 160)
                ++face.nearKeyPixels;
        }
    return face;
}

TEST(ShippedSkins, AreSquare24BitBitmapsWithTheDefaultAmongThem) {
    bool defaultShipped = false;
    for (const char* name : shipped) {
        QFile file(QString::fromStdString(folder + name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray head = file.read(30);
        EXPECT_EQ(head.mid(0, 2), "BM") << name;
        EXPECT_EQ(int(head[28]), 24) << name;
        const Face face = load(name);
        EXPECT_EQ(face.image.width(), 600) << name;
        EXPECT_EQ(face.image.height(), 600) << name;
        defaultShipped = defaultShipped || std::string(name) == DefaultSkinName;
    }
    EXPECT_TRUE(defaultShipped);
}

TEST(ShippedSkins, KeyColourOnlyWhereTheDesktopShouldShow) {
    for (const char* name : shipped) {
        const Face face = load(name);
        // No blend towards the key colour: it would show as a pink fringe on the desktop.
        EXPECT_EQ(face.nearKeyPixels, 0) << name;
        if (std::string(name) != "Ring.bmp") {
            EXPECT_EQ(face.keyPixels, 0) << name;
        }
    }
}

// The settings dialog's preview takes the bottom-left pixel as its see-through colour.
TEST(ShippedSkins, CornersAreTheKeyColour) {
    for (const char* name : shipped) {
        const QImage image = load(name).image;
        for (const QPoint corner : {QPoint(0, 599), QPoint(0, 0), QPoint(599, 0), QPoint(599, 599)})
            EXPECT_EQ(image.pixel(corner) | 0xFF000000u, key)
                << name << " " << corner.x() << "," << corner.y();
    }
}

// The keyed corners lie outside the circle that the clock cuts the face to: at no size from 50
// to 600 pixels does one of their pixels reach the face, which shows the key colour only in
// Ring's opening.
TEST(ShippedSkins, TheKeyedCornersNeverReachTheFace) {
    for (const char* name : shipped) {
        TBitmap skin;
        skin.LoadFromFile(folder + name);
        const bool ring = std::string(name) == "Ring.bmp";
        for (int size = 50; size <= 600; ++size) {
            QImage shown(size, size, QImage::Format_RGB32);
            shown.fill(0xFF000000u);
            TCanvas canvas(&shown);
            canvas.SetEllipticClip({0, 0, size, size});
            canvas.StretchDraw({0, 0, size, size}, skin);
            const double r = size / 2.0;
            int keyed = 0;
            for (int y = 0; y < size; ++y) {
                const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                for (int x = 0; x < size; ++x)
                    if ((line[x] | 0xFF000000u) == key &&
                        (!ring || std::hypot(x + 0.5 - r, y + 0.5 - r) > r * 0.7))
                        ++keyed;
            }
            ASSERT_EQ(keyed, 0) << name << " at " << size << " px";
        }
    }
}

TEST(ShippedSkins, RingDialIsOpenInTheMiddleOnly) {
    const Face face = load("Ring.bmp");
    const QImage& image = face.image;
    for (int y = 0; y < 600; y += 3)
        for (int x = 0; x < 600; x += 3) {
            const double d = std::hypot(x + 0.5 - 300, y + 0.5 - 300);
            const bool keyed = (image.pixel(x, y) | 0xFF000000u) == key;
            if (d < 190) {
                ASSERT_TRUE(keyed) << x << "," << y;
            } else if (d > 200 && d < 299) {
                ASSERT_FALSE(keyed) << x << "," << y;
            }
        }
}

} // namespace
