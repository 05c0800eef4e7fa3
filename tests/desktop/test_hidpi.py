"""The clock on a high-resolution screen: a device pixel ratio from QT_SCALE_FACTOR or from
Xft.dpi, read back from the screen.

At ratio r a 225 clock has a window of round(225 r) device pixels, composed at that
resolution: its screen equals the full paint that tools/render_face makes at 225@r, so the
key colour never shows, the corners show the desktop and the picture is not pixel-doubled.
A drag moves it by what the pointer moved, and clock.ini keeps the logical size and place.
"""

import math
import os
import subprocess
import unittest

import harness
from harness import clock_ini, wait_until

SCREEN = (2560, 1600)
SIZE = 225
LEFT, TOP = 400, 300
TIME = "10:25:42"


def physical(length, ratio):
    # Qt's qRound: halves away from zero.
    return int(math.floor(length * ratio + 0.5))


def full_paint(skin, size, ratio, key_as, clock_time):
    skin_path = os.path.join(harness.build_dir(), "Skins", skin)
    paint = harness.render_faces(skin_path, size, key_as, [clock_time], ratio)[0]
    side = physical(size, ratio)
    return harness.Image(side, side, paint)


def two_colour_blocks(shot, offset):
    """How many 2 x 2 blocks on the grid that starts at (offset, offset) hold two colours."""
    count = 0
    for y in range(offset, shot.height - 1, 2):
        for x in range(offset, shot.width - 1, 2):
            if len({shot.pixel(x, y), shot.pixel(x + 1, y), shot.pixel(x, y + 1),
                    shot.pixel(x + 1, y + 1)}) > 1:
                count += 1
    return count


class ScaledVelmora(harness.Velmora):
    """The clock with more variables in its environment."""

    def __init__(self, desktop, extra_env, **kwargs):
        super().__init__(desktop, **kwargs)
        self.extra_env = extra_env

    def environment(self):
        env = super().environment()
        env.update(self.extra_env)
        return env


