// The canvas operations on an image: which pixels each takes, the clip, and the bitmap's size.
#include "platform/core/Exceptions.h"
#include "platform/toolkit/Graphics.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr QRgb rgb(TColor color) {
    return PlainColorToRgb(color);
}
constexpr QRgb ground = 0xFF102030;

QImage Blank(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(ground);
    return image;
}

QRgb At(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000u;
}

// The image as rows of characters, one per pixel, by a legend of colours ('.' for the ground).
std::string Picture(const QImage& image, const std::vector<std::pair<QRgb, char>>& legend) {
    std::string text;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            char c = '?';
            if (At(image, x, y) == ground)
                c = '.';
            for (const auto& [colour, letter] : legend)
                if (At(image, x, y) == colour)
                    c = letter;
            text += c;
        }
        text += '\n';
    }
    return text;
}

// One row of a stretch, source columns named by their index in the red channel.
TEST(Canvas, StretchTakesTheSourcePixelUnderEachCentre) {
    struct Row {
        int SourceWidth;
        int TargetWidth;
        std::vector<int> Columns;
    };
    const Row rows[] = {
        {4, 8, {0, 0, 1, 1, 2, 2, 3, 3}}, {8, 4, {1, 3, 5, 7}}, {3, 5, {0, 0, 1, 2, 2}},
        {5, 5, {0, 1, 2, 3, 4}},          {1, 3, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.SourceWidth << " -> " << row.TargetWidth);
        QImage source(row.SourceWidth, 1, QImage::Format_RGB32);
        for (int x = 0; x < row.SourceWidth; ++x)
            source.setPixel(x, 0, qRgb(x, 7, 9));
        TBitmap picture;
        picture.SetImage(source);
        QImage target = Blank(row.TargetWidth + 2, 1);
        TCanvas canvas(&target);
        canvas.StretchDraw({1, 0, row.TargetWidth + 1, 1}, picture);
        EXPECT_EQ(At(target, 0, 0), ground);
        EXPECT_EQ(At(target, row.TargetWidth + 1, 0), ground);
        for (int x = 0; x < row.TargetWidth; ++x)
            EXPECT_EQ(At(target, x + 1, 0), qRgb(row.Columns[std::size_t(x)], 7, 9)) << x;
    }
}

TEST(Canvas, DoubleStretchMapsBlocksAndClipsToTheImage) {
    QImage source(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(x, y, 1));
    TBitmap picture;
    picture.SetImage(source);
    QImage target = Blank(6, 6);
    TCanvas canvas(&target);
    // Half of the 8 x 8 stretch lies above and left of the image.
    canvas.StretchDraw({-2, -2, 6, 6}, picture);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(At(target, x, y), qRgb((x + 2) / 2, (y + 2) / 2, 1)) << x << ", " << y;
}

// A picture read from a file keeps 3 bytes a pixel until drawn on; copied or stretched, in
// whole or through a clip, it gives the pixels that the same picture at 32 bits gives.
TEST(Canvas, PicturesOfEitherLayoutDrawAlike) {
    QImage source(37, 23, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 7, y * 11, (x * y) & 255));
    TBitmap packed;
    packed.SetImage(source);
    TBitmap wide;
    wide.SetImage(source);
    // Drawing turns a picture into 32 bits; pixel 0, 0 is black already.
    wide.Canvas().SetPixel(0, 0, clBlack);
    ASSERT_EQ(packed.Image().depth(), 24);
    ASSERT_EQ(wide.Image().depth(), 32);
    ASSERT_EQ(wide.Image(), source);

    const TRect rects[] = {{0, 0, 37, 23}, {3, -2, 40, 21}, {-5, 4, 20, 30},
                           {0, 0, 74, 46}, {2, 1, 15, 9},   {-30, -10, 7, 13}};
    for (const TRect& r : rects) {
        for (const bool clipped : {false, true}) {
            SCOPED_TRACE(testing::Message() << r.Left << "," << r.Top << "," << r.Right << ","
                                            << r.Bottom << (clipped ? " clipped" : ""));
            QImage a = Blank(41, 29);
            QImage b = Blank(41, 29);
            TCanvas ca(&a);
            TCanvas cb(&b);
            for (TCanvas* c : {&ca, &cb})
                if (clipped) {
                    c->SetEllipticClip({1, 2, 36, 27});
                    c->SetClipRect({4, 0, 30, 20});
                }
            ca.StretchDraw(r, packed);
            cb.StretchDraw(r, wide);
            EXPECT_EQ(a, b) << "stretched";
            ca.CopyRect({1, 1, 1 + r.Width(), 1 + r.Height()}, packed.Canvas(), r);
            cb.CopyRect({1, 1, 1 + r.Width(), 1 + r.Height()}, wide.Canvas(), r);
            EXPECT_EQ(a, b) << "copied";
        }
    }
    EXPECT_EQ(packed.Image().depth(), 24) << "reading the picture changed its layout";
}

