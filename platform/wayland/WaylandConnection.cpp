/*
 * Runs the program's own Wayland connection: it binds the globals, keeps the outputs' places and
 * scales, and hands pointer and keyboard events to the InputTarget of the surface they concern.
 * Open() makes two roundtrips, one for the globals and one for what they announce. After that Qt's
 * loop drives it: a socket notifier reads and dispatches events, and Flush() sends queued requests
 * before the loop sleeps. An enter event sets the current target from the surface's user data, and
 * it stays until the leave. The first connection error stops the notifier and calls lost_ once.
 */
#include "platform/wayland/WaylandConnection.h"

#include "platform/wayland/LayerShellProtocol.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xdg-output-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>
#include <xkbcommon/xkbcommon.h>

namespace platform::wayland {

namespace {

// The versions this program speaks: set_layer needs the layer shell's 2, on-demand keyboard
// focus its 4; damage in buffer pixels needs the compositor's 4.
constexpr std::uint32_t layerShellWanted = 4;
constexpr std::uint32_t compositorWanted = 4;
constexpr std::uint32_t seatWanted = 5;

// The surface is null when an event names one that the program has already destroyed. The cast is
// unchecked, so a surface's user data has to come from SetInputTarget().
InputTarget* targetOf(wl_surface* surface) {
    return surface ? static_cast<InputTarget*>(wl_surface_get_user_data(surface)) : nullptr;
}

// Wayland's fixed-point numbers count in 256ths: 2624 becomes 10.25.
QPointF pointOf(wl_fixed_t x, wl_fixed_t y) {
    return {wl_fixed_to_double(x), wl_fixed_to_double(y)};
}

// A compositor may take a client that leaves its pings unanswered for hung.
void wmBasePing(void*, xdg_wm_base* base, std::uint32_t serial) {
    xdg_wm_base_pong(base, serial);
}
const xdg_wm_base_listener wmBaseListener = {wmBasePing};

} // namespace

struct InputListeners {
    static Connection* of(void* data) { return static_cast<Connection*>(data); }

    static void enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                      wl_fixed_t y) {
        Connection* c = of(data);
        // Motion and button events do not name a surface, so the target is remembered from here
        // until the leave.
        c->pointerTarget_ = targetOf(surface);
        if (c->pointerTarget_)
            c->pointerTarget_->PointerEnter(pointOf(x, y));
    }
    static void leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
        Connection* c = of(data);
        // The target is cleared before the call, so an event dispatched while PointerLeave() runs
        // does not find it.
        if (InputTarget* t = std::exchange(c->pointerTarget_, nullptr))
            t->PointerLeave();
    }
    static void motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
        if (InputTarget* t = of(data)->pointerTarget_)
            t->PointerMotion(pointOf(x, y));
    }
    static void button(void* data, wl_pointer*, std::uint32_t serial, std::uint32_t,
                       std::uint32_t button, std::uint32_t state) {
        if (InputTarget* t = of(data)->pointerTarget_)
            t->PointerButton(button, state == WL_POINTER_BUTTON_STATE_PRESSED, serial);
    }
    static void axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
    static void frame(void*, wl_pointer*) {}
    static void axisSource(void*, wl_pointer*, std::uint32_t) {}
    static void axisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
    static void axisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
    static void axisValue120(void*, wl_pointer*, std::uint32_t, std::int32_t) {}

    static void keymap(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                       std::uint32_t size) {
        // The keys are read through the keyboard's own keymap: a virtual keyboard's codes
        // are its own.
        Connection* c = of(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
            // The keymap comes as text in a file. Compiling it makes a separate object, so the
            // mapping can go right afterwards.
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                xkb_keymap* keymap = xkb_keymap_new_from_string(
                    c->xkb_, static_cast<const char*>(text), XKB_KEYMAP_FORMAT_TEXT_V1,
                    XKB_KEYMAP_COMPILE_NO_FLAGS);
                munmap(text, size);
                // A text that does not compile leaves the former keymap in use. A new state starts
                // without modifiers, and a modifiers event fills them in.
                if (keymap) {
                    if (c->keyState_)
                        xkb_state_unref(c->keyState_);
                    if (c->keymap_)
                        xkb_keymap_unref(c->keymap_);
                    c->keymap_ = keymap;
                    c->keyState_ = xkb_state_new(keymap);
                }
            }
        }
        // Each keymap event hands over a descriptor, whatever its format, so it is closed on every
        // path.
        close(fd);
    }
    // Keys already held when the focus arrives come in the array and are not reported as presses.
    static void keyEnter(void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
        Connection* c = of(data);
        c->keyboardTarget_ = targetOf(surface);
        if (c->keyboardTarget_)
            c->keyboardTarget_->KeyboardEnter();
    }
    static void keyLeave(void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
        if (InputTarget* t = std::exchange(of(data)->keyboardTarget_, nullptr))
            t->KeyboardLeave();
    }
    // Before the first usable keymap there is no state to translate with, and keys are dropped.
    // Escape, for example, is Linux code 1 and is looked up as 9; the target gets the keysym for
    // the current layout and modifiers.
    static void key(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t key,
                    std::uint32_t state) {
        Connection* c = of(data);
        if (!c->keyboardTarget_ || !c->keyState_)
            return;
        // XKB counts the Linux codes from 8.
        const xkb_keysym_t sym = xkb_state_key_get_one_sym(c->keyState_, key + 8);
        c->keyboardTarget_->Key(sym, state == WL_KEYBOARD_KEY_STATE_PRESSED);
    }
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
                          std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
        // The compositor sends the finished modifier masks, so key() does not feed presses into
        // the state itself. The layout goes in as the locked one, which leaves the two before it
        // at 0.
        if (xkb_state* state = of(data)->keyState_)
            xkb_state_update_mask(state, depressed, latched, locked, 0, 0, group);
    }
    // At this seat version repeating a held key is the client's task. None is done here, so a held
    // key gives one press.
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}

    // libwayland picks the function by the event's number, so the order is the protocol's. An
    // event that arrives at a null entry aborts the program, which is why ignored events have
    // empty functions.
    static constexpr wl_pointer_listener pointer = {enter,        leave,       motion,     button,
                                                    axis,         frame,       axisSource, axisStop,
                                                    axisDiscrete, axisValue120};
    static constexpr wl_keyboard_listener keyboard = {keymap, keyEnter,  keyLeave,
                                                      key,    modifiers, repeatInfo};
};

