"""A window manager that maps every window where it asks to be and refuses every later move,
silently, as some window managers keep windows where they placed them.

Usage: python3 refusing_wm.py DISPLAY READY_FILE. Writes READY_FILE once it manages the screen,
then runs until it is ended.
"""

import ctypes
import sys

import stub_wm

CW_WIDTH, CW_HEIGHT = 1 << 2, 1 << 3


class ConfigureRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("parent", ctypes.c_ulong),
                ("window", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("above", ctypes.c_ulong),
                ("detail", ctypes.c_int), ("value_mask", ctypes.c_ulong)]


class WindowChanges(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
                ("height", ctypes.c_int), ("border_width", ctypes.c_int),
                ("sibling", ctypes.c_ulong), ("stack_mode", ctypes.c_int)]


def main(display, ready_file):
    lib, connection, _ = stub_wm.manage(display, ready_file)
    lib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XConfigureWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint,
                                     ctypes.POINTER(WindowChanges)]
    for kind, event in stub_wm.events(lib, connection):
        if kind == stub_wm.MAP_REQUEST:
            lib.XMapWindow(connection, stub_wm.MapRequest.from_buffer(event).window)
        elif kind == stub_wm.CONFIGURE_REQUEST:
            request = ConfigureRequest.from_buffer(event)
            # Sizes as asked; the place stays, and nothing tells the client so.
            mask = request.value_mask & (CW_WIDTH | CW_HEIGHT)
            if mask:
                changes = WindowChanges(width=request.width, height=request.height)
                lib.XConfigureWindow(connection, request.window, mask, ctypes.byref(changes))
        lib.XSync(connection, 0)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
