// The Qt backend of the window system: Qt paints the window, and the window's mask cuts out
// the key pixels of the picture that the paint put on the screen.
#include "platform/qt/QtWindowSystem.h"
#include "platform/toolkit/CustomControl.h"
#include "platform/window/Desktop.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

constexpr QRgb key = 0xFFFF00FFu;

// A control that shows a picture of its own, keyed where the test says.
class PictureControl final : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    QImage picture;
    platform::ChangedRects changed;
    const QImage* Picture() const override { return &picture; }

protected:
    void Paint() override { PaintSurface().drawImage(0, 0, picture); }
    const platform::ChangedRects& Compose() override { return changed; }
};

void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A window that holds its keyed-window object, as the clock's does.
class HostWindow final : public QWidget, public platform::KeyedHost {
public:
    HostWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    platform::KeyedWindow* Keyed() const override { return keyed.get(); }
    std::unique_ptr<platform::KeyedWindow> keyed;
};

// A 40 x 30 picture keyed outside a centred 20 x 10 box, at (5, 4) of a 50 x 40 window.
struct KeyedWindow {
    HostWindow window;
    PictureControl* control = new PictureControl(&window);

    KeyedWindow() {
        window.resize(50, 40);
        control->SetBounds(5, 4, 40, 30);
        control->picture = QImage(40, 30, QImage::Format_RGB32);
        control->picture.fill(key);
        for (int y = 10; y < 20; ++y)
            for (int x = 10; x < 30; ++x)
                control->picture.setPixel(x, y, 0xFF102030u);
        window.keyed = platform::Desktop().ShowKeyed(&window, key);
        window.show();
        Settle();
    }
};

TEST(QtWindowSystem, TheMaskCutsOutTheKeyPixelsOfThePictureShown) {
    KeyedWindow w;
    const QRegion mask = w.window.mask();
    ASSERT_FALSE(mask.isEmpty());
    struct Probe {
        QPoint at;
        bool shown;
    };
    // Window pixels: beside the control the window's own background shows.
    for (const Probe& p :
         {Probe{{0, 0}, true}, Probe{{49, 39}, true}, Probe{{4, 20}, true}, Probe{{5, 4}, false},
          Probe{{44, 33}, false}, Probe{{14, 13}, false}, Probe{{15, 14}, true},
          Probe{{34, 23}, true}, Probe{{35, 23}, false}, Probe{{34, 24}, false}})
        EXPECT_EQ(mask.contains(p.at), p.shown) << p.at.x() << "," << p.at.y();
}

TEST(QtWindowSystem, TheMaskFollowsANewPictureAndANewWindowSize) {
    KeyedWindow w;
    // A key pixel of the picture turns opaque, an opaque one turns key.
    w.control->picture.setPixel(0, 0, 0xFF000000u);
    w.control->picture.setPixel(10, 10, key);
    w.control->update();
    Settle();
    EXPECT_TRUE(w.window.mask().contains(QPoint(5, 4)));
    EXPECT_FALSE(w.window.mask().contains(QPoint(15, 14)));
    w.window.resize(60, 50);
    Settle();
    EXPECT_TRUE(w.window.mask().contains(QPoint(59, 49)));
    EXPECT_TRUE(w.window.mask().contains(QPoint(5, 4)));
    EXPECT_FALSE(w.window.mask().contains(QPoint(44, 33)));
}

// Qt paints a window only inside its mask: a new picture's mask is in place before Qt paints
// it, so the pixels that join the shape are painted with the rest of it.
TEST(QtWindowSystem, APicturesMaskIsInPlaceBeforeQtPaintsIt) {
    KeyedWindow w;
    struct PaintProbe final : QObject {
        QWidget* window = nullptr;
        QRegion mask;
        QRegion painted;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                mask = window->mask();
                painted = static_cast<QPaintEvent*>(event)->region();
            }
            return false;
        }
    } probe;
    probe.window = &w.window;
    w.control->installEventFilter(&probe);
    w.control->picture.setPixel(0, 0, 0xFF000000u);
    w.control->picture.setPixel(10, 10, key);
    w.control->update();
    Settle();
    EXPECT_TRUE(probe.mask.contains(QPoint(5, 4)));
    EXPECT_FALSE(probe.mask.contains(QPoint(15, 14)));
    // Control pixels: the one that joined is painted.
    EXPECT_TRUE(probe.painted.contains(QPoint(0, 0)));
}

// Qt's backend leaves every repaint to Qt and asks nothing of the desktop.
TEST(QtWindowSystem, RepaintsGoThroughQt) {
    KeyedWindow w;
    ASSERT_NE(w.window.keyed, nullptr);
    struct PaintCount final : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } count;
    w.control->installEventFilter(&count);
    w.control->Invalidate();
    Settle();
    EXPECT_GT(count.paints, 0);
    EXPECT_TRUE(w.window.keyed->QtPaintShows());
    platform::WindowSystem& desktop = platform::Desktop();
    EXPECT_EQ(desktop.ScreenPosition(&w.window), std::nullopt);
    EXPECT_TRUE(desktop.WindowManagerName().isEmpty());
}

} // namespace