// Blocks of colour, which compress well, with a pixel of its own at every block's corner.
QImage Blocks(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           x % 16 == 0 && y % 16 == 0
                               ? qRgb(x & 255, y & 255, 7)
                               : qRgb((x / 16) * 9 & 255, (y / 16) * 5 & 255, 99));
    return image;
}

// A picture that packs small is kept compressed only, in chunks that rows may cross; stretched
// (in whole, through a clip, beyond its edges) it gives the pixels of the same picture at 32
// bits, and reading it whole or one pixel gives its pixels, without changing its key.
TEST(Canvas, PicturesKeptCompressedDrawAsUnpacked) {
    for (const QSize size : {QSize(300, 200), QSize(50000, 3), QSize(2, 30000)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage source = Blocks(size.width(), size.height());
        TBitmap kept;
        kept.SetImage(source);
        ASSERT_TRUE(kept.Packed());
        TBitmap wide;
        wide.SetImage(source);
        wide.Canvas().SetPixel(0, 0, TColor{0x070000}); // the pixel it holds
        ASSERT_EQ(wide.Image().depth(), 32);
        ASSERT_EQ(wide.Image(), source);
        const qint64 key = kept.Key();
        EXPECT_EQ(kept.Pixel(size.width() - 1, size.height() - 1) | 0xFF000000u,
                  source.pixel(size.width() - 1, size.height() - 1));

        const TRect rects[] = {{0, 0, 41, 29}, {-7, -3, 50, 31}, {5, 2, 21, 13}};
        for (const TRect& r : rects)
            for (const bool clipped : {false, true}) {
                QImage a = Blank(41, 29);
                QImage b = Blank(41, 29);
                TCanvas ca(&a);
                TCanvas cb(&b);
                for (TCanvas* c : {&ca, &cb})
                    if (clipped) {
                        c->SetEllipticClip({1, 2, 36, 27});
                        c->SetClipRect({4, 0, 30, 20});
                    }
                ca.StretchDraw(r, kept);
                cb.StretchDraw(r, wide);
                EXPECT_EQ(a, b) << r.Left << "," << r.Top << (clipped ? " clipped" : "");
            }
        EXPECT_TRUE(kept.Packed()) << "a stretch unpacked the picture";

        EXPECT_EQ(kept.Image().convertToFormat(QImage::Format_RGB32), source);
        EXPECT_FALSE(kept.Packed());
        EXPECT_EQ(kept.Key(), key);
        kept.Release();
        EXPECT_TRUE(kept.Packed());
        EXPECT_EQ(kept.Key(), key);
    }
}

// A drawing on a compressed picture is its picture from then on: the key changes, and
// giving back the unpacked pixels keeps the drawing.
TEST(Canvas, DrawingOnACompressedPictureKeepsTheDrawing) {
    TBitmap kept;
    kept.SetImage(Blocks(64, 64));
    const qint64 key = kept.Key();
    kept.Canvas().SetPixel(3, 4, clRed);
    EXPECT_NE(kept.Key(), key);
    kept.Release();
    EXPECT_FALSE(kept.Packed());
    EXPECT_EQ(At(kept.Image(), 3, 4), rgb(clRed));

    // Copies share the chunks and have keys of their own.
    TBitmap source;
    source.SetImage(Blocks(64, 64));
    TBitmap copy;
    copy.Assign(&source);
    EXPECT_TRUE(copy.Packed());
    EXPECT_NE(copy.Key(), source.Key());
    EXPECT_EQ(copy.Image(), source.Image());
}

// A picture that does not pack to a quarter (noise) stays as it is, at 3 bytes a pixel, also
// when it is handed over whole and packed in its own memory (alpha dropped).
TEST(Canvas, APictureThatDoesNotCompressStaysPacked) {
    QImage noise(201, 200, QImage::Format_ARGB32);
    std::srand(3);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(
                x, y,
                qRgba(std::rand() & 255, std::rand() & 255, std::rand() & 255, std::rand() & 255));
    const QImage expected = noise.convertToFormat(QImage::Format_RGB32);
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32}) {
        SCOPED_TRACE(format);
        const QImage source = format == QImage::Format_RGB32 ? expected : noise;
        TBitmap lent;
        lent.SetImage(source);
        TBitmap given;
        given.SetImage(source.copy());
        for (const TBitmap* picture : {&lent, &given}) {
            EXPECT_FALSE(picture->Packed());
            EXPECT_EQ(picture->Image().depth(), 24);
            EXPECT_EQ(picture->Image().convertToFormat(QImage::Format_RGB32), expected);
        }
    }
}

