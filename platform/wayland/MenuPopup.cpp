/*
 * Shows a QMenu as a popup of a layer surface and turns pointer and key input into a choice. The
 * constructor sets up the surface and commits it empty; the compositor's configure answers that,
 * and from then on draw() renders the menu anew whenever the highlighted item changes. Run() waits
 * in a nested event loop until finish() records the result and quits it. Qt's active action is the
 * state that pointer and keys share: both move it, and a choice reads it.
 */
#include "platform/wayland/MenuPopup.h"

#include "platform/wayland/LayerShellProtocol.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace platform::wayland {

namespace {

// A buffer holding a copy of the picture, freed when the compositor gives it back.
wl_buffer* bufferOf(wl_shm* shm, const QImage& picture) {
    const auto size = static_cast<std::size_t>(picture.sizeInBytes());
    const int fd = memfd_create("velmora-menu", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    void* memory = MAP_FAILED;
    // A new memfd has no length, and touching a mapping beyond the file's end raises SIGBUS, so
    // the file is sized first. If that fails, memory stays MAP_FAILED and both failures share one
    // exit.
    if (ftruncate(fd, static_cast<off_t>(size)) == 0)
        memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    std::memcpy(memory, picture.constBits(), size);
    munmap(memory, size);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    // Wayland's ARGB8888 expects premultiplied alpha, which draw()'s picture has. A picture of 200
    // by 300 has a stride of 800 and takes 240000 bytes.
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, picture.width(), picture.height(),
                                                  static_cast<std::int32_t>(picture.bytesPerLine()),
                                                  WL_SHM_FORMAT_ARGB8888);
    // The buffer outlives its pool, and libwayland duplicated the descriptor when it queued the
    // request, so both can go now.
    wl_shm_pool_destroy(pool);
    close(fd);
    return buffer;
}

// A buffer scale is a whole number of at least 1: a ratio of 1.25 gives 1, and 1.5 gives 2.
int scaleOf(const QMenu* menu) {
    return std::max(1, static_cast<int>(std::lround(menu->devicePixelRatioF())));
}

} // namespace

MenuPopup::MenuPopup(Connection& connection, wl_surface* parentSurface,
                     zwlr_layer_surface_v1* parent, QMenu* menu, QPoint at, std::uint32_t serial)
    : connection_(connection), menu_(menu) {
    // Polishing comes before sizing because the style decides the size hint.
    menu->ensurePolished();
    menu->resize(menu->sizeHint());
    // A highlight left from an earlier showing could otherwise be chosen before the pointer has
    // moved.
    menu->setActiveAction(nullptr);
    surface_ = wl_compositor_create_surface(connection.Compositor());
    Connection::SetInputTarget(surface_, this);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(connection.WmBase(), surface_);
    static const xdg_surface_listener surfaceListener = {configure};
    xdg_surface_add_listener(xdgSurface_, &surfaceListener, this);

    xdg_positioner* positioner = xdg_wm_base_create_positioner(connection.WmBase());
    xdg_positioner_set_size(positioner, menu->width(), menu->height());
    // At the pointer, opening down and right; turned or slid back where the screen ends.
    xdg_positioner_set_anchor_rect(positioner, at.x(), at.y(), 1, 1);
    // With at (40, 60) and a menu of 180 by 220, the popup spans x 40 to 220 and y 60 to 280 in
    // the parent, before any adjustment.
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y);
    // The parent is null because a layer surface is no xdg_surface; the layer shell's get_popup
    // names it below, before the first commit.
    popup_ = xdg_surface_get_popup(xdgSurface_, nullptr, positioner);
    xdg_positioner_destroy(positioner);
    static const xdg_popup_listener popupListener = {popupConfigure, popupDone,
                                                     [](void*, xdg_popup*, std::uint32_t) {}};
    xdg_popup_add_listener(popup_, &popupListener, this);
    zwlr_layer_surface_v1_get_popup(parent, popup_);
    // Keys reach the menu only while its parent may take the keyboard.
    if (connection.LayerShellVersion() >= 4) {
        zwlr_layer_surface_v1_set_keyboard_interactivity(
            parent, ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_ON_DEMAND);
        // Keyboard interactivity is pending state of the parent and takes effect with the parent's
        // own commit.
        wl_surface_commit(parentSurface);
    }
    // The grab has to be asked for before the popup is mapped. A compositor that refuses it
    // dismisses the popup, and Run() returns null.
    if (connection.Seat())
        xdg_popup_grab(popup_, connection.Seat(), serial);
    // No buffer may be attached before the first configure; this empty commit asks for it.
    wl_surface_commit(surface_);
    connection.Flush();
}

