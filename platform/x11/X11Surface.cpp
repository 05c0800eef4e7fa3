#include "platform/x11/X11Surface.h"

#include "platform/core/ChangedRects.h"
#include "platform/core/ErrorBox.h"
#include "platform/window/Desktop.h"
#include "platform/window/WindowSystem.h"
#include "platform/x11/CompositorWatch.h"
#include "platform/x11/FramePlan.h"
#include "platform/x11/FrameRequests.h"
#include "platform/x11/SurfaceWindows.h"
#include "platform/x11/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// How the window reaches the screen. Qt's own window for the clock stays as Qt made it (its
// visual, events, input, the window manager's view of it); the picture shows in windows of the
// surface's own (SurfaceWindows), whose pixmap the X server repaints from with no event for the
// program and no round trip. A paint composes the controls' pictures, has the frame plan say
// which pieces and which shape steps go (FramePlan: the route and its state, without X), and
// sends them in one batch (FrameRequests). Qt's hidden paints of its own window never show.
//
// Where a compositor blends a 32-bit window, alpha alone carries the key pixels: the window's
// bounding and input shapes are set once for the still picture (a face without its hands) and
// no tick sends a shape, since a compositor redraws the window at every shape event; a small
// input-only window above it takes the presses on hands over see-through holes. The route
// follows the compositor live.

namespace platform::x11 {
namespace {

// Qt's window and everything the server holds for it count in device pixels; the widgets
// count in logical ones. A widget of size S at ratio r has a native window of QSize * r, each
// side rounded by qRound, as Qt sizes it.
QSize nativeSize(const QSize& logical, qreal ratio) {
    return logical * ratio;
}
QPoint nativePoint(const QPoint& logical, qreal ratio) {
    return logical * ratio;
}
// The device pixels that a logical rectangle touches.
QRect nativeCover(const QRect& logical, qreal ratio) {
    const int left = static_cast<int>(std::floor(logical.left() * ratio));
    const int top = static_cast<int>(std::floor(logical.top() * ratio));
    const int right = static_cast<int>(std::ceil((logical.right() + 1) * ratio));
    const int bottom = static_cast<int>(std::ceil((logical.bottom() + 1) * ratio));
    return QRect(left, top, right - left, bottom - top);
}
// The logical pixels that cover a device rectangle.
QRect logicalCover(const QRect& native, qreal ratio) {
    const int left = static_cast<int>(std::floor(native.left() / ratio));
    const int top = static_cast<int>(std::floor(native.top() / ratio));
    const int right = static_cast<int>(std::ceil((native.right() + 1) / ratio));
    const int bottom = static_cast<int>(std::ceil((native.bottom() + 1) / ratio));
    return QRect(left, top, right - left, bottom - top);
}

class KeyedSurface final : public QObject, public KeyedWindow {
public:
    KeyedSurface(QWidget* window, QRgb key, Connection& x)
        : window_(window), key_(key & 0xFFFFFFu), windows_(x), plan_(key), requests_(key) {
        window->installEventFilter(this);
        // The frame goes when the event loop has nothing left to do, in the wake-up of the
        // tick that asked for it: a posted request would wake the loop once more. The
        // invalidations of one pass of the loop make one frame.
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this,
                    platform::Guard([this] { paintPending(); }));
    }

    ~KeyedSurface() override { windows_.Release(ExistingNativeWindow(window_)); }

    void Invalidate(QWidget* control) override {
        const QRect logical = control->rect().translated(control->mapTo(window_, QPoint()));
        if (!logical.isEmpty())
            pending_ += nativeCover(logical, window_->devicePixelRatio());
    }
    // Qt's paint shows only inside the surface's own render.
    bool QtPaintShows() const override { return rendering_; }
    // The surface composes the picture itself; no mask follows Qt's paint.
    void PictureShown(const QWidget*, const QImage&) override {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Sent before the window is mapped: the first frame and its shape go first.
            if (prepare())
                paint(whole());
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            // A child is not yet (or no longer) wholly itself here: it is looked at again
            // at the next paint.
            sourcesKnown_ = false;
            break;
        case QEvent::Resize:
        case QEvent::WinIdChange:
            if (window_->isVisible() && prepare())
                paint(whole());
            break;
        default:
            break;
        }
        return false;
    }

private:
    QRegion whole() const { return QRegion(QRect(QPoint(), windows_.Size())); }