// What a canvas overwrites while an underlay is set comes back where it is put back, and
// only there; what it overwrote first is kept, not what a later drawing found.
TEST(Canvas, AnUnderlayGivesBackWhatDrawingCovered) {
    QImage image = Blocks(40, 30);
    const QImage before = image;
    TUnderlay underlay;
    underlay.Reset(40, 30);
    TCanvas canvas(&image);
    canvas.SetUnderlay(&underlay);
    canvas.BrushColor = clRed;
    canvas.PenColor = clBlue;
    const TPoint kite[] = {{2, 3}, {30, 9}, {20, 25}, {5, 20}};
    canvas.Polygon(kite);
    canvas.FillRect({10, 5, 38, 12});
    canvas.Ellipse(15, 10, 25, 20);
    canvas.SetUnderlay(nullptr);
    const QImage drawn = image;
    ASSERT_NE(drawn, before);

    QImage still = drawn;
    underlay.RestoreAll(still);
    EXPECT_EQ(still, before);

    const TRect parts[] = {{0, 0, 13, 9}, {11, 7, 27, 30}};
    underlay.Restore(canvas, parts);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside =
                std::any_of(std::begin(parts), std::end(parts), [&](const TRect& r) {
                    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
                });
            ASSERT_EQ(image.pixel(x, y), inside ? before.pixel(x, y) : drawn.pixel(x, y))
                << x << ", " << y;
        }
    // The rest is still kept.
    EXPECT_FALSE(underlay.Empty());
    underlay.Restore(canvas, std::span<const TRect>(std::array{TRect{0, 0, 40, 30}}));
    EXPECT_EQ(image, before);
    EXPECT_TRUE(underlay.Empty());
}

