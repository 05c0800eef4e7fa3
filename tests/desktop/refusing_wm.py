"""A window manager that maps every window where it asks to be and refuses every later move,
silently, as some window managers keep windows where they placed them.

Usage: python3 refusing_wm.py DISPLAY READY_FILE. Writes READY_FILE once it manages the screen,
then runs until it is ended.
"""

import ctypes
import ctypes.util
import sys

MAP_REQUEST = 20
CONFIGURE_REQUEST = 23
SUBSTRUCTURE_REDIRECT_MASK = 1 << 20
CW_WIDTH, CW_HEIGHT = 1 << 2, 1 << 3


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong),
                ("detail", ctypes.c_int), ("value_mask", ctypes.c_ulong)]


class MapRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


def main(display, ready_file):
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
    lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    lib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint,
                                     ctypes.POINTER(WindowChanges)]
    connection = lib.XOpenDisplay(display.encode())
    if not connection:
        sys.exit(f"cannot open {display}")
    lib.XSelectInput(connection, lib.XDefaultRootWindow(connection), SUBSTRUCTURE_REDIRECT_MASK)
    lib.XSync(connection, 0)
    with open(ready_file, "w") as f:
        f.write("ready\n")

    event = ctypes.create_string_buffer(192)  # the size of an XEvent
    while True:
        lib.XNextEvent(connection, event)
        kind = ctypes.c_int.from_buffer(event).value
        if kind == MAP_REQUEST:
            lib.XMapWindow(connection, MapRequest.from_buffer(event).window)
        elif kind == CONFIGURE_REQUEST:
            request = ConfigureRequest.from_buffer(event)
            # Sizes as asked; the place stays, and nothing tells the client so.
            mask = request.value_mask & (CW_WIDTH | CW_HEIGHT)
            if mask:
                changes = WindowChanges(width=request.width, height=request.height)
                lib.XConfigureWindow(connection, request.window, mask, ctypes.byref(changes))
        lib.XSync(connection, 0)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