// The role object goes first, then the xdg_surface, then the wl_surface, as xdg-shell demands.
// finish() may already have destroyed the popup.
MenuPopup::~MenuPopup() {
    if (!connection_.Lost()) {
        if (popup_)
            xdg_popup_destroy(popup_);
        xdg_surface_destroy(xdgSurface_);
        wl_surface_destroy(surface_);
    }
}

QAction* MenuPopup::Run() {
    // If the menu ended before this call, its quit() had no running loop to stop, and exec() would
    // wait for good.
    if (!done_)
        loop_.exec();
    return chosen_;
}

void MenuPopup::Close() {
    finish(nullptr);
}

void MenuPopup::finish(QAction* chosen) {
    // The first ending counts: a late popup_done cannot replace an item already chosen.
    if (done_)
        return;
    done_ = true;
    chosen_ = chosen;
    // Nothing of the menu stays on the screen while the caller acts on the choice.
    if (popup_ && !connection_.Lost()) {
        xdg_popup_destroy(popup_);
        popup_ = nullptr;
        connection_.Flush();
    }
    loop_.quit();
}

void MenuPopup::configure(void* data, xdg_surface* surface, std::uint32_t serial) {
    auto* self = static_cast<MenuPopup*>(data);
    // The acknowledgement has to precede the commit that draw() makes in answer.
    xdg_surface_ack_configure(surface, serial);
    self->configured_ = true;
    self->draw();
}

void MenuPopup::popupDone(void* data, xdg_popup*) {
    // A click outside, or the compositor took the grab away.
    static_cast<MenuPopup*>(data)->finish(nullptr);
}

void MenuPopup::release(void*, wl_buffer* buffer) {
    // Each drawing has a buffer of its own, so its release ends its life and draw() never waits
    // for a free one.
    wl_buffer_destroy(buffer);
}

void MenuPopup::draw() {
    if (!configured_ || done_ || !menu_ || connection_.Lost())
        return;
    const int scale = scaleOf(menu_);
    // A menu of 180 by 220 at scale 2 gives 360 by 440 pixels; the ratio set below lets render()
    // go on painting in logical units.
    QImage picture(menu_->size() * scale, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    menu_->render(&picture);
    wl_buffer* buffer = bufferOf(connection_.Shm(), picture);
    if (!buffer)
        return;
    static const wl_buffer_listener listener = {release};
    wl_buffer_add_listener(buffer, &listener, nullptr);
    wl_surface_set_buffer_scale(surface_, scale);
    wl_surface_attach(surface_, buffer, 0, 0);
    wl_surface_damage_buffer(surface_, 0, 0, picture.width(), picture.height());
    wl_surface_commit(surface_);
}

void MenuPopup::highlight(QAction* action) {
    if (!menu_ || menu_->activeAction() == action)
        return;
    menu_->setActiveAction(action);
    draw();
}

void MenuPopup::PointerMotion(QPointF at) {
    if (!menu_)
        return;
    QAction* action = menu_->actionAt(at.toPoint());
    if (action && (action->isSeparator() || !action->isEnabled()))
        action = nullptr;
    highlight(action);
}

void MenuPopup::PointerButton(std::uint32_t, bool pressed, std::uint32_t) {
    if (pressed || !menu_)
        return;
    // A release on an item chooses it; on a separator or the frame, nothing.
    if (QAction* action = menu_->activeAction())
        finish(action);
}

void MenuPopup::step(int direction) {
    const QList<QAction*> actions = menu_->actions();
    const auto count = static_cast<int>(actions.size());
    int index = static_cast<int>(actions.indexOf(menu_->activeAction()));
    // With nothing highlighted the walk starts just outside the list: of 5 items, down goes from
    // -1 to 0 and up from 5 to 4.
    if (index < 0)
        index = direction > 0 ? -1 : count;
    // One round at most, so a menu without a usable item ends unchanged, and an empty one never
    // reaches the division by count.
    for (int tried = 0; tried < count; ++tried) {
        index = (index + direction + count) % count;
        QAction* action = actions[index];
        if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
            highlight(action);
            return;
        }
    }
}

// The key is a keysym, already translated by the connection's keyboard listener.
void MenuPopup::Key(std::uint32_t key, bool pressed) {
    if (!pressed || !menu_)
        return;
    switch (key) {
    case XKB_KEY_Up:
        step(-1);
        break;
    case XKB_KEY_Down:
        step(1);
        break;
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter:
        if (QAction* action = menu_->activeAction())
            finish(action);
        break;
    case XKB_KEY_Escape:
        finish(nullptr);
        break;
    default:
        break;
    }
}

} // namespace platform::wayland
