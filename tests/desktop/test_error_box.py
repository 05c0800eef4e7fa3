"""The error box on a real desktop: above a clock that stays on top, and a failed save."""

import os
import re
import time
import unittest

import harness
from harness import clock_ini, wait_until

ABOVE = "_NET_WM_STATE_ABOVE"


class ErrorBoxTest(harness.DesktopTestCase):
    def test_a_failed_save_is_shown_above_a_topmost_clock_which_stays_open_and_on_top(self):
        clock = self.start_velmora(clock_ini(on_top=True))
        state = lambda: self.desktop.net_wm_state(clock.window)
        wait_until(lambda: ABOVE in state(), timeout=5, what="the clock on top")

        # A folder in the file's place: the save cannot replace it.
        os.remove(clock.ini_path)
        os.mkdir(clock.ini_path)
        self.desktop.close_request(clock.window)
        box = clock.wait_window(lambda w: w.title == "Velmora v1.0", what="the error box")
        # The clock leaves the above layer while the box is up, so the box is never under it.
        wait_until(lambda: ABOVE not in state(), timeout=5, what="the clock out of the top")
        self.assertIsNone(clock.process.poll(), "a failed save closed the program")

        self.desktop.key("Return")
        wait_until(lambda: not any(w.id == box.id for w in clock.windows()), timeout=5,
                   what="the box to close")
        wait_until(lambda: ABOVE in state(), timeout=5, what="the clock back on top")
        self.assertIsNone(clock.process.poll(), "the window closed although the save failed")
        self.assertTrue(clock.info().viewable)

        # The next close request saves again, now with success.
        os.rmdir(clock.ini_path)
        self.desktop.close_request(clock.window)
        self.assertEqual(clock.wait_exit(), 0)
        with open(clock.ini_path, "rb") as f:
            self.assertEqual(f.read().split(b"\r\n")[8], b"-1")


def peak_resident_kib(pid):
    """The most memory the process has held resident so far (VmHWM), in KiB."""
    with open(f"/proc/{pid}/status") as f:
        return int(re.search(r"^VmHWM:\s+(\d+) kB", f.read(), re.M).group(1))


class StartUpErrorTest(harness.DesktopTestCase):
    def test_a_clock_size_below_one_is_shown_and_the_window_comes_up_at_its_size(self):
        for size in (-5, 0):
            with self.subTest(size=size):
                clock = harness.Velmora(self.desktop, clock_ini(left=300, top=200, size=size))
                self.addCleanup(clock.stop)
                clock.start_past_error_box()
                # Lines 1 and 2 came before the failing line; the size is the window's own.
                self.assertEqual(clock.info().geometry, (300, 200, 225, 225))
                self.assertTrue(clock.info().viewable)
                clock.stop()

    def test_a_bad_zone_line_is_shown_after_the_ten_lines_fit_the_window(self):
        # Garbage, and a path to a FIFO that would block whoever opens it for reading.
        for name in ("garbage", "fifo"):
            with self.subTest(line=name):
                clock = harness.Velmora(self.desktop)
                self.addCleanup(clock.stop)
                fifo = os.path.join(clock.folder, "tz.fifo")
                os.mkfifo(fifo)
                line = b"Not a zone" if name == "garbage" else b"../../../../.." + fifo.encode()
                original = clock_ini(left=300, top=200, size=300) + line + b"\r\n"
                with open(clock.ini_path, "wb") as f:
                    f.write(original)
                clock.start_past_error_box()
                self.assertEqual(clock.info().geometry, (300, 200, 300, 300))
                # The file that failed is kept as it was beside the one the close writes.
                self.desktop.close_request(clock.window)
                self.assertEqual(clock.wait_exit(), 0)
                with open(clock.ini_path + ".bad", "rb") as f:
                    self.assertEqual(f.read(), original)
                self.assertEqual(clock.read_clock_ini()[2], b"300")
                self.assertEqual(len(clock.read_clock_ini()), 10)

    def test_a_huge_clock_ini_without_line_ends_is_reported_at_once_in_little_memory(self):
        clock = harness.Velmora(self.desktop)
        self.addCleanup(clock.stop)
        with open(clock.ini_path, "wb") as f:
            f.truncate(1 << 30)  # 1 GiB of NUL bytes, and no line end
        started = time.monotonic()
        clock.start_process()
        box = clock.wait_window(lambda w: w.title == "Velmora v1.0", what="the error box")
        seconds = time.monotonic() - started
        peak = peak_resident_kib(clock.process.pid)
        print(f"\n1 GiB clock.ini: error box after {seconds:.2f} s, peak resident "
              f"{peak / 1024:.1f} MiB")
        # A sanitizer's shadow memory and quarantine are no measure of the program's own.
        sanitized = bool(harness.sanitizer_runtimes(clock.executable))
        if not sanitized:
            self.assertLess(peak, 64 * 1024, "KiB resident for a huge clock.ini")

        self.desktop.key("Return")
        wait_until(lambda: not any(w.id == box.id for w in clock.windows()), timeout=5,
                   what="the box to close")
        clock.window = clock.wait_window(lambda w: w.title == "Velmora v1.1" and
                                         not w.override_redirect, what="the clock window").id
        self.assertEqual(clock.info().geometry[2:], (225, 225))
        if not sanitized:
            self.assertLess(peak_resident_kib(clock.process.pid), 64 * 1024)


class SmallScreenErrorBoxTest(harness.DesktopTestCase):
    """Qt lets a box grow as wide as a screen of up to 1024 pixels, and the window manager's
    frame then pushes it past the edge."""

    SCREEN = (640, 480)

    def setUp(self):
        self.desktop = harness.Desktop(screen=self.SCREEN)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def test_a_long_quoted_value_wraps_and_the_box_fits_the_screen(self):
        # A first line of 100 NUL bytes: its message quotes 64 of them, each as \x00, with no
        # space to break the line at.
        lines = clock_ini().split(b"\r\n", 1)
        clock = harness.Velmora(self.desktop, b"\0" * 100 + b"\r\n" + lines[1])
        self.addCleanup(clock.stop)
        clock.start_process()
        box = clock.wait_window(lambda w: w.title == "Velmora v1.0", what="the error box")
        width, height = self.SCREEN
        print(f"\nerror box at {box.geometry} on a {width}x{height} screen")
        self.assertGreaterEqual(box.x, 0)
        self.assertGreaterEqual(box.y, 0)
        self.assertLessEqual(box.x + box.width, width)
        self.assertLessEqual(box.y + box.height, height)
        # Wrapped, not cut: the box is well over one line high.
        self.assertGreater(box.height, 100)


if __name__ == "__main__":
    unittest.main()