struct OutputListeners {
    using Output = Connection::Output;
    // Place and size come as separate events; each changes its own half of the rectangle, so their
    // order does not matter.
    static void position(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
        static_cast<Output*>(data)->Logical.moveTopLeft(QPoint(x, y));
    }
    static void size(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
        static_cast<Output*>(data)->Logical.setSize(QSize(width, height));
    }
    static void done(void*, zxdg_output_v1*) {}
    static void name(void*, zxdg_output_v1*, const char*) {}
    static void description(void*, zxdg_output_v1*, const char*) {}
    static constexpr zxdg_output_v1_listener listener = {position, size, done, name, description};

    static void geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                         std::int32_t, const char*, const char*, std::int32_t) {}
    static void mode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
    static void scale(void* data, wl_output*, std::int32_t factor) {
        // The new scale waits for wl_output's done, so ScaleOf() does not report it before the
        // rest of the change has arrived.
        static_cast<Output*>(data)->PendingScale = std::max(1, factor);
    }
    static void outputDone(void* data, wl_output*) {
        auto* output = static_cast<Output*>(data);
        // The callback runs after every done, even one that changed nothing, so its receiver has
        // to compare for itself.
        output->Scale = output->PendingScale;
        // xdg-output's place comes before wl_output's done, which ends every change.
        if (output->Owner->outputsChanged_)
            output->Owner->outputsChanged_();
    }
    static void outputName(void*, wl_output*, const char*) {}
    static void outputDescription(void*, wl_output*, const char*) {}
    static constexpr wl_output_listener output = {geometry, mode,       outputDone,
                                                  scale,    outputName, outputDescription};
};

// The registry may announce outputs before or after the xdg-output manager. Both global() and
// bindGlobals() therefore call this, and the first test makes a repeated call do nothing.
void Connection::describe(Output& output) {
    if (output.Xdg || !xdgOutputs_)
        return;
    output.Xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs_, output.Handle);
    zxdg_output_v1_add_listener(output.Xdg, &OutputListeners::listener, &output);
}

