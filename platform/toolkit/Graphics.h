#pragma once

#include "Colors.h"
#include "Types.h"

#include <QImage>
#include <span>
#include <string>
#include <vector>

class QPainter;
class TBitmap;

// A drawing surface over an image's pixels with a brush, a pen and the GDI-like operations
// the clock needs. Drawing is aliased and outlines are 1 pixel wide; rectangles exclude their
// right and bottom edges, as GDI does. Every colour goes through ColorToRGB. While an
// elliptic clip is set, every operation changes only pixels inside it.
class TCanvas {
public:
    // Draws into a 32-bit image (others are converted on first use). Pixel-exact, and
    // allocation-free once its buffers are sized.
    explicit TCanvas(QImage* target);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TColor BrushColor = clWhite;
    TColor PenColor = clBlack;

    void FillRect(const TRect& rect);
    // Fills the polygon with the brush (odd-even) and draws every edge, the closing one too.
    void Polygon(std::span<const TPoint> points);
    // The ellipse inscribed in the box, filled and outlined.
    void Ellipse(int x1, int y1, int x2, int y2);
    // Sets one pixel; positions outside the surface are ignored.
    void SetPixel(int x, int y, TColor color);
    // Stretches the whole bitmap over the rectangle; every target pixel takes one source pixel.
    // A rectangle without area draws nothing.
    void StretchDraw(const TRect& rect, const TBitmap& picture);
    // Copies a rectangle of another canvas's image onto this canvas unchanged (stretched by
    // the nearest pixel when the sizes differ).
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // Restricts drawing to the ellipse inscribed in the rectangle, or lifts the restriction.
    void SetEllipticClip(const TRect& rect);
    void ClearClip();
    // Restricts drawing to a rectangle as well (a part of a picture redrawn alone), or lifts
    // that restriction. Every operation then changes only pixels inside both clips.
    void SetClipRect(const TRect& rect);
    void ClearClipRect();

    // The image under the canvas.
    const QImage* Image() const { return image_; }

private:
    struct Surface;
    Surface surface();
    bool clipRow(int y, int& x0, int& x1) const;
    void span(const Surface& s, int y, int x0, int x1, QRgb rgb) const;
    void plot(const Surface& s, int x, int y, QRgb rgb) const;
    void line(const Surface& s, TPoint a, TPoint b, QRgb rgb) const;
    void blit(const TRect& dest, const QImage& source, const TRect& sourceRect);

    QImage* image_ = nullptr;
    bool clipped_ = false;
    TRect clip_;
    bool rectClipped_ = false;
    TRect clipRect_;
    // Reused from call to call, so a paint of a stable size allocates nothing.
    struct Edge;
    std::vector<Edge> edges_;
    std::vector<long long> crossings_;
    std::vector<int> sourceColumns_;
};

// Lifts a canvas's clip when it leaves scope, also when the drawing inside fails.
class TClipScope {
public:
    TClipScope(TCanvas& canvas, const TRect& ellipseBox) : canvas_(canvas) {
        canvas_.SetEllipticClip(ellipseBox);
    }
    ~TClipScope() { canvas_.ClearClip(); }
    TClipScope(const TClipScope&) = delete;
    TClipScope& operator=(const TClipScope&) = delete;

private:
    TCanvas& canvas_;
};

// A bitmap with its own canvas. Empty when it holds no picture. Its pixels are 32-bit,
// except those of a picture read from a file: such a picture is mostly only stretched onto
// another canvas, so it keeps 3 bytes a pixel until its own canvas first draws on it.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Sizes below 0 count as 0; a size that cannot be allocated raises EOutOfResources and
    // leaves the bitmap as it was. Each side is kept even while the other is 0.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Takes a copy of the source's picture; null empties the bitmap.
    void Assign(const TBitmap* source);

    // Reads a BMP file into this bitmap. "Cannot open file %s" when it cannot be opened,
    // "Bitmap image is not valid" when it is not a valid BMP; the bitmap stays as it was then.
    void LoadFromFile(const std::string& path);
    // Takes a decoded picture, kept at 3 bytes a pixel (alpha, if any, is dropped).
    void SetImage(const QImage& image);

    TCanvas& Canvas() { return canvas_; }
    // The pixels.
    const QImage& Image() const { return image_; }

private:
    QImage image_;
    int width_ = 0;
    int height_ = 0;
    TCanvas canvas_{&image_};
};

// Copies a finished picture unchanged onto a painter's device, its top-left corner at the
// painter's origin: the one way a picture reaches a widget's surface. Each pixel of the
// picture is one pixel of the device, whatever the device's pixel ratio: a picture composed
// at that ratio is shown as it was composed.
void CopyPicture(QPainter& target, const QImage& picture);
// Only one rectangle of the picture (in its own pixels), to the same place.
void CopyPicture(QPainter& target, const QImage& picture, const TRect& part);

// Loads a picture file by its extension, as a picture control does: ".bmp" (any case) as a
// bitmap; any other extension fails with "Unknown picture file extension (.%s)".
void LoadPictureFromFile(TBitmap& picture, const std::string& path);
