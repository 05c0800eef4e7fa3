"""An installed tree on a real desktop: run from a temporary prefix by a user, the clock keeps
its settings and finds the user's skins in that user's folders, and never writes the prefix."""

import json
import os
import re
import struct
import subprocess
import unittest

import harness
from harness import wait_until

SETTINGS_TITLE = "Настройки"
ERROR_TITLE = "Velmora v1.0"
APP_ID = "org.velmora.velmora"
INSTALLED_SKINS = ["Classic.bmp", "Midnight.bmp", "Ring.bmp", "Roman.bmp", "Station.bmp"]

# Dialog-relative points: the first entry of the skin list, «Можно двигать часы», «Принять»
# and «AutoRun ON».
FIRST_SKIN = (246, 158)
MOVABLE_BOX = (22, 176)
ACCEPT_BUTTON = (144, 267)
AUTORUN_ON_BUTTON = (60, 215)

# User skins in colours that no shipped skin, hand or desktop has.
USER_CLASSIC = (0x21, 0x96, 0xD3)
USER_ZEBRA = (0xD8, 0x8A, 0x1C)

# Root runs the clock as nobody to see what an unprivileged user sees; anyone else is that user
# already, and cannot change to another.
AS_ROOT = os.geteuid() == 0
UNPRIVILEGED = "nobody" if AS_ROOT else None


# The autostart entry as GLib, which session managers read it with, sees it: the program it
# starts, and whether it is there to start. Run by Debian's own interpreter, for which
# python3-gi is built.
GLIB_READS_ENTRY = r"""
import json, sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
keys = GLib.KeyFile()
keys.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)
group = GLib.KEY_FILE_DESKTOP_GROUP
try:
    started = Gio.DesktopAppInfo.new_from_filename(sys.argv[1]) is not None
except TypeError:  # GLib refused the entry: no such program to start
    started = False
print(json.dumps({"try_exec": keys.get_string(group, "TryExec"),
                  "exec": GLib.shell_parse_argv(keys.get_string(group, "Exec"))[1],
                  "started": started}))
"""


def glib_reads_entry(path):
    answer = subprocess.run(["/usr/bin/python3", "-c", GLIB_READS_ENTRY, path], check=True,
                            capture_output=True, text=True, timeout=60)
    return json.loads(answer.stdout)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def launcher_key(path, key):
    """A key's value in the [Desktop Entry] group of a desktop file, or None."""
    group = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and line.startswith(key + "="):
                return line[len(key) + 1:]
    return None


