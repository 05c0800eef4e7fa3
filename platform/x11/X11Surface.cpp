#include "X11Surface.h"

#include "ChangedRects.h"
#include "CompositorWatch.h"
#include "ErrorBox.h"
#include "HoleShape.h"
#include "HoleWindow.h"
#include "KeyShape.h"
#include "ShapeRoute.h"
#include "WindowSystem.h"
#include "X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QImage>
#include <QRegion>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>

// How the window reaches the screen. Qt's own window for the clock stays as Qt made it (its
// visual, events, input, the window manager's view of it); inside it lies a child window of
// the same size and visual that shows the picture and lets every input event through to its
// parent. The child's background is a server-side pixmap that always holds the current
// frame, so the X server itself repaints anything that becomes visible (a change of shape,
// a window moved away) with no event for the program and no round trip. A paint puts the
// changed rectangles into the pixmap, changes the parent's shape only where key pixels
// changed (rectangles subtracted and added), then repaints those rectangles of the child
// from its background, all in one batch of requests: the shape that cuts a frame is that
// frame's own. Qt's hidden paints of its own window never show.
//
// Where a compositor blends a 32-bit window, alpha alone carries the key pixels: the window's
// bounding and input shapes are set once for the still picture (a face without its hands) and
// no tick sends a shape, since a compositor redraws the window at every shape event; a small
// input-only window above it takes the presses on hands over see-through holes. The route
// follows the compositor live.

namespace platform::x11 {
namespace {

static_assert(sizeof(ShapeRect) == sizeof(xcb_rectangle_t) &&
              offsetof(ShapeRect, Height) == offsetof(xcb_rectangle_t, height));

// The pixel layouts this writes: 32 bits per pixel, least significant byte first, for the
// depths 24 (xRGB) and 32 (ARGB).
bool knownPixelLayout(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    bool depth24 = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == 24 && it.data->bits_per_pixel == 32)
            depth24 = true;
        if (it.data->depth == 32 && it.data->bits_per_pixel != 32)
            return false;
    }
    return depth24;
}

// Whether the screen offers a 32-bit TrueColor visual, which Qt gives a translucent window.
bool hasArgbVisual(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen))
        for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem;
             xcb_depth_next(&depth)) {
            if (depth.data->depth != 32)
                continue;
            for (auto v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                    return true;
        }
    return false;
}

// The depth of the native window that Qt makes for a top-level widget on the screen, with or
// without an alpha channel: Qt matches a visual to the screen's own formats (on a 16-bit
// screen it passes over a 32-bit ARGB visual), so the depth is read off a window that Qt makes
// alike and drops at once; 0 when there is none.
std::uint8_t qtWindowDepth(xcb_connection_t* c, QScreen* screen, bool alpha) {
    QWindow probe(screen);
    probe.setSurfaceType(QSurface::RasterSurface);
    QSurfaceFormat format = probe.requestedFormat();
    if (alpha)
        format.setAlphaBufferSize(8);
    probe.setFormat(format);
    probe.create();
    const auto id = static_cast<xcb_window_t>(probe.winId());
    if (id == XCB_WINDOW_NONE)
        return 0;
    const Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
    return geometry ? geometry->depth : 0;
}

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

class KeyedSurface;

std::vector<KeyedSurface*>& surfaces() {
    static std::vector<KeyedSurface*> list;
    return list;
}

class KeyedSurface final : public QObject {
public:
    KeyedSurface(QWidget* window, QRgb key, Connection& x)
        : QObject(window), window_(window), key_(key & 0xFFFFFFu), x_(x), c_(x.get()) {
        surfaces().push_back(this);
        window->installEventFilter(this);
        // The frame goes when the event loop has nothing left to do, in the wake-up of the
        // tick that asked for it: a posted request would wake the loop once more. The
        // invalidations of one pass of the loop make one frame.
        if (QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(thread()))
            connect(loop, &QAbstractEventDispatcher::aboutToBlock, this,
                    platform::Guard([this] { paintPending(); }));
    }

    ~KeyedSurface() override {
        std::erase(surfaces(), this);
        release();
    }

    QWidget* Window() const { return window_; }

    // The region in the window's logical pixels.
    void Invalidate(const QRect& logical) {
        pending_ += nativeCover(logical, window_->devicePixelRatio());
    }