// The closing edge is drawn, the inside is filled, the hypotenuse steps once per column.
TEST(Canvas, PolygonFillsAndOutlinesEveryEdge) {
    QImage image = Blank(8, 8);
    TCanvas canvas(&image);
    canvas.PenColor = clRed;
    canvas.BrushColor = clBlue;
    const TPoint triangle[] = {{1, 1}, {6, 1}, {1, 6}};
    canvas.Polygon(triangle);
    EXPECT_EQ(Picture(image, {{rgb(clRed), 'R'}, {rgb(clBlue), 'b'}}), "........\n"
                                                                       ".RRRRRR.\n"
                                                                       ".RbbbR..\n"
                                                                       ".RbbR...\n"
                                                                       ".RbR....\n"
                                                                       ".RR.....\n"
                                                                       ".R......\n"
                                                                       "........\n");
}

// Polygons of any shape, through either clip, take the pixels of the rules worked out by
// division: the fill spans from each crossing (the first pixel centre at or right of the edge
// on that row, odd-even) to the next; each edge steps along its longer axis, the other
// coordinate floor((2 t rise + run) / (2 run)) from the starting corner.
TEST(Canvas, PolygonsTakeThePixelsOfTheRoundingRules) {
    const auto floorDiv = [](long long n, long long d) {
        if (d < 0) {
            n = -n;
            d = -d;
        }
        return n / d - (n % d != 0 && n < 0 ? 1 : 0);
    };
    const TRect clip{5, 7, 33, 29};
    const TRect ellipse{-3, 2, 41, 38};
    const auto expected = [&](const std::vector<TPoint>& points, int mode) {
        QImage image = Blank(48, 40);
        const auto take = [&](long long x, long long y, TColor colour) {
            if (x < 0 || y < 0 || x >= 48 || y >= 40)
                return;
            if (mode >= 1 && (x < clip.Left || x >= clip.Right || y < clip.Top || y >= clip.Bottom))
                return;
            if (mode == 2) {
                const long long w = ellipse.Width(), h = ellipse.Height();
                const long long ex = 2 * x + 1 - (ellipse.Left + ellipse.Right);
                const long long ey = 2 * y + 1 - (ellipse.Top + ellipse.Bottom);
                if (ex * ex * h * h + ey * ey * w * w > w * w * h * h)
                    return;
            }
            image.setPixel(int(x), int(y), rgb(colour));
        };
        const std::size_t n = points.size();
        for (long long y = -20; y < 60; ++y) {
            std::vector<long long> crossings;
            for (std::size_t i = 0; i < n; ++i) {
                const TPoint a = points[i], b = points[(i + 1) % n];
                if (a.Y != b.Y && y >= std::min(a.Y, b.Y) && y < std::max(a.Y, b.Y))
                    crossings.push_back(a.X - floorDiv((y - a.Y) * (a.X - b.X), b.Y - a.Y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
                for (long long x = crossings[k]; x < crossings[k + 1]; ++x)
                    take(x, y, clBlue);
        }
        for (std::size_t i = 0; i < n; ++i) {
            TPoint a = points[i], b = points[(i + 1) % n];
            const long long dx = b.X - a.X, dy = b.Y - a.Y;
            if (std::llabs(dx) >= std::llabs(dy)) {
                if (dx < 0)
                    std::swap(a, b);
                const long long run = b.X - a.X;
                for (long long t = 0; t <= run; ++t)
                    take(a.X + t,
                         run == 0 ? a.Y : a.Y + floorDiv(2 * t * (b.Y - a.Y) + run, 2 * run),
                         clRed);
            } else {
                if (dy < 0)
                    std::swap(a, b);
                const long long run = b.Y - a.Y;
                for (long long t = 0; t <= run; ++t)
                    take(a.X + floorDiv(2 * t * (b.X - a.X) + run, 2 * run), a.Y + t, clRed);
            }
        }
        return image;
    };
    unsigned seed = 7;
    const auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % unsigned(range)) - range / 4;
    };
    for (int i = 0; i < 400; ++i) {
        std::vector<TPoint> points{{next(64), next(56)}};
        // Single points, edges, triangles and up to seven corners, crossing themselves too.
        const int corners = i % 8 == 0 ? 1 : 2 + i % 6;
        while (int(points.size()) < corners)
            points.push_back({next(64), next(56)});
        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(testing::Message() << "polygon " << i << " mode " << mode);
            QImage image = Blank(48, 40);
            TCanvas canvas(&image);
            canvas.PenColor = clRed;
            canvas.BrushColor = clBlue;
            if (mode >= 1)
                canvas.SetClipRect(clip);
            if (mode == 2)
                canvas.SetEllipticClip(ellipse);
            canvas.Polygon(points);
            ASSERT_EQ(image, expected(points, mode));
        }
    }
}

