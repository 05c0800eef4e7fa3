"""Several clocks on one desktop: each with its own file, window and place, one process per
clock, and a clock in another time zone showing that zone's time."""

import json
import os
import subprocess
import tempfile
import unittest

import harness
from harness import clock_ini, wait_until

from test_frames import full_paints
from test_installed import glib_reads_entry

TITLE = "Velmora v1.1"
SETTINGS_TITLE = "Настройки"
# Dialog-relative point on «AutoRun ON».
AUTORUN_ON_BUTTON = (60, 215)


class NewClock(harness.Velmora):
    """The launcher's action: velmora --new-clock, from the same copy as another clock."""

    def __init__(self, desktop, beside):
        ClockOf.__init__(self, desktop, beside, "")

    def command(self):
        return [self.executable, "--new-clock"]


class ClockOf(harness.Velmora):
    """A named clock run from the same copy of the install folder as another clock."""

    def __init__(self, desktop, beside, name, ini=None, fake_time=None):
        self.desktop = desktop
        # The log goes apart; the executable, and so the settings folder, is the other's.
        self.folder = tempfile.mkdtemp(prefix="log-", dir=desktop.tmp)
        self.executable = beside.executable
        self.name = name
        self.ini_path = os.path.join(beside.folder, f"clock-{name}.ini")
        if ini is not None:
            with open(self.ini_path, "wb") as f:
                f.write(ini)
        self.fake_time = fake_time
        self.process = None
        self.window = None
        self._log = None

    def command(self):
        return [self.executable, "--clock", self.name]


def file_bytes(path):
    with open(path, "rb") as f:
        return f.read()


