"""The clock on an X server of depth 16, whose windows the X11 surface does not write: Qt's
backend paints it, and every second the screen shows a full paint in the screen's colours."""

import os
import unittest

import harness
from harness import FUCHSIA, clock_ini
from test_frames import FramesTest, full_paints

SIZE = 225


def on_screen(pixel):
    """The 5, 6 and 5 bits that a 16-bit screen keeps of a colour that Qt writes."""
    r, g, b = pixel
    return r >> 3, g >> 2, b >> 3


def read_back(pixel):
    """The 5, 6 and 5 bits of a pixel read from a 16-bit screen as 8 bits a channel."""
    r, g, b = pixel
    return round(r * 31 / 255), round(g * 63 / 255), round(b * 31 / 255)


class Depth16Test(harness.DesktopTestCase):
    SECONDS = 3

    def setUp(self):
        self.desktop = harness.Desktop(depth=16)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def test_the_face_shows_as_a_full_paint_with_key_pixels_see_through(self):
        for skin in ("Classic.bmp", "Ring.bmp"):
            with self.subTest(skin=skin):
                clock = harness.Velmora(self.desktop, clock_ini(left=40, top=30, size=SIZE,
                                                                skin=skin))
                self.addCleanup(clock.stop)
                # The harness's face wait compares 8 bits a channel; this screen keeps fewer,
                # so the shots below are compared in the screen's own bits.
                clock.start_process()
                clock.wait_mapped()
                clock.wait_painted()
                self.assertIn("Depth: 16\n", self.desktop.run("xwininfo", "-id",
                                                              str(clock.window)))
                # The desktop's colour as this screen shows it, read beside the clock.
                root = read_back(self.desktop.capture(600, 600, 1, 1).pixel(0, 0))
                taken = FramesTest.captures(self, clock, SIZE)
                clock.stop()
                names = sorted(set().union(*(c for _, c in taken)))
                paints = dict(zip(names, full_paints(skin, SIZE, FUCHSIA, names)))
                expected = {}
                for name, frame in paints.items():
                    pixels = [tuple(frame[i:i + 3]) for i in range(0, len(frame), 3)]
                    expected[name] = [root if p == FUCHSIA else on_screen(p) for p in pixels]
                for i, (shot, candidates) in enumerate(taken):
                    shown = [read_back(tuple(shot._data[j:j + 3]))
                             for j in range(0, len(shot._data), 3)]
                    wrong = min(sum(1 for a, b in zip(shown, expected[c]) if a != b)
                                for c in candidates)
                    if wrong:
                        shot.save_ppm(os.path.join(self.desktop.tmp, f"shot{i}.ppm"))
                        self.fail(f"{skin}: shot {i} equals no full paint of "
                                  f"{sorted(candidates)}: {wrong} pixels differ")


if __name__ == "__main__":
    unittest.main()
