/*
 * Shows a widget window as a Wayland layer surface, copying its controls' pictures into shared
 * memory and turning pointer input back into Qt mouse events. Showing the window creates the
 * surface, the first configure paints it, and later changes go through Invalidate, a posted update
 * request and paint. Pixels of the key colour become transparent and drop out of the input region.
 * Frame, stale and shape rectangles are in buffer pixels; window positions, margins and pointer
 * positions are in logical ones. Mouse events are queued, so their handlers run outside the
 * connection's dispatch.
 */
#include "platform/wayland/LayerSurface.h"

#include "platform/core/ChangedRects.h"
#include "platform/wayland/MenuPopup.h"
#include "platform/window/Desktop.h"
#include "platform/window/WindowSystem.h"

#include "platform/wayland/LayerShellProtocol.h"
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace platform::wayland {

namespace {

// The live surfaces: the constructor adds to the list and the destructor removes from it, so
// OutputsChanged can reach each one.
std::vector<LayerSurface*>& surfaces() {
    static std::vector<LayerSurface*> list;
    return list;
}

// The window's logical pixels that a buffer rectangle touches.
QRect logicalCover(const QRect& r, int scale) {
    // Rounds outwards. QRect::right() is the last pixel inside, so adding the scale before
    // dividing rounds the exclusive end up: at scale 2, pixels 3 to 6 give left 1 and right 4,
    // which is logical pixels 1 to 3.
    const int left = r.left() / scale;
    const int top = r.top() / scale;
    const int right = (r.right() + scale) / scale;
    const int bottom = (r.bottom() + scale) / scale;
    return QRect(left, top, right - left, bottom - top);
}

Qt::MouseButton qtButton(std::uint32_t button) {
    switch (button) {
    case BTN_LEFT:
        return Qt::LeftButton;
    case BTN_RIGHT:
        return Qt::RightButton;
    case BTN_MIDDLE:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

// A mouse event for a widget, delivered from the surface's own queue so that the global
// position is known while the widget handles it.
struct PendingMouse final : QEvent {
    static Type Kind() {
        // Registered at the first call and kept, so that the constructor and the test in event()
        // agree on the number.
        static const int kind = QEvent::registerEventType();
        return static_cast<Type>(kind);
    }
    PendingMouse() : QEvent(Kind()) {}
    // Guarded, because the widget may be deleted between posting and delivery; deliver then drops
    // the event.
    QPointer<QWidget> Target;
    QEvent::Type MouseType = QEvent::None;
    QPointF Local;
    QPointF InWindow;
    QPoint Global;
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons;
};

} // namespace

LayerSurface::LayerSurface(QWidget* window, QRgb key, Connection& connection)
    : QObject(window), window_(window), key_(key & 0xFFFFFFu), connection_(connection) {
    surfaces().push_back(this);
    // With the application-wide filter below, the window's own events reach eventFilter twice.
    // What it does for them must bear repeating: create returns early once a layer surface exists,
    // and destroy once there is none.
    window->installEventFilter(this);
    hintTimer_.setSingleShot(true);
    connect(&hintTimer_, &QTimer::timeout, this, [this] {
        if (!hintTarget_ || !window_ || buttons_)
            return;
        QHelpEvent help(QEvent::ToolTip, hintLocal_, hintGlobal_);
        // For a child control this comes back through eventFilter, which hands it to showHint.
        QCoreApplication::sendEvent(hintTarget_, &help);
    });
    // Every window's show and hide: the clock steps down while a dialog is open.
    qApp->installEventFilter(this);
}

LayerSurface::~LayerSurface() {
    std::erase(surfaces(), this);
    destroy();
}

void LayerSurface::Invalidate(const QRect& logical) {
    // Scaled by the buffers in hand: at scale 2, a 20 by 8 rectangle at (10, 5) becomes 40 by 16
    // at (20, 10). Calls before the next paint gather here and share one posted event. An empty
    // rectangle adds no area but still asks for a paint.
    pending_ += QRect(logical.topLeft() * scale_, logical.size() * scale_);
    if (posted_)
        return;
    posted_ = true;
    // Low priority, as Qt posts its own update requests: input and timers go first.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

void LayerSurface::SetOnTop(bool onTop) {
    onTop_ = onTop;
    applyLayer();
}

std::uint32_t LayerSurface::layer() const {
    // sway draws every XWayland window below the top layer: a dialog opened from the clock
    // would lie under it.
    return onTop_ && dialogs_.empty() ? ZWLR_LAYER_SHELL_V1_LAYER_TOP
                                      : ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM;
}

void LayerSurface::applyLayer() {
    const std::uint32_t wanted = layer();
    if (!layer_ || connection_.Lost() || wanted == shownLayer_)
        return;
    // Remembers the layer last asked for, so that shows and hides which change nothing send
    // nothing.
    shownLayer_ = wanted;
    zwlr_layer_surface_v1_set_layer(layer_, wanted);
    // The layer is double-buffered state and changes only at a commit.
    wl_surface_commit(surface_);
    connection_.Flush();
}

void LayerSurface::watchDialog(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget == window_ || !widget->isWindow() || widget->windowType() != Qt::Dialog)
        return;
    if (event->type() == QEvent::Show) {
        if (!dialogs_.contains(widget))
            dialogs_.push_back(widget);
    } else {
        dialogs_.removeAll(widget);
    }
    // A null entry would keep the list from being empty and so hold the surface in the bottom
    // layer after the dialogs have gone.
    dialogs_.removeAll(nullptr);
    applyLayer();
}

bool LayerSurface::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Show || type == QEvent::Hide)
        watchDialog(watched, event);
    // The application's filter sees the hints of other windows too, so the window is compared.
    // Controls inside this one are answered by showHint, whose true result stops Qt from showing
    // its own hint.
    if (type == QEvent::ToolTip && watched != window_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_)
        return showHint(static_cast<QWidget*>(watched));
    if (watched != window_)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        create();
        break;
    case QEvent::Hide:
        destroy();
        break;
    case QEvent::Move:
        // The margins follow the window at once; followOutput then replaces the surface if the
        // centre has crossed to another output.
        if (layer_)
            commitPlace();
        followOutput();
        break;
    case QEvent::Resize:
        if (layer_) {
            // The new size waits for the compositor's configure, then the whole frame.
            const QSize size = window_->size();
            zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(size.width()),
                                           static_cast<std::uint32_t>(size.height()));
            wl_surface_commit(surface_);
            configured_ = false;
        }
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // Only marks the list as out of date: a child may still be under construction when it is
        // announced, so sources() looks again at its next use.
        sourcesKnown_ = false;
        break;
    default:
        break;
    }
    return false;
}