    bool Rendering() const { return rendering_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            // Sent before the window is mapped: the first frame and its shape go first.
            if (prepare())
                paint(QRegion(QRect(QPoint(), size_)));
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
                paint(QRegion(QRect(QPoint(), size_)));
            break;
        default:
            break;
        }
        return false;
    }

private:
    void paintPending() {
        if (pending_.isEmpty())
            return;
        QRegion region = pending_;
        pending_ = QRegion();
        // A new native window or size is painted whole.
        if (window_->isVisible() && prepare())
            paint(fresh_ ? QRegion(QRect(QPoint(), size_)) : region);
    }

    // Makes the child window and pixmap for Qt's current native window and its size in
    // device pixels; a new native window, size or ratio starts from an empty shape and a
    // whole frame.
    bool prepare() {
        const auto parent = static_cast<xcb_window_t>(window_->winId());
        const qreal ratio = window_->devicePixelRatio();
        const QSize size = nativeSize(window_->size(), ratio);
        ratio_ = ratio;
        if (parent == parent_ && size == size_ && child_ != XCB_WINDOW_NONE)
            return true;
        if (size.isEmpty())
            return false;
        if (parent != parent_) {
            release();
            parent_ = parent;
            const Reply<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c_, xcb_get_geometry(c_, parent_), nullptr));
            if (!geometry)
                return false;
            depth_ = geometry->depth;
            root_ = geometry->root;
            if (depth_ != 24 && depth_ != 32)
                return false;
            if (!watch_)
                watch_ = std::make_unique<CompositorWatch>(x_, root_, [this](bool) { reroute(); });
        }
        if (pixmap_ != XCB_PIXMAP_NONE)
            xcb_free_pixmap(c_, pixmap_);
        size_ = size;
        const auto w = static_cast<std::uint16_t>(std::min(size.width(), 0x7FFF));
        const auto h = static_cast<std::uint16_t>(std::min(size.height(), 0x7FFF));
        pixmap_ = xcb_generate_id(c_);
        // A picture too large for the server's memory is refused here, not at every frame.
        if (!x_.Check(xcb_create_pixmap_checked(c_, depth_, pixmap_, parent_, w, h),
                      "make the clock's pixmap")) {
            pixmap_ = XCB_PIXMAP_NONE;
            release();
            return false;
        }
        if (child_ == XCB_WINDOW_NONE) {
            child_ = createWindow(parent_, w, h, XCB_CW_BACK_PIXMAP, pixmap_,
                                  "make the clock's picture window");
            if (child_ == XCB_WINDOW_NONE) {
                release();
                return false;
            }
            // Every press and move goes to Qt's window beneath.
            xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                                 XCB_CLIP_ORDERING_UNSORTED, child_, 0, 0, 0, nullptr);
            xcb_map_window(c_, child_);
            // The shape is worked out on a window that is never mapped, so no window manager
            // hears of it, and handed to Qt's window in one request per frame: a window
            // manager reshapes its frame at every change of the client's shape. It lies on
            // the root, not inside the clock, so a change of the clock's shape need not clip
            // it again.
            shaper_ = createWindow(root_, w, h, XCB_CW_OVERRIDE_REDIRECT, 1,
                                   "make the clock's shape window");
            if (shaper_ == XCB_WINDOW_NONE) {
                release();
                return false;
            }
        } else {
            const std::uint32_t back[] = {pixmap_};
            xcb_change_window_attributes(c_, child_, XCB_CW_BACK_PIXMAP, back);
            const std::uint32_t extent[] = {w, h};
            xcb_configure_window(c_, child_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 extent);
            xcb_configure_window(c_, shaper_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 extent);
        }
        // The first frame at this size sets the whole shape in one request, on the route
        // chosen again.
        newShape_ = true;
        decided_ = false;
        if (route_ == ShapeRoute::StaticAlpha)
            resetInputShape();
        hole_.reset();
        route_ = ShapeRoute::KeyShape;
        image_ = QImage();
        shape_.Reset(size.width(), size.height());
        fresh_ = true;
        return true;
    }

    // A window of the given size on the parent, or none when the server refused it.
    xcb_window_t createWindow(xcb_window_t parent, std::uint16_t w, std::uint16_t h,
                              std::uint32_t mask, std::uint32_t value, const char* what) {
        const xcb_window_t id = xcb_generate_id(c_);
        const std::uint32_t values[] = {value};
        const auto cookie = xcb_create_window_checked(c_, XCB_COPY_FROM_PARENT, id, parent, 0, 0, w,
                                                      h, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                                      XCB_COPY_FROM_PARENT, mask, values);
        return x_.Check(cookie, what) ? id : xcb_window_t{XCB_WINDOW_NONE};
    }

    void release() {
        // A window of Qt's that is already gone took the child with it.
        if (child_ != XCB_WINDOW_NONE && parent_ == currentParent())
            xcb_destroy_window(c_, child_);
        if (shaper_ != XCB_WINDOW_NONE)
            xcb_destroy_window(c_, shaper_);
        if (pixmap_ != XCB_PIXMAP_NONE)
            xcb_free_pixmap(c_, pixmap_);
        child_ = XCB_WINDOW_NONE;
        shaper_ = XCB_WINDOW_NONE;
        pixmap_ = XCB_PIXMAP_NONE;
        parent_ = XCB_WINDOW_NONE;
        size_ = QSize();
    }

    xcb_window_t currentParent() const { return ExistingNativeWindow(window_); }

    // Paints the region of the window (device pixels) and sends what changed. A control that keeps
    // its own finished picture (the clock) composes it and is sent from it; whatever else the
    // region holds (the window's own background, a control without a picture or with children of
    // its own) Qt draws onto a picture of the window kept here.
    void paint(const QRegion& requested) {
        QRegion rest = requested & QRect(QPoint(), size_);
        if (rest.isEmpty())
            return;
        pieces_.clear();
        rendering_ = true;
        for (const auto& [source, control] : sources()) {
            // The picture is in device pixels: the control's size at the window's ratio.
            const QPoint at = nativePoint(control->pos(), ratio_);
            const QSize pictureSize = nativeSize(control->size(), ratio_);
            const QRect area = QRect(at, pictureSize) & QRect(QPoint(), size_);
            const QImage* picture = source->Picture();
            // A control with no picture of its own, one composed at another ratio, or one with
            // children drawn inside it, Qt draws below.
            if (!control->isVisible() || area.isEmpty() || !rest.intersects(area) ||
                hasInnerChild(control) || !picture || picture->size() != pictureSize ||
                picture->format() != QImage::Format_RGB32)
                continue;
            // The pixmap holds the control's previous picture only when this surface sent
            // it and nothing composed the picture since.
            const bool retained = !fresh_ && source->Compositions() == sentCompositions(source);
            const ChangedRects* changed = source->ComposePicture();
            recordSent(source);
            // A frame that changes the route or the static shapes sends the whole picture.
            const bool newShapes = changed && followStill(source, control, area,
                                                          !retained || coversWhole(*changed, area));
            // A paint that failed part-way leaves the screen as it was.
            if (changed) {
                if (!retained || newShapes) {
                    pieces_.push_back({area, source->Picture(), at});
                } else {
                    for (const TRect& r : changed->Rects()) {
                        const QRect piece =
                            QRect(r.Left, r.Top, r.Width(), r.Height()).translated(at) & area;
                        if (!piece.isEmpty())
                            pieces_.push_back({piece, source->Picture(), at});
                    }
                }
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
                pieces_.push_back({r, &image_, QPoint()});
        }
        rendering_ = false;
        fresh_ = false;
        send();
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

    // The window's controls that keep their own picture, found again only after its
    // children changed rather than cast at every paint.
    const std::vector<std::pair<PictureSource*, const QWidget*>>& sources() {
        if (sourcesKnown_)
            return sources_;
        sources_.clear();
        for (QObject* child : window_->children()) {
            // The control classes carry no meta-object of their own, so no qobject_cast.
            auto* source = dynamic_cast<PictureSource*>(child);
            if (source && child->isWidgetType())
                sources_.emplace_back(source, static_cast<const QWidget*>(child));
        }
        sourcesKnown_ = true;
        return sources_;
    }

    static bool coversWhole(const ChangedRects& changed, const QRect& area) {
        for (const TRect& r : changed.Rects())
            if (r.Left <= 0 && r.Top <= 0 && r.Width() >= area.width() &&
                r.Height() >= area.height())
                return true;
        return false;
    }

    // Picks the route for the control that fills the window, and after a whole new picture
    // works out the static shapes again where its still picture changed. True when the
    // frame must be sent whole: the new route's shapes start from all of it.
    bool followStill(PictureSource* source, const QWidget* control, const QRect& area, bool whole) {
        if (decided_ && !whole && !newShape_)
            return false;
        const bool fills = area == QRect(QPoint(), size_) && control->pos() == QPoint();
        const QImage still = fills ? stillOf(source) : QImage();
        const bool first = !decided_ || newShape_;
        decided_ = true;
        ShapeRoute route = ShapeRoute::KeyShape;
        if (!still.isNull()) {
            StaticShapes shapes = StillShapes(still, QPoint(), size_, key_, source->MovingArea());
            route = ChooseRoute(depth_, watch_ && watch_->Runs(), HasStillPicture::Yes,
                                shapes.OverHoles);
            // A new picture with the same face (a change of colour of the hands, say) keeps
            // the shapes as they are.
            if (!first && route == route_ && shapes.Bounding == static_.Bounding &&
                shapes.Input == static_.Input)
                return false;
            static_ = std::move(shapes);
        }
        return enter(route, &still);
    }

    QImage stillOf(PictureSource* source) const {
        QImage still;
        try {
            still = source->StillPicture();
        } catch (...) {
            // The key shape's route needs nothing more from the source.
            return {};
        }
        if (still.size() != size_ ||
            (still.format() != QImage::Format_RGB32 && still.format() != QImage::Format_ARGB32))
            return {};
        return still;
    }

    bool enter(ShapeRoute route, const QImage* still) {
        if (route == ShapeRoute::KeyShape) {
            if (route_ == ShapeRoute::KeyShape)
                return false;
            leaveStatic();
            return true;
        }
        if (route == ShapeRoute::StaticHole && !prepareHoles(*still, HoleWindow::Kind::Picture))
            return enter(ShapeRoute::KeyShape, nullptr);
        // Under a compositor presses on the hands over holes need a window of their own; the
        // route holds without one, only those presses then go to the window below.
        if (route == ShapeRoute::StaticAlpha && (static_.OverHoles == HandsOverHoles::No ||
                                                 !prepareHoles(*still, HoleWindow::Kind::Input)))
            hole_.reset();
        if (route_ == ShapeRoute::StaticAlpha && route != ShapeRoute::StaticAlpha)
            resetInputShape();
        route_ = route;
        staticPending_ = true;
        // The hole window's shape starts from the whole picture.
        return hole_ != nullptr;
    }

    // The still picture's holes, and a hole window of the kind whose shape is empty or the
    // one its other kind had.
    bool prepareHoles(const QImage& still, HoleWindow::Kind kind) {
        if (!hole_)
            hole_ = std::make_unique<HoleWindow>(x_, parent_, root_);
        if (!hole_->Prepare(kind, pixmap_, depth_, size_)) {
            hole_.reset();
            return false;
        }
        const PixelRows rows{reinterpret_cast<const std::uint32_t*>(still.constBits()),
                             still.bytesPerLine() / 4, 0, 0};
        holeShape_.Reset(rows, size_.width(), size_.height(), key_);
        // A shape handed on from the other kind is the last frame's: the next is sent whole
        // even where it finds no change.
        holeHandedOn_ = !hole_->StartsEmpty();
        return true;
    }

    // The input shape follows the bounding one again.
    void resetInputShape() {
        xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, parent_, 0, 0, XCB_PIXMAP_NONE);
    }

    // Back to the key shape, whole from the next frame on.
    void leaveStatic() {
        if (route_ == ShapeRoute::StaticAlpha)
            resetInputShape();
        hole_.reset();
        route_ = ShapeRoute::KeyShape;
        newShape_ = true;
        shape_.Reset(size_.width(), size_.height());
        fresh_ = true;
    }

    // A compositor started or stopped: the route changes with a whole frame, at once, so
    // that no frame shows with the other route's shape.
    void reroute() {
        if (parent_ == XCB_WINDOW_NONE || !window_->isVisible())
            return;
        if (route_ == ShapeRoute::StaticAlpha && !(watch_ && watch_->Runs())) {
            // The server already shows the window unblended, its see-through pixels black:
            // before anything is composed, the hands over the holes go below, with the shape
            // the input window had, and the face's shape hides the rest.
            if (hole_ && !hole_->Prepare(HoleWindow::Kind::Picture, pixmap_, depth_, size_))
                hole_.reset();
            sendShape(XCB_SHAPE_SK_BOUNDING, parent_, static_.Input);
            xcb_flush(c_);
        }
        decided_ = false;
        fresh_ = true;
        if (prepare())
            paint(QRegion(QRect(QPoint(), size_)));
    }

    std::uint64_t sentCompositions(const PictureSource* source) const {
        for (const auto& [known, count] : sent_)
            if (known == source)
                return count;
        return 0;
    }
    void recordSent(const PictureSource* source) {
        for (auto& [known, count] : sent_)
            if (known == source) {
                count = source->Compositions();
                return;
            }
        sent_.emplace_back(source, source->Compositions());
    }

    QImage* windowImage() {
        if (image_.size() != size_ || image_.devicePixelRatio() != ratio_) {
            image_ = QImage(size_, QImage::Format_RGB32);
            image_.setDevicePixelRatio(ratio_);
            image_.fill(0u);
        }
        return &image_;
    }

    // Where a piece of the window's pixels comes from: pixel (x, y) of the window is pixel
    // (x, y) - Offset of Image.
    struct Piece {
        QRect Rect;
        const QImage* Image;
        QPoint Offset;
        const QRgb* Row(int y) const {
            return reinterpret_cast<const QRgb*>(Image->constScanLine(y - Offset.y())) - Offset.x();
        }
    };

    void send() {
        if (pieces_.empty())
            return;
        change_.Clear();
        const bool keyShape = route_ == ShapeRoute::KeyShape;
        const bool holes = route_ != ShapeRoute::KeyShape && hole_;
        holeCopies_.clear();
        for (const Piece& piece : pieces_) {
            if (keyShape)
                diffShape(piece);
            else if (holes)
                diffHoles(piece);
            putImage(piece);
        }
        if (holes && (holeShape_.Changed() || holeHandedOn_)) {
            // The hole window's shape changes before the frame shows, whole in one request:
            // the server revalidates the root's windows at each, whatever its size. The
            // clock keeps its shape.
            holeShape_.Rects(holeRects_);
            hole_->SetShape(holeRects_);
            holeHandedOn_ = false;
        }
        if (!keyShape && staticPending_) {
            // Under a compositor every pixel a frame can show is in the bounding shape, and
            // alpha hides the key; without one the face alone is.
            sendShape(XCB_SHAPE_SK_BOUNDING, parent_,
                      route_ == ShapeRoute::StaticAlpha ? static_.Bounding : static_.Input);
            if (route_ == ShapeRoute::StaticAlpha)
                sendShape(XCB_SHAPE_SK_INPUT, parent_, static_.Input);
            staticPending_ = false;
            // The key shape starts again whole when the route comes back.
            newShape_ = false;
        }
        const auto xRects = [](const std::vector<ShapeRect>& from,
                               std::vector<xcb_rectangle_t>& out) {
            out.resize(from.size());
            // An empty vector's data() may be null, which memcpy must never be given.
            if (!from.empty())
                std::memcpy(out.data(), from.data(), from.size() * sizeof(xcb_rectangle_t));
        };
        xRects(change_.Added, add_);
        xRects(change_.Removed, remove_);
        const bool reshaped = keyShape && (newShape_ || !remove_.empty() || !add_.empty());
        if (reshaped && !remove_.empty() && !newShape_)
            xcb_shape_rectangles(c_, XCB_SHAPE_SO_SUBTRACT, XCB_SHAPE_SK_BOUNDING,
                                 XCB_CLIP_ORDERING_UNSORTED, shaper_, 0, 0,
                                 static_cast<std::uint32_t>(remove_.size()), remove_.data());
        if (reshaped && (!add_.empty() || newShape_))
            xcb_shape_rectangles(c_, newShape_ ? XCB_SHAPE_SO_SET : XCB_SHAPE_SO_UNION,
                                 XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, shaper_, 0, 0,
                                 static_cast<std::uint32_t>(add_.size()), add_.data());
        if (reshaped) {
            xcb_shape_combine(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_SHAPE_SK_BOUNDING,
                              parent_, 0, 0, shaper_);
            newShape_ = false;
        }
        for (const Piece& piece : pieces_) {
            const QRect& r = piece.Rect;
            xcb_copy_area(c_, pixmap_, child_, gc(), static_cast<std::int16_t>(r.x()),
                          static_cast<std::int16_t>(r.y()), static_cast<std::int16_t>(r.x()),
                          static_cast<std::int16_t>(r.y()), static_cast<std::uint16_t>(r.width()),
                          static_cast<std::uint16_t>(r.height()));
        }
        // Pixels that joined the hole window's shape the server painted from its background.
        if (holes)
            for (const TRect& r : holeCopies_)
                hole_->Repaint(gc(), pixmap_,
                               {static_cast<std::int16_t>(r.Left), static_cast<std::int16_t>(r.Top),
                                static_cast<std::uint16_t>(r.Width()),
                                static_cast<std::uint16_t>(r.Height())});
        // A hole window of the other route goes once the clock's new shapes are in place, so
        // that a compositor never draws the frame with neither.
        if (hole_)
            hole_->DropReplaced();
        xcb_flush(c_);
    }

    void sendShape(std::uint8_t kind, xcb_window_t window, const std::vector<ShapeRect>& shape) {
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             static_cast<std::uint32_t>(shape.size()),
                             reinterpret_cast<const xcb_rectangle_t*>(shape.data()));
    }

    // The hand pixels of one piece that lie over the still picture's holes: the hole
    // window's shape within it, and what of the hole window the piece repaints.
    void diffHoles(const Piece& piece) {
        // Elsewhere every pixel lies on the face or never changes from the still picture's key.
        const QRect r = piece.Rect & static_.Holes;
        if (r.isEmpty())
            return;
        const PixelRows rows{reinterpret_cast<const std::uint32_t*>(piece.Image->constBits()),
                             piece.Image->bytesPerLine() / 4, piece.Offset.x(), piece.Offset.y()};
        const TRect kept =
            holeShape_.Update(rows, {r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        if (kept.Width() > 0)
            holeCopies_.push_back(kept);
    }

    // The shape's change within one piece: the pixels of the piece that joined and left it.
    void diffShape(const Piece& piece) {
        const QRect& r = piece.Rect;
        const TRect area{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        const PixelRows rows{reinterpret_cast<const std::uint32_t*>(piece.Image->constBits()),
                             piece.Image->bytesPerLine() / 4, piece.Offset.x(), piece.Offset.y()};
        UpdateKeyShape(shape_, rows, key_, {&area, 1}, change_);
    }

    void putImage(const Piece& piece) {
        const QRect& r = piece.Rect;
        const std::size_t rowBytes = static_cast<std::size_t>(r.width()) * 4;
        // A large rectangle goes in bands of rows, so that the buffer for the converted pixels
        // stays small (a whole face is sent only after a change of size, skin or options) and
        // no request exceeds the server's limit.
        if (requestLimit_ == 0)
            requestLimit_ = std::min<std::size_t>(
                std::size_t{xcb_get_maximum_request_length(c_)} * 4 - 64, 64 * 1024);
        const std::size_t limit = requestLimit_;
        const int bandRows = static_cast<int>(std::max<std::size_t>(1, limit / rowBytes));
        for (int top = r.top(); top <= r.bottom(); top += bandRows) {
            const int rows = std::min(bandRows, r.bottom() + 1 - top);
            // Grown once to the largest band, so no paint fills it first.
            if (scratch_.size() < static_cast<std::size_t>(r.width()) * rows)
                scratch_.resize(std::max(limit / 4, static_cast<std::size_t>(r.width()) * rows));
            std::uint32_t* out = scratch_.data();
            // A local key: the stores below could otherwise alias the member, which would
            // keep the loop from vectorising.
            const QRgb key = key_;
            const int width = r.width();
            for (int y = top; y < top + rows; ++y, out += width) {
                const QRgb* row = piece.Row(y) + r.x();
                if (depth_ == 32) {
                    // Key pixels fully transparent, every other pixel opaque.
                    for (int x = 0; x < width; ++x)
                        out[x] = (row[x] & 0xFFFFFFu) == key ? 0u : (row[x] | 0xFF000000u);
                } else {
                    std::copy(row, row + width, out);
                }
            }
            xcb_put_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap_, gc(),
                          static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(rows),
                          static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(top), 0,
                          depth_, static_cast<std::uint32_t>(rowBytes * rows),
                          reinterpret_cast<const std::uint8_t*>(scratch_.data()));
        }
    }

    xcb_gcontext_t gc() {
        if (gc_ == XCB_NONE || gcDepth_ != depth_) {
            if (gc_ != XCB_NONE)
                xcb_free_gc(c_, gc_);
            gc_ = xcb_generate_id(c_);
            const std::uint32_t values[] = {0};
            xcb_create_gc(c_, gc_, pixmap_, XCB_GC_GRAPHICS_EXPOSURES, values);
            gcDepth_ = depth_;
        }
        return gc_;
    }

    QWidget* window_;
    QRgb key_;
    Connection& x_;
    xcb_connection_t* c_;
    xcb_window_t parent_ = XCB_WINDOW_NONE;
    xcb_window_t child_ = XCB_WINDOW_NONE;
    xcb_window_t shaper_ = XCB_WINDOW_NONE;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_pixmap_t pixmap_ = XCB_PIXMAP_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    std::uint8_t depth_ = 0;
    std::uint8_t gcDepth_ = 0;
    // The native window's size in device pixels, and the window's ratio when it was taken.
    QSize size_;
    qreal ratio_ = 1;
    // The window's picture where no control keeps its own, and the window's shape.
    QImage image_;
    KeyShape shape_;
    ShapeChange change_;
    std::vector<Piece> pieces_;
    std::vector<std::pair<PictureSource*, const QWidget*>> sources_;
    bool sourcesKnown_ = false;
    QRegion pending_;
    // The composition count of each control's picture as this surface last sent it.
    std::vector<std::pair<const PictureSource*, std::uint64_t>> sent_;
    bool rendering_ = false;
    bool fresh_ = true;
    bool newShape_ = true;
    std::unique_ptr<CompositorWatch> watch_;
    ShapeRoute route_ = ShapeRoute::KeyShape;
    // Whether the route was chosen for the present size, still picture and compositor.
    bool decided_ = false;
    // The window of the hands over holes, the still picture's own shape, and the hole
    // window's shape.
    std::unique_ptr<HoleWindow> hole_;
    HoleShape holeShape_;
    std::vector<ShapeRect> holeRects_;
    std::vector<TRect> holeCopies_;
    bool holeHandedOn_ = false;
    // The static shapes of the still picture.
    StaticShapes static_;
    bool staticPending_ = false;
    std::vector<std::uint32_t> scratch_;
    // The largest PutImage this sends, in bytes: asked of the connection once.
    std::size_t requestLimit_ = 0;
    std::vector<xcb_rectangle_t> add_;
    std::vector<xcb_rectangle_t> remove_;
};

KeyedSurface* surfaceOf(const QWidget* widget) {
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    for (KeyedSurface* s : surfaces())
        if (s->Window() == window)
            return s;
    return nullptr;
}

} // namespace

