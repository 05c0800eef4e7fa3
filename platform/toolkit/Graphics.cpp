#include "platform/toolkit/Graphics.h"

#include "platform/core/Exceptions.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

// Which boundary pixels the shapes take. A pixel (x, y) is the unit square whose centre is
// (x + 0.5, y + 0.5) in the coordinates of rectangles and boxes, so that a box (l, t, r, b)
// covers the pixels l..r-1 and t..b-1, as in GDI.
// - Ellipses (clip region and Ellipse) take the pixels whose centre lies inside or on the
//   inscribed ellipse; the outline is the set's own border (pixels with a neighbour above,
//   below, left or right outside it), so it stays inside the box and is closed.
// - A polygon's vertices name pixels, and its fill takes the pixels whose centre lies inside
//   by the odd-even rule, a scan row counting an edge over [top, bottom). The edges are drawn
//   on top, one pixel per step along the longer axis, halves rounded towards +y (or +x), so
//   every vertex pixel is set and a shape is the same whichever way its edges run.
// - A stretch samples each target pixel's centre: target column x of a rectangle of width W
//   over a source of width w takes source column floor((x - left + 0.5) * w / W).
// All of it is integer arithmetic, so the same inputs give the same pixels everywhere.

namespace {

using Wide = __int128;
using UWide = unsigned __int128;

// floor((t a + c) / d), d > 0, for t = first, first + 1, ...: stepped exactly by the quotient
// and remainder of a / d instead of divided at every step.
class FloorStepper {
public:
    FloorStepper(long long first, long long a, long long c, long long d) : divisor_(d) {
        const Wide n = Wide{first} * a + c;
        value_ = static_cast<long long>(FloorDiv(n, Wide{d}));
        remainder_ = static_cast<long long>(n - Wide{value_} * d);
        stepQuotient_ = FloorDiv(a, d);
        stepRemainder_ = a - stepQuotient_ * d;
    }
    long long Value() const { return value_; }
    void Next() {
        value_ += stepQuotient_;
        remainder_ += stepRemainder_;
        if (remainder_ >= divisor_) {
            remainder_ -= divisor_;
            ++value_;
        }
    }

private:
    long long divisor_;
    long long value_ = 0;
    long long remainder_ = 0;
    long long stepQuotient_ = 0;
    long long stepRemainder_ = 0;
};

// The largest m with m^2 h^2 <= w^2 (h^2 - ay^2), from a floating estimate corrected exactly.
// Unsigned is wide enough when w^2 h^2 is: m stays below w.
template <class Unsigned> long long ellipseHalfWidth(Unsigned w, Unsigned h, Unsigned ay) {
    const Unsigned hh = h * h;
    const Unsigned limit = w * w * (hh - ay * ay);
    auto fits = [&](Unsigned m) { return m * m * hh <= limit; };
    auto m = static_cast<Unsigned>(std::sqrt(static_cast<long double>(limit)) /
                                   static_cast<long double>(h));
    while (m > 0 && !fits(m))
        --m;
    while (fits(m + 1))
        ++m;
    return static_cast<long long>(m);
}

int clampToInt(long long v) {
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

TRect normalised(const TRect& r) {
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
            std::max(r.Top, r.Bottom)};
}

// The pixels x0..x1 of row y that the ellipse inscribed in box (normalised) covers. In doubled
// coordinates about the centre, X = 2x + 1 - (l + r) and Y = 2y + 1 - (t + b), a pixel centre
// is inside when X^2 h^2 + Y^2 w^2 <= w^2 h^2 for the box's width w and height h.
bool ellipseRow(const TRect& box, int y, int& x0, int& x1) {
    if (y < box.Top || y >= box.Bottom || box.Left >= box.Right)
        return false;
    const long long w = static_cast<long long>(box.Right) - box.Left;
    const long long h = static_cast<long long>(box.Bottom) - box.Top;
    const long long yy = 2LL * y + 1 - (static_cast<long long>(box.Top) + box.Bottom);
    const long long ay = yy < 0 ? -yy : yy;
    const long long m =
        w <= 0xFFFF && h <= 0xFFFF
            ? ellipseHalfWidth<std::uint64_t>(std::uint64_t(w), std::uint64_t(h), std::uint64_t(ay))
            : ellipseHalfWidth<UWide>(UWide(w), UWide(h), UWide(ay));
    const long long sum = static_cast<long long>(box.Left) + box.Right - 1;
    const long long first = -FloorDiv(m - sum, 2LL);
    const long long last = FloorDiv(sum + m, 2LL);
    if (first > last)
        return false;
    x0 = clampToInt(first);
    x1 = clampToInt(last);
    return true;
}

} // namespace

struct TCanvas::Surface {
    uchar* Bits = nullptr;
    qsizetype Stride = 0;
    int Width = 0;
    int Height = 0;
    // The pixels that drawing may change: the image, within the clip rectangle when one is
    // set. Each pixel of every operation is worked out from its shape's corners alone, so an
    // operation that visits only these rows and columns draws exactly what a whole one would.
    TRect Area;
    QRgb* Row(int y) const { return reinterpret_cast<QRgb*>(Bits + y * Stride); }
    bool Misses(int left, int top, int right, int bottom) const {
        return right < Area.Left || left >= Area.Right || bottom < Area.Top || top >= Area.Bottom;
    }
};

