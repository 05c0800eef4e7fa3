"""What the small stand-in window managers of the desktop tests share: Xlib through ctypes,
the redirect of the root's children, and the ready file the tests wait for."""

import ctypes
import ctypes.util
import sys

MAP_REQUEST = 20
CONFIGURE_REQUEST = 23
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong)]


def manage(display, ready_file):
    """Opens the display and takes the root's substructure redirect, as a window manager does;
    writes READY_FILE once it holds it. Returns Xlib, the connection and the root window."""
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    connection = lib.XOpenDisplay(display.encode())
    if not connection:
        sys.exit(f"cannot open {display}")
    root = lib.XDefaultRootWindow(connection)
    lib.XSelectInput(connection, root, SUBSTRUCTURE_REDIRECT_MASK)
    lib.XSync(connection, 0)
    with open(ready_file, "w") as f:
        f.write("ready\n")
    return lib, connection, root


def events(lib, connection):
    """Each event as its type and its buffer (the size of an XEvent), for ever."""
    event = ctypes.create_string_buffer(192)
    while True:
        lib.XNextEvent(connection, event)
        yield ctypes.c_int.from_buffer(event).value, event