// The hand's path runs out and back along the axis: the pen draws the axis, the kite is filled.
TEST(Canvas, HandPathFillsTheKiteAndDrawsTheAxis) {
    QImage image = Blank(9, 10);
    TCanvas canvas(&image);
    canvas.PenColor = clRed;
    canvas.BrushColor = clBlue;
    const TPoint hand[] = {{4, 8}, {4, 6}, {4, 1}, {1, 6}, {4, 8}, {7, 6}, {4, 1}};
    canvas.Polygon(hand);
    EXPECT_EQ(Picture(image, {{rgb(clRed), 'R'}, {rgb(clBlue), 'b'}}), ".........\n"
                                                                       "....R....\n"
                                                                       "...RRR...\n"
                                                                       "...RRR...\n"
                                                                       "..RbRbR..\n"
                                                                       "..RbRbR..\n"
                                                                       ".RbbRbbR.\n"
                                                                       "..RRRRR..\n"
                                                                       "....R....\n"
                                                                       ".........\n");
}

// Inscribed in the box with its right and bottom edges outside, filled, with a closed outline.
TEST(Canvas, EllipseStaysInsideItsBox) {
    QImage image = Blank(12, 10);
    TCanvas canvas(&image);
    canvas.PenColor = clBlack;
    canvas.BrushColor = clRed;
    canvas.Ellipse(1, 1, 11, 9);
    EXPECT_EQ(Picture(image, {{rgb(clBlack), 'K'}, {rgb(clRed), 'r'}}), "............\n"
                                                                        "....KKKK....\n"
                                                                        "..KKrrrrKK..\n"
                                                                        ".KrrrrrrrrK.\n"
                                                                        ".KrrrrrrrrK.\n"
                                                                        ".KrrrrrrrrK.\n"
                                                                        ".KrrrrrrrrK.\n"
                                                                        "..KKrrrrKK..\n"
                                                                        "....KKKK....\n"
                                                                        "............\n");
}

// While the clip is set every operation keeps to the ellipse; lifted, it reaches the corners.
TEST(Canvas, EllipticClipBindsEveryOperationUntilLifted) {
    QImage image = Blank(10, 10);
    TCanvas canvas(&image);
    canvas.SetEllipticClip({0, 0, 10, 10});
    canvas.BrushColor = clBlue;
    canvas.FillRect({0, 0, 10, 10});
    canvas.SetPixel(0, 0, clRed);
    canvas.PenColor = clRed;
    const TPoint corner[] = {{0, 9}, {2, 9}, {0, 7}};
    canvas.Polygon(corner);
    EXPECT_EQ(Picture(image, {{rgb(clBlue), 'b'}, {rgb(clRed), 'R'}}), "...bbbb...\n"
                                                                       ".bbbbbbbb.\n"
                                                                       ".bbbbbbbb.\n"
                                                                       "bbbbbbbbbb\n"
                                                                       "bbbbbbbbbb\n"
                                                                       "bbbbbbbbbb\n"
                                                                       "bbbbbbbbbb\n"
                                                                       ".bbbbbbbb.\n"
                                                                       ".Rbbbbbbb.\n"
                                                                       "...bbbb...\n");
    canvas.ClearClip();
    canvas.SetPixel(0, 0, clRed);
    EXPECT_EQ(At(image, 0, 0), rgb(clRed));
}

