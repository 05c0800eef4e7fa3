// Draws the two decorative pictures of the settings dialog and the about box and writes them
// as JPEG files: make_art <output folder>. Run once; its output is committed.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// Places a point on a dial by minutes, so hands, marks and fractions of a minute share one scale.
// Sine gives x and negated cosine gives y because y grows downwards: 0 points up and values run
// clockwise. With 15 the angle is a quarter turn and the point lies radius to the right of the
// centre.
QPointF polar(QPointF centre, double radius, double minutes) {
    const double angle = minutes * std::numbers::pi / 30.0;
    return centre + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

void drawHand(QPainter& painter, QPointF centre, double minutes, double length, double tail,
              double width, const QColor& colour) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    // The negative radius puts the tail's end on the opposite side of the centre, so one line
    // forms both tail and hand.
    painter.drawLine(polar(centre, -tail, minutes), polar(centre, length, minutes));
}

// A round dial with a rim, twelve marks and three hands at ten past ten.
void drawDial(QPainter& painter, QPointF centre, double radius) {
    // A soft shadow below and to the right.
    QRadialGradient shadow(centre + QPointF(radius * 0.06, radius * 0.1), radius * 1.12);
    // Full strength holds out to 0.85 of the gradient's radius, about 0.95 of the dial's, then
    // fades to nothing exactly at the ellipse's edge, so the shadow has no hard outline.
    shadow.setColorAt(0.85, QColor(0, 0, 0, 90));
    shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(centre + QPointF(radius * 0.06, radius * 0.1), radius * 1.12,
                        radius * 1.12);

    QLinearGradient rim(centre - QPointF(radius, radius), centre + QPointF(radius, radius));
    rim.setColorAt(0.0, QColor(0xF4, 0xD9, 0x8A));
    rim.setColorAt(0.5, QColor(0xB8, 0x86, 0x2E));
    rim.setColorAt(1.0, QColor(0x6E, 0x4A, 0x14));
    painter.setBrush(rim);
    painter.drawEllipse(centre, radius, radius);

    // The light centre sits up and to the left. The far edge of the face lies about 1.32 radii
    // from it, beyond the gradient's 1.2, and simply keeps the last colour.
    QRadialGradient face(centre - QPointF(radius * 0.3, radius * 0.35), radius * 1.2);
    face.setColorAt(0.0, QColor(0xFF, 0xFD, 0xF4));
    face.setColorAt(1.0, QColor(0xE8, 0xDF, 0xC8));
    painter.setBrush(face);
    const double inner = radius * 0.86;
    painter.drawEllipse(centre, inner, inner);

    // Every fifth mark is an hour mark, thicker and starting further in; all of them end at 0.93
    // of the face.
    for (int mark = 0; mark < 60; ++mark) {
        const bool hour = mark % 5 == 0;
        QPen pen(QColor(0x3A, 0x2E, 0x22), hour ? inner * 0.06 : inner * 0.018, Qt::SolidLine,
                 Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(polar(centre, inner * (hour ? 0.76 : 0.86), mark),
                         polar(centre, inner * 0.93, mark));
    }

    // The hour hand moves on with the minutes: 50 + 10.0 / 12 * 5 is about 54.2. The 10.0 matters,
    // as an integer 10 / 12 would be 0.
    drawHand(painter, centre, 10 * 5 + 10.0 / 12 * 5, inner * 0.5, inner * 0.1, inner * 0.09,
             QColor(0x1E, 0x1A, 0x16));
    drawHand(painter, centre, 10, inner * 0.74, inner * 0.12, inner * 0.06,
             QColor(0x1E, 0x1A, 0x16));
    drawHand(painter, centre, 38, inner * 0.8, inner * 0.2, inner * 0.025,
             QColor(0xC8, 0x1E, 0x1E));
    // drawHand leaves its pen set, which would outline the hub and the highlight below.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xC8, 0x1E, 0x1E));
    painter.drawEllipse(centre, inner * 0.07, inner * 0.07);
    painter.setBrush(QColor(0xF4, 0xD9, 0x8A));
    painter.drawEllipse(centre, inner * 0.03, inner * 0.03);

    // A highlight across the glass.
    QPainterPath glass;
    glass.addEllipse(centre, inner, inner);
    QPainterPath band;
    band.addEllipse(centre - QPointF(inner * 0.95, inner * 1.25), inner * 1.6, inner * 1.1);
    QLinearGradient shine(centre - QPointF(0, inner), centre);
    shine.setColorAt(0.0, QColor(255, 255, 255, 110));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setBrush(shine);
    // The intersection keeps the highlight inside the face, whose upper left the band overhangs.
    painter.drawPath(glass.intersected(band));
}

// The settings dialog's picture: a dial on a dusk sky.
QImage dialogPicture() {
    QImage image(158, 161, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0.0, QColor(0x1B, 0x2A, 0x4E));
    sky.setColorAt(0.6, QColor(0x4A, 0x3F, 0x7A));
    sky.setColorAt(1.0, QColor(0xD9, 0x7B, 0x5A));
    // A new QImage holds undefined pixels, so the background has to cover all of it first.
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 170));
    const QPointF stars[] = {{14, 16}, {40, 9}, {131, 14}, {146, 38}, {22, 44}, {118, 6}};
    for (const QPointF& star : stars)
        painter.drawEllipse(star, 1.2, 1.2);
    // At this size the shadow ends at about x 157 and y 161, just within the picture, and the
    // stars stay clear of the dial.
    drawDial(painter, QPointF(79, 80.5), 66);
    return image;
}