    void paintPending() {
        if (pending_.isEmpty())
            return;
        QRegion region = pending_;
        pending_ = QRegion();
        // A new native window or size is painted whole.
        if (window_->isVisible() && prepare())
            paint(plan_.Fresh() ? whole() : region);
    }

    // The windows for Qt's current native window and its size in device pixels; a new native
    // window, size or ratio starts from an empty shape and a whole frame.
    bool prepare() {
        ratio_ = window_->devicePixelRatio();
        const QSize size = nativeSize(window_->size(), ratio_);
        const auto prepared = windows_.Prepare(static_cast<xcb_window_t>(window_->winId()), size);
        if (prepared == SurfaceWindows::Prepared::Failed)
            return false;
        if (prepared == SurfaceWindows::Prepared::Same)
            return true;
        if (!watch_)
            watch_ = std::make_unique<CompositorWatch>(windows_.Server(), windows_.Root(),
                                                       [this](bool) { reroute(); });
        plan_.Restart(size, windows_.Depth(), windows_);
        image_ = QImage();
        return true;
    }

    // A compositor started or stopped: the route changes with a whole frame, at once, so that
    // no frame shows with the other route's shape.
    void reroute() {
        if (windows_.Parent() == XCB_WINDOW_NONE || !window_->isVisible())
            return;
        if (const std::vector<ShapeRect>* now = plan_.CompositorChanged(compositorRuns(), windows_))
            requests_.SetBounding(*now, windows_);
        if (prepare())
            paint(whole());
    }

    bool compositorRuns() const { return watch_ && watch_->Runs(); }

    // Paints the region of the window (device pixels) and sends what changed. A control that keeps
    // its own finished picture (the clock) composes it and is sent from it; whatever else the
    // region holds (the window's own background, a control without a picture or with children of
    // its own) Qt draws onto a picture of the window kept here.
    void paint(const QRegion& requested) {
        const QSize size = windows_.Size();
        QRegion rest = requested & QRect(QPoint(), size);
        if (rest.isEmpty())
            return;
        plan_.Begin();
        rendering_ = true;
        for (const auto& [source, control] : sources()) {
            // The picture is in device pixels: the control's size at the window's ratio.
            const QPoint at = nativePoint(control->pos(), ratio_);
            const QSize pictureSize = nativeSize(control->size(), ratio_);
            const QRect area = QRect(at, pictureSize) & QRect(QPoint(), size);
            const QImage* picture = source->Picture();
            // A control with no picture of its own, one composed at another ratio, or one with
            // children drawn inside it, Qt draws below.
            if (!control->isVisible() || area.isEmpty() || !rest.intersects(area) ||
                hasInnerChild(control) || !picture || picture->size() != pictureSize ||
                picture->format() != QImage::Format_RGB32)
                continue;
            const bool kept = plan_.Kept(source, source->Compositions());
            const ChangedRects* changed = source->ComposePicture();
            plan_.Composed(source, source->Compositions());
            // A paint that failed part-way leaves the screen as it was.
            if (changed) {
                // A frame that changes the route or the static shapes sends the whole picture.
                bool newShapes = false;
                if (plan_.WantsStill(!kept || FramePlan::CoversWhole(*changed, area))) {
                    const bool fills = area == QRect(QPoint(), size) && control->pos() == QPoint();
                    const QImage still = fills ? stillOf(source) : QImage();
                    newShapes =
                        plan_.FollowStill(still.isNull() ? nullptr : &still,
                                          still.isNull() ? StaticShapes{}
                                                         : StillShapes(still, QPoint(), size, key_,
                                                                       source->MovingArea()),
                                          compositorRuns(), windows_);
                }
                plan_.AddPicture(area, *source->Picture(), at,
                                 kept && !newShapes ? changed : nullptr);
            }
            rest -= area;
        }
        if (!rest.isEmpty()) {
            // Qt renders in logical pixels onto a picture at the window's ratio.
            QRegion logical;
            for (const QRect& r : rest)
                logical += logicalCover(r, ratio_);
            renderTree(window_, QPoint(), logical, QWidget::DrawWindowBackground);
            for (const QRect& r : rest)
                plan_.AddPiece({r, &image_, QPoint()});
        }
        rendering_ = false;
        requests_.Send(plan_.Finish(), windows_);
    }

