#pragma once

#include "platform/core/Geometry.h"
#include "platform/toolkit/Colors.h"

#include <QImage>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class QPainter;
struct stat;
class TBitmap;
class TCanvas;

// What drawing overwrote, pixel by pixel, while a canvas kept it here: a picture drawn over
// a background can give the background back where it moves, with no copy of the whole. The
// pixels are kept in tiles of 8 x 8, made only where drawing reached.
class TUnderlay {
public:
    // Forgets every kept pixel, for an image of this size.
    void Reset(int width, int height);
    // Puts back the kept pixels that lie in any of the rectangles, and forgets them.
    void Restore(TCanvas& canvas, std::span<const TRect> rects);
    // Puts back every kept pixel, forgetting none: the image as it was beneath.
    void RestoreAll(QImage& image) const;
    bool Empty() const { return used_ == 0; }

private:
    friend class TCanvas;
    // Keeps pixels x0..x1 of the row that are not kept yet, before they are overwritten.
    void keep(const QRgb* row, int y, int x0, int x1);
    void keepPixel(const QRgb* row, int x, int y);

    struct Tile {
        // Bit 8 r + c: pixel (c, r) of the tile is kept.
        std::uint64_t Kept = 0;
        std::array<QRgb, 64> Values{};
    };
    Tile& tileAt(std::int32_t& slot);
    void newTile(std::int32_t& slot);

    int width_ = 0;
    int height_ = 0;
    int columns_ = 0;
    // Per tile of the image, the index of its Tile plus 1; 0 where nothing is kept.
    std::vector<std::int32_t> index_;
    std::vector<Tile> tiles_;
    // Tiles that hold nothing, for reuse.
    std::vector<std::int32_t> free_;
    int used_ = 0;
};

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
    // While set, every pixel that drawing overwrites is first kept in the underlay (an
    // underlay for this canvas's image size); null stops it.
    void SetUnderlay(TUnderlay* underlay) { underlay_ = underlay; }

    // The image under the canvas.
    const QImage* Image() const { return image_; }

private:
    friend class TUnderlay;
    struct Surface;
    Surface surface();
    bool clipRow(int y, int& x0, int& x1) const;
    void span(const Surface& s, int y, int x0, int x1, QRgb rgb) const;
    void plot(const Surface& s, int x, int y, QRgb rgb) const;
    void line(const Surface& s, TPoint a, TPoint b, QRgb rgb) const;
    void blit(const TRect& dest, const QImage& source, const TRect& sourceRect);
    void stretchPacked(const TRect& dest, const TBitmap& picture);

    QImage* image_ = nullptr;
    bool clipped_ = false;
    TRect clip_;
    bool rectClipped_ = false;
    TRect clipRect_;
    TUnderlay* underlay_ = nullptr;
    // Reused from call to call, so a paint of a stable size allocates nothing.
    struct Edge;
    std::vector<Edge> edges_;
    std::vector<long long> crossings_;
    std::vector<int> sourceColumns_;
    std::vector<QRgb> sampledRow_;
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
// except those of a decoded picture (SetImage, LoadFromFile): such a picture is mostly only
// stretched onto another canvas, so it keeps 3 bytes a pixel until its own canvas first
// draws on it, and where they pack to a quarter of that or less it keeps them compressed
// only: Image() and Canvas() unpack them, and they stay unpacked until Release().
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
    // Whether the bitmap holds, unchanged, the picture that LoadFromFile read from the file
    // that the path names now (the same file, not written or replaced since: its size and
    // times are as they were, which a rewrite of the same size within one tick of the file
    // system's clock does not change).
    bool HoldsFile(const std::string& path) const;
    // Takes a decoded picture, kept at 3 bytes a pixel (alpha, if any, is dropped).
    void SetImage(const QImage& image);
    // The same; a picture handed over whole may be repacked in its own memory.
    void SetImage(QImage&& image);

    TCanvas& Canvas();
    // The pixels.
    const QImage& Image() const;
    // One pixel, read without unpacking a compressed picture; the position must lie inside.
    QRgb Pixel(int x, int y) const;
    // Changes whenever the pixels may have changed (a load, a size, a drawing); 0 when empty.
    qint64 Key() const;
    // Gives back the unpacked pixels of a picture kept compressed; no change otherwise.
    void Release();
    // Whether the pixels are held compressed only, with nothing unpacked.
    bool Packed() const { return !chunks_.empty() && image_.isNull(); }

private:
    friend class TCanvas;
    struct Chunk;
    void clearChunks();
    bool chunksCurrent() const;
    // Keeps a 3-byte picture compressed when that pays; false, keeping nothing, otherwise.
    bool compress(const QImage& image);
    void pack(QImage image);
    // The 3 bytes of pixel index i (row-major) of a compressed picture.
    const uchar* chunkPixel(std::size_t index, QByteArray& unpacked, std::size_t& which) const;

    mutable QImage image_;
    std::vector<QByteArray> chunks_;
    // The key of the compressed pixels, and that of image_ when it was unpacked from them.
    qint64 chunksKey_ = 0;
    mutable qint64 unpackedKey_ = 0;
    int width_ = 0;
    int height_ = 0;
    // The file the picture was read from, and the picture's key then.
    struct TFileIdentity {
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t Size = 0;
        std::int64_t Modified = 0;
        std::int64_t Changed = 0;
        friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
    };
    static TFileIdentity identityOf(const struct stat& info);
    TFileIdentity source_;
    qint64 sourceKey_ = 0;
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
// The extension check of LoadPictureFromFile alone.
void CheckPictureExtension(const std::string& path);