bool LayerSurface::event(QEvent* event) {
    if (event->type() == PendingMouse::Kind()) {
        deliver(event);
        return true;
    }
    if (event->type() != QEvent::UpdateRequest)
        return QObject::event(event);
    // Cleared before painting, so that an Invalidate made while the pictures are composed posts a
    // new event instead of being lost.
    posted_ = false;
    paint(false);
    return true;
}

void LayerSurface::create() {
    if (layer_ || connection_.Lost() || !window_)
        return;
    surface_ = wl_compositor_create_surface(connection_.Compositor());
    Connection::SetInputTarget(surface_, this);
    shownLayer_ = layer();
    // On the output under the clock's centre; the margins count from its corner.
    output_ = connection_.OutputAt(centre(), origin_);
    // A null output lets the compositor choose one, and the margins are then the window's position
    // itself.
    if (!output_)
        origin_ = QPoint();
    // Settles the ratio before the first frame; while layer_ is null it is read from the output
    // under the window's centre.
    followScale();
    layer_ = zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), surface_, output_,
                                                   shownLayer_, "velmora");
    static const zwlr_layer_surface_v1_listener listener = {configure, closed};
    zwlr_layer_surface_v1_add_listener(layer_, &listener, this);
    const QSize size = window_->size();
    zwlr_layer_surface_v1_set_size(layer_, static_cast<std::uint32_t>(size.width()),
                                   static_cast<std::uint32_t>(size.height()));
    // Margins count only from anchored edges, so this corner makes them act as x and y.
    zwlr_layer_surface_v1_set_anchor(layer_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP |
                                                 ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
    // Placed by its margins alone: no panel's zone moves it.
    zwlr_layer_surface_v1_set_exclusive_zone(layer_, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(
        layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
    // This first commit carries no buffer. The protocol wants the configure answered before one is
    // attached, so configured_ holds painting back until then.
    commitPlace();
    configured_ = false;
    fresh_ = true;
    connection_.Flush();
}

void LayerSurface::destroy() {
    if (!layer_)
        return;
    if (!connection_.Lost()) {
        // The layer surface is the role of the wl_surface and has to go before it. After a lost
        // connection no request is made and only the members are reset.
        zwlr_layer_surface_v1_destroy(layer_);
        wl_surface_destroy(surface_);
    }
    layer_ = nullptr;
    surface_ = nullptr;
    configured_ = false;
    releaseBuffers();
    buttons_ = {};
    pressTarget_ = nullptr;
    // Not cleared here: menu_ points at a local of RunMenu, which clears it once the popup's loop
    // returns.
    if (menu_)
        menu_->Close();
}

QPoint LayerSurface::centre() const {
    return QRect(window_->pos(), window_->size()).center();
}

void LayerSurface::followOutput() {
    // Not while a button is held: a new surface would end the press that drags it.
    if (!layer_ || buttons_ || menu_)
        return;
    QPoint origin;
    if (connection_.OutputAt(centre(), origin) == output_)
        return;
    // A layer surface keeps the output it was created on, so changing outputs takes a new one.
    destroy();
    create();
}

int LayerSurface::PixelRatio() const {
    // While a surface exists, this is the ratio last adopted by followScale, which may lag behind
    // the output's until that runs again. Without one, the output under the window's centre is
    // asked directly.
    if (layer_ || !window_)
        return ratio_;
    QPoint origin;
    return connection_.ScaleOf(connection_.OutputAt(centre(), origin));
}

void LayerSurface::followScale() {
    const int ratio = layer_ ? connection_.ScaleOf(output_) : PixelRatio();
    if (ratio == ratio_)
        return;
    // The ratio wanted from now on. scale_ stays that of the existing buffers until makeBuffers
    // replaces them, so the two can differ for a while.
    ratio_ = ratio;
    // The window composes at the new ratio before the next frame, a whole one.
    if (ratioChanged_)
        ratioChanged_();
    if (window_)
        Invalidate(window_->rect());
}

void LayerSurface::OutputsChanged() {
    for (LayerSurface* s : surfaces())
        // Out of the compositor's dispatch: the window recomposes.
        QTimer::singleShot(0, s, [s] {
            // The output comes first, because followScale reads the scale of output_. With s as
            // the timer's context, a surface deleted in the meantime gets no call.
            s->followOutput();
            s->followScale();
        });
}

void LayerSurface::commitPlace() {
    // Relative to the output's corner: a window at (2000, 50) on an output that starts at (1920,
    // 0) gets a left margin of 80 and a top margin of 50.
    const QPoint at = window_->pos() - origin_;
    zwlr_layer_surface_v1_set_margin(layer_, at.y(), 0, 0, at.x());
    wl_surface_commit(surface_);
}

void LayerSurface::configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                             std::uint32_t, std::uint32_t) {
    auto* self = static_cast<LayerSurface*>(data);
    // The acknowledgement has to precede the commit that answers this configure, which paint makes
    // below. The size the compositor suggests is not used; the window's own stands.
    zwlr_layer_surface_v1_ack_configure(layer, serial);
    // configured_ is false after create and after a resize, so both end in a whole frame. Further
    // configures are just acknowledged.
    const bool first = !self->configured_;
    self->configured_ = true;
    if (first)
        self->paint(true);
}

void LayerSurface::closed(void* data, zwlr_layer_surface_v1*) {
    // The output went: a new surface goes where the compositor puts it.
    auto* self = static_cast<LayerSurface*>(data);
    // Deferred, so the layer surface is not destroyed inside its own listener. The window may be
    // hidden by the time this runs, hence the visibility test.
    QTimer::singleShot(0, self, [self] {
        self->destroy();
        if (self->window_ && self->window_->isVisible())
            self->create();
    });
}

bool LayerSurface::makeBuffers() {
    const int scale = ratio_;
    const QSize size = window_->size() * scale;
    if (buffers_[0].Handle && size == size_ && scale == scale_)
        return true;
    releaseBuffers();
    if (size.isEmpty())
        return false;
    // Both buffers share one file, one after the other. A window of 200 by 100 at scale 2 has 400
    // by 200 pixels: a stride of 1600 bytes, 320000 bytes a buffer, 640000 in the file, and the
    // second buffer starts at offset 320000.
    const std::size_t stride = static_cast<std::size_t>(size.width()) * 4;
    const std::size_t one = stride * static_cast<std::size_t>(size.height());
    const int fd = memfd_create("velmora-clock", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    if (ftruncate(fd, static_cast<off_t>(2 * one)) < 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, 2 * one, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    wl_shm_pool* pool =
        wl_shm_create_pool(connection_.Shm(), fd, static_cast<std::int32_t>(2 * one));
    static const wl_buffer_listener listener = {release};
    for (int i = 0; i < 2; ++i) {
        Buffer& b = buffers_[i];
        b.Handle = wl_shm_pool_create_buffer(pool, static_cast<std::int32_t>(i * one), size.width(),
                                             size.height(), static_cast<std::int32_t>(stride),
                                             WL_SHM_FORMAT_ARGB8888);
        wl_buffer_add_listener(b.Handle, &listener, this);
        b.Pixels = reinterpret_cast<std::uint32_t*>(static_cast<char*>(memory) + i * one);
        b.Busy = false;
        // Nothing is drawn in the new memory yet, so the first use of each buffer repaints it
        // whole.
        b.Stale = QRegion(QRect(QPoint(), size));
    }
    // The buffers keep the pool's memory alive on the compositor's side, and the mapping stays
    // valid after the descriptor is closed.
    wl_shm_pool_destroy(pool);
    close(fd);
    memory_ = memory;
    memorySize_ = 2 * one;
    size_ = size;
    scale_ = scale;
    // The old shape belongs to the old pixels. Both it and the input region start empty, and the
    // whole frame that fresh_ forces fills them again.
    shape_.Reset(size.width(), size.height());
    inputRegion_ = QRegion();
    fresh_ = true;
    return true;
}

void LayerSurface::releaseBuffers() {
    for (Buffer& b : buffers_) {
        if (b.Handle && !connection_.Lost())
            wl_buffer_destroy(b.Handle);
        b = Buffer();
    }
    if (memory_)
        munmap(memory_, memorySize_);
    memory_ = nullptr;
    memorySize_ = 0;
    // Destroyed buffers send no release, so there is nothing left to wait for.
    waitingForBuffer_ = false;
}

void LayerSurface::release(void* data, wl_buffer* handle) {
    auto* self = static_cast<LayerSurface*>(data);
    for (Buffer& b : self->buffers_)
        if (b.Handle == handle)
            b.Busy = false;
    // Asks again for the frame that paint put off. The empty rectangle is enough, because paint
    // left pending_ untouched when it found no free buffer.
    if (std::exchange(self->waitingForBuffer_, false))
        self->Invalidate(QRect());
}

const std::vector<std::pair<PictureSource*, const QWidget*>>& LayerSurface::sources() {
    if (sourcesKnown_)
        return sources_;
    sources_ = PictureSourcesOf(*window_);
    sourcesKnown_ = true;
    return sources_;
}

void LayerSurface::paint(bool whole) {
    if (!layer_ || !configured_ || !window_ || connection_.Lost() || !makeBuffers())
        return;
    // Either free buffer will do, since each keeps its own record of what it has missed.
    Buffer* buffer = nullptr;
    for (Buffer& b : buffers_)
        if (!b.Busy)
            buffer = &b;
    if (!buffer) {
        // Both are on the screen: the frame waits for the compositor to give one back.
        waitingForBuffer_ = true;
        return;
    }
    const QRect all(QPoint(), size_);
    QRegion frame = pending_ & all;
    pending_ = QRegion();
    if (whole || fresh_)
        frame = all;
    for (const auto& [source, control] : sources()) {
        const QRect area = QRect(control->pos() * scale_, control->size() * scale_) & all;
        if (area.isEmpty() || !control->isVisible())
            continue;
        auto sent = std::find_if(sent_.begin(), sent_.end(),
                                 [s = source](const auto& e) { return e.first == s; });
        // The buffers hold the previous picture only when this surface drew it and nothing
        // composed the picture since.
        const bool retained =
            !fresh_ && sent != sent_.end() && sent->second == source->Compositions();
        const ChangedRects* changed = source->ComposePicture();
        if (sent == sent_.end())
            sent = sent_.insert(sent_.end(), {source, 0});
        // Read after composing, so the counts differ next time only if the picture was composed
        // elsewhere in between.
        sent->second = source->Compositions();
        if (!changed)
            continue;
        if (!retained) {
            frame += area;
            continue;
        }
        // Changed rectangles count from the picture's corner: at scale 2, in a control at (10,
        // 20), one at (3, 4) lands at (23, 44) in the buffer.
        for (const TRect& r : changed->Rects())
            frame += QRect(r.Left, r.Top, r.Width(), r.Height()).translated(area.topLeft()) & area;
    }
    if (frame.isEmpty())
        return;
    // Both buffers miss this frame until they are drawn. If A changes now and B in the next frame,
    // the buffer left out now is stale in A and B by then, and draw brings it up to date in one
    // go.
    for (Buffer& b : buffers_)
        b.Stale += frame;
    draw(*buffer);
    updateInputRegion(frame);
    // Damage is the difference from the frame shown last, so it follows frame and not the buffer's
    // stale region, which may be larger.
    for (const QRect& r : frame)
        wl_surface_damage_buffer(surface_, r.x(), r.y(), r.width(), r.height());
    wl_surface_set_buffer_scale(surface_, scale_);
    wl_surface_attach(surface_, buffer->Handle, 0, 0);
    wl_surface_commit(surface_);
    // The compositor may read this memory from the commit on, so paint leaves the buffer alone
    // until release clears the flag.
    buffer->Busy = true;
    fresh_ = false;
}

void LayerSurface::draw(Buffer& buffer) {
    const int width = size_.width();
    for (const QRect& r : buffer.Stale) {
        // Cleared to transparent first, so that places no picture covers do not keep pixels from
        // an earlier frame.
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memset(buffer.Pixels + static_cast<std::ptrdiff_t>(y) * width + r.left(), 0,
                        static_cast<std::size_t>(r.width()) * 4);
        for (const auto& [source, control] : sources()) {
            const QImage* picture = source->Picture();
            const QPoint at = control->pos() * scale_;
            // A control without a picture of its size at this scale shows nothing.
            if (!picture || !control->isVisible() || picture->format() != QImage::Format_RGB32 ||
                picture->size() != control->size() * scale_)
                continue;
            const QRect part = r & QRect(at, picture->size());
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const auto* from =
                    reinterpret_cast<const std::uint32_t*>(picture->constScanLine(y - at.y())) +
                    (part.left() - at.x());
                std::uint32_t* to =
                    buffer.Pixels + static_cast<std::ptrdiff_t>(y) * width + part.left();
                for (int x = 0; x < part.width(); ++x) {
                    const std::uint32_t p = from[x];
                    // The format has premultiplied alpha, so a transparent pixel must be zero in
                    // its colours too. Other pixels are made opaque, because the top byte of an
                    // RGB32 image carries no alpha: with a key of 0x00FF00, 0xFF00FF00 becomes 0
                    // and 0x00102030 becomes 0xFF102030.
                    to[x] = (p & 0xFFFFFFu) == key_ ? 0u : p | 0xFF000000u;
                }
            }
        }
    }
    buffer.Stale = QRegion();
}

void LayerSurface::updateInputRegion(const QRegion& changed) {
    ShapeChange change;
    for (const auto& [source, control] : sources()) {
        const QImage* picture = source->Picture();
        const QPoint at = control->pos() * scale_;
        if (!picture || picture->format() != QImage::Format_RGB32 ||
            picture->size() != control->size() * scale_)
            continue;
        const QRect area = QRect(at, picture->size()) & QRect(QPoint(), size_);
        std::vector<TRect> rects;
        // TRect's right and bottom lie one past the last pixel, while QRect's are the last pixel
        // itself: x from 4 to 6 becomes 4 and 7.
        for (const QRect& r : changed& area)
            rects.push_back({r.left(), r.top(), r.right() + 1, r.bottom() + 1});
        const PixelRows rows{reinterpret_cast<const std::uint32_t*>(picture->constBits()),
                             picture->bytesPerLine() / 4, at.x(), at.y()};
        UpdateKeyShape(shape_, rows, key_, rects, change);
    }
    // With the shape unchanged, the surface keeps the input region it was given before.
    if (change.Empty())
        return;
    for (const ShapeRect& r : change.Added)
        inputRegion_ += QRect(r.X, r.Y, r.Width, r.Height);
    for (const ShapeRect& r : change.Removed)
        inputRegion_ -= QRect(r.X, r.Y, r.Width, r.Height);
    // Presses on key pixels go to whatever lies below.
    wl_region* region = wl_compositor_create_region(connection_.Compositor());
    for (const QRect& r : inputRegion_) {
        const QRect l = logicalCover(r, scale_);
        wl_region_add(region, l.x(), l.y(), l.width(), l.height());
    }
    // Takes effect at paint's commit, together with the picture it fits. The compositor copies the
    // region, so it can be destroyed at once.
    wl_surface_set_input_region(surface_, region);
    wl_region_destroy(region);
}

QPoint LayerSurface::global(QPointF local) const {
    // While a button is held, positions count from where the window stood at the press. Pressed
    // with the window at x 100, a local x of 15 gives 115 even after the drag has moved the window
    // to 120.
    const QPoint origin = buttons_ ? placeAtPress_ : window_->pos();
    return origin + local.toPoint();
}

void LayerSurface::sendMouse(int type, Qt::MouseButton button, Qt::MouseButtons after) {
    if (!window_)
        return;
    QWidget* target = pressTarget_;
    // A held press keeps its widget: moves and the release go there even when the pointer has left
    // it. Otherwise the child under the pointer gets the event, or the window where there is none.
    if (!target) {
        target = window_->childAt(pointer_.toPoint());
        if (!target)
            target = window_;
    }
    // Posted, not sent: a press may open the menu's loop, which must not run inside the
    // dispatch of this connection's events.
    auto* pending = new PendingMouse;
    pending->Target = target;
    pending->MouseType = static_cast<QEvent::Type>(type);
    pending->Local = target->mapFrom(window_, pointer_);
    pending->InWindow = pointer_;
    // Worked out now, because the window and the button state may have changed by the time the
    // event is delivered.
    pending->Global = global(pointer_);
    pending->Button = button;
    pending->Buttons = after;
    QCoreApplication::postEvent(this, pending);
}

void LayerSurface::deliver(QEvent* event) {
    auto* pending = static_cast<PendingMouse*>(event);
    // A modal dialog blocks the clock's input, as Qt blocks it for the windows it shows.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!pending->Target || (modal && modal != window_))
        return;
    QMouseEvent mouse(pending->MouseType, pending->Local, pending->InWindow, pending->Global,
                      pending->Button, pending->Buttons, Qt::NoModifier);
    delivering_ = pending->Global;
    QWidget* target = pending->Target;
    QCoreApplication::sendEvent(target, &mouse);
    // Qt wakes hints only on the window system's own moves, and these are the program's.
    if (pending->MouseType == QEvent::MouseMove && !pending->Buttons && target) {
        hintTarget_ = target;
        hintLocal_ = pending->Local.toPoint();
        hintGlobal_ = pending->Global;
        // Each move without a button restarts the delay, so the hint comes once the pointer has
        // rested. Presses, releases and drags stop it.
        hintTimer_.start(
            target->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, target));
    } else {
        hintTimer_.stop();
    }
}

void LayerSurface::PointerEnter(QPointF at) {
    pointer_ = at;
    sendMouse(QEvent::MouseMove, Qt::NoButton, buttons_);
}

void LayerSurface::PointerLeave() {
    hintTimer_.stop();
    QToolTip::hideText();
}

void LayerSurface::PointerMotion(QPointF at) {
    pointer_ = at;
    sendMouse(QEvent::MouseMove, Qt::NoButton, buttons_);
}

bool LayerSurface::showHint(QWidget* control) {
    // Qt would show the hint at the pointer, under the clock: it goes beside it, below the
    // clock or, where the screen ends there, above it.
    const QString text = control->toolTip();
    // True even without a text, so the event ends here and Qt does not handle it further.
    if (text.isEmpty() || !window_)
        return true;
    const QRect clock(window_->pos(), window_->size());
    const QScreen* screen = QGuiApplication::screenAt(clock.center());
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 15, 1 << 15);
    // Two text lines and a little space. With a font height of 16 this is 40: a clock ending at
    // 1060 on a screen ending at 1079 fails the test, as 1100 is past the edge, and the hint goes
    // 56 above the clock's top.
    const int room = 2 * control->fontMetrics().height() + 8;
    // QToolTip puts its corner a little below and right of the point it is given.
    const QPoint at = clock.bottom() + room < area.bottom()
                          ? QPoint(clock.left(), clock.bottom() + 2)
                          : QPoint(clock.left(), clock.top() - room - 16);
    QToolTip::showText(at, text, control, QRect());
    return true;
}

