// A pointer for desktop tests on wlroots compositors, through zwlr_virtual_pointer_v1: reads
// commands from standard input, one a line, and answers "ok" to each once the compositor has
// handled it.
//   move X Y     the pointer to X, Y of the whole layout (WIDTH x HEIGHT, given at start)
//   extent W H   the layout's size from now on (after a change of the outputs)
//   by DX DY     the pointer by DX, DY
//   press B      B: left, right or middle
//   release B
// Usage: virtual_pointer WIDTH HEIGHT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/input-event-codes.h>
#include <string>
#include <time.h>
#include <wayland-client.h>
#include <wlr-virtual-pointer-unstable-v1-client-protocol.h>

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;
wl_seat* seat = nullptr;

void global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
    if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}

std::uint32_t now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

std::uint32_t buttonCode(const std::string& name) {
    if (name == "right")
        return BTN_RIGHT;
    if (name == "middle")
        return BTN_MIDDLE;
    return BTN_LEFT;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: virtual_pointer WIDTH HEIGHT\n");
        return 2;
    }
    auto width = static_cast<std::uint32_t>(std::atoi(argv[1]));
    auto height = static_cast<std::uint32_t>(std::atoi(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtual_pointer: no Wayland compositor\n");
        return 1;
    }
    static const wl_registry_listener listener = {global, globalRemove};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        std::fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        char verb[32] = {};
        char arg[32] = {};
        int a = 0;
        int b = 0;
        if (std::sscanf(line, "%31s %d %d", verb, &a, &b) == 3 && std::strcmp(verb, "move") == 0)
            zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), static_cast<std::uint32_t>(a),
                                                    static_cast<std::uint32_t>(b), width, height);
        else if (std::sscanf(line, "%31s %d %d", verb, &a, &b) == 3 &&
                 std::strcmp(verb, "extent") == 0 && a > 0 && b > 0) {
            width = static_cast<std::uint32_t>(a);
            height = static_cast<std::uint32_t>(b);
            std::printf("ok\n");
            std::fflush(stdout);
            continue;
        } else if (std::sscanf(line, "%31s %d %d", verb, &a, &b) == 3 &&
                   std::strcmp(verb, "by") == 0)
            zwlr_virtual_pointer_v1_motion(pointer, now(), wl_fixed_from_int(a),
                                           wl_fixed_from_int(b));
        else if (std::sscanf(line, "%31s %31s", verb, arg) == 2 &&
                 (std::strcmp(verb, "press") == 0 || std::strcmp(verb, "release") == 0))
            zwlr_virtual_pointer_v1_button(pointer, now(), buttonCode(arg),
                                           std::strcmp(verb, "press") == 0
                                               ? WL_POINTER_BUTTON_STATE_PRESSED
                                               : WL_POINTER_BUTTON_STATE_RELEASED);
        else {
            std::printf("error: %s", line);
            std::fflush(stdout);
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0)
            return 1;
        std::printf("ok\n");
        std::fflush(stdout);
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
