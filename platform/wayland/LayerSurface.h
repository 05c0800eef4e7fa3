#pragma once

#include "platform/wayland/WaylandConnection.h"
#include "platform/window/KeyShape.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRegion>
#include <QRgb>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct wl_buffer;
struct wl_output;
struct wl_surface;
struct zwlr_layer_surface_v1;

namespace platform {
class PictureSource;
}

class QMenu;

namespace platform::wayland {

class MenuPopup;

// A top-level window shown as a layer-shell surface of the program's own connection: anchored
// at the output's top-left corner with the window's position as its margins, its picture in
// shared memory with the key colour at alpha 0, its input region the key shape. Qt keeps the
// window as a widget it never maps; pointer events on the surface reach the widget under the
// pointer as Qt's mouse events, with global positions worked out here.
class LayerSurface final : public QObject, public InputTarget {
public:
    LayerSurface(QWidget* window, QRgb key, Connection& connection);
    ~LayerSurface() override;

    // The region in the window's logical pixels.
    void Invalidate(const QRect& logical);
    void SetOnTop(bool onTop);
    bool OnTop() const { return onTop_; }
    // Where the surface is: its margins from the output's corner.
    QPoint Position() const { return window_->pos(); }
    bool Shown() const { return layer_ != nullptr; }
    // The ratio the window's picture is composed at: the scale of its output, whatever Qt's
    // ratio on the X server is.
    int PixelRatio() const;
    // Calls the function when PixelRatio() has changed.
    void WatchPixelRatio(std::function<void()> changed) { ratioChanged_ = std::move(changed); }
    // An output's scale or place may have changed.
    static void OutputsChanged();
    // Shows the menu as a popup of the surface; see WindowSystem::RunMenu.
    bool RunMenu(QMenu* menu, const QPoint& at);
    // The pointer's place on the screen in the mouse event being handled, or the last one.
    QPoint PointerPosition() const { return delivering_; }

    // InputTarget
    void PointerEnter(QPointF at) override;
    void PointerLeave() override;
    void PointerMotion(QPointF at) override;
    void PointerButton(std::uint32_t button, bool pressed, std::uint32_t serial) override;
    void Key(std::uint32_t key, bool pressed) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Buffer {
        wl_buffer* Handle = nullptr;
        std::uint32_t* Pixels = nullptr;
        bool Busy = false;
        // What changed on the screen since this buffer was last drawn, in buffer pixels.
        QRegion Stale;
    };

    std::uint32_t layer() const;
    void applyLayer();
    void watchDialog(QObject* watched, QEvent* event);
    bool showHint(QWidget* control);
    void create();
    void destroy();
    bool makeBuffers();
    void releaseBuffers();
    void commitPlace();
    QPoint centre() const;
    void followOutput();
    void followScale();
    void paint(bool whole);
    void draw(Buffer& buffer);
    void updateInputRegion(const QRegion& changed);
    const std::vector<std::pair<PictureSource*, const QWidget*>>& sources();
    void sendMouse(int type, Qt::MouseButton button, Qt::MouseButtons after);
    QPoint global(QPointF local) const;
    void deliver(QEvent* event);

    static void configure(void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial,
                          std::uint32_t width, std::uint32_t height);
    static void closed(void* data, zwlr_layer_surface_v1* layer);
    static void release(void* data, wl_buffer* buffer);

    QPointer<QWidget> window_;
    std::uint32_t key_;
    Connection& connection_;
    bool onTop_ = false;
    // The layer the surface is on, and the dialogs open now.
    std::uint32_t shownLayer_ = 0;
    QList<QPointer<QWidget>> dialogs_;

    wl_surface* surface_ = nullptr;
    zwlr_layer_surface_v1* layer_ = nullptr;
    // The output the surface is on, and its corner in the layout.
    wl_output* output_ = nullptr;
    QPoint origin_;
    bool configured_ = false;
    // The buffers' size in pixels and their scale over the window's logical size; the scale
    // of the output they are for.
    QSize size_;
    int scale_ = 1;
    int ratio_ = 1;
    std::function<void()> ratioChanged_;
    Buffer buffers_[2];
    void* memory_ = nullptr;
    std::size_t memorySize_ = 0;
    bool waitingForBuffer_ = false;
    bool posted_ = false;
    bool fresh_ = true;
    QRegion pending_;

    KeyShape shape_;
    QRegion inputRegion_;

    std::vector<std::pair<PictureSource*, const QWidget*>> sources_;
    bool sourcesKnown_ = false;
    std::vector<std::pair<const PictureSource*, std::uint64_t>> sent_;

    // The pointer on the surface, and the press that a drag starts from: while a button is
    // held the compositor counts the pointer from where the surface was at the press.
    QPointF pointer_;
    Qt::MouseButtons buttons_;
    QPoint placeAtPress_;
    QPointer<QWidget> pressTarget_;
    QPoint delivering_;
    // The last press's or release's serial, which a popup's grab needs.
    std::uint32_t buttonSerial_ = 0;
    MenuPopup* menu_ = nullptr;
    // The hint waits for the pointer to rest on a control.
    QTimer hintTimer_;
    QPointer<QWidget> hintTarget_;
    QPoint hintLocal_;
    QPoint hintGlobal_;
};

} // namespace platform::wayland
