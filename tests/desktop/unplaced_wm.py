"""A window manager that takes every window into a frame at 0,0 and never gets round to
placing and mapping it: the moment between a window manager's reparenting and its placement,
held for as long as a test needs.

Usage: python3 unplaced_wm.py DISPLAY READY_FILE FRAMED_FILE. Writes READY_FILE once it manages
the screen, and appends the id of each window it has framed to FRAMED_FILE.
"""

import ctypes
import ctypes.util
import sys

MAP_REQUEST = 20
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong)]


def main(display, ready_file, framed_file):
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    lib.XReparentWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_int, ctypes.c_int]
    connection = lib.XOpenDisplay(display.encode())
    if not connection:
        sys.exit(f"cannot open {display}")
    root = lib.XDefaultRootWindow(connection)
    lib.XSelectInput(connection, root, SUBSTRUCTURE_REDIRECT_MASK)
    lib.XSync(connection, 0)
    with open(ready_file, "w") as f:
        f.write("ready\n")

    event = ctypes.create_string_buffer(192)  # the size of an XEvent
    while True:
        lib.XNextEvent(connection, event)
        if ctypes.c_int.from_buffer(event).value != MAP_REQUEST:
            continue
        window = MapRequest.from_buffer(event).window
        frame = lib.XCreateSimpleWindow(connection, root, 0, 0, 300, 300, 0, 0, 0)
        lib.XReparentWindow(connection, window, frame, 0, 0)
        lib.XSync(connection, 0)
        with open(framed_file, "a") as f:
            f.write(f"{window}\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