struct TCanvas::Edge {
    int From;
    int To;
    int X;
    FloorStepper Crossing;
};

inline TUnderlay::Tile& TUnderlay::tileAt(std::int32_t& slot) {
    if (slot == 0) [[unlikely]]
        newTile(slot);
    return tiles_[std::size_t(slot - 1)];
}

void TUnderlay::newTile(std::int32_t& slot) {
    if (free_.empty()) {
        tiles_.emplace_back();
        slot = static_cast<std::int32_t>(tiles_.size());
    } else {
        slot = free_.back() + 1;
        free_.pop_back();
    }
    ++used_;
}

inline void TUnderlay::keepPixel(const QRgb* row, int x, int y) {
    // Within the image, as the canvas's surface is the image this underlay is for.
    const auto ux = static_cast<unsigned>(x);
    const auto uy = static_cast<unsigned>(y);
    if (ux >= unsigned(width_) || uy >= unsigned(height_))
        return;
    Tile& tile = tileAt(index_[std::size_t(uy >> 3) * std::size_t(columns_) + (ux >> 3)]);
    const std::uint64_t bit = std::uint64_t{1} << ((uy & 7) << 3 | (ux & 7));
    if (tile.Kept & bit)
        return;
    tile.Kept |= bit;
    tile.Values[(uy & 7) << 3 | (ux & 7)] = row[x];
}

void TUnderlay::keep(const QRgb* row, int y, int x0, int x1) {
    if (y < 0 || y >= height_)
        return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_ - 1);
    const std::size_t tileRow = std::size_t(y / 8) * std::size_t(columns_);
    const int shift = (y % 8) * 8;
    for (int x = x0; x <= x1;) {
        const int column = x / 8;
        const int last = std::min(x1, column * 8 + 7);
        Tile& tile = tileAt(index_[tileRow + std::size_t(column)]);
        const unsigned span = (2u << (last - column * 8)) - (1u << (x - column * 8));
        const std::uint64_t fresh = (std::uint64_t{span} << shift) & ~tile.Kept;
        tile.Kept |= fresh;
        for (std::uint64_t bits = fresh; bits != 0; bits &= bits - 1) {
            const int bit = std::countr_zero(bits);
            tile.Values[std::size_t(bit)] = row[column * 8 + bit % 8];
        }
        x = last + 1;
    }
}

TCanvas::TCanvas(QImage* target) : image_(target) {}
TCanvas::~TCanvas() = default;

TCanvas::Surface TCanvas::surface() {
    Surface s;
    if (!image_ || image_->isNull())
        return s;
    if (image_->depth() != 32)
        *image_ = image_->convertToFormat(QImage::Format_RGB32);
    s.Bits = image_->bits();
    s.Stride = image_->bytesPerLine();
    s.Width = image_->width();
    s.Height = image_->height();
    s.Area = {0, 0, s.Width, s.Height};
    if (rectClipped_)
        s.Area = IntersectRect(s.Area, clipRect_);
    return s;
}

bool TCanvas::clipRow(int y, int& x0, int& x1) const {
    if (rectClipped_) {
        if (y < clipRect_.Top || y >= clipRect_.Bottom)
            return false;
        x0 = std::max(x0, clipRect_.Left);
        x1 = std::min(x1, clipRect_.Right - 1);
    }
    if (!clipped_)
        return x0 <= x1;
    int c0 = 0;
    int c1 = 0;
    if (!ellipseRow(clip_, y, c0, c1))
        return false;
    x0 = std::max(x0, c0);
    x1 = std::min(x1, c1);
    return x0 <= x1;
}

void TCanvas::span(const Surface& s, int y, int x0, int x1, QRgb rgb) const {
    if (y < s.Area.Top || y >= s.Area.Bottom)
        return;
    x0 = std::max(x0, s.Area.Left);
    x1 = std::min(x1, s.Area.Right - 1);
    if (clipped_ && !clipRow(y, x0, x1))
        return;
    if (x0 > x1)
        return;
    if (underlay_)
        underlay_->keep(s.Row(y), y, x0, x1);
    std::fill(s.Row(y) + x0, s.Row(y) + x1 + 1, rgb);
}

inline void TCanvas::plot(const Surface& s, int x, int y, QRgb rgb) const {
    if (clipped_) {
        span(s, y, x, x, rgb);
    } else if (y >= s.Area.Top && y < s.Area.Bottom && x >= s.Area.Left && x < s.Area.Right) {
        QRgb* row = s.Row(y);
        if (underlay_)
            underlay_->keepPixel(row, x, y);
        row[x] = rgb;
    }
}

