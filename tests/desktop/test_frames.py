"""The clock's pixels on a real X desktop, second after second: after every paint the screen
shows exactly a full paint of the shown time, with every key-coloured pixel see-through, with
a compositor and without, over a switch between the two, and among other windows."""

import os
import subprocess
import time
import unittest

import harness
import test_compositor
import window_managers
from harness import FUCHSIA, clock_ini


def full_paints(skin, size, key_as, times):
    """Full paints of the application's face at "HH:MM:SS" times, as RGB bytes each, key
    pixels in key_as: what the screen must show."""
    skin_path = os.path.join(harness.build_dir(), "Skins", skin) if skin else None
    return harness.render_faces(skin_path, size, key_as, times)


def hms(seconds):
    return time.strftime("%H:%M:%S", time.localtime(seconds))


class FramesTest(harness.DesktopTestCase):
    SECONDS = 8

    def captures(self, clock, size):
        """One capture of the clock in each of several consecutive seconds, each with the
        seconds it may show: the clock repaints within half a second of a change."""
        taken = []
        info = clock.info()
        second = int(time.time())
        while len(taken) < self.SECONDS:
            while int(time.time()) == second:
                time.sleep(0.02)
            second = int(time.time())
            # Half-way through the second the new one is shown.
            time.sleep(max(0.0, second + 0.6 - time.time()))
            before = time.time()
            shot = self.desktop.capture(info.x, info.y, size, size)
            after = time.time()
            taken.append((shot, {hms(t) for t in (before - 1, before, after)}))
        return taken

    CASES = [("Ring.bmp", 225), ("Ring.bmp", 600), ("Classic.bmp", 225), (None, 225)]
    # The window's depth: a 32-bit ARGB visual where the server has one, as Xvfb does.
    DEPTH = 32

    def test_screen_equals_a_full_paint_with_key_pixels_see_through(self):
        root = self.desktop.root_colour
        # Ring's whole centre is keyed: hands move over see-through pixels; without a face
        # all but the hands is the key colour.
        for skin, size in self.CASES:
            with self.subTest(skin=skin, size=size):
                ini = clock_ini(left=40, top=30, size=size, skin=skin or "Missing.bmp")
                clock = harness.Velmora(self.desktop, clock_ini=ini)
                self.addCleanup(clock.stop)
                if skin:
                    clock.start()
                else:
                    clock.start_past_error_box()
                    clock.wait_frame(clock.face_frames(None, size), what="the hands alone")
                self.assertEqual(clock.info().geometry[2:], (size, size))
                depth = self.desktop.run("xwininfo", "-id", str(clock.window))
                self.assertIn(f"Depth: {self.DEPTH}\n", depth)
                taken = self.captures(clock, size)
                clock.stop()
                names = sorted(set().union(*(c for _, c in taken)))
                expected = dict(zip(names, full_paints(skin, size, root, names)))
                for i, (shot, candidates) in enumerate(taken):
                    self.assertEqual(shot.count(FUCHSIA), 0, f"key colour on screen, shot {i}")
                    if not any(shot._data == expected[c] for c in candidates):
                        shot.save_ppm(os.path.join(self.desktop.tmp, f"shot{i}.ppm"))
                        wrong = min(sum(1 for a, b in zip(shot._data[0::3], expected[c][0::3])
                                        if a != b) for c in candidates)
                        self.fail(f"shot {i} equals no full paint of {sorted(candidates)}: "
                                  f"{wrong} pixels differ from the nearest")
                    # Hands over see-through pixels show in their colour.
                    self.assertGreater(shot.count(harness.RED), 20)


class FramesWithoutArgbVisualTest(FramesTest):
    """A server without a 32-bit visual: a 24-bit window, cut out by its shape alone."""

    CASES = [("Ring.bmp", 225), (None, 225)]
    DEPTH = 24

    def setUp(self):
        self.desktop = harness.Desktop(server_args=["-extension", "Composite"])
        self.addCleanup(self.desktop.stop)
        self.desktop.start()


