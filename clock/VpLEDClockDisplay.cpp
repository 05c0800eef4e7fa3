#include "clock/VpLEDClockDisplay.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace {

// Segments a to g of each digit, bit 0 being a.
constexpr std::uint8_t digitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                            0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// Each segment's rectangle in a digit cell 4 units wide and 7 high.
constexpr QRect segmentRects[7] = {{1, 0, 2, 1}, {3, 1, 1, 2}, {3, 4, 1, 2}, {1, 6, 2, 1},
                                   {0, 4, 1, 2}, {0, 1, 1, 2}, {1, 3, 2, 1}};

// Width of a character's cell in segment units.
int CellWidth(QChar c) {
    if (c == u':')
        return 1;
    if (c == u' ')
        return 2;
    return 4;
}

} // namespace

TVpLEDClockDisplay::TVpLEDClockDisplay(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Clicks belong to the clock underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    fitToText();
}

void TVpLEDClockDisplay::SetOptions(TColor onColor, TColor offColor, TColor bgColor,
                                    int segmentSize) {
    onColor_ = onColor;
    offColor_ = offColor;
    bgColor_ = bgColor;
    // The segment size is declared as 2 to 10; other stored values are drawn at the nearest.
    segment_ = std::clamp(segmentSize, 2, 10);
    fitToText();
    update();
}

void TVpLEDClockDisplay::SetText(const QString& text) {
    if (text == text_)
        return;
    text_ = text;
    fitToText();
    update();
}

void TVpLEDClockDisplay::fitToText() {
    int units = 1;
    for (const QChar c : text_)
        units += CellWidth(c) + 1;
    resize(units * segment_, 9 * segment_);
}

void TVpLEDClockDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int s = segment_;
    painter.fillRect(rect(), QColor::fromRgb(ColorToRGB(bgColor_)));
    const QColor on = QColor::fromRgb(ColorToRGB(onColor_));
    const QColor off = QColor::fromRgb(ColorToRGB(offColor_));
    int x = s;
    const int y = s;
    for (const QChar c : text_) {
        const int width = CellWidth(c);
        if (c.isDigit()) {
            const std::uint8_t lit = digitSegments[c.digitValue()];
            for (int i = 0; i < 7; ++i) {
                const QRect& r = segmentRects[i];
                painter.fillRect(x + r.x() * s, y + r.y() * s, r.width() * s, r.height() * s,
                                 (lit >> i) & 1 ? on : off);
            }
        } else if (c == u':') {
            painter.fillRect(x, y + 2 * s, s, s, on);
            painter.fillRect(x, y + 4 * s, s, s, on);
        } else if (c != u' ') {
            QFont font = painter.font();
            font.setPixelSize(4 * s);
            painter.setFont(font);
            painter.setPen(on);
            painter.drawText(QRect(x, y, width * s, 7 * s), Qt::AlignCenter, QString(c));
        }
        x += (width + 1) * s;
    }
}
