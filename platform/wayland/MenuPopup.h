#pragma once

#include "platform/wayland/WaylandConnection.h"

#include <QEventLoop>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <cstdint>

class QAction;
class QMenu;

struct wl_buffer;
struct wl_surface;
struct xdg_popup;
struct xdg_surface;
struct zwlr_layer_surface_v1;

namespace platform::wayland {

// A Qt menu shown as an xdg_popup of a layer surface: drawn by Qt into shared memory, above
// the layer surface, closed by a click outside it. Pointer and keys (Up, Down, Return,
// Escape) choose an item.
class MenuPopup final : public InputTarget {
public:
    // at: the menu's corner in the parent surface's coordinates; serial: the press or release
    // that opens it, which the compositor's grab needs.
    MenuPopup(Connection& connection, wl_surface* parentSurface, zwlr_layer_surface_v1* parent,
              QMenu* menu, QPoint at, std::uint32_t serial);
    ~MenuPopup() override;
    MenuPopup(const MenuPopup&) = delete;
    MenuPopup& operator=(const MenuPopup&) = delete;

    // Shows the menu and returns once it has closed: the item chosen, or null.
    QAction* Run();
    // Ends the menu with no item chosen.
    void Close();

    // InputTarget
    void PointerEnter(QPointF at) override { PointerMotion(at); }
    void PointerMotion(QPointF at) override;
    void PointerButton(std::uint32_t button, bool pressed, std::uint32_t serial) override;
    void Key(std::uint32_t key, bool pressed) override;

private:
    void draw();
    void highlight(QAction* action);
    void step(int direction);
    void finish(QAction* chosen);

    static void configure(void* data, xdg_surface* surface, std::uint32_t serial);
    static void popupConfigure(void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t) {}
    static void popupDone(void* data, xdg_popup*);
    static void release(void* data, wl_buffer* buffer);

    Connection& connection_;
    QPointer<QMenu> menu_;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_popup* popup_ = nullptr;
    bool configured_ = false;
    bool done_ = false;
    QAction* chosen_ = nullptr;
    QEventLoop loop_;
};

} // namespace platform::wayland