// The about box's picture: a wall clock with its pendulum.
QImage aboutPicture() {
    QImage image(140, 193, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wall(0, 0, image.width(), image.height());
    wall.setColorAt(0.0, QColor(0xE9, 0xE4, 0xD6));
    wall.setColorAt(1.0, QColor(0xC9, 0xC0, 0xA8));
    painter.fillRect(image.rect(), wall);

    // The case: a rounded wooden body with a glass door for the pendulum.
    QLinearGradient wood(10, 0, 130, 0);
    wood.setColorAt(0.0, QColor(0x5A, 0x30, 0x18));
    wood.setColorAt(0.45, QColor(0x9A, 0x5B, 0x2C));
    wood.setColorAt(1.0, QColor(0x4A, 0x26, 0x12));
    painter.setPen(QPen(QColor(0x32, 0x1A, 0x0C), 1.5));
    painter.setBrush(wood);
    QPainterPath trunk;
    trunk.addRoundedRect(QRectF(24, 60, 92, 126), 10, 10);
    QPainterPath head;
    head.addEllipse(QPointF(70, 62), 56, 56);
    // Uniting the shapes first gives one outline, with no line where head and trunk overlap.
    painter.drawPath(trunk.united(head));

    QRectF door(40, 122, 60, 56);
    painter.setBrush(QColor(0x2A, 0x1C, 0x14));
    painter.drawRoundedRect(door, 6, 6);
    painter.setPen(QPen(QColor(0xD8, 0xB0, 0x50), 2));
    painter.drawLine(QPointF(70, 118), QPointF(78, 164));
    QRadialGradient bob(QPointF(77, 162), 9);
    bob.setColorAt(0.0, QColor(0xFF, 0xEB, 0xA8));
    bob.setColorAt(1.0, QColor(0xA8, 0x78, 0x24));
    painter.setPen(Qt::NoPen);
    painter.setBrush(bob);
    // Drawn after the rod to cover its lower end.
    painter.drawEllipse(QPointF(79, 165), 9, 9);
    QLinearGradient glass(door.topLeft(), door.bottomRight());
    glass.setColorAt(0.0, QColor(255, 255, 255, 70));
    glass.setColorAt(0.5, QColor(255, 255, 255, 0));
    painter.setBrush(glass);
    // The door is filled again over the pendulum, as a reflection that fades out halfway across.
    painter.drawRoundedRect(door, 6, 6);

    drawDial(painter, QPointF(70, 62), 46);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    // Has to precede the application object, which picks its platform plugin when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_art <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // A failed first save skips the second picture; a failed second one leaves the first file in
    // place.
    const bool written = dialogPicture().save(folder + "/Form2Image1.jpg", "JPEG", 92) &&
                         aboutPicture().save(folder + "/AboutBoxImage1.jpg", "JPEG", 92);
    if (!written) {
        std::fprintf(stderr, "make_art: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