class HiDpiTest(harness.DesktopTestCase):
    def setUp(self):
        self.desktop = harness.Desktop(screen=SCREEN)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def start_scaled(self, ratio, route, skin="Classic.bmp"):
        env = {}
        if route == "QT_SCALE_FACTOR":
            env["QT_SCALE_FACTOR"] = str(ratio)
        else:
            # What a desktop's scale setting writes on Xorg; Qt takes the ratio from it.
            self.desktop.run("xrdb", "-merge", input=f"Xft.dpi: {round(96 * ratio)}\n".encode())
        ini = clock_ini(left=LEFT, top=TOP, size=SIZE, skin=skin)
        clock = ScaledVelmora(self.desktop, env, clock_ini=ini, fake_time=f"2024-03-05 {TIME}")
        clock.ratio = ratio
        return self.keep_stopped(clock).start()

    def check_scaled_clock(self, ratio, route):
        root = self.desktop.root_colour
        side = physical(SIZE, ratio)
        clock = self.start_scaled(ratio, route)
        info = clock.info()
        self.assertEqual(info.geometry,
                         (physical(LEFT, ratio), physical(TOP, ratio), side, side))

        # The very picture of a full paint at that ratio, the key pixels showing the desktop.
        expected = full_paint("Classic.bmp", SIZE, ratio, root, TIME)
        self.assertEqual((expected.width, expected.height), (side, side))
        shot = clock.wait_frame({TIME: expected._data}, what=f"a full paint of {TIME}")
        # Inside the dial nothing is the desktop or the key colour; the corners show the desktop.
        centre = side / 2
        inside, corners = [], []
        for x, y, colour in shot.pixels():
            distance = math.hypot(x + 0.5 - centre, y + 0.5 - centre)
            if distance < centre - 4 * ratio:
                inside.append((x, y, colour))
            elif distance > centre + 1.5:
                corners.append((x, y, colour))
        self.assertEqual(shot.count(harness.FUCHSIA), 0, "a key-coloured pixel reached the screen")
        self.assertEqual([p for p in inside if p[2] == root][:5], [],
                         "the desktop shows inside the dial")
        self.assertTrue(corners)
        self.assertEqual([p for p in corners if p[2] != root][:5], [],
                         "a corner outside the dial does not show the desktop")

        # Composed at the device resolution, not a small face scaled up: as many two-colour
        # blocks on the window's own 2 x 2 grid as on the grid one pixel off.
        aligned, shifted = two_colour_blocks(shot, 0), two_colour_blocks(shot, 1)
        self.assertGreater(min(aligned, shifted), 0.8 * max(aligned, shifted),
                           f"pixel-doubled: {aligned} two-colour blocks on the grid, "
                           f"{shifted} off it")
        different = [(x, y) for x, y, colour in shot.pixels() if expected.pixel(x, y) != colour]
        self.assertEqual(different[:5], [], f"{len(different)} pixels differ from a full paint")

        # A press on an opaque pixel of the lower right quarter, which a quarter-sized
        # picture left see-through, drags; the window moves by what the pointer moved.
        press = (info.x + side * 3 // 4, info.y + side * 3 // 4)
        self.assertNotEqual(shot.pixel(side * 3 // 4, side * 3 // 4), root)
        self.desktop.drag(press, (press[0] + 60, press[1] + 42))
        # Qt places windows on logical pixels: where the pointer's way is no whole number of
        # them, the window lands on the nearest device pixel that one is.
        slack = 0 if (60 / ratio).is_integer() and (42 / ratio).is_integer() else 1

        def moved():
            x, y = clock.info().geometry[:2]
            return abs(x - info.x - 60) <= slack and abs(y - info.y - 42) <= slack
        wait_until(moved, timeout=5,
                   what=f"the window moved by +60, +42 (it is at {clock.info().geometry})")
        self.assertEqual(clock.info().geometry[2:], (side, side))

        # clock.ini keeps logical pixels: the size as written and the place moved by the
        # pointer's way divided by the ratio.
        self.desktop.close_request(clock.window)
        self.assertEqual(clock.wait_exit(), 0)
        lines = clock.read_clock_ini()
        self.assertEqual(lines[2], str(SIZE).encode())
        self.assertLessEqual(abs(int(lines[0]) - LEFT - 60 / ratio), slack, lines[:2])
        self.assertLessEqual(abs(int(lines[1]) - TOP - 42 / ratio), slack, lines[:2])

    def test_scale_factor_2(self):
        self.check_scaled_clock(2, "QT_SCALE_FACTOR")

    def test_xft_dpi_192(self):
        self.check_scaled_clock(2, "Xft.dpi")

    def test_scale_factor_1_5(self):
        self.check_scaled_clock(1.5, "QT_SCALE_FACTOR")

    def test_xft_dpi_144(self):
        self.check_scaled_clock(1.5, "Xft.dpi")

    def test_a_see_through_skin_at_ratios_2_and_1_5(self):
        # Ring's open middle takes the route of a fixed shape and a window for the hands over
        # the hole, which must be sized in device pixels too.
        root = self.desktop.root_colour
        for ratio in (2, 1.5):
            with self.subTest(ratio=ratio):
                clock = self.start_scaled(ratio, "QT_SCALE_FACTOR", skin="Ring.bmp")
                expected = full_paint("Ring.bmp", SIZE, ratio, root, TIME)
                shot = clock.wait_frame({TIME: expected._data}, what=f"a full paint of {TIME}")
                self.assertEqual((shot.width, shot.height), (expected.width, expected.height))
                different = [(x, y) for x, y, colour in shot.pixels()
                             if expected.pixel(x, y) != colour]
                self.assertEqual(different[:5], [],
                                 f"{len(different)} pixels differ from a full paint")
                clock.stop()

    def test_scale_factors_1_25_and_1_75(self):
        for ratio in (1.25, 1.75):
            with self.subTest(ratio=ratio):
                self.check_scaled_clock(ratio, "QT_SCALE_FACTOR")


class RatioChangeTest(harness.DesktopTestCase):
    def setUp(self):
        self.desktop = harness.Desktop(screen=SCREEN)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()
        # Two monitors side by side, the right one at twice the left one's ratio.
        self.desktop.run("xrandr", "--setmonitor", "LEFT", "1280/338x1600/423+0+0", "none")
        self.desktop.run("xrandr", "--setmonitor", "RIGHT", "1280/338x1600/423+1280+0", "screen")

    def test_a_clock_dragged_onto_a_screen_of_another_ratio_recomposes_there(self):
        root = self.desktop.root_colour
        ini = clock_ini(left=LEFT, top=TOP, size=SIZE, skin="Classic.bmp")
        clock = self.keep_stopped(ScaledVelmora(
            self.desktop, {"QT_SCREEN_SCALE_FACTORS": "1;2"}, clock_ini=ini,
            fake_time=f"2024-03-05 {TIME}")).start()
        self.assertEqual(clock.info().geometry, (LEFT, TOP, SIZE, SIZE))
        press = (LEFT + SIZE // 2, TOP + SIZE // 2)
        self.desktop.drag(press, (press[0] + 1200, press[1]))
        wait_until(lambda: clock.info().geometry[2:] == (450, 450), timeout=5,
                   what=f"a 450 window on the right screen (it is {clock.info().geometry})")
        clock.ratio = 2
        expected = full_paint("Classic.bmp", SIZE, 2, root, TIME)
        shot = clock.wait_frame({TIME: expected._data}, what=f"a full paint of {TIME} at 2")
        different = [(x, y) for x, y, colour in shot.pixels() if expected.pixel(x, y) != colour]
        self.assertEqual(different[:5], [], f"{len(different)} pixels differ from a full paint")


if __name__ == "__main__":
    unittest.main()
