/*
 * Draws GDI-style shapes through QPainter, either on a painter lent by the caller or on one opened
 * over a bitmap's image at the first drawing call. The canvas's own painter stays open between
 * calls, so code that reads, replaces or directly writes the image has to call Release first; the
 * next drawing call opens it again. TBitmap and its canvas share one image by pointer, and TBitmap
 * makes those Release calls itself when it is resized, assigned or read.
 */
#include "Graphics.h"

#include "Exceptions.h"

#include <QPolygon>
#include <QRegion>
#include <algorithm>

TCanvas::TCanvas(QImage* target) : image_(target) {}
TCanvas::TCanvas(QPainter* painter) : external_(painter) {}
TCanvas::~TCanvas() = default;

QPainter& TCanvas::painter() {
    if (external_)
        return *external_;
    if (!own_)
        own_ = std::make_unique<QPainter>();
    // A reopened painter starts from Qt's defaults, so both settings are applied again here. A
    // clip set earlier on this painter does not survive a Release.
    if (!own_->isActive()) {
        own_->begin(image_);
        own_->setRenderHint(QPainter::Antialiasing, false);
        own_->setCompositionMode(QPainter::CompositionMode_Source);
    }
    return *own_;
}

void TCanvas::Release() {
    if (own_ && own_->isActive())
        own_->end();
}

void TCanvas::FillRect(const TRect& rect) {
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    painter().fillRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()),
                       QColor::fromRgb(ColorToRGB(BrushColor)));
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    QPolygon polygon;
    polygon.reserve(qsizetype(points.size()));
    for (const TPoint& p : points)
        polygon << QPoint(p.X, p.Y);
    QPainter& p = painter();
    p.setPen(QPen(QColor::fromRgb(ColorToRGB(PenColor)), 0));
    p.setBrush(QColor::fromRgb(ColorToRGB(BrushColor)));
    p.drawPolygon(polygon, Qt::OddEvenFill);
}

// A box from 0 to 10 becomes a QRect 9 wide, whose outline covers pixels 0 to 9.
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    QPainter& p = painter();
    p.setPen(QPen(QColor::fromRgb(ColorToRGB(PenColor)), 0));
    p.setBrush(QColor::fromRgb(ColorToRGB(BrushColor)));
    // GDI's box excludes its right and bottom edges; Qt's outline covers width + 1 pixels.
    p.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    QImage* image = image_;
    if (!image)
        return;
    if (x < 0 || y < 0 || x >= image->width() || y >= image->height())
        return;
    // The pixel is written straight into the image, so the open painter has to end first.
    // Bypassing the painter is also why the clip has no effect here.
    Release();
    image->setPixel(x, y, ColorToRGB(color));
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& picture) {
    if (picture.Empty() || rect.Width() == 0 || rect.Height() == 0)
        return;
    QPainter& p = painter();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), picture.Image());
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    const QImage* from = source.Image();
    if (!from)
        return;
    // Ends the source's painter before its pixels are read. This comes before painter() because,
    // when source is this same canvas, a later Release would close the painter just obtained.
    const_cast<TCanvas&>(source).Release();
    painter().drawImage(QRect(dest.Left, dest.Top, dest.Width(), dest.Height()), *from,
                        QRect(sourceRect.Left, sourceRect.Top, sourceRect.Width(),
                              sourceRect.Height()));
}

void TCanvas::SetEllipticClip(const TRect& rect) {
    painter().setClipRegion(
        QRegion(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), QRegion::Ellipse));
}

void TCanvas::ClearClip() { painter().setClipping(false); }

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() { canvas_.Release(); }

void TBitmap::SetWidth(int width) { SetSize(width, Height()); }
void TBitmap::SetHeight(int height) { SetSize(Width(), height); }

void TBitmap::SetSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Asking for the current size keeps the picture; a real change of size discards it and starts
    // from white.
    if (width == Width() && height == Height() && !image_.isNull())
        return;
    canvas_.Release();
    if (width == 0 || height == 0) {
        image_ = QImage(width, height, QImage::Format_RGB32);
        return;
    }
    // Built in a local and checked first, so a failed allocation throws while image_ is still
    // untouched.
    QImage resized(width, height, QImage::Format_RGB32);
    if (resized.isNull())
        throw EOutOfResources("Out of system resources");
    resized.fill(Qt::white);
    // Only the value of image_ changes, not its address, so the pointer held by canvas_ stays
    // valid.
    image_ = std::move(resized);
}

void TBitmap::Assign(const TBitmap* source) {
    canvas_.Release();
    if (!source) {
        image_ = QImage();
        return;
    }
    // Image() ends the source's painter, and copy() gives this bitmap pixels of its own, so later
    // drawing on either leaves the other alone.
    image_ = source->Image().copy();
}

void TBitmap::SetImage(const QImage& image) {
    canvas_.Release();
    image_ = image.convertToFormat(QImage::Format_RGB32);
}

const QImage& TBitmap::Image() const {
    canvas_.Release();
    return image_;
}