void TCanvas::line(const Surface& s, TPoint a, TPoint b, QRgb rgb) const {
    if (s.Misses(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)))
        return;
    const long long dx = static_cast<long long>(b.X) - a.X;
    const long long dy = static_cast<long long>(b.Y) - a.Y;
    if (std::llabs(dx) >= std::llabs(dy)) {
        if (dx < 0) {
            std::swap(a, b);
        }
        const long long run = static_cast<long long>(b.X) - a.X;
        if (run == 0) {
            plot(s, a.X, a.Y, rgb);
            return;
        }
        const int first = std::max(a.X, s.Area.Left);
        const int last = std::min(b.X, s.Area.Right - 1);
        // Halves round towards +y: floor((2 t rise + run) / (2 run)).
        FloorStepper y(static_cast<long long>(first) - a.X, 2 * (static_cast<long long>(b.Y) - a.Y),
                       run, 2 * run);
        for (int x = first; x <= last; ++x, y.Next()) {
            const long long row = a.Y + y.Value();
            if (row >= 0 && row < s.Height)
                plot(s, x, static_cast<int>(row), rgb);
        }
        return;
    }
    if (dy < 0)
        std::swap(a, b);
    const long long run = static_cast<long long>(b.Y) - a.Y;
    const int first = std::max(a.Y, s.Area.Top);
    const int last = std::min(b.Y, s.Area.Bottom - 1);
    FloorStepper x(static_cast<long long>(first) - a.Y, 2 * (static_cast<long long>(b.X) - a.X),
                   run, 2 * run);
    for (int y = first; y <= last; ++y, x.Next()) {
        const long long column = a.X + x.Value();
        if (column >= 0 && column < s.Width)
            plot(s, static_cast<int>(column), y, rgb);
    }
}