class SeveralClocksTest(harness.DesktopTestCase):
    def start_clock(self, beside, name, ini=None, fake_time=None):
        clock = self.keep_stopped(ClockOf(self.desktop, beside, name, ini, fake_time))
        return clock.start()

    def titled(self, title):
        """The viewable top-level windows with that title, of any process."""
        out = self.desktop.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$",
                               check=False)
        return [int(line) for line in out.split()]

    def test_named_clocks_and_the_default_keep_apart_and_each_runs_once(self):
        default = self.start_velmora(clock_ini(left=40, top=40))
        tokyo = self.start_clock(default, "Tokyo", clock_ini(left=400, top=40))
        berlin = self.start_clock(default, "Berlin", clock_ini(left=40, top=400, size=150))
        clocks = {"": default, "Tokyo": tokyo, "Berlin": berlin}
        places = {"": (40, 40, 225, 225), "Tokyo": (400, 40, 225, 225),
                  "Berlin": (40, 400, 150, 150)}
        for name, clock in clocks.items():
            self.assertEqual(clock.info().geometry, places[name], name)
            self.assertEqual(clock.info().title, f"{TITLE} — {name}" if name else TITLE)

        # A drag and a close of one clock write its file alone.
        others = {name: file_bytes(clock.ini_path) for name, clock in clocks.items()
                  if name != "Tokyo"}
        centre = (400 + 112, 40 + 112)
        self.desktop.drag(centre, (centre[0] + 100, centre[1] + 60))
        wait_until(lambda: (tokyo.info().x, tokyo.info().y) == (500, 100), timeout=5,
                   what="the Tokyo clock at its new place")
        self.desktop.close_request(tokyo.window)
        self.assertEqual(tokyo.wait_exit(), 0)
        self.assertEqual(tokyo.read_clock_ini()[:2], [b"500", b"100"])
        for name, content in others.items():
            self.assertEqual(file_bytes(clocks[name].ini_path), content, name or "default")
        self.assertEqual((default.info().x, default.info().y), (40, 40))
        self.assertEqual((berlin.info().x, berlin.info().y), (40, 400))

        # A second start of a running clock says so, ends at once, and opens no window.
        for name in ["Berlin", ""]:
            command = [default.executable] + (["--clock", name] if name else [])
            second = subprocess.run(command, env=self.desktop.env, capture_output=True,
                                    text=True, timeout=30 * harness.TIMEOUT_SCALE)
            self.assertEqual(second.returncode, 0, second.stderr)
            self.assertEqual(len(second.stdout.splitlines()), 1, second.stdout)
            self.assertIn("already running", second.stdout)
            self.assertEqual(len(self.titled(f"{TITLE} — {name}" if name else TITLE)), 1)
        # The closed clock starts again where it was left.
        again = self.start_clock(default, "Tokyo")
        self.assertEqual(again.info().geometry, (500, 100, 225, 225))

    def test_a_tokyo_clock_at_a_frozen_time_shows_the_time_in_tokyo(self):
        skin = harness.skin_names()[0]
        anchor = self.keep_stopped(harness.Velmora(self.desktop))
        ini = clock_ini(left=100, top=100, skin=skin) + b"Asia/Tokyo\r\n"
        # 01:02:03 in UTC, which the program's own zone is, is 10:02:03 in Tokyo.
        clock = self.keep_stopped(ClockOf(self.desktop, anchor, "Tokyo", ini,
                                          fake_time="2026-12-25 01:02:03"))
        expected, local = full_paints(skin, 225, self.desktop.root_colour,
                                      ["10:02:03", "01:02:03"])
        self.assertNotEqual(expected, local)
        clock.start_process()
        clock.wait_mapped()
        self.assertEqual(clock.info().title, f"{TITLE} — Tokyo")
        # From the first frame on, before a tick could mend a wrong one: shots taken as soon as
        # the window maps.
        for shot_number in range(5):
            shot = self.desktop.window_capture(clock.info())
            if shot._data != expected:
                wrong = lambda paint: sum(1 for i in range(0, len(paint), 3)
                                          if paint[i:i + 3] != shot._data[i:i + 3])
                self.fail(f"shot {shot_number + 1} after the map is no full paint of 10:02:03: "
                          f"{wrong(expected)} pixels differ from it, {wrong(local)} from the "
                          "local 01:02:03")
        self.desktop.close_request(clock.window)
        self.assertEqual(clock.wait_exit(), 0)
        self.assertEqual(clock.read_clock_ini()[9:], [skin.encode(), b"Asia/Tokyo"])

    def test_new_clocks_open_apart_from_the_running_ones_and_on_the_screen(self):
        # Each a first start: the default clock at its place, then a new name and --new-clock.
        default = self.keep_stopped(harness.Velmora(self.desktop)).start()
        tokyo = self.keep_stopped(ClockOf(self.desktop, default, "Tokyo")).start()
        new = self.keep_stopped(NewClock(self.desktop, default)).start()
        self.assertEqual(new.info().title, f"{TITLE} — Clock 2")
        windows = {"default": default.info(), "Tokyo": tokyo.info(), "new": new.info()}
        self.assertEqual(windows["default"].geometry, (100, 100, 225, 225))
        width, height = self.desktop.screen
        for name, w in windows.items():
            self.assertTrue(0 <= w.x and w.x + w.width <= width and 0 <= w.y and
                            w.y + w.height <= height, f"{name} at {w.geometry} leaves the screen")
        names = list(windows)
        for i, a in enumerate(names):
            for b in names[i + 1:]:
                p, q = windows[a], windows[b]
                apart = p.x + p.width <= q.x or q.x + q.width <= p.x or \
                    p.y + p.height <= q.y or q.y + q.height <= p.y
                self.assertTrue(apart, f"{a} at {p.geometry} overlaps {b} at {q.geometry}")
        # Each new clock's file holds the place it took.
        new_file = os.path.join(default.folder, "clock-Clock 2.ini")
        for clock, path in [(tokyo, tokyo.ini_path), (new, new_file)]:
            info = clock.info()
            with open(path, "rb") as f:
                self.assertEqual(f.read().split(b"\r\n")[:3],
                                 [str(info.x).encode(), str(info.y).encode(), b"225"])

    def test_the_launchers_action_starts_the_next_free_clock_which_autostarts_as_itself(self):
        default = self.start_velmora(clock_ini(left=40, top=40))
        # A clock once made keeps its name: the next new one takes the one after it.
        with open(os.path.join(default.folder, "clock-Clock 2.ini"), "wb") as f:
            f.write(clock_ini(left=700, top=700))
        first = self.keep_stopped(NewClock(self.desktop, default)).start()
        second = self.keep_stopped(NewClock(self.desktop, default)).start()
        self.assertEqual(first.info().title, f"{TITLE} — Clock 3")
        self.assertEqual(second.info().title, f"{TITLE} — Clock 4")
        self.assertTrue(os.path.exists(os.path.join(default.folder, "clock-Clock 3.ini")))

        # Its hint shows on hover.
        info = second.info()
        self.desktop.mouse_move(info.x + 100, info.y + 100)
        self.desktop.mouse_move(info.x + 112, info.y + 112)
        wait_until(lambda: second.popup_menus(), timeout=15, what="the clock's tooltip")

        second.choose_from_menu(1)
        dialog = second.wait_window(lambda w: w.title == SETTINGS_TITLE, what="the dialog")
        self.desktop.click(dialog.x + AUTORUN_ON_BUTTON[0], dialog.y + AUTORUN_ON_BUTTON[1])
        autostart = os.path.join(self.desktop.xdg_config_home, "autostart")
        entry = os.path.join(autostart, "Velmora-Clock 4.desktop")
        wait_until(lambda: os.path.exists(entry), timeout=5, what="the autostart entry")
        self.assertEqual(glib_reads_entry(entry),
                         {"try_exec": default.executable, "started": True,
                          "exec": [default.executable, "--clock", "Clock 4"]})
        self.assertEqual(os.listdir(autostart), ["Velmora-Clock 4.desktop"])


# The launcher's actions as GLib, which desktops read launchers with, sees them.
GLIB_READS_ACTIONS = r"""
import json, sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import GLib
keys = GLib.KeyFile()
keys.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
actions = keys.get_string_list(GLib.KEY_FILE_DESKTOP_GROUP, "Actions")
print(json.dumps({a: GLib.shell_parse_argv(keys.get_string("Desktop Action " + a, "Exec"))[1]
                  for a in actions}))
"""


class LauncherTest(unittest.TestCase):
    def test_the_launcher_offers_another_clock(self):
        launcher = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                                "org.velmora.velmora.desktop")
        answer = subprocess.run(["/usr/bin/python3", "-c", GLIB_READS_ACTIONS, launcher],
                                check=True, capture_output=True, text=True, timeout=60)
        self.assertEqual(json.loads(answer.stdout), {"new-clock": ["velmora", "--new-clock"]})


if __name__ == "__main__":
    unittest.main()
