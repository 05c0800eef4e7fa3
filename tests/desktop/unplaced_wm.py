"""A window manager that takes every window into a frame at 0,0 and never gets round to
placing and mapping it: the moment between a window manager's reparenting and its placement,
held for as long as a test needs.

Usage: python3 unplaced_wm.py DISPLAY READY_FILE FRAMED_FILE. Writes READY_FILE once it manages
the screen, and appends the id of each window it has framed to FRAMED_FILE.
"""

import ctypes
import sys

import stub_wm


def main(display, ready_file, framed_file):
    lib, connection, root = stub_wm.manage(display, ready_file)
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    lib.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int]
    for kind, event in stub_wm.events(lib, connection):
        if kind != stub_wm.MAP_REQUEST:
            continue
        window = stub_wm.MapRequest.from_buffer(event).window
        frame = lib.XCreateSimpleWindow(connection, root, 0, 0, 300, 300, 0, 0, 0)
        lib.XReparentWindow(connection, window, frame, 0, 0)
        lib.XSync(connection, 0)
        with open(framed_file, "a") as f:
            f.write(f"{window}\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