void TCanvas::FillRect(const TRect& rect) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    const Surface s = surface();
    const QRgb rgb = ColorToRGB(BrushColor);
    const int top = std::max(rect.Top, s.Area.Top);
    const int bottom = std::min(rect.Bottom, s.Area.Bottom);
    for (int y = top; y < bottom; ++y)
        span(s, y, rect.Left, rect.Right - 1, rgb);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    if (points.empty())
        return;
    const Surface s = surface();
    if (!s.Bits)
        return;
    const std::size_t n = points.size();
    if (crossings_.size() < n)
        crossings_.resize(n);
    int left = INT_MAX;
    int top = INT_MAX;
    int right = INT_MIN;
    int bottom = INT_MIN;
    for (const TPoint& p : points) {
        left = std::min(left, p.X);
        top = std::min(top, p.Y);
        right = std::max(right, p.X);
        bottom = std::max(bottom, p.Y);
    }
    // Fill and edges lie within the box of the corners.
    if (s.Misses(left, top, right, bottom))
        return;
    const QRgb fill = ColorToRGB(BrushColor);
    const int firstRow = std::max(top, s.Area.Top);
    const int lastRow = std::min(bottom, s.Area.Bottom - 1);
    // The edges that cross these rows, each from its upper corner: an edge counts on the rows
    // [upper, lower), and its crossing with a row, the first pixel centre at or right of it,
    // is upper.X + ceil((y - upper.Y) dx / dy) whichever way the edge runs.
    edges_.clear();
    edges_.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        TPoint a = points[i];
        TPoint b = points[(i + 1) % n];
        if (a.Y == b.Y)
            continue;
        if (a.Y > b.Y)
            std::swap(a, b);
        if (b.Y <= firstRow || a.Y > lastRow)
            continue;
        const int from = std::max(a.Y, firstRow);
        edges_.push_back(
            {from, b.Y, a.X,
             FloorStepper(static_cast<long long>(from) - a.Y, static_cast<long long>(a.X) - b.X, 0,
                          static_cast<long long>(b.Y) - a.Y)});
    }
    for (int y = firstRow; y <= lastRow; ++y) {
        std::size_t count = 0;
        for (Edge& e : edges_) {
            if (y < e.From || y >= e.To)
                continue;
            crossings_[count++] = e.X - e.Crossing.Value();
            e.Crossing.Next();
        }
        std::sort(crossings_.begin(), crossings_.begin() + static_cast<std::ptrdiff_t>(count));
        for (std::size_t k = 0; k + 1 < count; k += 2)
            span(s, y, clampToInt(std::max(crossings_[k], -1LL)),
                 clampToInt(std::min(crossings_[k + 1] - 1, static_cast<long long>(s.Width))),
                 fill);
    }
    const QRgb pen = ColorToRGB(PenColor);
    for (std::size_t i = 0; i < n; ++i)
        line(s, points[i], points[(i + 1) % n], pen);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const Surface s = surface();
    const TRect box = normalised({x1, y1, x2, y2});
    const QRgb fill = ColorToRGB(BrushColor);
    const QRgb pen = ColorToRGB(PenColor);
    const int firstRow = std::max(box.Top, s.Area.Top);
    const int lastRow = std::min(box.Bottom, s.Area.Bottom) - 1;
    for (int y = firstRow; y <= lastRow; ++y) {
        int a = 0;
        int b = 0;
        if (!ellipseRow(box, y, a, b))
            continue;
        int ua = 0;
        int ub = 0;
        int da = 0;
        int db = 0;
        if (!ellipseRow(box, y - 1, ua, ub) || !ellipseRow(box, y + 1, da, db)) {
            span(s, y, a, b, pen);
            continue;
        }
        // Border pixels: those with the row above or below not reaching them.
        const int leftEnd = std::max(a, std::max(ua, da) - 1);
        const int rightStart = std::min(b, std::min(ub, db) + 1);
        span(s, y, a, leftEnd, pen);
        span(s, y, leftEnd + 1, rightStart - 1, fill);
        span(s, y, rightStart, b, pen);
    }
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    const Surface s = surface();
    if (x < 0 || y < 0 || x >= s.Width || y >= s.Height)
        return;
    plot(s, x, y, ColorToRGB(color));
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& picture) {
    if (picture.Empty() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    if (picture.Packed())
        stretchPacked(rect, picture);
    else
        blit(rect, picture.Image(), {0, 0, picture.Width(), picture.Height()});
}

// The stretch of blit, read from a compressed picture's chunks: each source row that a
// target row samples is gathered once, so nothing of the picture is unpacked whole.
void TCanvas::stretchPacked(const TRect& dest, const TBitmap& picture) {
    const Surface s = surface();
    if (!s.Bits)
        return;
    const long long dw = dest.Width();
    const long long dh = dest.Height();
    const long long sw = picture.Width();
    const long long sh = picture.Height();
    const TRect span = IntersectRect(dest, s.Area);
    if (span.Width() <= 0 || span.Height() <= 0)
        return;
    const int firstColumn = span.Left;
    const int lastColumn = span.Right - 1;
    const int top = span.Top;
    const int bottom = span.Bottom;
    const std::size_t columns = static_cast<std::size_t>(lastColumn - firstColumn + 1);
    if (sourceColumns_.size() < columns)
        sourceColumns_.resize(columns);
    if (sampledRow_.size() < columns)
        sampledRow_.resize(columns);
    FloorStepper column(static_cast<long long>(firstColumn) - dest.Left, 2 * sw, sw, 2 * dw);
    for (std::size_t i = 0; i < columns; ++i, column.Next())
        sourceColumns_[i] = static_cast<int>(column.Value());
    QByteArray chunk;
    std::size_t which = SIZE_MAX;
    long long sampled = -1;
    for (int y = top; y < bottom; ++y) {
        const long long sy = (2 * (static_cast<long long>(y) - dest.Top) + 1) * sh / (2 * dh);
        int x0 = firstColumn;
        int x1 = lastColumn;
        if (sy >= sh || !clipRow(y, x0, x1))
            continue;
        if (sy != sampled) {
            const std::size_t row = static_cast<std::size_t>(sy) * static_cast<std::size_t>(sw);
            for (std::size_t i = 0; i < columns; ++i) {
                const uchar* p = picture.chunkPixel(
                    row + static_cast<std::size_t>(sourceColumns_[i]), chunk, which);
                sampledRow_[i] = qRgb(p[0], p[1], p[2]);
            }
            sampled = sy;
        }
        std::copy(sampledRow_.begin() + (x0 - firstColumn),
                  sampledRow_.begin() + (x1 - firstColumn + 1), s.Row(y) + x0);
    }
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    const QImage* from = source.Image();
    if (!from || from->isNull() || dest.Width() <= 0 || dest.Height() <= 0 ||
        sourceRect.Width() <= 0 || sourceRect.Height() <= 0)
        return;
    blit(dest, *from, sourceRect);
}

void TCanvas::blit(const TRect& dest, const QImage& source, const TRect& sourceRect) {
    // First, as it may turn this canvas's own image, the source of a copy within it, into
    // 32 bits.
    const Surface s = surface();
    if (!s.Bits)
        return;
    const bool packed = source.format() == QImage::Format_RGB888;
    if (source.depth() != 32 && !packed) {
        blit(dest, source.convertToFormat(QImage::Format_RGB32), sourceRect);
        return;
    }
    const long long dw = dest.Width();
    const long long dh = dest.Height();
    const long long sw = sourceRect.Width();
    const long long sh = sourceRect.Height();
    const TRect span = IntersectRect(dest, s.Area);
    if (span.Width() <= 0 || span.Height() <= 0)
        return;
    const int firstColumn = span.Left;
    const int lastColumn = span.Right - 1;
    const int top = span.Top;
    const int bottom = span.Bottom;
    // Source column of each target column; -1 where the source rectangle leaves the image.
    const std::size_t columns = static_cast<std::size_t>(lastColumn - firstColumn + 1);
    if (sourceColumns_.size() < columns)
        sourceColumns_.resize(columns);
    // The centre of each target column, (2 (x - left) + 1) / (2 dw), on the source's columns.
    FloorStepper column(static_cast<long long>(firstColumn) - dest.Left, 2 * sw, sw, 2 * dw);
    for (int x = firstColumn; x <= lastColumn; ++x, column.Next()) {
        const long long sx = sourceRect.Left + column.Value();
        sourceColumns_[static_cast<std::size_t>(x - firstColumn)] =
            sx >= 0 && sx < source.width() ? static_cast<int>(sx) : -1;
    }
    const bool sameWidth = sw == dw;
    // A copy within one image runs against the direction of the move, so no source row is
    // overwritten before it is read.
    const bool upwards = &source == image_ && dest.Top > sourceRect.Top;
    for (int i = 0; i < bottom - top; ++i) {
        const int y = upwards ? bottom - 1 - i : top + i;
        const long long sy =
            sourceRect.Top + (2 * (static_cast<long long>(y) - dest.Top) + 1) * sh / (2 * dh);
        if (sy < 0 || sy >= source.height())
            continue;
        int x0 = firstColumn;
        int x1 = lastColumn;
        if (!clipRow(y, x0, x1))
            continue;
        QRgb* to = s.Row(y);
        const int* map = sourceColumns_.data() - firstColumn;
        if (packed) {
            const uchar* from = source.constScanLine(static_cast<int>(sy));
            // The source columns grow with x, so those inside the image are one run, and
            // those that read the row's last pixel end it.
            while (x0 <= x1 && map[x0] < 0)
                ++x0;
            while (x1 >= x0 && map[x1] < 0)
                --x1;
            const int lastSource = source.width() - 1;
            int words = x1;
            while (words >= x0 && map[words] >= lastSource)
                --words;
            // A source pixel's 3 bytes are read as one 4-byte word, except the row's last
            // pixel, whose fourth byte may lie past the image.
            for (int x = x0; x <= words; ++x) {
                std::uint32_t word;
                std::memcpy(&word, from + 3 * static_cast<std::ptrdiff_t>(map[x]), sizeof word);
                // Bytes R, G, B, next: as a big-endian word, 0xRRGGBBnn.
                if constexpr (std::endian::native == std::endian::little)
                    word = __builtin_bswap32(word);
                to[x] = 0xFF000000u | (word >> 8);
            }
            for (int x = words + 1; x <= x1; ++x) {
                const uchar* p = from + 3 * static_cast<std::ptrdiff_t>(map[x]);
                to[x] = qRgb(p[0], p[1], p[2]);
            }
            continue;
        }
        const QRgb* from =
            reinterpret_cast<const QRgb*>(source.constScanLine(static_cast<int>(sy)));
        if (sameWidth) {
            // One run of the source row; only its ends can fall outside the image.
            while (x0 <= x1 && map[x0] < 0)
                ++x0;
            while (x1 >= x0 && map[x1] < 0)
                --x1;
            if (x0 <= x1)
                std::memmove(to + x0, from + map[x0],
                             static_cast<std::size_t>(x1 - x0 + 1) * sizeof(QRgb));
            continue;
        }
        for (int x = x0; x <= x1; ++x) {
            const int sx = map[x];
            if (sx >= 0)
                to[x] = from[sx];
        }
    }
}

void TUnderlay::Reset(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    columns_ = (width_ + 7) / 8;
    index_.assign(std::size_t(columns_) * std::size_t((height_ + 7) / 8), 0);
    tiles_.clear();
    free_.clear();
    used_ = 0;
}

void TUnderlay::Restore(TCanvas& canvas, std::span<const TRect> rects) {
    if (used_ == 0 || rects.empty())
        return;
    const TCanvas::Surface s = canvas.surface();
    if (!s.Bits || s.Width != width_ || s.Height != height_)
        return;
    for (const TRect& given : rects) {
        const TRect r = IntersectRect(normalised(given), {0, 0, width_, height_});
        if (r.Width() <= 0 || r.Height() <= 0)
            continue;
        for (int ty = r.Top / 8; ty <= (r.Bottom - 1) / 8; ++ty) {
            // The rows of the tile inside the rectangle.
            const int top = std::max(r.Top, ty * 8) - ty * 8;
            const int bottom = std::min(r.Bottom, ty * 8 + 8) - ty * 8;
            const std::uint64_t rows =
                (bottom == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * bottom)) - 1) &
                ~((std::uint64_t{1} << (8 * top)) - 1);
            for (int tx = r.Left / 8; tx <= (r.Right - 1) / 8; ++tx) {
                std::int32_t& slot =
                    index_[std::size_t(ty) * std::size_t(columns_) + std::size_t(tx)];
                if (slot == 0)
                    continue;
                Tile& tile = tiles_[std::size_t(slot - 1)];
                const int left = std::max(r.Left, tx * 8) - tx * 8;
                const int right = std::min(r.Right, tx * 8 + 8) - tx * 8;
                const std::uint64_t columns =
                    ((2u << (right - 1)) - (1u << left)) * 0x0101010101010101ull;
                const std::uint64_t back = tile.Kept & rows & columns;
                for (std::uint64_t bits = back; bits != 0; bits &= bits - 1) {
                    const int bit = std::countr_zero(bits);
                    s.Row(ty * 8 + bit / 8)[tx * 8 + bit % 8] = tile.Values[std::size_t(bit)];
                }
                tile.Kept &= ~back;
                if (tile.Kept == 0) {
                    free_.push_back(slot - 1);
                    slot = 0;
                    --used_;
                }
            }
        }
    }
}