// Finds the output that contains the point, or else the nearest one, so a window left outside the
// layout still gets an output. On a tie the earlier output wins. Without a usable output the
// result is null and origin is left as it was.
wl_output* Connection::OutputAt(QPoint point, QPoint& origin) const {
    const Output* best = nullptr;
    long long bestDistance = 0;
    for (const auto& output : outputs_) {
        const QRect r = output->Logical;
        // The rectangle is empty until xdg-output has sent a size.
        if (r.isEmpty())
            continue;
        // QRect::right() is the last column inside: for an output 1920 wide at 0 it is 1919, so x
        // = 2000 is 81 away. With y inside, the squared distance is 6561.
        const long long dx = point.x() < r.left()    ? r.left() - point.x()
                             : point.x() > r.right() ? point.x() - r.right()
                                                     : 0;
        const long long dy = point.y() < r.top()      ? r.top() - point.y()
                             : point.y() > r.bottom() ? point.y() - r.bottom()
                                                      : 0;
        // The squares need 64 bits: 50000 squared is already beyond a 32-bit int.
        const long long distance = dx * dx + dy * dy;
        if (!best || distance < bestDistance) {
            best = output.get();
            bestDistance = distance;
        }
    }
    if (!best)
        return nullptr;
    origin = best->Logical.topLeft();
    return best->Handle;
}

int Connection::ScaleOf(const wl_output* handle) const {
    for (const auto& output : outputs_)
        if (output->Handle == handle)
            return output->Scale;
    // A null handle, or one whose output has been removed, counts as scale 1.
    return 1;
}

// Returns null when there is no compositor to reach or it lacks something bindGlobals() demands;
// the destructor then releases whatever was bound.
std::unique_ptr<Connection> Connection::Open() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return nullptr;
    std::unique_ptr<Connection> connection(new Connection(display));
    if (!connection->bindGlobals())
        return nullptr;
    return connection;
}

Connection::Connection(wl_display* display)
    : display_(display), xkb_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)) {}

// The notifier goes first, as it watches a descriptor that the disconnect closes. The proxies
// belong to the display and have to be destroyed before it. The null tests matter because
// bindGlobals() can stop halfway.
Connection::~Connection() {
    notifier_.reset();
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        disconnect(dispatcher, nullptr, this, nullptr);
    if (keyboard_)
        wl_keyboard_destroy(keyboard_);
    if (pointer_)
        wl_pointer_destroy(pointer_);
    if (seat_)
        wl_seat_destroy(seat_);
    if (wmBase_)
        xdg_wm_base_destroy(wmBase_);
    if (layerShell_)
        zwlr_layer_shell_v1_destroy(layerShell_);
    if (shm_)
        wl_shm_destroy(shm_);
    if (compositor_)
        wl_compositor_destroy(compositor_);
    for (const auto& output : outputs_) {
        if (output->Xdg)
            zxdg_output_v1_destroy(output->Xdg);
        wl_output_destroy(output->Handle);
    }
    if (xdgOutputs_)
        zxdg_output_manager_v1_destroy(xdgOutputs_);
    if (registry_)
        wl_registry_destroy(registry_);
    // This frees the display, so no proxy may be used from here on; the xkb objects do not depend
    // on it.
    wl_display_disconnect(display_);
    if (keyState_)
        xkb_state_unref(keyState_);
    if (keymap_)
        xkb_keymap_unref(keymap_);
    if (xkb_)
        xkb_context_unref(xkb_);
}

bool Connection::bindGlobals() {
    static const wl_registry_listener listener = {global, globalRemove};
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &listener, this);
    // The globals, then the seat's capabilities and the outputs' places.
    if (wl_display_roundtrip(display_) < 0)
        return false;
    // Outputs announced before the manager get their xdg-output here, and the second roundtrip
    // brings its place and size.
    for (const auto& output : outputs_)
        describe(*output);
    if (wl_display_roundtrip(display_) < 0)
        return false;
    // These four are required. A seat is not, and MenuPopup checks for one before it grabs.
    if (!compositor_ || !shm_ || !layerShell_ || !xkb_)
        return false;

    // The notifier is made only now because the roundtrips above read the socket themselves.
    notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    // Requests made while handling Qt's events leave before the loop sleeps.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Flush(); });
    return true;
}

