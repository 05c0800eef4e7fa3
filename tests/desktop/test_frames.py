"""The clock's pixels on a real X desktop, second after second: after every paint the screen
shows exactly a full paint of the shown time, with every key-coloured pixel see-through."""

import os
import subprocess
import time
import unittest

import harness
from harness import FUCHSIA, clock_ini


def full_paints(skin, size, key_as, times):
    """Full paints of the application's face at "HH:MM:SS" times, as RGB bytes each, key
    pixels in key_as: what the screen must show."""
    tool = os.path.join(harness.build_dir(), "tools", "render_face")
    skin_path = os.path.join(harness.build_dir(), "Skins", skin) if skin else "-"
    out = subprocess.run([tool, skin_path, str(size), "%02x%02x%02x" % key_as, *times],
                         capture_output=True, check=True, timeout=60).stdout
    frames = []
    while out:
        image = harness.Image.from_ppm(out)
        length = len(b"P6 %d %d 255\n" % (size, size)) + size * size * 3
        frames.append(image._data[:size * size * 3])
        out = out[length:]
    return frames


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


if __name__ == "__main__":
    unittest.main()
