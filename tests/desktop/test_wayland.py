"""The clock in a Wayland session whose compositor cannot place it: sway, headless."""

import unittest

import harness
import window_managers
from harness import clock_ini, wait_until

BOX_TITLE = "Velmora v1.0"


class SwayTest(unittest.TestCase):
    def setUp(self):
        self.desktop = window_managers.SwayDesktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def start(self, env_changes):
        clock = harness.Velmora(self.desktop, clock_ini=clock_ini(on_top=True))
        self.addCleanup(clock.stop)
        env = self.desktop.env
        env.update(env_changes)
        clock.environment = lambda: {k: v for k, v in env.items() if v is not None}
        clock.start_process()
        return clock

    def wait_for_box_and_clock(self, clock):
        def shown():
            if clock.process.poll() is not None:
                raise AssertionError(f"velmora ended with {clock.process.returncode}: "
                                     f"{clock.log()}")
            titles = self.desktop.window_titles()
            return titles if BOX_TITLE in titles and "Velmora v1.1" in titles else None
        titles = wait_until(shown, timeout=20, what="the clock and the error box")
        self.assertEqual(titles.count(BOX_TITLE), 1, f"the user is told more than once: {titles}")

    def test_through_xwayland_the_user_is_told_once_that_the_clock_cannot_be_placed(self):
        clock = self.start({})
        self.wait_for_box_and_clock(clock)
        # Both are X11 windows: the program chose its X11 platform.
        titles = {w.title for w in clock.windows()}
        self.assertLessEqual({BOX_TITLE, "Velmora v1.1"}, titles)

    def test_without_an_x_display_the_user_is_told_too(self):
        clock = self.start({"DISPLAY": None})
        self.wait_for_box_and_clock(clock)


if __name__ == "__main__":
    unittest.main()
