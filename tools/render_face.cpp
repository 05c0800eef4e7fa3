// Full paints of the application's clock face, for tests that compare the screen with them:
//   render_face SKIN SIZE KEY_AS HH:MM:SS...
// SKIN is a BMP file or "-" for none; every key-coloured pixel is written as KEY_AS (RRGGBB,
// what the desktop shows there). One binary PPM per time goes to standard output.
#include "SystemServices.h"
#include "Unit1.h"
#include "VpClock.h"

#include <QApplication>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: render_face SKIN SIZE KEY_AS HH:MM:SS...\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallServices(platform::SystemServices());
    const int size = std::atoi(argv[2]);
    const QRgb keyAs = 0xFF000000u | static_cast<QRgb>(std::strtoul(argv[3], nullptr, 16));
    TBitmap skin;
    if (std::string(argv[1]) != "-")
        LoadPictureFromFile(skin, argv[1]);
    QImage screen(size, size, QImage::Format_RGB32);
    const QRgb key = PlainColorToRgb(clFuchsia);
    for (int i = 4; i < argc; ++i) {
        int h = 0, m = 0, s = 0;
        if (std::sscanf(argv[i], "%d:%d:%d", &h, &m, &s) != 3)
            return 2;
        // A new clock for each time, so that every picture is a whole first paint. The hands
        // as the main window sets them.
        TVpClock clock(nullptr);
        clock.SetBounds(0, 0, size, size);
        clock.SetColor(clFuchsia);
        ApplyStoredHandLayout(clock.AnalogOptions());
        if (!skin.Empty())
            clock.AnalogOptions().ClockFace().Assign(&skin);
        clock.UpdateDisplayTime(platform::EncodeTime(h, m, s, 0));
        {
            QPainter target(&screen);
            clock.RenderAnalogTo(target);
        }
        std::printf("P6 %d %d 255\n", size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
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
