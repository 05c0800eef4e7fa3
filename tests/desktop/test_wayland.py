"""The clock in Wayland sessions: under KWin and mutter (GNOME), which place it through
XWayland, and under sway and weston, headless, which cannot place it."""

import os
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

    def test_a_stale_display_left_from_another_session_is_passed_over(self):
        # A display number that no X server holds.
        stale = next(n for n in range(800, 900)
                     if not os.path.exists(f"/tmp/.X11-unix/X{n}") and
                     not os.path.exists(f"/tmp/.X{n}-lock"))
        clock = self.start({"DISPLAY": f":{stale}"})
        self.wait_for_box_and_clock(clock)


class WestonTest(unittest.TestCase):
    def test_through_xwayland_the_user_is_told_that_the_clock_cannot_be_placed(self):
        desktop = window_managers.WestonDesktop()
        self.addCleanup(desktop.stop)
        desktop.start()
        clock = harness.Velmora(desktop, clock_ini=clock_ini())
        self.addCleanup(clock.stop)
        clock.start_process()
        wait_until(lambda: {BOX_TITLE, "Velmora v1.1"} <= {w.title for w in clock.windows()},
                   timeout=20, what="the clock and the error box")


class XWaylandChecks:
    """What a compositor that places XWayland windows must show: its screen cannot be read
    from outside, so the checks read the X side."""

    desktop_class = None

    def setUp(self):
        self.desktop = self.desktop_class()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def test_placed_on_top_out_of_the_task_list_and_draggable(self):
        d = self.desktop
        clock = harness.Velmora(d, clock_ini=clock_ini(left=300, top=200, on_top=True))
        self.addCleanup(clock.stop)
        clock.start_process()
        clock.window = wait_until(clock._main_window, timeout=20, what="the clock window")
        self.assertEqual(clock.info().geometry, (300, 200, 225, 225), "not where clock.ini put it")
        wait_until(lambda: {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER",
                            "_NET_WM_STATE_ABOVE"} <= d.net_wm_state(clock.window),
                   timeout=5, what="the clock on top and out of the task list and pager")

        # A window opened over the clock and made active stays beneath it.
        d.spawn(["display", "-title", "cover", "-geometry", "400x400+250+150", "-size",
                 "400x400", "xc:#e0a010"])
        cover = wait_until(lambda: d.run("xdotool", "search", "--onlyvisible", "--name",
                                         "^cover$", check=False).split(),
                           timeout=15, what="the cover window")
        cover = int(cover[0])
        d.run("xdotool", "windowactivate", str(cover), check=False)
        wait_until(lambda: d.active_window() == cover, timeout=5, what="the cover active")
        stack = d.stacking()
        self.assertGreater(stack.index(clock.window), stack.index(cover),
                           "the active window lies above a clock that stays on top")

        d.drag((300 + 112, 200 + 112), (300 + 112 + 150, 200 + 112 + 100))
        wait_until(lambda: clock.info().geometry[:2] == (450, 300), timeout=5,
                   what=f"the clock dragged to (450, 300), at {clock.info().geometry[:2]}")


class KWinWaylandTest(XWaylandChecks, unittest.TestCase):
    desktop_class = window_managers.KWinWaylandDesktop


class MutterWaylandTest(XWaylandChecks, unittest.TestCase):
    desktop_class = window_managers.MutterWaylandDesktop


if __name__ == "__main__":
    unittest.main()