// Called for each global the compositor offers, at the start and whenever one appears later, such
// as a newly connected output.
void Connection::global(void* data, wl_registry* registry, std::uint32_t name,
                        const char* interface, std::uint32_t version) {
    auto* c = static_cast<Connection*>(data);
    const auto bind = [&](const wl_interface* type, std::uint32_t wanted) {
        // Binding above the offered version is a protocol error: with 4 wanted, an offer of 6
        // binds 4 and an offer of 3 binds 3.
        return wl_registry_bind(registry, name, type, std::min(version, wanted));
    };
    // An older compositor global is passed over, which leaves compositor_ null and makes
    // bindGlobals() fail.
    if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= compositorWanted) {
        c->compositor_ =
            static_cast<wl_compositor*>(bind(&wl_compositor_interface, compositorWanted));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
        c->shm_ = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0 && version >= 2) {
        // This is the version really bound, by which MenuPopup decides whether it may ask for
        // on-demand keyboard focus.
        c->layerShellVersion_ = std::min(version, layerShellWanted);
        c->layerShell_ = static_cast<zwlr_layer_shell_v1*>(
            bind(&zwlr_layer_shell_v1_interface, layerShellWanted));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        c->wmBase_ = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c->wmBase_, &wmBaseListener, c);
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // The listeners keep the Output's address, so it lives on the heap, where it stays put
        // when the vector grows.
        auto output = std::make_unique<Output>();
        output->Name = name;
        // The scale and done events, on which OutputListeners relies, came with version 2.
        output->Handle = static_cast<wl_output*>(bind(&wl_output_interface, 2));
        output->Owner = c;
        wl_output_add_listener(output->Handle, &OutputListeners::output, output.get());
        c->describe(*output);
        c->outputs_.push_back(std::move(output));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        c->xdgOutputs_ =
            static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
    } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !c->seat_) {
        // The first seat announced is the one used; later ones are passed over.
        static const wl_seat_listener seatListener = {capabilities,
                                                      [](void*, wl_seat*, const char*) {}};
        c->seat_ = static_cast<wl_seat*>(bind(&wl_seat_interface, seatWanted));
        wl_seat_add_listener(c->seat_, &seatListener, c);
    }
}

void Connection::globalRemove(void* data, wl_registry*, std::uint32_t name) {
    // An output that goes: its layer surfaces are closed, and made again on another.
    auto* c = static_cast<Connection*>(data);
    // The number may belong to a global of another kind, and then no output matches. For a match,
    // both proxies are destroyed before the Output they point to is freed.
    std::erase_if(c->outputs_, [name](const std::unique_ptr<Output>& output) {
        if (output->Name != name)
            return false;
        if (output->Xdg)
            zxdg_output_v1_destroy(output->Xdg);
        wl_output_destroy(output->Handle);
        return true;
    });
}

// The event lists all current capabilities each time, so a device is made or destroyed only when
// its bit differs from what is held.
void Connection::capabilities(void* data, wl_seat* seat, std::uint32_t caps) {
    auto* c = static_cast<Connection*>(data);
    if ((caps & WL_SEAT_CAPABILITY_POINTER) && !c->pointer_) {
        c->pointer_ = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(c->pointer_, &InputListeners::pointer, c);
    } else if (!(caps & WL_SEAT_CAPABILITY_POINTER) && c->pointer_) {
        wl_pointer_destroy(std::exchange(c->pointer_, nullptr));
        // A destroyed pointer sends no leave event, so its target is dropped here.
        c->pointerTarget_ = nullptr;
    }
    if ((caps & WL_SEAT_CAPABILITY_KEYBOARD) && !c->keyboard_) {
        c->keyboard_ = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(c->keyboard_, &InputListeners::keyboard, c);
    } else if (!(caps & WL_SEAT_CAPABILITY_KEYBOARD) && c->keyboard_) {
        wl_keyboard_destroy(std::exchange(c->keyboard_, nullptr));
        c->keyboardTarget_ = nullptr;
    }
}

// The address is stored as an InputTarget and read back as one. LayerSurface has a second base, so
// its own address could differ and has to be converted first, as this parameter's type ensures.
void Connection::SetInputTarget(wl_surface* surface, InputTarget* target) {
    wl_surface_set_user_data(surface, target);
}

void Connection::readEvents() {
    if (gone_)
        return;
    // The socket has data, so this reads without waiting; -1: the compositor has gone.
    if (wl_display_dispatch(display_) < 0)
        fail();
}

void Connection::Flush() {
    if (gone_)
        return;
    // Events already read into the queue do not make the socket readable again, so the notifier
    // would not wake for them. Handlers can therefore run inside this call, and a caller has to be
    // ready for them.
    if (wl_display_dispatch_pending(display_) < 0) {
        fail();
        return;
    }
    // EAGAIN: the socket is full; the rest goes at the next flush.
    if (wl_display_flush(display_) < 0 && errno != EAGAIN)
        fail();
}

// Reading and flushing can both find the same broken connection; the exchange lets only the first
// report through.
void Connection::fail() {
    if (std::exchange(gone_, true))
        return;
    // A socket closed at the other end stays readable, and the notifier would keep firing.
    notifier_->setEnabled(false);
    if (lost_)
        lost_();
}

} // namespace platform::wayland