class InstalledTreeTest(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        self.prefix = os.path.join(self.desktop.tmp, "prefix")
        harness.install(self.prefix)
        self.installed = harness.tree_snapshot(self.prefix)

    def assertPrefixUntouched(self):
        self.assertEqual(harness.tree_snapshot(self.prefix), self.installed,
                         "a file under the prefix changed")

    def clock_for(self, home):
        return self.keep_stopped(harness.InstalledVelmora(self.desktop, self.prefix, home))

    def open_settings(self, clock):
        clock.choose_from_menu(1)
        return clock.wait_window(lambda w: w.title == SETTINGS_TITLE and not w.override_redirect,
                                 what="the settings dialog")

    def click(self, window, point):
        self.desktop.click(window.x + point[0], window.y + point[1])

    def face_shows(self, clock, colour):
        """Whether most of the clock's face on the screen has the colour."""
        shot = self.desktop.window_capture(clock.info())
        return shot.count(colour) > shot.width * shot.height // 2

    def accept(self, clock, dialog):
        self.click(dialog, ACCEPT_BUTTON)
        wait_until(lambda: not any(w.title == SETTINGS_TITLE for w in clock.windows()),
                   timeout=5, what="the dialog to close")

    def close(self, clock):
        self.desktop.close_request(clock.window)
        self.assertEqual(clock.wait_exit(), 0)

    def test_the_tree_holds_program_skins_launcher_icons_metadata_and_manual(self):
        share = os.path.join(self.prefix, "share")
        program = os.path.join(self.prefix, "bin", "velmora")
        self.assertTrue(os.access(program, os.X_OK))
        # Its libraries come from the system's folders alone, never from beside the program.
        dynamic = subprocess.run(["readelf", "-d", program], check=True, capture_output=True,
                                 text=True, timeout=60).stdout
        self.assertIn("(NEEDED)", dynamic)
        self.assertNotRegex(dynamic, r"\((RPATH|RUNPATH)\)")
        self.assertEqual(sorted(os.listdir(os.path.join(share, "velmora", "Skins"))),
                         INSTALLED_SKINS)
        for path in [f"applications/{APP_ID}.desktop", f"metainfo/{APP_ID}.metainfo.xml",
                     f"icons/hicolor/scalable/apps/{APP_ID}.svg", "man/man1/velmora.1.gz"]:
            self.assertTrue(os.path.isfile(os.path.join(share, path)), path)
        for size in (16, 24, 32, 48, 64, 128, 256):
            icon = os.path.join(share, f"icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
            self.assertEqual(png_size(icon), (size, size))

    def run_as(self, user):
        """A first start, the skin list, a drag and a close, by one user in a fresh home."""
        home = harness.UserHome(self.desktop, user)
        home.mkdir(home.skins)
        harness.write_bmp(os.path.join(home.skins, "Classic.bmp"), 64, USER_CLASSIC)
        harness.write_bmp(os.path.join(home.skins, "Zebra.bmp"), 64, USER_ZEBRA)

        clock = self.clock_for(home).start()
        self.assertEqual(clock.info().geometry, (100, 100, 225, 225))
        lines = clock.read_clock_ini()
        self.assertEqual(lines, [b"100", b"100", b"225", b"clBlack", b"clBlack", b"clRed",
                                 b"-1", b"-1", b"0", b"Classic.bmp"])
        self.assertEqual(os.stat(home.ini_path).st_uid, home.uid)
        # The default names Classic.bmp, and the user's Classic.bmp is the one shown.
        self.assertTrue(self.face_shows(clock, USER_CLASSIC), "the user's Classic.bmp not shown")

        # Sorted, the list is the installed skins and the user's Zebra.bmp, each name once: five
        # steps down from the first entry reach the last one.
        dialog = self.open_settings(clock)
        # The launcher names the windows' class: a task list or window switcher shows the
        # dialog under the launcher's name and icon, not as an unknown program.
        wm_class = re.findall(r'"([^"]*)"', self.desktop.property(dialog.id, "WM_CLASS"))
        self.assertIn(launcher_key(os.path.join(self.prefix, "share", "applications",
                                                f"{APP_ID}.desktop"), "StartupWMClass"),
                      wm_class)
        self.click(dialog, MOVABLE_BOX)
        self.click(dialog, FIRST_SKIN)
        self.desktop.key(*["Down"] * 5)
        wait_until(lambda: self.face_shows(clock, USER_ZEBRA), timeout=5,
                   what="the user's Zebra.bmp on the clock")
        self.click(dialog, AUTORUN_ON_BUTTON)
        self.accept(clock, dialog)
        lines = clock.read_clock_ini()
        self.assertEqual((lines[7], lines[9]), (b"0", b"Zebra.bmp"))

        # Autostart starts the installed executable.
        executable = os.path.join(self.prefix, "bin", "velmora")
        entry = os.path.join(home.config, "autostart", "Velmora.desktop")
        self.assertEqual(glib_reads_entry(entry),
                         {"try_exec": executable, "exec": [executable], "started": True})

        centre = (clock.info().x + 112, clock.info().y + 112)
        self.desktop.drag(centre, (centre[0] + 120, centre[1] + 80))
        wait_until(lambda: (clock.info().x, clock.info().y) == (220, 180), timeout=5,
                   what="the clock at its new place")
        self.close(clock)
        self.assertEqual(clock.read_clock_ini()[:2], [b"220", b"180"])
        self.assertPrefixUntouched()

        # Once the program is removed, its entry starts nothing.
        os.rename(executable, executable + ".removed")
        self.assertFalse(glib_reads_entry(entry)["started"])

    def test_an_unprivileged_user_keeps_everything_in_the_home_and_never_writes_the_prefix(self):
        self.run_as(UNPRIVILEGED)

    @unittest.skipUnless(AS_ROOT, "the tests run as an ordinary user: the root run is left out")
    def test_root_too_leaves_the_prefix_untouched(self):
        self.run_as(None)

    def test_an_unwritable_configuration_folder_shows_the_error_box_and_keeps_the_clock(self):
        home = harness.UserHome(self.desktop, UNPRIVILEGED)
        home.mkdir(home.config, 0o555)

        # The first start cannot write its default file.
        clock = self.clock_for(home).start_past_error_box()

        self.desktop.close_request(clock.window)
        box = clock.wait_window(lambda w: w.title == ERROR_TITLE, what="the error box on close")
        self.desktop.key("Return")
        wait_until(lambda: not any(w.id == box.id for w in clock.windows()), timeout=5,
                   what="the box to close")
        self.assertIsNone(clock.process.poll(), "a failed save closed the program")
        self.assertTrue(clock.info().viewable)

        # Once the folder can be written, the next close saves and ends the program.
        os.chmod(home.config, 0o755)
        self.close(clock)
        self.assertEqual(len(clock.read_clock_ini()), 10)
        self.assertPrefixUntouched()

    def test_a_user_skin_folder_that_is_a_file_or_unreadable_leaves_the_installed_skins(self):
        for kind in ("unreadable", "file"):
            with self.subTest(kind):
                home = harness.UserHome(self.desktop, UNPRIVILEGED)
                if kind == "file":
                    home.mkdir(os.path.dirname(home.skins))
                    harness.write_bmp(home.skins, 64, USER_ZEBRA)
                else:
                    home.mkdir(home.skins)
                    harness.write_bmp(os.path.join(home.skins, "Zebra.bmp"), 64, USER_ZEBRA)
                    os.chmod(home.skins, 0)

                clock = self.clock_for(home).start()
                self.assertEqual(clock.read_clock_ini()[9], b"Classic.bmp")
                dialog = self.open_settings(clock)
                self.click(dialog, FIRST_SKIN)
                self.desktop.key("End")
                self.accept(clock, dialog)
                self.assertEqual(clock.read_clock_ini()[9], INSTALLED_SKINS[-1].encode())
                self.assertFalse(any(w.title == ERROR_TITLE for w in clock.windows()))
                self.close(clock)
        self.assertPrefixUntouched()


if __name__ == "__main__":
    unittest.main()
