"""Closing never loses the settings nor traps the user: a close before the window manager has
placed the clock, a termination signal with the settings dialog open, an unwritable home and
a clock.ini that is a folder."""

import os
import signal
import sys
import unittest

import harness
from harness import clock_ini, wait_until

SETTINGS_TITLE = "Настройки"
ERROR_TITLE = "Velmora v1.0"
NOT_SAVED = "the settings were not saved"


class UnplacedDesktop(harness.Desktop):
    """A desktop whose window manager frames each window at 0,0 and never places it."""

    def start_window_manager(self):
        ready = os.path.join(self.tmp, "unplaced-wm-ready")
        self.framed = os.path.join(self.tmp, "unplaced-wm-framed")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "unplaced_wm.py")
        self.wm = self.spawn([sys.executable, script, self.display, ready, self.framed])

        def started():
            if self.wm.poll() is not None:
                raise AssertionError(f"the window manager ended with {self.wm.returncode}")
            return os.path.exists(ready)
        wait_until(started, timeout=10, what="the window manager")


class EarlyCloseTest(harness.DesktopTestCase):
    def setUp(self):
        self.desktop = UnplacedDesktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def test_a_close_before_the_window_is_placed_saves_the_place_the_clock_asked_for(self):
        clock = self.keep_stopped(harness.Velmora(self.desktop, clock_ini(left=300, top=200)))
        clock.start_process()
        # The clock's window now lies in a frame at 0,0, as it does for a moment under any
        # window manager that reparents.
        wait_until(lambda: os.path.exists(self.desktop.framed), timeout=15,
                   what="the window manager to frame the clock")
        clock.process.send_signal(signal.SIGTERM)
        self.assertEqual(clock.wait_exit(), 0, clock.log())
        self.assertEqual(clock.read_clock_ini()[:2], [b"300", b"200"])


class SignalWithDialogTest(harness.DesktopTestCase):
    def test_a_signal_drops_what_the_open_dialog_changed_and_ends_as_exit_does(self):
        for name in ("SIGTERM", "SIGHUP", "SIGINT"):
            with self.subTest(name):
                clock = self.start_velmora(clock_ini(left=60, top=70, size=225))
                clock.choose_from_menu(1)
                clock.wait_window(lambda w: w.title == SETTINGS_TITLE and not w.override_redirect,
                                  what="the settings dialog")
                # The slider has the focus: the clock grows at once, and nobody accepts it.
                self.desktop.key("Right", "Right", "Right")
                wait_until(lambda: clock.info().width == 228, timeout=5,
                           what="the clock to grow")
                os.utime(clock.ini_path, ns=(0, 0))
                clock.process.send_signal(getattr(signal, name))
                self.assertEqual(clock.wait_exit(), 0, clock.log())
                self.assertNotEqual(clock.ini_mtime(), 0, "the close did not save")
                self.assertEqual(clock.read_clock_ini()[:3], [b"60", b"70", b"225"])


class NobodyTrappedTest(harness.DesktopTestCase):
    """Every way out works once its error has been shown."""

    def close_box(self, clock, what):
        box = clock.wait_window(lambda w: w.title == ERROR_TITLE, what=what)
        self.desktop.key("Return")
        wait_until(lambda: not any(w.id == box.id for w in clock.windows()), timeout=5,
                   what="the error box to close")

    def dialog_open(self, clock):
        return any(w.title == SETTINGS_TITLE and not w.override_redirect
                   for w in clock.windows())

    def leave_dialog_and_exit(self, clock):
        """The settings dialog, Escape twice, the close twice: each shows its error box, and
        the second of each gets through."""
        clock.choose_from_menu(1)
        self.close_box(clock, "the opening's error box")
        wait_until(lambda: self.dialog_open(clock), timeout=5, what="the settings dialog")
        self.desktop.key("Escape")
        self.close_box(clock, "the cancel's error box")
        self.assertTrue(self.dialog_open(clock), "the first refusal closed the dialog")
        self.desktop.key("Escape")
        self.close_box(clock, "the second cancel's error box")
        wait_until(lambda: not self.dialog_open(clock), timeout=5, what="the dialog to close")

        self.desktop.close_request(clock.window)
        self.close_box(clock, "the failed save's error box")
        self.assertIsNone(clock.process.poll(), "the first failed save closed the program")
        self.desktop.close_request(clock.window)
        self.close_box(clock, "the box that says the settings were not saved")
        self.assertEqual(clock.wait_exit(), 0)

    def signal_ends(self, clock):
        """SIGTERM ends the program after one try at saving, and says so on standard error."""
        clock.process.send_signal(signal.SIGTERM)
        self.assertEqual(clock.wait_exit(), 0, clock.log())
        self.assertIn(NOT_SAVED, clock.log())

    def signal_over_error_box(self, clock):
        """A signal while the failed save's error box is up ends the program all the same."""
        self.desktop.close_request(clock.window)
        clock.wait_window(lambda w: w.title == ERROR_TITLE, what="the failed save's error box")
        self.signal_ends(clock)

    def unwritable_home(self):
        # Closed to its user, so no configuration folder can be made there: as root, nobody's
        # home owned by root (root itself ignores the mode); else the tester's own, read-only.
        if os.geteuid() == 0:
            home = harness.UserHome(self.desktop, "nobody")
            os.chown(home.path, 0, 0)
        else:
            home = harness.UserHome(self.desktop)
        os.chmod(home.path, 0o555)
        return home

    def test_an_unwritable_home_can_be_left_by_every_way(self):
        prefix = os.path.join(self.desktop.tmp, "prefix")
        harness.install(prefix)
        clock = self.keep_stopped(harness.InstalledVelmora(self.desktop, prefix,
                                                           self.unwritable_home()))
        clock.start_past_error_box()
        self.leave_dialog_and_exit(clock)
        self.assertFalse(os.path.exists(clock.ini_path))

        clock = self.keep_stopped(harness.InstalledVelmora(self.desktop, prefix,
                                                           self.unwritable_home()))
        clock.start_past_error_box()
        clock.choose_from_menu(1)
        self.close_box(clock, "the opening's error box")
        wait_until(lambda: self.dialog_open(clock), timeout=5, what="the settings dialog")
        self.signal_ends(clock)

    def test_a_clock_ini_that_is_a_folder_can_be_left_by_every_way(self):
        for leave in (self.leave_dialog_and_exit, self.signal_ends, self.signal_over_error_box):
            with self.subTest(leave.__name__):
                clock = harness.Velmora(self.desktop)
                self.keep_stopped(clock)
                os.mkdir(clock.ini_path)
                clock.start_past_error_box()
                leave(clock)
                self.assertTrue(os.path.isdir(clock.ini_path))


if __name__ == "__main__":
    unittest.main()
