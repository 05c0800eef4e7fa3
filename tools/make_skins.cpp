// Draws the clock faces that the program ships, as 24-bit BMP files, into the given folder.
// Usage: make_skins FOLDER
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>

namespace {

constexpr int side = 600;
constexpr double centre = side / 2.0;
// The key colour: pixels of exactly this colour let the desktop show through.
constexpr QRgb key = 0xFFFF00FF;

QPointF polar(double turns, double radius) {
    const double angle = turns * 2 * std::numbers::pi;
    return {centre + radius * std::sin(angle), centre - radius * std::cos(angle)};
}

// A mark along the radius at the given fraction of a turn, with round or flat ends.
void radialBar(QPainter& p, double turns, double inner, double outer, double width,
               const QColor& colour, Qt::PenCapStyle cap = Qt::FlatCap) {
    p.setPen(QPen(colour, width, Qt::SolidLine, cap));
    p.drawLine(polar(turns, inner), polar(turns, outer));
}

void disc(QPainter& p, double radius, const QBrush& brush) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(QPointF(centre, centre), radius, radius);
}

void circleLine(QPainter& p, double radius, double width, const QColor& colour) {
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(centre, centre), radius, radius);
}

void label(QPainter& p, const QPointF& at, const QString& text, const QFont& font,
           const QColor& colour) {
    p.setFont(font);
    p.setPen(colour);
    const QRectF box(at.x() - 80, at.y() - 60, 160, 120);
    p.drawText(box, Qt::AlignCenter, text);
}

QFont font(const char* family, int pixels, int weight) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Every mark is at least 13 pixels wide: a face shown at 50 pixels keeps one source pixel
// in twelve, and a narrower hour mark would come and go from one hour to the next.
void classic(QPainter& p) {
    p.fillRect(0, 0, side, side, QColor(0x2B, 0x2D, 0x33));
    disc(p, 284, QColor(0xC9, 0xA9, 0x6E));
    QRadialGradient paper(centre, centre - 60, 300);
    paper.setColorAt(0, QColor(0xFF, 0xFC, 0xF4));
    paper.setColorAt(1, QColor(0xEE, 0xE6, 0xD3));
    disc(p, 276, paper);
    circleLine(p, 262, 2, QColor(0x55, 0x4E, 0x44));
    for (int m = 0; m < 60; ++m)
        if (m % 5 != 0)
            radialBar(p, m / 60.0, 244, 262, 4, QColor(0x3A, 0x37, 0x33));
    for (int h = 0; h < 12; ++h)
        radialBar(p, h / 12.0, 226, 262, 14, QColor(0x22, 0x22, 0x24));
    const QFont numerals = font("DejaVu Sans", 58, QFont::Bold);
    for (int h = 1; h <= 12; ++h)
        label(p, polar(h / 12.0, 182), QString::number(h), numerals, QColor(0x22, 0x22, 0x24));
}

void midnight(QPainter& p) {
    p.fillRect(0, 0, side, side, QColor(0xB8, 0xBE, 0xC8));
    disc(p, 288, QColor(0x6B, 0x74, 0x82));
    QRadialGradient night(centre, centre, 284);
    night.setColorAt(0, QColor(0x5C, 0x6B, 0x8A));
    night.setColorAt(0.55, QColor(0x2A, 0x35, 0x52));
    night.setColorAt(1, QColor(0x10, 0x16, 0x2A));
    disc(p, 282, night);
    for (int m = 0; m < 60; ++m)
        if (m % 5 != 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x9F, 0xB4, 0xD8));
            p.drawEllipse(polar(m / 60.0, 258), 5.5, 5.5);
        }
    for (int h = 0; h < 12; ++h)
        if (h % 3 != 0)
            radialBar(p, h / 12.0, 222, 266, 14, QColor(0xF2, 0xF4, 0xF8), Qt::RoundCap);
    const QFont numerals = font("DejaVu Sans", 84, QFont::Bold);
    const char* quarters[] = {"12", "3", "6", "9"};
    for (int q = 0; q < 4; ++q)
        label(p, polar(q / 4.0, 218), QString::fromLatin1(quarters[q]), numerals,
              QColor(0xF2, 0xF4, 0xF8));
}

