// Full paints of the application's clock face, for tests that compare the screen with them:
//   render_face SKIN SIZE[@RATIO] KEY_AS HH:MM:SS...
// SKIN is a BMP file or "-" for none; SIZE is the logical size, RATIO the device pixel ratio
// (1 when left out), and the picture has the physical size that the clock's window has then.
// Every key-coloured pixel is written as KEY_AS (RRGGBB, what the desktop shows there). One
// binary PPM per time goes to standard output.
#include "app/StoredLayout.h"
#include "clock/VpClock.h"
#include "clock/VpClockGeometry.h"
#include "platform/core/SystemServices.h"

#include <QApplication>
#include <QPainter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: render_face SKIN SIZE[@RATIO] KEY_AS HH:MM:SS...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallServices(platform::SystemServices());
    const int size = std::atoi(argv[2]);
    double ratio = 1;
    if (const char* at = std::strchr(argv[2], '@')) {
        ratio = std::strtod(at + 1, nullptr);
        if (!std::isfinite(ratio) || ratio <= 0) {
            std::fprintf(stderr, "render_face: bad ratio %s\n", at + 1);
            return 2;
        }
    }
    const QRgb keyAs = 0xFF000000u | static_cast<QRgb>(std::strtoul(argv[3], nullptr, 16));
    TBitmap skin;
    if (std::string(argv[1]) != "-")
        LoadPictureFromFile(skin, argv[1]);
    const int side = clockgeometry::PhysicalSide(size, ratio);
    QImage screen(side, side, QImage::Format_RGB32);
    const QRgb key = PlainColorToRgb(clFuchsia);
    for (int i = 4; i < argc; ++i) {
        int h = 0, m = 0, s = 0;
        if (std::sscanf(argv[i], "%d:%d:%d", &h, &m, &s) != 3)
            return 2;
        // A new clock for each time, so that every picture is a whole first paint. The hands
        // as the main window sets them.
        TVpClock clock(nullptr);
        clock.SetBounds(0, 0, size, size);
        clock.SetPixelRatio(ratio);
        clock.SetColor(clFuchsia);
        ApplyStoredHandLayout(clock.AnalogOptions());
        if (!skin.Empty())
            clock.AnalogOptions().ClockFace().Assign(&skin);
        clock.UpdateDisplayTime(platform::EncodeTime(h, m, s, 0));
        {
            QPainter target(&screen);
            clock.RenderAnalogTo(target);
        }
        std::printf("P6 %d %d 255\n", side, side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                QRgb p = screen.pixel(x, y) | 0xFF000000u;
                if (p == key)
                    p = keyAs;
                const unsigned char rgb[3] = {static_cast<unsigned char>(qRed(p)),
                                              static_cast<unsigned char>(qGreen(p)),
                                              static_cast<unsigned char>(qBlue(p))};
                std::fwrite(rgb, 1, 3, stdout);
            }
    }
    return 0;
}