bool ShowKeyedDirect(QWidget* window, QRgb key, Connection& connection) {
    if (!window || !window->isWindow() || surfaceOf(window))
        return surfaceOf(window) != nullptr;
    xcb_connection_t* c = connection.get();
    if (!knownPixelLayout(c))
        return false;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return false;
    // The depths this writes, 24 and 32; a screen of another depth (16) goes to Qt.
    const std::uint8_t plain = qtWindowDepth(c, window->screen(), false);
    if (plain != 24 && plain != 32)
        return false;
    // A 32-bit visual, where Qt gives the window one: compositors then draw no shadow around
    // the dial and repaint what lies beneath its transparent pixels.
    if (hasArgbVisual(c) && qtWindowDepth(c, window->screen(), true) == 32)
        window->setAttribute(Qt::WA_TranslucentBackground);
    new KeyedSurface(window, key, connection);
    // Qt's own paints of the window would never show; without them Qt never fills its
    // backing store either.
    window->setUpdatesEnabled(false);
    return true;
}

bool PaintIsHidden(const QWidget* widget) {
    const KeyedSurface* surface = surfaceOf(widget);
    return surface && !surface->Rendering();
}

bool InvalidateDirect(const QWidget* widget, const QRect& rect) {
    KeyedSurface* surface = surfaceOf(widget);
    if (!surface)
        return false;
    const QRect visible = rect & widget->rect();
    if (!visible.isEmpty())
        surface->Invalidate(visible.translated(widget->mapTo(widget->window(), QPoint())));
    return true;
}

} // namespace platform::x11