TEST(Canvas, ClipScopeLiftsTheClipWhenDrawingFails) {
    QImage image = Blank(10, 10);
    TCanvas canvas(&image);
    try {
        const TClipScope clip(canvas, {2, 2, 8, 8});
        throw EInvalidGraphic("Bitmap image is not valid");
    } catch (const EInvalidGraphic&) {
    }
    canvas.BrushColor = clBlue;
    canvas.FillRect({0, 0, 10, 10});
    EXPECT_EQ(At(image, 0, 0), rgb(clBlue));
    EXPECT_EQ(At(image, 9, 9), rgb(clBlue));
}

TEST(Canvas, PixelsAndRectanglesOutsideAreIgnored) {
    QImage image = Blank(4, 3);
    TCanvas canvas(&image);
    const TPoint outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {-1000000, 2000000000}};
    for (const TPoint& p : outside)
        canvas.SetPixel(p.X, p.Y, clRed);
    canvas.BrushColor = clRed;
    canvas.FillRect({3, 0, 1, 3}); // inverted
    canvas.FillRect({5, 5, 9, 9});
    EXPECT_EQ(Picture(image, {}), "....\n....\n....\n");
    // A polygon far larger than the image is cut to it, without running along its length.
    const TPoint huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
    canvas.BrushColor = clBlue;
    canvas.Polygon(huge);
    EXPECT_EQ(Picture(image, {{rgb(clBlue), 'b'}}), "bbbb\nbbbb\nbbbb\n");
}

TEST(Canvas, CopyRectCopiesUnchangedAndCutsToBothImages) {
    QImage source(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.setPixel(x, y, qRgb(x, y, 3));
    TCanvas from(&source);
    QImage target = Blank(5, 5);
    TCanvas to(&target);
    to.CopyRect({2, 2, 6, 6}, from, {0, 0, 4, 4});
    EXPECT_EQ(At(target, 1, 1), ground);
    EXPECT_EQ(At(target, 2, 2), qRgb(0, 0, 3));
    EXPECT_EQ(At(target, 4, 4), qRgb(2, 2, 3));
    // Within one image, overlapping: the rows move down intact.
    from.CopyRect({0, 1, 4, 4}, from, {0, 0, 4, 3});
    for (int y = 1; y < 4; ++y)
        EXPECT_EQ(At(source, 3, y), qRgb(3, y - 1, 3)) << y;
}

TEST(Canvas, SystemColoursResolveWhenDrawn) {
    QImage image = Blank(2, 1);
    TCanvas canvas(&image);
    canvas.BrushColor = clBtnFace;
    canvas.FillRect({0, 0, 1, 1});
    EXPECT_EQ(At(image, 0, 0), ColorToRGB(clBtnFace) | 0xFF000000u);
    EXPECT_EQ(At(image, 1, 0), ground);
}

// Each side is kept while the other is 0, as when a new bitmap is given a width, then a height.
TEST(Bitmap, SidesAreSetOneAtATime) {
    TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    bitmap.SetWidth(136);
    EXPECT_EQ(bitmap.Width(), 136);
    EXPECT_TRUE(bitmap.Empty());
    bitmap.SetHeight(120);
    EXPECT_EQ(bitmap.Image().size(), QSize(136, 120));
    EXPECT_FALSE(bitmap.Empty());
    bitmap.SetSize(-4, 10);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 10);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(Bitmap, TooLargeToAllocateFailsAndKeepsTheOldSize) {
    TBitmap bitmap;
    bitmap.SetSize(20, 10);
    EXPECT_THROW(bitmap.SetSize(1 << 20, 1 << 20), EOutOfResources);
    EXPECT_EQ(bitmap.Width(), 20);
    EXPECT_EQ(bitmap.Height(), 10);
    EXPECT_EQ(bitmap.Image().size(), QSize(20, 10));
}

} // namespace