void LayerSurface::Key(std::uint32_t key, bool pressed) {
    if (menu_)
        menu_->Key(key, pressed);
}

bool LayerSurface::RunMenu(QMenu* menu, const QPoint& at) {
    // False means that the menu was not opened and the caller may show it another way. A second
    // menu is refused while one is open.
    if (!layer_ || !configured_ || menu_ || connection_.Lost() || !connection_.WmBase())
        return false;
    const QRect area(QPoint(), window_->size());
    const QPoint local = at - window_->pos();
    // The anchor is kept inside the window: at a width of 200, a local x of 250 becomes 199 and
    // one of -5 becomes 0.
    MenuPopup popup(connection_, surface_, layer_, menu,
                    QPoint(std::clamp(local.x(), 0, area.width() - 1),
                           std::clamp(local.y(), 0, area.height() - 1)),
                    buttonSerial_);
    // Set for the length of the popup's loop, so that Key and destroy can reach it and
    // followOutput leaves the surface in place.
    menu_ = &popup;
    QPointer<QAction> chosen = popup.Run();
    menu_ = nullptr;
    // Looked at again, because hiding the window during the loop destroys the surface.
    if (layer_ && !connection_.Lost()) {
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            layer_, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
        wl_surface_commit(surface_);
        connection_.Flush();
    }
    // Triggered after menu_ is cleared, so the action's handler can open another menu. The guarded
    // pointer covers an action deleted in the meantime.
    if (chosen)
        chosen->trigger();
    return true;
}