class FramesUnderCompositorTest(FramesTest):
    """Under picom, which blends the clock's 32-bit window by its alpha."""

    CASES = [("Ring.bmp", 225), ("Ring.bmp", 600), ("Classic.bmp", 225)]

    def setUp(self):
        super().setUp()
        # picom paints its own backdrop over the root's colour; this window lies above it.
        window_managers.WindowManagerDesktop._show_desktop_window(self.desktop)
        test_compositor.start_picom(self.desktop)


UNDER = (0x10, 0xA0, 0xE0)
OVER = (0xE0, 0xA0, 0x10)


class FramesAmongWindowsTest(test_compositor.RouteTestCase):
    """The clock between a window under it and one that overlaps it, before picom starts, under
    it and after it stops: the see-through pixels show whatever lies below, the overlapping
    window's pixels stay its own where it is above the clock, and the clock's where the clock
    is on top."""

    def test_a_window_over_the_clock(self):
        self.check(on_top=False)

    def test_the_clock_on_top_of_a_window(self):
        self.check(on_top=True)

    def check(self, on_top):
        d = self.desktop
        under = d.window_info(d.map_window(UNDER, 0, 0, 420, "under"))
        clock = self.start_velmora(clock_ini(left=40, top=30, size=self.SIZE, skin=self.SKIN,
                                             on_top=on_top))
        place = clock.info()
        self.assertTrue(under.x <= place.x and under.y <= place.y and
                        place.x + place.width <= under.x + under.width and
                        place.y + place.height <= under.y + under.height,
                        "the window under the clock covers it")
        # It overlaps the clock's middle, where the hands cross the see-through hole.
        over_id = d.map_window(OVER, 150, 140, 150, "over")
        over = d.window_info(over_id)
        over_frame = d.window_info(self.frame_of(over_id))
        stack = test_compositor.query_tree(d.display)[1]
        self.assertEqual(stack.index(self.frame_of(clock.window)) > stack.index(over_frame.id),
                         on_top, "the stacking of the clock and the overlapping window")
        self.assertGreater(over.y, place.y)

        def background(x, y):
            """What the screen shows at (x, y) of the clock where the clock is see-through
            (None where a window's decorations are, which the window manager draws)."""
            if over_frame.geometry != over.geometry and _inside(over_frame, x, y):
                return OVER if _inside(over, x, y) else None
            return UNDER if _inside(under, x, y) else None

        def expected(frame):
            pixels = []
            for i in range(self.SIZE * self.SIZE):
                x, y = place.x + i % self.SIZE, place.y + i // self.SIZE
                if not on_top and _inside(over_frame, x, y):
                    pixels.append(OVER if _inside(over, x, y) else None)
                    continue
                pixel = tuple(frame[i * 3:i * 3 + 3])
                pixels.append(background(x, y) if pixel == FUCHSIA else pixel)
            return pixels

        def assert_frames(phase):
            taken = self.captures(clock, self.SIZE)
            names = sorted(set().union(*(c for _, c in taken)))
            paints = dict(zip(names, full_paints(self.SKIN, self.SIZE, FUCHSIA, names)))
            wanted = {name: expected(frame) for name, frame in paints.items()}
            for i, (shot, candidates) in enumerate(taken):
                shown = [tuple(shot._data[j:j + 3]) for j in range(0, len(shot._data), 3)]
                wrong = min(sum(1 for a, b in zip(shown, wanted[c]) if b is not None and a != b)
                            for c in candidates)
                if wrong:
                    shot.save_ppm(os.path.join(d.tmp, f"{phase}-shot{i}.ppm"))
                    self.fail(f"{phase}: shot {i}: {wrong} pixels differ from the nearest full "
                              f"paint of {sorted(candidates)}")
                # Both other windows are seen; the overlapping one may hide the second hand.
                self.assertGreater(shot.count(OVER), 1000)
                self.assertGreater(shot.count(UNDER), 1000)

        self.assert_hole_route(clock, "without", "picture")
        assert_frames("without")
        picom = test_compositor.start_picom(d)
        self.assert_hole_route(clock, "composited", "input")
        assert_frames("composited")
        test_compositor.stop_picom(d, picom)
        self.assert_hole_route(clock, "after", "picture")
        assert_frames("after")

    captures = FramesTest.captures


def _inside(info, x, y):
    return info.x <= x < info.x + info.width and info.y <= y < info.y + info.height


if __name__ == "__main__":
    unittest.main()