void TUnderlay::RestoreAll(QImage& image) const {
    if (used_ == 0 || image.width() != width_ || image.height() != height_)
        return;
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (std::size_t i = 0; i < index_.size(); ++i) {
        if (index_[i] == 0)
            continue;
        const Tile& tile = tiles_[std::size_t(index_[i] - 1)];
        const int tx = static_cast<int>(i % std::size_t(columns_));
        const int ty = static_cast<int>(i / std::size_t(columns_));
        for (std::uint64_t kept = tile.Kept; kept != 0; kept &= kept - 1) {
            const int bit = std::countr_zero(kept);
            reinterpret_cast<QRgb*>(bits + (ty * 8 + bit / 8) * stride)[tx * 8 + bit % 8] =
                tile.Values[std::size_t(bit)];
        }
    }
}

void TCanvas::SetEllipticClip(const TRect& rect) {
    clipped_ = true;
    clip_ = normalised(rect);
}

void TCanvas::ClearClip() {
    clipped_ = false;
}

void TCanvas::SetClipRect(const TRect& rect) {
    rectClipped_ = true;
    clipRect_ = normalised(rect);
}

void TCanvas::ClearClipRect() {
    rectClipped_ = false;
}

namespace {

// Qt converts the picture for the window's backing store in worker threads, which wakes
// several threads on every paint of an idle clock. An opaque 32-bit picture already is the
// backing store's format, so its rows are copied straight in, within the paint's clip.
// Answers false, having drawn nothing, where that does not hold.
bool copyOntoRasterDevice(QPainter& painter, const QImage& source, const QRect& part) {
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || painter.hasClipping())
        return false;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* target = static_cast<QImage*>(device);
    // Writing into a shared image would detach it and paint a copy nobody shows.
    if (!target->isDetached())
        return false;
    const QImage::Format format = target->format();
    if ((format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied) ||
        source.format() != QImage::Format_RGB32)
        return false;
    // On a device with a pixel ratio the painter scales by it; the picture's pixels are the
    // device's already.
    const qreal ratio = target->devicePixelRatio();
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != ratio ||
        transform.m22() != ratio || transform.dx() != std::trunc(transform.dx()) ||
        transform.dy() != std::trunc(transform.dy()))
        return false;
    const int dx = static_cast<int>(transform.dx());
    const int dy = static_cast<int>(transform.dy());
    const QRect placed = (part & source.rect()).translated(dx, dy) & target->rect();
    // A region allocates; a painter on a plain image has no system clip and needs none.
    const QRegion system = engine->systemClip();
    QRegion clipped;
    if (!system.isEmpty())
        clipped = system & placed;
    const QRect* begin = system.isEmpty() ? &placed : clipped.begin();
    const QRect* end = system.isEmpty() ? &placed + 1 : clipped.end();
    for (const QRect* it = begin; it != end; ++it) {
        const QRect& r = *it;
        if (r.isEmpty())
            continue;
        const int sx = r.left() - dx;
        const int sy = r.top() - dy;
        for (int row = 0; row < r.height(); ++row) {
            const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy + row)) + sx;
            auto* to = reinterpret_cast<QRgb*>(target->scanLine(r.top() + row)) + r.left();
            std::copy(from, from + r.width(), to);
        }
    }
    return true;
}

} // namespace

