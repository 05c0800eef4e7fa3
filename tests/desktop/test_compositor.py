"""The clock under a compositor that starts and stops while it runs: the screen shows exactly a
full paint of the shown time before, during and after, and the window's shape is static while
the compositor runs (alpha carries the see-through pixels) and follows the hands again once it
has stopped."""

import ctypes
import ctypes.util
import os
import subprocess
import unittest

import harness
import test_frames
import window_managers
from harness import FUCHSIA, clock_ini, wait_until
from window_managers import selection_owner

SHAPE_BOUNDING = 0
SHAPE_INPUT = 2


class _XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


def shape_rects(display, window, kind):
    """The rectangles of one shape of a window, as (x, y, width, height) tuples."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    xext.XShapeGetRectangles.restype = ctypes.POINTER(_XRectangle)
    xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open {display}")
    try:
        count, ordering = ctypes.c_int(), ctypes.c_int()
        rects = xext.XShapeGetRectangles(connection, window, kind, ctypes.byref(count),
                                         ctypes.byref(ordering))
        found = [(r.x, r.y, r.width, r.height) for r in rects[:count.value]]
        if rects:
            x11.XFree(rects)
        return found
    finally:
        x11.XCloseDisplay(connection)


class CompositorRouteTest(harness.DesktopTestCase):
    SECONDS = 4
    SKIN = "Ring.bmp"
    SIZE = 225

    def setUp(self):
        super().setUp()
        # A compositor paints its own backdrop over the root window's colour; a desktop
        # window of that colour lies above the backdrop.
        window_managers.WindowManagerDesktop._show_desktop_window(self.desktop)

    def shapes(self, clock):
        display = self.desktop.display
        return (sorted(shape_rects(display, clock.window, SHAPE_BOUNDING)),
                sorted(shape_rects(display, clock.window, SHAPE_INPUT)))

    def assert_full_paints(self, clock, phase):
        taken = test_frames.FramesTest.captures(self, clock, self.SIZE)
        names = sorted(set().union(*(c for _, c in taken)))
        expected = dict(zip(names, test_frames.full_paints(self.SKIN, self.SIZE,
                                                           self.desktop.root_colour, names)))
        for i, (shot, candidates) in enumerate(taken):
            self.assertEqual(shot.count(FUCHSIA), 0, f"{phase}: key colour on screen, shot {i}")
            if not any(shot._data == expected[c] for c in candidates):
                shot.save_ppm(os.path.join(self.desktop.tmp, f"{phase}-shot{i}.ppm"))
                self.fail(f"{phase}: shot {i} equals no full paint of {sorted(candidates)}")
            self.assertGreater(shot.count(harness.RED), 20)

    def test_route_follows_a_compositor_started_and_stopped_while_the_clock_runs(self):
        clock = self.start_velmora(clock_ini=clock_ini(left=40, top=30, size=self.SIZE,
                                                       skin=self.SKIN))
        display = self.desktop.display
        self.assert_full_paints(clock, "before")
        # Without a compositor the shape follows the second hand across the hole.
        first, _ = self.shapes(clock)
        wait_until(lambda: self.shapes(clock)[0] != first, timeout=5,
                   what="the key shape to follow the hands")

        picom = self.desktop.spawn(["picom", "--backend", "xrender", "--config", os.devnull],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: selection_owner(display, "_NET_WM_CM_S0") != 0, timeout=15,
                   what="picom to own the compositing selection")
        # The static shapes: the input shape is the face alone, the bounding shape more.
        wait_until(lambda: (lambda b, i: b != i and i)(*self.shapes(clock)), timeout=10,
                   what="the static shapes of the compositor route")
        still = self.shapes(clock)
        self.assert_full_paints(clock, "composited")
        self.assertEqual(self.shapes(clock), still, "a shape changed under the compositor")

        harness.stop_process(picom)
        wait_until(lambda: selection_owner(display, "_NET_WM_CM_S0") == 0, timeout=15,
                   what="picom to give up the compositing selection")
        # The key shape again, and the input shape back to its default, the bounding shape.
        whole = [(0, 0, self.SIZE, self.SIZE)]
        wait_until(lambda: self.shapes(clock)[1] == whole, timeout=10,
                   what="the key shape route again")
        self.assert_full_paints(clock, "after")
        first, _ = self.shapes(clock)
        wait_until(lambda: self.shapes(clock)[0] != first, timeout=5,
                   what="the key shape to follow the hands again")


if __name__ == "__main__":
    unittest.main()
