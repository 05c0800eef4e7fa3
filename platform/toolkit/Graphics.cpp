#include "Graphics.h"

#include "Exceptions.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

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

QRgb rgbOf(TColor color) {
    return ColorToRGB(color) | 0xFF000000u;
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
    if (x0 <= x1)
        std::fill(s.Row(y) + x0, s.Row(y) + x1 + 1, rgb);
}

inline void TCanvas::plot(const Surface& s, int x, int y, QRgb rgb) const {
    if (clipped_)
        span(s, y, x, x, rgb);
    else if (y >= s.Area.Top && y < s.Area.Bottom && x >= s.Area.Left && x < s.Area.Right)
        s.Row(y)[x] = rgb;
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
    const QRgb rgb = rgbOf(BrushColor);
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
    const QRgb fill = rgbOf(BrushColor);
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
    const QRgb pen = rgbOf(PenColor);
    for (std::size_t i = 0; i < n; ++i)
        line(s, points[i], points[(i + 1) % n], pen);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    const Surface s = surface();
    const TRect box = normalised({x1, y1, x2, y2});
    const QRgb fill = rgbOf(BrushColor);
    const QRgb pen = rgbOf(PenColor);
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
    plot(s, x, y, rgbOf(color));
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& picture) {
    if (picture.Empty() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    blit(rect, picture.Image(), {0, 0, picture.Width(), picture.Height()});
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
    const int firstColumn = std::max(dest.Left, s.Area.Left);
    const int lastColumn = std::min(dest.Right, s.Area.Right) - 1;
    const int top = std::max(dest.Top, s.Area.Top);
    const int bottom = std::min(dest.Bottom, s.Area.Bottom);
    if (firstColumn > lastColumn || top >= bottom)
        return;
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
    width_ = width;
    height_ = height;
}

void TBitmap::Assign(const TBitmap* source) {
    if (source == this)
        return;
    if (!source) {
        image_ = QImage();
        width_ = height_ = 0;
        return;
    }
    image_ = source->image_.copy();
    width_ = source->width_;
    height_ = source->height_;
}

void TBitmap::SetImage(const QImage& image) {
    // To 3 bytes a pixel, dropping any alpha as the canvas always has. Other formats go through
    // 32 bits a strip of rows at a time: converted whole, a small file of a large picture (run
    // lengths, few colours) would cost its 32-bit picture besides the packed one, and Qt would
    // convert an image this large in a pool of threads, which then stay for half a minute.
    QImage packed(image.size(), QImage::Format_RGB888);
    if (packed.isNull() && !image.isNull())
        throw EOutOfResources("Out of system resources");
    const bool wide = image.format() == QImage::Format_RGB32;
    const int stripRows = std::max(1, 65536 / std::max(image.width(), 1));
    QImage strip;
    for (int y = 0; y < image.height(); ++y) {
        if (!wide && y % stripRows == 0) {
            const int rows = std::min(stripRows, image.height() - y);
            strip = image.copy(0, y, image.width(), rows).convertToFormat(QImage::Format_RGB32);
            if (strip.isNull())
                throw EOutOfResources("Out of system resources");
        }
        const auto* from = reinterpret_cast<const QRgb*>(wide ? image.constScanLine(y)
                                                              : strip.constScanLine(y % stripRows));
        uchar* to = packed.scanLine(y);
        for (int x = 0; x < image.width(); ++x, to += 3) {
            to[0] = static_cast<uchar>(qRed(from[x]));
            to[1] = static_cast<uchar>(qGreen(from[x]));
            to[2] = static_cast<uchar>(qBlue(from[x]));
        }
    }
    image_ = std::move(packed);
    width_ = image_.width();
    height_ = image_.height();
}