void CopyPicture(QPainter& target, const QImage& picture) {
    CopyPicture(target, picture, {0, 0, picture.width(), picture.height()});
}

void CopyPicture(QPainter& target, const QImage& picture, const TRect& part) {
    const QRect r = QRect(part.Left, part.Top, part.Width(), part.Height()) & picture.rect();
    if (r.isEmpty() || copyOntoRasterDevice(target, picture, r))
        return;
    const QPaintDevice* device = target.device();
    const qreal ratio = device ? device->devicePixelRatio() : 1.0;
    if (ratio == 1.0) {
        target.drawImage(r.topLeft(), picture, r);
        return;
    }
    // The same pixels with the device's ratio attached, so that Qt draws each of them onto
    // one device pixel; a view, not a copy, as the picture is only read.
    QImage view(const_cast<uchar*>(picture.constBits()), picture.width(), picture.height(),
                picture.bytesPerLine(), picture.format());
    view.setDevicePixelRatio(ratio);
    target.drawImage(QPointF(r.left() / ratio, r.top() / ratio), view, QRectF(r));
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int width) {
    SetSize(width, height_);
}
void TBitmap::SetHeight(int height) {
    SetSize(width_, height);
}

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_)
        return;
    if (width == 0 || height == 0) {
        image_ = QImage();
    } else {
        // Memory is overcommitted: a huge image is granted at once and only kills the program
        // when it is filled, so sizes beyond any screen are refused here.
        if (static_cast<long long>(width) * height > 8192LL * 8192)
            throw EOutOfResources("Out of system resources");
        QImage resized(width, height, QImage::Format_RGB32);
        if (resized.isNull())
            throw EOutOfResources("Out of system resources");
        resized.fill(Qt::white);
        image_ = std::move(resized);
    }
    clearChunks();
    width_ = width;
    height_ = height;
}

