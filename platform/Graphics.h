#pragma once

#include "Colors.h"
#include "Types.h"

#include <QImage>
#include <QPainter>
#include <memory>
#include <span>
#include <string>

class TBitmap;

// A drawing surface with a brush, a pen and the GDI-like operations the clock needs. Drawing
// is aliased; rectangles exclude their right and bottom edges, as GDI does.
class TCanvas {
public:
    // A canvas over an image, opened on the first drawing call.
    explicit TCanvas(QImage* target);
    // A canvas over a painter that someone else opened (a widget's paint).
    explicit TCanvas(QPainter* painter);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TColor BrushColor = clWhite;
    TColor PenColor = clBlack;
    int PenWidth = 1;

    void FillRect(const TRect& rect);
    // Fills the polygon with the brush (odd-even) and draws every edge, the closing one too.
    void Polygon(std::span<const TPoint> points);
    // The ellipse inscribed in the box, filled and outlined.
    void Ellipse(int x1, int y1, int x2, int y2);
    // Sets one pixel; positions outside the surface are ignored. Ignores the clip.
    void SetPixel(int x, int y, TColor color);
    // Stretches the whole bitmap over the rectangle; every target pixel takes one source pixel.
    void StretchDraw(const TRect& rect, const TBitmap& picture);
    // Copies a rectangle of another canvas's image onto this canvas unchanged.
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // Restricts drawing to the ellipse inscribed in the rectangle, or lifts the restriction.
    void SetEllipticClip(const TRect& rect);
    void ClearClip();

    // Ends the painter that this canvas opened, so its image may be resized or read.
    void Release();
    // The image under the canvas, or null for a painter canvas.
    const QImage* Image() const { return image_; }

private:
    QPainter& painter();

    QImage* image_ = nullptr;
    QPainter* external_ = nullptr;
    std::unique_ptr<QPainter> own_;
};

// A 32-bit bitmap with its own canvas. Empty when it holds no picture.
class TBitmap {
public:
    TBitmap();
    ~TBitmap();
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    // Sizes below 0 count as 0; a size that cannot be allocated raises EOutOfResources and
    // leaves the bitmap as it was.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);
    bool Empty() const { return image_.isNull() || Width() == 0 || Height() == 0; }

    // Takes a copy of the source's picture; null empties the bitmap.
    void Assign(const TBitmap* source);

    // Reads a BMP file into this bitmap. "Cannot open file %s" when it cannot be opened,
    // "Bitmap image is not valid" when it is not a valid BMP; the bitmap stays as it was then.
    void LoadFromFile(const std::string& path);
    // Takes a decoded picture (converted to 32 bits).
    void SetImage(const QImage& image);

    TCanvas& Canvas() { return canvas_; }
    // The pixels; releases the canvas's painter first.
    const QImage& Image() const;

private:
    QImage image_;
    mutable TCanvas canvas_{&image_};
};

// Loads a picture file by its extension, as a picture control does: ".bmp" (any case) as a
// bitmap; any other extension fails with "Unknown picture file extension (.%s)".
void LoadPictureFromFile(TBitmap& picture, const std::string& path);
