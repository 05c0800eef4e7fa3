#include "platform/x11/SurfaceWindows.h"

#include "platform/x11/HoleWindow.h"
#include "platform/x11/X11Connection.h"

#include <QScreen>
#include <QSurfaceFormat>
#include <QWindow>
#include <algorithm>
#include <xcb/shape.h>

namespace platform::x11 {
namespace {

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

} // namespace

KeyedVisual KeyedVisualOf(xcb_connection_t* c, QScreen* screen) {
    if (!knownPixelLayout(c))
        return KeyedVisual::None;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    if (!shape || !shape->present)
        return KeyedVisual::None;
    // The depths this writes, 24 and 32; a screen of another depth (16) goes to Qt.
    const std::uint8_t plain = qtWindowDepth(c, screen, false);
    if (plain != 24 && plain != 32)
        return KeyedVisual::None;
    // A 32-bit visual, where Qt gives the window one: compositors then draw no shadow around
    // the dial and repaint what lies beneath its transparent pixels.
    return hasArgbVisual(c) && qtWindowDepth(c, screen, true) == 32 ? KeyedVisual::Translucent
                                                                    : KeyedVisual::Opaque;
}

SurfaceWindows::SurfaceWindows(x11::Connection& connection)
    : x_(connection), c_(connection.get()) {}

SurfaceWindows::~SurfaceWindows() = default;

SurfaceWindows::Prepared SurfaceWindows::Prepare(xcb_window_t parent, QSize size) {
    if (parent == parent_ && size == size_ && child_ != XCB_WINDOW_NONE)
        return Prepared::Same;
    if (size.isEmpty())
        return Prepared::Failed;
    if (parent != parent_) {
        Release(parent);
        parent_ = parent;
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, parent_), nullptr));
        if (!geometry)
            return Prepared::Failed;
        depth_ = geometry->depth;
        root_ = geometry->root;
        if (depth_ != 24 && depth_ != 32)
            return Prepared::Failed;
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
        Release(parent);
        return Prepared::Failed;
    }
    if (child_ == XCB_WINDOW_NONE) {
        child_ = createWindow(parent_, w, h, XCB_CW_BACK_PIXMAP, pixmap_,
                              "make the clock's picture window");
        if (child_ == XCB_WINDOW_NONE) {
            Release(parent);
            return Prepared::Failed;
        }
        // Every press and move goes to Qt's window beneath.
        xcb_shape_rectangles(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                             child_, 0, 0, 0, nullptr);
        xcb_map_window(c_, child_);
        // The shape is worked out on a window that is never mapped, so no window manager hears
        // of it, and handed to Qt's window in one request per frame: a window manager reshapes
        // its frame at every change of the client's shape. It lies on the root, not inside the
        // clock, so a change of the clock's shape need not clip it again.
        shaper_ =
            createWindow(root_, w, h, XCB_CW_OVERRIDE_REDIRECT, 1, "make the clock's shape window");
        if (shaper_ == XCB_WINDOW_NONE) {
            Release(parent);
            return Prepared::Failed;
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
    return Prepared::New;
}

xcb_window_t SurfaceWindows::createWindow(xcb_window_t parent, std::uint16_t w, std::uint16_t h,
                                          std::uint32_t mask, std::uint32_t value,
                                          const char* what) {
    const xcb_window_t id = xcb_generate_id(c_);
    const std::uint32_t values[] = {value};
    const auto cookie = xcb_create_window_checked(c_, XCB_COPY_FROM_PARENT, id, parent, 0, 0, w, h,
                                                  0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                                                  XCB_COPY_FROM_PARENT, mask, values);
    return x_.Check(cookie, what) ? id : xcb_window_t{XCB_WINDOW_NONE};
}

void SurfaceWindows::Release(xcb_window_t currentParent) {
    if (child_ != XCB_WINDOW_NONE && parent_ == currentParent)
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

xcb_gcontext_t SurfaceWindows::Gc() {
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

bool SurfaceWindows::PrepareHole(HoleKind kind) {
    if (!hole_)
        hole_ = std::make_unique<HoleWindow>(x_, parent_, root_);
    const auto hole =
        kind == HoleKind::Picture ? HoleWindow::Kind::Picture : HoleWindow::Kind::Input;
    if (!hole_->Prepare(hole, pixmap_, depth_, size_)) {
        hole_.reset();
        return false;
    }
    return true;
}

bool SurfaceWindows::HoleStartsEmpty() const {
    return !hole_ || hole_->StartsEmpty();
}

void SurfaceWindows::DropHole() {
    hole_.reset();
}

void SurfaceWindows::ResetInputShape() {
    xcb_shape_mask(c_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, parent_, 0, 0, XCB_PIXMAP_NONE);
}

} // namespace platform::x11
