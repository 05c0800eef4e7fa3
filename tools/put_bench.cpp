// Where a copy of the clock's picture to the X server is cheaper through MIT-SHM than as a
// plain PutImage request. For square pictures from a second hand's strip to a whole 600-pixel
// face it times, on $DISPLAY, a plain PutImage and a shared-memory PutImage that waits for
// the server's completion event (the buffer may be written again only after it), each copy
// ended by a round trip, and counts the X server's CPU time per copy when its process id is
// given (Xvfb's, for example):
//   put_bench [server-pid] [copies]
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <vector>

namespace {

double serverSeconds(int pid) {
    if (pid <= 0)
        return 0;
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    in >> ns;
    return ns / 1e9;
}

void roundTrip(xcb_connection_t* c) {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace

int main(int argc, char** argv) {
    const int serverPid = argc > 1 ? std::atoi(argv[1]) : 0;
    const int copies = argc > 2 ? std::atoi(argv[2]) : 200;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "put_bench: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint8_t depth = screen->root_depth;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, depth, pixmap, screen->root, 600, 600);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t noExposures[] = {0};
    xcb_create_gc(c, gc, pixmap, XCB_GC_GRAPHICS_EXPOSURES, noExposures);
    auto* version = xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr);
    if (!version) {
        std::fprintf(stderr, "put_bench: no MIT-SHM\n");
        return 1;
    }
    std::free(version);
    const std::uint8_t completion = xcb_get_extension_data(c, &xcb_shm_id)->first_event;

    std::printf("%9s %9s %14s %14s %14s %14s  cheaper\n", "size", "KiB", "plain us/copy",
                "shm us/copy", "plain X us", "shm X us");
    const int sizes[][2] = {{3, 90},    {8, 240},   {32, 32},   {64, 64},   {100, 100},
                            {160, 160}, {225, 225}, {320, 320}, {450, 450}, {600, 600}};
    for (const auto& size : sizes) {
        const int w = size[0];
        const int h = size[1];
        const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
        std::vector<std::uint8_t> pixels(bytes, 0x5A);

        roundTrip(c);
        double x0 = serverSeconds(serverPid);
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < copies; ++i) {
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, static_cast<std::uint16_t>(w),
                          static_cast<std::uint16_t>(h), 0, 0, 0, depth,
                          static_cast<std::uint32_t>(bytes), pixels.data());
            roundTrip(c);
        }
        const double plain =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count() /
            copies;
        const double plainServer = (serverSeconds(serverPid) - x0) * 1e6 / copies;

        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        auto* shared = static_cast<std::uint8_t*>(shmat(id, nullptr, 0));
        std::memset(shared, 0x5A, bytes);
        const xcb_shm_seg_t segment = xcb_generate_id(c);
        xcb_shm_attach(c, segment, static_cast<std::uint32_t>(id), 0);
        roundTrip(c);
        x0 = serverSeconds(serverPid);
        t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < copies; ++i) {
            xcb_shm_put_image(c, pixmap, gc, static_cast<std::uint16_t>(w),
                              static_cast<std::uint16_t>(h), 0, 0, static_cast<std::uint16_t>(w),
                              static_cast<std::uint16_t>(h), 0, 0, depth, XCB_IMAGE_FORMAT_Z_PIXMAP,
                              1, segment, 0);
            xcb_flush(c);
            // The buffer may be rewritten only once the server says it has read it.
            while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
                const bool done = (event->response_type & 0x7F) == completion;
                std::free(event);
                if (done)
                    break;
            }
            roundTrip(c);
        }
        const double viaShm =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count() /
            copies;
        const double shmServer = (serverSeconds(serverPid) - x0) * 1e6 / copies;
        xcb_shm_detach(c, segment);
        roundTrip(c);
        shmdt(shared);
        shmctl(id, IPC_RMID, nullptr);

        std::printf("%4dx%-4d %9.1f %14.1f %14.1f %14.1f %14.1f  %s\n", w, h, bytes / 1024.0, plain,
                    viaShm, plainServer, shmServer, viaShm < plain ? "shm" : "plain");
    }
    xcb_disconnect(c);
    return 0;
}
