// One full paint of the analog face and the paint of one tick (only what moved) beside a bare
// QPainter frame of the same drawing, at the smallest, the default and the largest clock size;
// heap allocations are counted per paint. The default clock at device pixel ratios 2 and 1.5
// beside the clock of the same physical size at ratio 1 shows what the sharper face costs.
#include "app/StoredLayout.h"
#include "clock/VpClock.h"
#include "clock/VpClockGeometry.h"
#include "platform/core/SystemServices.h"

#include <QApplication>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

std::atomic<long long> allocationCount{0};

} // namespace

// Every allocation in this program passes here, so a paint's allocations can be counted.
void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

namespace cg = clockgeometry;

constexpr int skinSize = 600;

// A face picture of the size the shipped skins have, with detail in every row and column.
QImage MakeSkin() {
    QImage skin(skinSize, skinSize, QImage::Format_RGB32);
    for (int y = 0; y < skinSize; ++y)
        for (int x = 0; x < skinSize; ++x)
            skin.setPixel(x, y, qRgb(x * 255 / skinSize, y * 255 / skinSize, (x ^ y) & 0xFF));
    return skin;
}

const QImage& Skin() {
    static const QImage skin = MakeSkin();
    return skin;
}

// The application's clock at 10:25:42 with the skin as its face, painted once onto a screen
// picture that keeps what each paint leaves, as the window's does; at a pixel ratio the
// screen has the physical size.
struct PaintedClock {
    explicit PaintedClock(int size, double ratio = 1)
        : screen(cg::PhysicalSide(size, ratio), cg::PhysicalSide(size, ratio),
                 QImage::Format_RGB32) {
        clock.SetBounds(0, 0, size, size);
        clock.SetPixelRatio(ratio);
        clock.SetColor(clFuchsia);
        ApplyStoredHandLayout(clock.AnalogOptions());
        clock.AnalogOptions().ClockFace().SetImage(Skin());
        clock.UpdateDisplayTime(platform::EncodeTime(10, 25, 42, 0));
        clock.RenderAnalogTo(target);
    }

    TVpClock clock{nullptr};
    QImage screen;
    QPainter target{&screen};
};

// The logical size, and with two arguments the pixel ratio in hundredths.
double RatioOf(const benchmark::State& state) {
    return state.range(1) / 100.0;
}

void BM_FullPaint(benchmark::State& state) {
    PaintedClock painted(static_cast<int>(state.range(0)), RatioOf(state));
    TVpClock& clock = painted.clock;
    QPainter& target = painted.target;
    // A change of an option's value makes every paint a whole one, which stretches the skin
    // again (this skin of noise is kept unpacked; a compressed one is unpacked chunk by chunk).
    const TColor colours[] = {clRed, 0x0000FE};
    int turn = 0;
    const long long before = allocationCount.load();
    for (auto _ : state) {
        clock.AnalogOptions().SetSecondHandColor(colours[++turn & 1]);
        clock.RenderAnalogTo(target);
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_paint"] = static_cast<double>(allocationCount.load() - before) /
                                         static_cast<double>(state.iterations());
}

// The paint of one tick: the second hand moves on by a second, and only its old and new boxes
// are composed and copied onto a target that keeps the previous picture.
void BM_TickPaint(benchmark::State& state) {
    PaintedClock painted(static_cast<int>(state.range(0)), RatioOf(state));
    TVpClock& clock = painted.clock;
    QPainter& target = painted.target;
    const TDateTime times[] = {platform::EncodeTime(10, 25, 42, 0),
                               platform::EncodeTime(10, 25, 43, 0)};
    int turn = 0;
    long long area = 0;
    const long long before = allocationCount.load();
    for (auto _ : state) {
        clock.UpdateDisplayTime(times[++turn & 1]);
        clock.RenderAnalogTo(target, true);
        for (const TRect& r : clock.LastPaintedRects())
            area += static_cast<long long>(r.Width()) * r.Height();
        benchmark::ClobberMemory();
    }
    const auto paints = static_cast<double>(state.iterations());
    state.counters["allocs_per_paint"] =
        static_cast<double>(allocationCount.load() - before) / paints;
    state.counters["pixels_per_paint"] = static_cast<double>(area) / paints;
}

// What a plain Qt widget would do for the same picture: fill, elliptic clip, unsmoothed
// stretch of the skin, the three hand polygons and the cap, with aliased drawing.
void BM_BareQPainterFrame(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const cg::TFaceFrame frame = cg::FaceFrame(size, size);
    const platform::TimeParts time{10, 25, 42, 0};
    struct Hand {
        cg::THandKind Kind;
        int Length;
        int Width;
        QColor Colour;
    };
    const Hand hands[] = {{cg::hkHour, 50, 5, Qt::black},
                          {cg::hkMinute, 75, 3, Qt::black},
                          {cg::hkSecond, 80, 1, Qt::red}};
    QPolygon outlines[3];
    for (int i = 0; i < 3; ++i) {
        const auto q = cg::HandOutline(frame, cg::HandTurnOf(hands[i].Kind, time),
                                       cg::HandLength(hands[i].Length, frame.R), hands[i].Width);
        for (const TPoint& p : q)
            outlines[i] << QPoint(p.X, p.Y);
    }
    const TRect cap = cg::CapBox(frame);
    const QRect rect(0, 0, size, size);
    const QImage& skin = Skin();
    QImage image(size, size, QImage::Format_RGB32);
    const long long before = allocationCount.load();
    for (auto _ : state) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(rect, QColor(255, 0, 255));
        p.setClipRegion(QRegion(rect, QRegion::Ellipse));
        p.drawImage(rect, skin);
        p.setClipping(false);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(hands[i].Colour, 0));
            p.setBrush(hands[i].Colour);
            p.drawPolygon(outlines[i], Qt::OddEvenFill);
        }
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::red);
        p.drawEllipse(QRect(cap.Left, cap.Top, cap.Right - cap.Left - 1, cap.Bottom - cap.Top - 1));
        p.end();
        benchmark::ClobberMemory();
    }
    state.counters["allocs_per_paint"] = static_cast<double>(allocationCount.load() - before) /
                                         static_cast<double>(state.iterations());
}

// Sizes and ratios (per cent): each clock at a ratio beside the clock of its physical size.
void ClockSizes(benchmark::internal::Benchmark* b) {
    for (const auto& [size, ratio] : {std::pair{50, 100},
                                      {225, 100},
                                      {600, 100},
                                      {225, 200},
                                      {450, 100},
                                      {225, 150},
                                      {338, 100}})
        b->Args({size, ratio});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_FullPaint)->Apply(ClockSizes);
BENCHMARK(BM_TickPaint)->Apply(ClockSizes);
BENCHMARK(BM_BareQPainterFrame)->Arg(50)->Arg(225)->Arg(600)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::InstallServices(platform::SystemServices());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