namespace {

// A compressed picture is a stream of 3-byte pixels, row after row, cut into chunks of this
// many pixels, each compressed alone: a stretch unpacks only the chunks that hold the pixels
// it samples, one at a time, however wide or tall the picture. A chunk's 128 KiB reach the
// threshold at which the program's allocator maps memory apart, so every buffer that unpacks
// one is given back whole when freed instead of staying in the heap.
constexpr std::size_t chunkPixels = 43691;

// Keys of compressed pictures: below zero, where no image's cache key lies.
qint64 nextChunksKey() {
    static qint64 last = 0;
    return --last;
}

// Calls take(pixels, count) for runs of at most a chunk's pixels of a picture of any format,
// row after row, as 32-bit pixels, until it answers false: converted a piece at a time, so a
// picture of few bytes a pixel never costs its 32-bit form whole, and Qt converts no image large
// enough to start its pool of threads, which then stays for half a minute.
template <class Take> void forEachRun(const QImage& image, Take take) {
    const int width = image.width();
    const bool wide = image.format() == QImage::Format_RGB32;
    const int columns = static_cast<int>(std::min<std::size_t>(std::size_t(width), chunkPixels));
    const int rows = std::max(1, static_cast<int>(chunkPixels) / std::max(width, 1));
    for (int y = 0; y < image.height(); y += rows) {
        const int count = std::min(rows, image.height() - y);
        for (int x = 0; x < width; x += columns) {
            const int run = std::min(columns, width - x);
            QImage piece;
            if (!wide) {
                piece = image.copy(x, y, run, count).convertToFormat(QImage::Format_RGB32);
                if (piece.isNull())
                    throw EOutOfResources("Out of system resources");
            }
            for (int r = 0; r < count; ++r) {
                const auto* from =
                    wide ? reinterpret_cast<const QRgb*>(image.constScanLine(y + r)) + x
                         : reinterpret_cast<const QRgb*>(piece.constScanLine(r));
                if (!take(from, run))
                    return;
            }
        }
    }
}

} // namespace

void TBitmap::Assign(const TBitmap* source) {
    if (source == this)
        return;
    if (!source) {
        image_ = QImage();
        clearChunks();
        width_ = height_ = 0;
        return;
    }
    if (source->chunksCurrent()) {
        // The compressed chunks are shared, never written.
        image_ = QImage();
        chunks_ = source->chunks_;
        chunksKey_ = nextChunksKey();
        unpackedKey_ = 0;
    } else {
        image_ = source->image_.copy();
        clearChunks();
    }
    width_ = source->width_;
    height_ = source->height_;
}

bool TBitmap::compress(const QImage& image) {
    const std::size_t pixels = std::size_t(image.width()) * std::size_t(image.height());
    const std::size_t raw = 3 * pixels;
    std::vector<QByteArray> chunks;
    chunks.reserve((pixels + chunkPixels - 1) / chunkPixels);
    std::vector<uchar> pending(3 * chunkPixels);
    std::size_t filled = 0;
    std::size_t done = 0;
    std::size_t packed = 0;
    bool pays = true;
    auto flush = [&] {
        // The default level: the shipped skins pack to three quarters of what the fastest
        // gives, for about 3 ms more at a load.
        const QByteArray compressed = qCompress(pending.data(), qsizetype(filled), 6);
        // Copied out of the buffer of the size of the input that qCompress allocated.
        QByteArray chunk(compressed.constData(), compressed.size());
        done += filled;
        packed += std::size_t(chunk.size());
        filled = 0;
        chunks.push_back(std::move(chunk));
        // A picture that will not pack to a quarter is given up once a megabyte of it shows
        // so, having cost little.
        if (packed > raw / 4 || (done >= (std::size_t{1} << 20) && 4 * packed > done))
            pays = false;
    };
    try {
        if (image.format() == QImage::Format_RGB888) {
            // Already 3 bytes a pixel: the rows are the stream, less their padding.
            const std::size_t row = 3 * std::size_t(image.width());
            for (int y = 0; y < image.height() && pays; ++y) {
                const uchar* from = image.constScanLine(y);
                for (std::size_t at = 0; at < row && pays;) {
                    const std::size_t n = std::min(row - at, pending.size() - filled);
                    std::memcpy(pending.data() + filled, from + at, n);
                    filled += n;
                    at += n;
                    if (filled == pending.size())
                        flush();
                }
            }
        } else {
            forEachRun(image, [&](const QRgb* from, int count) {
                for (int x = 0; x < count && pays; ++x) {
                    uchar* to = pending.data() + filled;
                    to[0] = static_cast<uchar>(qRed(from[x]));
                    to[1] = static_cast<uchar>(qGreen(from[x]));
                    to[2] = static_cast<uchar>(qBlue(from[x]));
                    filled += 3;
                    if (filled == pending.size())
                        flush();
                }
                return pays;
            });
        }
        if (pays && filled > 0)
            flush();
    } catch (const std::bad_alloc&) {
        pays = false;
    }
    if (!pays)
        return false;
    image_ = QImage();
    chunks_ = std::move(chunks);
    chunksKey_ = nextChunksKey();
    unpackedKey_ = 0;
    width_ = image.width();
    height_ = image.height();
    return true;
}

void TBitmap::pack(QImage image) {
    // Other layouts go through 32 bits a piece at a time.
    if (image.format() != QImage::Format_RGB888) {
        QImage packed(image.size(), QImage::Format_RGB888);
        if (packed.isNull() && !image.isNull())
            throw EOutOfResources("Out of system resources");
        int y = 0;
        int x = 0;
        forEachRun(image, [&](const QRgb* from, int count) {
            uchar* to = packed.scanLine(y) + 3 * x;
            for (int i = 0; i < count; ++i, to += 3) {
                to[0] = static_cast<uchar>(qRed(from[i]));
                to[1] = static_cast<uchar>(qGreen(from[i]));
                to[2] = static_cast<uchar>(qBlue(from[i]));
            }
            x += count;
            if (x == packed.width()) {
                x = 0;
                ++y;
            }
            return true;
        });
        image = std::move(packed);
    }
    clearChunks();
    image_ = std::move(image);
    width_ = image_.width();
    height_ = image_.height();
}

