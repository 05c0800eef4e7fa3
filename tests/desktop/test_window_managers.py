"""The clock under the window managers and compositors of the usual Linux desktops.

The manager comes from the environment variable VELMORA_WM, a name of
window_managers.WINDOW_MANAGERS; ctest runs this module once for each (label desktops).
"""

import os
import unittest

import harness
import window_managers
from harness import clock_ini, wait_until

BENEATH = (0x20, 0x40, 0xC0)
"""The colour of a window mapped beneath the clock, unlike the desktop, the key and the face."""

SKIP = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
SIZE = 225


def outside_dial(x, y, size=SIZE):
    """Whether a window pixel lies clearly outside the round dial (the keyed corners)."""
    r = size / 2
    return (x + 0.5 - r) ** 2 + (y + 0.5 - r) ** 2 > (r + 2) ** 2


class WindowManagerTest(harness.DesktopTestCase):
    def setUp(self):
        name = os.environ.get("VELMORA_WM", "")
        wm = window_managers.WINDOW_MANAGERS.get(name)
        if wm is None:
            self.fail(f"VELMORA_WM={name!r} names none of {sorted(window_managers.WINDOW_MANAGERS)}")
        if not wm.installed():
            self.fail(f"{wm.argv[0]} is not installed: run scripts/deps.sh --desktops")
        self.desktop = window_managers.WindowManagerDesktop(wm)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def solid_window(self, colour, x, y, width, height, title):
        """Maps a window of one colour asked to lie at (x, y, width, height), and gives its
        WindowInfo once the screen shows it; the window manager may shift it by its frame."""
        d = self.desktop
        d.spawn(["display", "-title", title, "-geometry",
                           f"{width}x{height}+{x}+{y}", "-size", f"{width}x{height}",
                           "xc:#%02x%02x%02x" % colour])

        def shown():
            # ImageMagick's window carries no process id; its title is unique here.
            for wid in map(int, d.run("xdotool", "search", "--name", f"^{title}$",
                                      check=False).split()):
                info = d.window_info(wid)
                if info and info.viewable and info.width == width:
                    shot = d.window_capture(info)
                    # Its bottom-right corner, which no test lays the clock over.
                    if shot.pixel(shot.width - 10, shot.height - 10) == colour:
                        return info
            return None
        return wait_until(shown, timeout=15, what=f"the {title} window on the screen")

    def assert_region(self, shot, colour, points, what):
        wrong = [(x, y, shot.pixel(x, y)) for x, y in points if shot.pixel(x, y) != colour]
        if wrong:
            self.fail(f"{what}: {len(wrong)} pixels differ, first {wrong[:5]}")

    def test_placed_on_top_out_of_the_task_list_and_draggable(self):
        clock = self.start_velmora(clock_ini(left=300, top=200, on_top=True))
        d = self.desktop
        self.assertEqual(clock.info().geometry[:2], (300, 200), "not where clock.ini put it")
        wait_until(lambda: SKIP <= d.net_wm_state(clock.window), timeout=5,
                   what="the clock out of the task list and pager")
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in d.net_wm_state(clock.window), timeout=5,
                   what="the clock on top")

        # A window opened over the clock and made active stays beneath it.
        cover = self.solid_window((0xE0, 0xA0, 0x10), 250, 150, 400, 400, "cover")
        d.run("xdotool", "windowactivate", "--sync", str(cover.id), check=False)
        wait_until(lambda: d.active_window() == cover.id, timeout=5, what="the cover active")
        shot = clock.wait_face()
        self.assertNotEqual(shot.pixel(SIZE // 2, SIZE // 2), (0xE0, 0xA0, 0x10),
                            "the active window covers a clock that stays on top")

        d.drag((300 + 112, 200 + 112), (300 + 112 + 150, 200 + 112 + 100))
        wait_until(lambda: clock.info().geometry[:2] == (450, 300), timeout=5,
                   what=f"the clock dragged to (450, 300), at {clock.info().geometry[:2]}")
        self.assertTrue(SKIP <= d.net_wm_state(clock.window), "the drag put it in the task list")

    def test_corners_show_what_lies_beneath_and_no_shadow_surrounds_the_window(self):
        d = self.desktop
        # Beneath the right half of the clock and well beyond it: the left corners lie over
        # the desktop, the right ones over this window.
        beneath = self.solid_window(BENEATH, 412, 100, 400, 450, "beneath")
        clock = self.start_velmora(clock_ini(left=300, top=200, on_top=True))
        self.assertEqual(clock.info().geometry, (300, 200, SIZE, SIZE))
        # Its frame, if any, lies left of and above its client area; pixels near its left
        # edge are not judged.
        edge = beneath.x
        self.assertTrue(300 + 60 < edge < 300 + SIZE - 60 and beneath.y < 170 and
                        beneath.x + beneath.width > 300 + SIZE + 30 and
                        beneath.y + beneath.height > 200 + SIZE + 30,
                        f"the window beneath is not where it was asked to be: {beneath.geometry}")

        def expected(screen_x):
            if screen_x >= edge:
                return BENEATH
            return d.root_colour if screen_x < edge - 30 else None

        shot = clock.wait_face()
        corners = [(x, y) for y in range(SIZE) for x in range(SIZE) if outside_dial(x, y)]
        for colour, what in ((d.root_colour, "corners do not show the desktop"),
                             (BENEATH, "corners do not show the window beneath")):
            self.assert_region(shot, colour,
                               [(x, y) for x, y in corners if expected(300 + x) == colour], what)

        # A shadow or a frame would darken the band around the window's rectangle.
        band = d.capture(300 - 30, 200 - 30, SIZE + 60, SIZE + 60)
        ring = [(x, y) for y in range(band.height) for x in range(band.width)
                if not (30 <= x < 30 + SIZE and 30 <= y < 30 + SIZE)]
        for colour, what in ((d.root_colour, "the desktop around the clock is not its own colour"),
                             (BENEATH, "the window around the clock is not its own colour")):
            self.assert_region(band, colour,
                               [(x, y) for x, y in ring if expected(270 + x) == colour], what)

    def test_a_drag_leaves_no_trail(self):
        d = self.desktop
        clock = self.start_velmora(clock_ini(left=100, top=100, on_top=True))
        d.drag((100 + 112, 100 + 112), (500 + 112, 400 + 112), steps=20)
        wait_until(lambda: clock.info().geometry[:2] == (500, 400), timeout=5,
                   what="the clock dragged to (500, 400)")
        clock.wait_face()

        def clean():
            old = d.capture(100, 100, SIZE, SIZE)
            return old.count(d.root_colour) == SIZE * SIZE
        try:
            wait_until(clean, timeout=5, what="the desktop where the clock was")
        except AssertionError:
            old = d.capture(100, 100, SIZE, SIZE)
            self.fail(f"{SIZE * SIZE - old.count(d.root_colour)} pixels of the old place still "
                      "show something other than the desktop")


if __name__ == "__main__":
    unittest.main()
