#pragma once

#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSocketNotifier>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct wl_compositor;
struct wl_display;
struct wl_keyboard;
struct wl_output;
struct wl_pointer;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct wl_surface;
struct xdg_wm_base;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwlr_layer_shell_v1;

namespace platform::wayland {

// What a surface of this connection is told of the pointer and the keyboard. Coordinates are
// the surface's own, in logical pixels.
class InputTarget {
public:
    virtual ~InputTarget() = default;
    virtual void PointerEnter(QPointF) {}
    virtual void PointerLeave() {}
    virtual void PointerMotion(QPointF) {}
    // button is the Linux input code (BTN_LEFT and on); serial the compositor's.
    virtual void PointerButton(std::uint32_t, bool, std::uint32_t) {}
    virtual void KeyboardEnter() {}
    virtual void KeyboardLeave() {}
    // key is the key's symbol in the keyboard's keymap (XKB_KEY_Up and on).
    virtual void Key(std::uint32_t, bool) {}
};

// The program's own connection to the Wayland compositor, beside Qt's to the X server: its
// events are read when its socket has some, and its requests go out before the event loop
// sleeps.
class Connection final : public QObject {
public:
    // Connects to the compositor of WAYLAND_DISPLAY and learns its globals; null where none
    // accepts or it offers no layer shell.
    static std::unique_ptr<Connection> Open();
    ~Connection() override;

    wl_display* Display() const { return display_; }
    wl_compositor* Compositor() const { return compositor_; }
    wl_shm* Shm() const { return shm_; }
    zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
    std::uint32_t LayerShellVersion() const { return layerShellVersion_; }
    xdg_wm_base* WmBase() const { return wmBase_; }
    wl_seat* Seat() const { return seat_; }

    // The output whose place in the layout holds the point, else the nearest one; null while
    // the compositor has told of none. origin: that output's corner in the layout.
    wl_output* OutputAt(QPoint point, QPoint& origin) const;
    // The whole number the output scales its surfaces by; 1 for an unknown one.
    int ScaleOf(const wl_output* output) const;
    // Calls the function when an output's scale or place has changed.
    void OnOutputsChanged(std::function<void()> changed) { outputsChanged_ = std::move(changed); }

    // Calls the function once when the compositor has gone; nothing of it may be used then.
    void OnLost(std::function<void()> lost) { lost_ = std::move(lost); }
    bool Lost() const { return gone_; }
    // Sends what was asked, now.
    void Flush();

    // The surface's input goes to the target; null: nowhere.
    static void SetInputTarget(wl_surface* surface, InputTarget* target);

private:
    Connection(wl_display* display);
    bool bindGlobals();
    void readEvents();
    void fail();

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void* data, wl_registry*, std::uint32_t name);
    struct Output {
        std::uint32_t Name = 0;
        Connection* Owner = nullptr;
        wl_output* Handle = nullptr;
        zxdg_output_v1* Xdg = nullptr;
        QRect Logical;
        int Scale = 1;
        // The scale told before the output's done.
        int PendingScale = 1;
    };
    void describe(Output& output);
    friend struct OutputListeners;
    static void capabilities(void* data, wl_seat* seat, std::uint32_t caps);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_shm* shm_ = nullptr;
    zwlr_layer_shell_v1* layerShell_ = nullptr;
    std::uint32_t layerShellVersion_ = 0;
    xdg_wm_base* wmBase_ = nullptr;
    wl_seat* seat_ = nullptr;
    zxdg_output_manager_v1* xdgOutputs_ = nullptr;
    std::vector<std::unique_ptr<Output>> outputs_;
    wl_pointer* pointer_ = nullptr;
    wl_keyboard* keyboard_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> lost_;
    std::function<void()> outputsChanged_;
    bool gone_ = false;
    xkb_context* xkb_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* keyState_ = nullptr;

    // Where the pointer's and the keyboard's events go.
    InputTarget* pointerTarget_ = nullptr;
    InputTarget* keyboardTarget_ = nullptr;
    friend struct InputListeners;
};

} // namespace platform::wayland