void LayerSurface::PointerButton(std::uint32_t code, bool pressed, std::uint32_t serial) {
    buttonSerial_ = serial;
    const Qt::MouseButton button = qtButton(code);
    if (button == Qt::NoButton)
        return;
    if (pressed) {
        // Only the first button fixes the place and the target. Another pressed while it is held
        // joins the same press.
        if (!buttons_) {
            placeAtPress_ = window_->pos();
            pressTarget_ = window_->childAt(pointer_.toPoint());
            if (!pressTarget_)
                pressTarget_ = window_;
        }
        buttons_ |= button;
        sendMouse(QEvent::MouseButtonPress, button, buttons_);
    } else {
        // A release whose press is not on record is dropped, such as one that follows destroy
        // clearing the buttons.
        if (!(buttons_ & button))
            return;
        // At the place the press counts from, so the position is taken before the state.
        sendMouse(QEvent::MouseButtonRelease, button, buttons_ & ~button);
        buttons_ &= ~button;
        if (!buttons_) {
            // Cleared after the release has been posted, which still needed it to find the pressed
            // widget.
            pressTarget_ = nullptr;
            // A drag that ended over another output moves the clock onto it.
            QTimer::singleShot(0, this, [this] { followOutput(); });
        }
    }
}

} // namespace platform::wayland