void TBitmap::SetImage(const QImage& image) {
    if (image.isNull() || !compress(image))
        pack(image);
}

namespace {

// A 32-bit picture that no one else holds, packed to 3 bytes a pixel in its own memory, whose
// last quarter is given back to the system. Qt's own conversion does the same, but in a pool
// of threads that then stays for half a minute.
QImage packInPlace(QImage image) {
    const int width = image.width();
    const int height = image.height();
    uchar* base = image.bits();
    const qsizetype wide = image.bytesPerLine();
    const qsizetype packed = (3 * qsizetype(width) + 3) / 4 * 4;
    // Each pixel is read before its 3 bytes are written, at or before where it was.
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(base + y * wide);
        uchar* to = base + y * packed;
        for (int x = 0; x < width; ++x, to += 3) {
            const QRgb pixel = from[x];
            to[0] = static_cast<uchar>(qRed(pixel));
            to[1] = static_cast<uchar>(qGreen(pixel));
            to[2] = static_cast<uchar>(qBlue(pixel));
        }
    }
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto used = reinterpret_cast<std::uintptr_t>(base) + std::uintptr_t(packed * height);
    const auto end = reinterpret_cast<std::uintptr_t>(base) + std::uintptr_t(image.sizeInBytes());
    const std::uintptr_t first = (used + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    // The memory stays the original image's, which the packed one keeps until it goes.
    auto* owner = new QImage(std::move(image));
    return QImage(
        base, width, height, packed, QImage::Format_RGB888,
        [](void* info) { delete static_cast<QImage*>(info); }, owner);
}

} // namespace

void TBitmap::SetImage(QImage&& image) {
    // A 32-bit picture handed over whole is packed in its own memory first, so that trying
    // to compress it never costs more than it did decoded.
    if ((image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32) &&
        image.isDetached())
        image = packInPlace(std::move(image));
    if (image.isNull() || !compress(image))
        pack(std::move(image));
}

void TBitmap::clearChunks() {
    chunks_.clear();
    chunksKey_ = 0;
    unpackedKey_ = 0;
}

bool TBitmap::chunksCurrent() const {
    // Unpacked pixels that were drawn on since have a new cache key.
    return !chunks_.empty() && (image_.isNull() || image_.cacheKey() == unpackedKey_);
}

const QImage& TBitmap::Image() const {
    if (!image_.isNull() || chunks_.empty())
        return image_;
    QImage unpacked(width_, height_, QImage::Format_RGB888);
    if (unpacked.isNull())
        throw EOutOfResources("Out of system resources");
    QByteArray chunk;
    std::size_t which = SIZE_MAX;
    for (int y = 0; y < height_; ++y) {
        uchar* to = unpacked.scanLine(y);
        const std::size_t first = std::size_t(y) * std::size_t(width_);
        for (int x = 0; x < width_;) {
            const uchar* from = chunkPixel(first + std::size_t(x), chunk, which);
            const std::size_t left = chunkPixels - (first + std::size_t(x)) % chunkPixels;
            const int run = static_cast<int>(std::min<std::size_t>(left, std::size_t(width_ - x)));
            std::memcpy(to + 3 * x, from, 3 * std::size_t(run));
            x += run;
        }
    }
    image_ = std::move(unpacked);
    unpackedKey_ = image_.cacheKey();
    return image_;
}

QRgb TBitmap::Pixel(int x, int y) const {
    if (!Packed())
        return image_.pixel(x, y);
    QByteArray chunk;
    std::size_t which = SIZE_MAX;
    const uchar* p =
        chunkPixel(std::size_t(y) * std::size_t(width_) + std::size_t(x), chunk, which);
    return qRgb(p[0], p[1], p[2]);
}

TCanvas& TBitmap::Canvas() {
    Image();
    return canvas_;
}

qint64 TBitmap::Key() const {
    if (Empty())
        return 0;
    return chunksCurrent() ? chunksKey_ : image_.cacheKey();
}

void TBitmap::Release() {
    if (chunksCurrent())
        image_ = QImage();
    else
        clearChunks();
}

const uchar* TBitmap::chunkPixel(std::size_t index, QByteArray& unpacked,
                                 std::size_t& which) const {
    const std::size_t chunk = index / chunkPixels;
    if (chunk != which) {
        unpacked = qUncompress(chunks_[chunk]);
        const std::size_t expected =
            3 *
            std::min(chunkPixels, std::size_t(width_) * std::size_t(height_) - chunk * chunkPixels);
        if (std::size_t(unpacked.size()) != expected)
            throw EOutOfResources("Out of system resources");
        which = chunk;
    }
    return reinterpret_cast<const uchar*>(unpacked.constData()) + 3 * (index % chunkPixels);
}
