"""The error box on a real desktop: above a clock that stays on top, and a failed save."""

import os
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


if __name__ == "__main__":
    unittest.main()