    // Qt's render leaves out the children of a widget whose updates are off, as this
    // window's are: each widget of the tree is rendered by itself, at its place in the
    // window (logical pixels).
    void renderTree(QWidget* widget, const QPoint& at, const QRegion& logical,
                    QWidget::RenderFlags flags) {
        const QRegion own = (logical & QRect(at, widget->size())).translated(-at);
        if (own.isEmpty())
            return;
        widget->render(windowImage(), at + own.boundingRect().topLeft(), own, flags);
        for (QObject* child : widget->children()) {
            auto* inner = qobject_cast<QWidget*>(child);
            if (inner && !inner->isWindow() && inner->isVisible())
                renderTree(inner, at + inner->pos(), logical, {});
        }
    }

    // Whether a child widget is drawn inside the control. A window whose parent it is (its
    // tooltip) is not: the surface still sends the control's own picture.
    static bool hasInnerChild(const QWidget* control) {
        for (const QObject* child : control->children())
            if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
                return true;
        return false;
    }

    QImage stillOf(PictureSource* source) const {
        QImage still;
        try {
            still = source->StillPicture();
        } catch (...) {
            // The key shape's route needs nothing more from the source.
            return {};
        }
        if (still.size() != windows_.Size() ||
            (still.format() != QImage::Format_RGB32 && still.format() != QImage::Format_ARGB32))
            return {};
        return still;
    }

    QImage* windowImage() {
        if (image_.size() != windows_.Size() || image_.devicePixelRatio() != ratio_) {
            image_ = QImage(windows_.Size(), QImage::Format_RGB32);
            image_.setDevicePixelRatio(ratio_);
            image_.fill(0u);
        }
        return &image_;
    }

    // The window's controls that keep their own picture, found again only after its
    // children changed rather than cast at every paint.
    const std::vector<std::pair<PictureSource*, const QWidget*>>& sources() {
        if (sourcesKnown_)
            return sources_;
        sources_ = PictureSourcesOf(*window_);
        sourcesKnown_ = true;
        return sources_;
    }

    QWidget* window_;
    QRgb key_;
    SurfaceWindows windows_;
    FramePlan plan_;
    FrameRequests requests_;
    std::unique_ptr<CompositorWatch> watch_;
    // The window's ratio when its size was taken.
    qreal ratio_ = 1;
    // The window's picture where no control keeps its own.
    QImage image_;
    std::vector<std::pair<PictureSource*, const QWidget*>> sources_;
    bool sourcesKnown_ = false;
    QRegion pending_;
    bool rendering_ = false;
};

} // namespace

std::unique_ptr<KeyedWindow> ShowKeyedDirect(QWidget* window, QRgb key, Connection& connection) {
    if (!window || !window->isWindow())
        return nullptr;
    const KeyedVisual visual = KeyedVisualOf(connection.get(), window->screen());
    if (visual == KeyedVisual::None)
        return nullptr;
    if (visual == KeyedVisual::Translucent)
        window->setAttribute(Qt::WA_TranslucentBackground);
    auto surface = std::make_unique<KeyedSurface>(window, key, connection);
    // Qt's own paints of the window would never show; without them Qt never fills its
    // backing store either.
    window->setUpdatesEnabled(false);
    return surface;
}

} // namespace platform::x11
