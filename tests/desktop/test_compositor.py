"""The clock's routes for see-through pixels, followed while it runs: the screen shows exactly a
full paint of the shown time without a compositor, under one started while the clock runs,
and after it stops, read right at each switch too. The clock window's own shape never follows
the hands: without a compositor its hands over the see-through holes show in a small window of
their own kept directly below it; under a compositor alpha carries the see-through pixels and
a small input-only window directly above it takes the presses on those hands."""

import ctypes
import ctypes.util
import os
import subprocess
import time
import unittest

import harness
import test_no_window_manager
import window_managers
from harness import FUCHSIA, clock_ini, wait_until
from test_dialogs import ON_TOP_BOX, SETTINGS_TITLE
from window_managers import selection_owner

SHAPE_BOUNDING = 0
SHAPE_INPUT = 2


class _XRectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


def _libraries():
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xext = ctypes.CDLL(ctypes.util.find_library("Xext") or "libXext.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    window = ctypes.c_ulong
    x11.XQueryTree.argtypes = [ctypes.c_void_p, window, ctypes.POINTER(window),
                               ctypes.POINTER(window), ctypes.POINTER(ctypes.POINTER(window)),
                               ctypes.POINTER(ctypes.c_uint)]
    x11.XGetImage.restype = ctypes.POINTER(_XImage)
    x11.XGetImage.argtypes = [ctypes.c_void_p, window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    return x11, xext


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def grab(display, x, y, width, height):
    """The screen's pixels in a rectangle, read from the root in one request: fast enough to
    catch a picture that lasts a few milliseconds, where a capture by a tool takes a tenth of a
    second to start."""
    x11, _ = _libraries()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open {display}")
    try:
        image = x11.XGetImage(connection, x11.XDefaultRootWindow(connection), x, y, width, height,
                              0xFFFFFFFF, 2)  # ZPixmap
        if not image or image.contents.bits_per_pixel != 32 or image.contents.byte_order != 0:
            raise RuntimeError("the screen is not 32 bits per pixel, least significant first")
        line = image.contents.bytes_per_line
        raw = ctypes.string_at(image.contents.data, line * height)
        x11.XFree(image.contents.data)
        x11.XFree(image)
    finally:
        x11.XCloseDisplay(connection)
    rows = b"".join(raw[row * line:row * line + width * 4] for row in range(height))
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
    return harness.Image(width, height, bytes(rgb), (x, y))


def query_tree(display, wid=None):
    """The parent of a window (the root by default) and its children, bottom to top."""
    x11, _ = _libraries()
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise RuntimeError(f"cannot open {display}")
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children = ctypes.POINTER(ctypes.c_ulong)()
        count = ctypes.c_uint()
        wid = wid or x11.XDefaultRootWindow(connection)
        if not x11.XQueryTree(connection, wid, ctypes.byref(root), ctypes.byref(parent),
                              ctypes.byref(children), ctypes.byref(count)):
            return None, []
        found = list(children[:count.value])
        if children:
            x11.XFree(children)
        return parent.value, found
    finally:
        x11.XCloseDisplay(connection)


def shape_rects(display, window, kind):
    """The rectangles of one shape of a window, as (x, y, width, height) tuples."""
    x11, xext = _libraries()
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


class RouteTestCase(harness.DesktopTestCase):
    """A desktop with a backdrop that a compositor shows too, and what the routes' tests read."""

    SECONDS = 4
    SKIN = "Ring.bmp"
    SIZE = 225
    # Which window keeps with the clock: "picture" below it, without a compositor, or "input"
    # above it, under one.
    KIND = "picture"

    def setUp(self):
        super().setUp()
        # A compositor paints its own backdrop over the root window's colour; a desktop
        # window of that colour lies above the backdrop.
        window_managers.WindowManagerDesktop._show_desktop_window(self.desktop)

    def frame_of(self, wid):
        """The root's child that holds the window: the frame a window manager gave it."""
        display = self.desktop.display
        _, top = query_tree(display)
        while wid not in top:
            wid, _ = query_tree(display, wid)
        return wid

    def hole_window(self, clock, kind=None):
        """The override-redirect window of the kind (self.KIND by default) at the clock's place,
        directly below its frame ("picture") or directly above it ("input", input-only), or
        None."""
        kind = kind or self.KIND
        _, stack = query_tree(self.desktop.display)
        index = stack.index(self.frame_of(clock.window)) + (-1 if kind == "picture" else 1)
        if not 0 <= index < len(stack):
            return None
        text = self.desktop.run("xwininfo", "-id", str(stack[index]), check=False)
        if "Absolute upper-left X" not in text or \
                ("Class: InputOnly" in text) != (kind == "input"):
            return None
        next_to = harness.WindowInfo(stack[index], text)
        if next_to.override_redirect and next_to.viewable and \
                next_to.geometry == clock.info().geometry:
            return next_to.id
        return None

    def hole_shape(self, hole, kind=None):
        """What the hole window covers: its bounding shape, or an input-only one's input shape."""
        return shape_rects(self.desktop.display, hole,
                           SHAPE_BOUNDING if (kind or self.KIND) == "picture" else SHAPE_INPUT)

    def assert_hole_route(self, clock, phase, kind=None):
        """The clock's shape stays while the hole window's follows the hands."""
        hole = wait_until(lambda: self.hole_window(clock, kind), timeout=10,
                          what=f"{phase}: the {kind or self.KIND} hole window next to the clock")
        shape = self.shapes(clock)
        first = self.hole_shape(hole, kind)
        self.assertTrue(first, f"{phase}: the cap over the hole is in the hole window")
        wait_until(lambda: self.hole_shape(hole, kind) != first, timeout=5,
                   what=f"{phase}: the hole window to follow the hands")
        self.assertEqual(self.shapes(clock), shape, f"{phase}: the clock's shape changed")
        return hole

    def shapes(self, clock):
        display = self.desktop.display
        return (sorted(shape_rects(display, clock.window, SHAPE_BOUNDING)),
                sorted(shape_rects(display, clock.window, SHAPE_INPUT)))

    def assert_full_paints(self, clock, phase, taken=None):
        """Each shot (by default one in each of SECONDS seconds) equals a full paint of one of
        its times."""
        import test_frames  # It builds on this module.
        taken = taken or test_frames.FramesTest.captures(self, clock, self.SIZE)
        names = sorted(set().union(*(c for _, c in taken)))
        expected = dict(zip(names, test_frames.full_paints(self.SKIN, self.SIZE,
                                                           self.desktop.root_colour, names)))
        for i, (shot, candidates) in enumerate(taken):
            self.assertEqual(shot.count(FUCHSIA), 0, f"{phase}: key colour on screen, shot {i}")
            if not any(shot._data == expected[c] for c in candidates):
                shot.save_ppm(os.path.join(self.desktop.tmp, f"{phase}-shot{i}.ppm"))
                self.fail(f"{phase}: shot {i} equals no full paint of {sorted(candidates)}")
            self.assertGreater(shot.count(harness.RED), 20)

    def grab_when(self, clock, predicate, what):
        """Reads the clock's place on the screen the moment predicate() holds (polled as fast as
        it can be asked), with the times it may show."""
        import test_frames
        place = clock.info()
        before = time.time()
        wait_until(predicate, timeout=15, interval=0.002, what=what)
        shot = grab(self.desktop.display, place.x, place.y, self.SIZE, self.SIZE)
        after = time.time()
        return shot, {test_frames.hms(t) for t in range(int(before) - 1, int(after) + 1)}


def start_picom(desktop):
    """Starts picom (XRender) on the desktop and waits until it owns the compositing selection."""
    picom = desktop.spawn(["picom", "--backend", "xrender", "--config", os.devnull],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: selection_owner(desktop.display, "_NET_WM_CM_S0") != 0, timeout=15,
               what="picom to own the compositing selection")
    return picom


def stop_picom(desktop, picom):
    harness.stop_process(picom)
    wait_until(lambda: selection_owner(desktop.display, "_NET_WM_CM_S0") == 0, timeout=15,
               what="picom to give up the compositing selection")


class CompositorRouteTest(RouteTestCase):
    def test_route_follows_a_compositor_started_and_stopped_while_the_clock_runs(self):
        clock = self.start_velmora(clock_ini=clock_ini(left=40, top=30, size=self.SIZE,
                                                       skin=self.SKIN))
        display = self.desktop.display
        whole = [(0, 0, self.SIZE, self.SIZE)]
        self.assert_full_paints(clock, "before")
        self.assert_hole_route(clock, "before")
        face = self.shapes(clock)
        self.assertEqual(face[1], whole, "the input shape follows the bounding one")
        # A press on the cap, over the hole, reaches the clock: its menu opens.
        menu = clock.open_menu()
        self.desktop.key("Escape")
        wait_until(lambda: not clock.popup_menus(), timeout=5, what="the menu to close")
        self.assertGreater(menu.width, 0)

        picom = start_picom(self.desktop)
        # The static shapes: the input shape is the face alone, the bounding shape more. The
        # screen read the moment they are set shows no see-through pixel unblended.
        switched = lambda: (lambda b, i: b != face[0] and i != whole and b != i)(
            *self.shapes(clock))
        first = self.grab_when(clock, switched, "the static shapes of the compositor route")
        still = self.shapes(clock)
        self.assert_full_paints(clock, "composited", [first])
        self.assert_full_paints(clock, "composited")
        self.assertEqual(self.shapes(clock), still, "a shape changed under the compositor")
        self.assertIsNone(self.hole_window(clock, "picture"))
        # The cap over the hole is outside the clock's own input shape; the input-only window
        # above the clock takes the press for it.
        centre = self.SIZE // 2
        self.assertFalse(any(x <= centre < x + w and y <= centre < y + h
                             for x, y, w, h in still[1]))
        self.assert_hole_route(clock, "composited", "input")
        menu = clock.open_menu((centre, centre))
        self.desktop.key("Escape")
        wait_until(lambda: not clock.popup_menus(), timeout=5, what="the menu to close")
        self.assertGreater(menu.width, 0)

        harness.stop_process(picom)
        # Read the moment the hole window below shows the hands again.
        after = self.grab_when(
            clock, lambda: (lambda hole: hole and self.hole_shape(hole, "picture"))(
                self.hole_window(clock, "picture")),
            "the hole window of the route without a compositor")
        self.assert_full_paints(clock, "after", [after])
        wait_until(lambda: selection_owner(display, "_NET_WM_CM_S0") == 0, timeout=15,
                   what="picom to give up the compositing selection")
        self.assertEqual(self.shapes(clock), face, "the shapes without a compositor")
        self.assertIsNone(self.hole_window(clock, "input"))
        self.assert_hole_route(clock, "after")
        self.assert_full_paints(clock, "after")


def _covers(rects, point):
    return any(x <= point[0] < x + w and y <= point[1] < y + h for x, y, w, h in rects)


class HoleWindowPointerTest(RouteTestCase):
    def test_the_hint_follows_the_pointer_onto_a_hand_in_the_hole_and_off_it(self):
        # A clock of another zone has a hint: the zone's name. At 03:00:00 the hands point
        # right and up, and the hole's lower left shows the desktop.
        clock = self.start_velmora(clock_ini(left=40, top=30, size=self.SIZE, skin=self.SKIN) +
                                   b"Asia/Tokyo\r\n", fake_time="2026-12-25 03:00:00")
        hole = wait_until(lambda: self.hole_window(clock), timeout=10, what="the hole window")
        display = self.desktop.display
        centre = self.SIZE // 2
        held = shape_rects(display, hole, SHAPE_BOUNDING)
        face = shape_rects(display, clock.window, SHAPE_BOUNDING)
        self.assertTrue(_covers(held, (centre, centre)), "the cap is in the hole window")
        ring = min((r for r in face if r[1] <= centre < r[1] + r[3]), key=lambda r: r[0])
        inner = centre - (ring[0] + ring[2])
        see_through = (centre - inner // 2, centre + inner // 2)
        self.assertFalse(_covers(face, see_through) or _covers(held, see_through))
        place = clock.info()

        def move(point):
            self.desktop.mouse_move(place.x + point[0], place.y + point[1])
        # From the ring's own pixels onto the cap over the hole: the pointer leaves the
        # clock's window for the hole window, and rests there.
        move((ring[0] + ring[2] // 2, centre))
        move((centre, centre))
        wait_until(clock.popup_menus, timeout=15, what="the clock's hint over the hole")
        # Off the cap onto the desktop seen through the hole: the pointer has left the clock,
        # and the hint goes at once, not at its own time-out 10 s after it showed.
        move(see_through)
        wait_until(lambda: not clock.popup_menus(), timeout=8 / harness.TIMEOUT_SCALE,
                   what="the hint to go with the pointer off the clock")


class HoleWindowFollowsTest(RouteTestCase):
    """The hole window stays exactly with the clock: moves, windows above and below, on-top,
    its dialog above, unmap and map, a window manager's restart."""

    def test_the_hole_window_keeps_with_the_clock(self):
        clock = self.start_velmora(clock_ini(left=40, top=30, size=self.SIZE, skin=self.SKIN))
        d = self.desktop
        self.assert_hole_route(clock, "start")

        # A drag by the cap, over the hole: the hole window comes along.
        d.drag((40 + 112, 30 + 112), (400 + 112, 300 + 112))
        wait_until(lambda: (clock.info().x, clock.info().y) == (400, 300), timeout=5,
                   what="the clock dragged to (400, 300)")
        wait_until(lambda: self.hole_window(clock), timeout=5, what="the hole window moved")
        self.assert_full_paints(clock, "dragged")

        # A window mapped over the clock and one under it: none comes between.
        self.desktop.map_window((0xE0, 0xA0, 0x10), 350, 250, 150, "over")
        self.assertTrue(self.hole_window(clock), "a window came between the clock and its holes")
        d.run("xdotool", "windowactivate", "--sync", str(clock.window))
        beside = self.desktop.map_window((0x10, 0xA0, 0xE0), 600, 250, 150, "beside")
        # openbox gives a new window the focus some time after it shows; a focus that came
        # later would close the clock's menu as soon as it opens.
        d.run("xdotool", "windowactivate", "--sync", str(beside), check=False)
        wait_until(lambda: d.active_window() == beside, timeout=5, what="the beside window active")
        d.run("xdotool", "windowraise", str(clock.window))
        wait_until(lambda: self.hole_window(clock), timeout=5, what="the hole window below")

        # On top, from the settings dialog, which stays above the clock and its holes.
        clock.choose_from_menu(1)
        dialog = clock.wait_window(lambda w: w.title == SETTINGS_TITLE and not w.override_redirect,
                                   what="the settings dialog")
        d.click(dialog.x + ON_TOP_BOX[0], dialog.y + ON_TOP_BOX[1])
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in d.net_wm_state(clock.window), timeout=5,
                   what="the clock on top")
        hole = wait_until(lambda: self.hole_window(clock), timeout=5,
                          what="the hole window below the clock on top")
        stack = query_tree(d.display)[1]
        self.assertGreater(stack.index(self.frame_of(dialog.id)), stack.index(hole))
        d.key("Escape")
        wait_until(lambda: "_NET_WM_STATE_ABOVE" not in d.net_wm_state(clock.window), timeout=5,
                   what="on top undone by cancel")
        wait_until(lambda: self.hole_window(clock), timeout=5,
                   what="the hole window below the clock no longer on top")

        # Unmapped and mapped again.
        d.run("xdotool", "windowminimize", "--sync", str(clock.window))
        wait_until(lambda: not any(w.override_redirect and w.viewable and
                                   (w.x, w.y) == (400, 300)
                                   for w in map(d.window_info, d.root_children()) if w),
                   timeout=5, what="the hole window unmapped with the clock")
        d.run("xdotool", "windowactivate", "--sync", str(clock.window))
        wait_until(lambda: self.hole_window(clock), timeout=5, what="the hole window mapped")

        # A new window manager replaces the old one, with frames of its own.
        started = os.path.join(d.tmp, "openbox-restarted")
        d.spawn(["openbox", "--replace", "--sm-disable", "--startup", f"touch {started}"],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.exists(started), timeout=10, what="the new openbox")
        wait_until(lambda: self.hole_window(clock), timeout=10,
                   what="the hole window below the new frame")
        self.assert_full_paints(clock, "restarted")


class HoleWindowWithoutWindowManagerTest(HoleWindowFollowsTest):
    """On a bare X server the clock's window is a child of the root itself, raised by the
    clock's own guard when it stays on top."""

    def setUp(self):
        self.desktop = test_no_window_manager.BareDesktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()
        window_managers.WindowManagerDesktop._show_desktop_window(self.desktop)

    def test_the_hole_window_keeps_with_the_clock(self):
        clock = self.start_velmora(clock_ini(left=300, top=200, size=self.SIZE, skin=self.SKIN,
                                             on_top=True))
        self.assert_hole_route(clock, "start")
        self.desktop.map_window((0xE0, 0xA0, 0x10), 250, 150, 400, "cover")
        # The guard raises the clock above the cover; its holes come along.
        wait_until(lambda: self.hole_window(clock), timeout=10,
                   what="the hole window below the clock raised above the cover")
        # The cap over the hole shows above the cover, and the hole shows the cover.
        shot = self.desktop.window_capture(clock.info())
        self.assertEqual(shot.pixel(112, 112), harness.RED)
        self.assertGreater(shot.count((0xE0, 0xA0, 0x10)), 1000)


class _UnderPicom:
    """The same under picom, where the input-only window above the clock keeps with it."""

    KIND = "input"

    def setUp(self):
        super().setUp()
        start_picom(self.desktop)


class InputWindowFollowsTest(_UnderPicom, HoleWindowFollowsTest):
    pass


class InputWindowWithoutWindowManagerTest(_UnderPicom, HoleWindowWithoutWindowManagerTest):
    pass


if __name__ == "__main__":
    unittest.main()