// An open ring: the middle is the key colour, so the hands stand on the desktop itself.
void ring(QPainter& p) {
    constexpr double hole = 196;
    const QColor teal(0x17, 0x5E, 0x66);
    p.fillRect(0, 0, side, side, teal);
    QRadialGradient band(centre, centre, 300);
    band.setColorAt(hole / 300, QColor(0x1E, 0x78, 0x80));
    band.setColorAt(1, QColor(0x0E, 0x45, 0x4C));
    disc(p, 300, band);
    circleLine(p, 286, 3, QColor(0xE8, 0xC5, 0x7A));
    for (int m = 0; m < 60; ++m)
        if (m % 5 != 0)
            radialBar(p, m / 60.0, 266, 282, 5, QColor(0xD8, 0xEE, 0xEC));
    for (int h = 0; h < 12; ++h)
        if (h % 3 != 0)
            radialBar(p, h / 12.0, 256, 282, 14, QColor(0xE8, 0xC5, 0x7A));
    const QFont numerals = font("DejaVu Sans", 50, QFont::Bold);
    const char* quarters[] = {"12", "3", "6", "9"};
    for (int q = 0; q < 4; ++q)
        label(p, polar(q / 4.0, 234), QString::fromLatin1(quarters[q]), numerals,
              QColor(0xFF, 0xFF, 0xFF));
    // A solid rim around the opening, so the hard edge of the key area meets one colour.
    circleLine(p, hole + 5, 10, QColor(0xE8, 0xC5, 0x7A));
}

void roman(QPainter& p) {
    const QColor ink(0x3B, 0x2A, 0x1A);
    p.fillRect(0, 0, side, side, QColor(0x5A, 0x3A, 0x22));
    QRadialGradient parchment(centre, centre, 290);
    parchment.setColorAt(0, QColor(0xF5, 0xEA, 0xD2));
    parchment.setColorAt(1, QColor(0xDB, 0xC3, 0x96));
    disc(p, 286, parchment);
    circleLine(p, 272, 3, ink);
    circleLine(p, 246, 3, ink);
    for (int m = 0; m < 60; ++m)
        radialBar(p, m / 60.0, 246, 272, m % 5 == 0 ? 14 : 4, ink);
    const QFont numerals = font("DejaVu Serif", 52, QFont::Bold);
    const char* romans[] = {"XII", "I",   "II",   "III", "IIII", "V",
                            "VI",  "VII", "VIII", "IX",  "X",    "XI"};
    for (int h = 0; h < 12; ++h) {
        // Each numeral stands along its radius, its foot towards the centre.
        p.save();
        p.translate(polar(h / 12.0, 208));
        p.rotate(h * 30.0);
        label(p, QPointF(0, 0), QString::fromLatin1(romans[h]), numerals, ink);
        p.restore();
    }
    circleLine(p, 120, 2, QColor(0x8A, 0x6E, 0x4A));
}

// A station clock: bars only, made to be read from across a room.
void station(QPainter& p) {
    p.fillRect(0, 0, side, side, QColor(0x9A, 0x9E, 0xA4));
    disc(p, 290, QColor(0xFF, 0xFF, 0xFF));
    for (int m = 0; m < 60; ++m)
        if (m % 5 != 0)
            radialBar(p, m / 60.0, 254, 280, 9, QColor(0x11, 0x11, 0x11));
    for (int h = 0; h < 12; ++h)
        radialBar(p, h / 12.0, 196, 280, 24, QColor(0x11, 0x11, 0x11));
}

void punchHole(QImage& image, double radius) {
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double dx = x + 0.5 - centre;
            const double dy = y + 0.5 - centre;
            if (dx * dx + dy * dy < radius * radius)
                line[x] = key;
        }
    }
}

// The settings dialog's preview takes the bottom-left pixel as its see-through colour. The
// clock cuts the face to the inscribed circle; beyond it by the 12 pixels that one pixel of
// the smallest clock covers, no stretch of the face ever reaches, so the clock is unchanged.
void keyCorners(QImage& image) {
    constexpr double radius = side / 2.0 + 12;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double dx = x + 0.5 - centre;
            const double dy = y + 0.5 - centre;
            if (dx * dx + dy * dy >= radius * radius)
                line[x] = key;
        }
    }
}

struct Design {
    const char* file;
    std::function<void(QPainter&)> draw;
    double hole;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skins FOLDER\n");
        return 2;
    }
    // Text needs a GUI application; no display is needed to draw into an image.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt looks into the session's runtime folder even then, and warns in a build without one
    // (a chroot, a container, cron); a private one, gone at the end, keeps the build quiet.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    const Design designs[] = {
        {"Classic.bmp", classic, 0}, {"Midnight.bmp", midnight, 0}, {"Ring.bmp", ring, 196},
        {"Roman.bmp", roman, 0},     {"Station.bmp", station, 0},
    };
    for (const Design& design : designs) {
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            design.draw(painter);
        }
        // Punched after the antialiased drawing, so no blend with the key colour exists.
        if (design.hole > 0)
            punchHole(image, design.hole);
        keyCorners(image);
        const QString path = folder + QLatin1Char('/') + QLatin1String(design.file);
        if (!image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
            std::fprintf(stderr, "make_skins: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
