"""The clock in Wayland sessions: under KWin and mutter (GNOME), which place it through
XWayland; under sway, headless, as a layer-shell surface of its own Wayland connection; and
under weston, which cannot place it.

The sway cases run sway, the clock and every client as nobody, read the screen with grim and
drive the pointer with tests/virtual_pointer (built beside the tests) and the keys with wtype:
ctest --preset desktops -R SwayLayerShell. WestonX11Test runs weston on its X11 backend in an
Xvfb, whose screen it reads and whose pointer weston takes as its own.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import unittest

import harness
import test_hidpi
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


NOBODY = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--pdeathsig",
          "TERM"]
TIME = "10:08:37"


def full_paint(size, key_as, skin="Classic.bmp"):
    tool = os.path.join(harness.build_dir(), "tools", "render_face")
    skin_path = os.path.join(harness.build_dir(), "Skins", skin)
    out = subprocess.run([tool, skin_path, str(size), "%02x%02x%02x" % key_as, TIME],
                         capture_output=True, check=True, timeout=60).stdout
    return harness.Image.from_ppm(out)


class LayerShellSession(window_managers.SwayDesktop):
    """Headless sway whose clients run as nobody: the screen through grim, the pointer through
    a virtual pointer, the keys through wtype."""

    def start(self):
        super().start()
        # sway's XWayland takes root's clients; the clock and its dialogs are nobody's.
        self.run("xhost", "+si:localuser:nobody")
        self.home = os.path.join(self.tmp, "nobody-home")
        os.makedirs(self.home)
        shutil.chown(self.home, "nobody", "nogroup")
        # Commands on its standard input, so not through spawn().
        self.pointer = subprocess.Popen(
            NOBODY + [os.path.join(harness.build_dir(), "tests", "virtual_pointer"),
                      str(self.screen[0]), str(self.screen[1])],
            env=self.client_env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        return self

    def stop(self):
        if getattr(self, "pointer", None):
            harness.stop_process(self.pointer)
            self.pointer.stdin.close()
            self.pointer.stdout.close()
        super().stop()

    def client_env(self):
        env = {k: v for k, v in self.env.items() if v is not None}
        env.update({"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime,
                    "XDG_CONFIG_HOME": os.path.join(self.home, ".config")})
        env.pop("XAUTHORITY", None)
        return env

    def point(self, command):
        self.pointer.stdin.write(command + "\n")
        self.pointer.stdin.flush()
        answer = self.pointer.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError(f"the virtual pointer answered {answer!r} to {command!r}")

    def arrive(self, x, y):
        """The pointer to x, y as a hand brings it, in more than one motion: sway 1.7 may
        give a press that follows a single jump from afar to another surface."""
        self.point("move %d %d" % (x - 1, y - 1))
        self.point("move %d %d" % (x, y))

    def grab(self, x, y, width, height):
        """What sway shows in the rectangle."""
        out = subprocess.run(["grim", "-t", "ppm", "-g", f"{x},{y} {width}x{height}", "-"],
                             env=self.client_env(), capture_output=True, check=True,
                             timeout=20 * harness.TIMEOUT_SCALE).stdout
        return harness.Image.from_ppm(out)

    def keys(self, *names):
        """Types the keys through one virtual keyboard. The headless seat has no keyboard
        until it comes, and the menu's surface takes the keyboard focus only then: the keys
        wait a moment for it."""
        argv = NOBODY + ["wtype", "-s", "300"]
        for name in names:
            argv += ["-k", name, "-s", "100"]
        subprocess.run(argv, env=self.client_env(), check=True, capture_output=True,
                       timeout=10 * harness.TIMEOUT_SCALE)

    def tree(self):
        out = subprocess.run(["swaymsg", "-s", self.ipc_socket, "-t", "get_tree", "-r"],
                             capture_output=True, timeout=10, check=True).stdout
        return out.decode()

    def focused(self, title):
        """Whether the window of that title has the keyboard focus."""
        found = []

        def walk(node):
            if node.get("name") == title and node.get("focused"):
                found.append(node)
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.tree()))
        return bool(found)

    def window_rect(self, title_start):
        """Where sway shows the window whose title starts so, its title bar included, or
        None."""
        found = []

        def walk(node):
            if (node.get("name") or "").startswith(title_start):
                r = node["rect"]
                bar = (node.get("deco_rect") or {}).get("height", 0)
                found.append((r["x"], r["y"] - bar, r["width"], r["height"] + bar))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.tree()))
        return found[0] if found else None


class NobodysClock(harness.Velmora):
    """The clock as nobody, its wall clock frozen at TIME."""

    def __init__(self, desktop, **kwargs):
        super().__init__(desktop, **kwargs)
        for root, dirs, files in os.walk(self.folder):
            for name in dirs + files:
                shutil.chown(os.path.join(root, name), "nobody", "nogroup")
        shutil.chown(self.folder, "nobody", "nogroup")

    def environment(self):
        return self.desktop.client_env()

    def command(self):
        # libfaketime is preloaded into the clock alone: under setpriv, still root, it would
        # make shared memory that nobody cannot open.
        faked = ["LD_PRELOAD=" + ":".join(harness.sanitizer_runtimes(self.executable) +
                                          [harness.FAKETIME_LIBRARY]),
                 f"FAKETIME=2024-03-05 {TIME}", "FAKETIME_DONT_FAKE_MONOTONIC=1",
                 "FAKETIME_NO_CACHE=1", "TZ=UTC"]
        return NOBODY + ["env"] + faked + [self.executable]


LEFT, TOP, SIZE = 300, 200, 225
# On the settings dialog, as Qt lays it out: «Принять».
ACCEPT_AT = (144, 267)


class LayerShellCase(unittest.TestCase):
    """A case on headless sway with the clock as nobody's."""

    LEFT, TOP, SIZE = LEFT, TOP, SIZE

    def setUp(self):
        self.desktop = LayerShellSession()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def start_clock(self, on_top=True, left=LEFT, top=TOP):
        clock = NobodysClock(self.desktop,
                             clock_ini=clock_ini(left=left, top=top, on_top=on_top,
                                                 skin="Classic.bmp"))
        self.addCleanup(clock.stop)
        clock.start_process()
        return clock

    def wait_shown_at(self, clock, left, top, key_as):
        """Waits until the screen at left, top is the full paint of the clock."""
        expected = full_paint(self.SIZE, key_as)
        last = []

        def shown():
            if clock.process.poll() is not None:
                raise AssertionError(f"velmora ended with {clock.process.returncode}: "
                                     f"{clock.log()}")
            shot = self.desktop.grab(left, top, self.SIZE, self.SIZE)
            last[:] = [shot]
            return shot._data[:len(expected._data)] == expected._data
        try:
            wait_until(shown, timeout=20, what=f"the clock's full paint at {left}, {top}")
        except AssertionError:
            # VELMORA_DUMP=FILE keeps the last picture read there, a PPM, for a look at it.
            if os.environ.get("VELMORA_DUMP") and last:
                with open(os.environ["VELMORA_DUMP"], "wb") as f:
                    f.write(b"P6 %d %d 255\n" % (self.SIZE, self.SIZE) + last[0]._data)
            differ = sum(1 for y in range(self.SIZE) for x in range(self.SIZE)
                         if last and last[0].pixel(x, y) != expected.pixel(x, y))
            raise AssertionError(f"the screen at {left}, {top} differs from the clock's full "
                                 f"paint in {differ} pixels; log: {clock.log()!r}") from None

    def background(self):
        return self.desktop.grab(0, 0, 1, 1).pixel(0, 0)


class SwayLayerShellTest(LayerShellCase):
    """The clock on sway's layer shell: placed, on top or below, out of the window tree."""

    def check_layer(self, on_top):
        """The clock at its place, out of sway's tree, and above or below a tiled window
        opened after it."""
        cover_colour = (0xe0, 0xa0, 0x10)
        clock = self.start_clock(on_top=on_top)
        self.wait_shown_at(clock, self.LEFT, self.TOP, self.background())
        self.assertNotIn("Velmora", self.desktop.tree(),
                         "the clock or a box of its is in sway's window tree")
        self.desktop.spawn(NOBODY + ["display", "-title", "cover", "-size", "600x600",
                                     "xc:#%02x%02x%02x" % cover_colour],
                           env=self.desktop.client_env())
        wait_until(lambda: '"cover"' in self.desktop.tree(), timeout=20,
                   what="the tiled cover window")
        # The tiled window fills the output, the clock's place too; what shows through the
        # clock's key pixels is its colour.
        beside = (self.LEFT - 20, self.TOP + 100)
        wait_until(lambda: self.desktop.grab(*beside, 1, 1).pixel(0, 0) == cover_colour,
                   timeout=20, what="the tiled cover window beside the clock")
        if on_top:
            self.wait_shown_at(clock, self.LEFT, self.TOP, cover_colour)
        else:
            covered = bytes(cover_colour) * (self.SIZE * self.SIZE)
            wait_until(lambda: self.desktop.grab(self.LEFT, self.TOP, self.SIZE,
                                                 self.SIZE)._data == covered,
                       timeout=10, what="the clock below the tiled window")

    def test_on_top_placed_above_a_tiled_window_and_out_of_the_window_tree(self):
        self.check_layer(on_top=True)

    def test_not_on_top_placed_below_a_tiled_window(self):
        self.check_layer(on_top=False)

    def drag_by_60_42(self, clock):
        background = self.background()
        self.wait_shown_at(clock, self.LEFT, self.TOP, background)
        # On the cap of the hands, an opaque pixel; the way in steps, as a hand moves.
        start = (self.LEFT + 112, self.TOP + 112)
        self.desktop.arrive(*start)
        self.desktop.point("press left")
        for step in range(1, 7):
            self.desktop.point("move %d %d" % (start[0] + 10 * step, start[1] + 7 * step))
        self.desktop.point("release left")
        return background

    def test_a_compositor_that_goes_away_ends_the_program_after_saving(self):
        clock = self.start_clock()
        background = self.drag_by_60_42(clock)
        self.desktop.point("move 5 5")
        self.wait_shown_at(clock, self.LEFT + 60, self.TOP + 42, background)
        harness.stop_process(self.desktop.sway)
        clock.process.wait(timeout=10 * harness.TIMEOUT_SCALE)
        self.assertEqual(clock.read_clock_ini()[:2],
                         [str(self.LEFT + 60).encode(), str(self.TOP + 42).encode()])
        self.assertEqual(clock.log().count("velmora: "), 1, clock.log())
        self.assertIn("the Wayland compositor has gone away", clock.log())

    def test_on_an_output_at_scale_2_composed_at_its_resolution(self):
        # sway scales by whole numbers; Qt takes the same ratio from QT_SCALE_FACTOR.
        subprocess.run(["swaymsg", "-s", self.desktop.ipc_socket, "output", "HEADLESS-1",
                        "scale", "2"], check=True, capture_output=True, timeout=10)
        clock = NobodysClock(self.desktop, clock_ini=clock_ini(left=self.LEFT, top=self.TOP,
                                                               on_top=True, skin="Classic.bmp"))
        self.addCleanup(clock.stop)
        base = clock.environment
        clock.environment = lambda: {**base(), "QT_SCALE_FACTOR": "2"}
        clock.start_process()
        # grim reads the output's own pixels: 450 of them for the 225 logical ones.
        expected = test_hidpi.full_paint("Classic.bmp", self.SIZE, 2, self.background(), TIME)
        wait_until(lambda: self.desktop.grab(self.LEFT, self.TOP, self.SIZE,
                                             self.SIZE)._data == expected._data,
                   timeout=20, what="the clock's full paint at 225@2 at its logical place")

    def test_at_the_output_scale_without_qt_being_told_and_again_on_another_output(self):
        # Qt's ratio on XWayland stays 1; the clock composes at its output's scale.
        background = self.background()
        sway = ["swaymsg", "-s", self.desktop.ipc_socket]
        subprocess.run(sway + ["output", "HEADLESS-1", "scale", "2"], check=True,
                       capture_output=True, timeout=10)
        clock = self.start_clock(left=100, top=50)
        at2 = test_hidpi.full_paint("Classic.bmp", self.SIZE, 2, background, TIME)
        wait_until(lambda: self.desktop.grab(100, 50, self.SIZE, self.SIZE)._data == at2._data,
                   timeout=20, what="the clock's full paint at 225@2 on the output at 2")
        # The output's scale changed under it.
        subprocess.run(sway + ["output", "HEADLESS-1", "scale", "1"], check=True,
                       capture_output=True, timeout=10)
        self.wait_shown_at(clock, 100, 50, background)
        harness.stop_process(clock.process)
        # Dragged from an output at 1 onto one at 2, it recomposes there.
        second = self.add_output()
        subprocess.run(sway + ["output", "HEADLESS-2", "resolution", "1600x1200", "scale", "2"],
                       check=True, capture_output=True, timeout=10)
        clock = self.drag_across(second, background)
        part = at2.crop(80, 0, 2 * (self.SIZE - 40), 2 * self.SIZE)
        wait_until(lambda: self.desktop.grab(second, 150, self.SIZE - 40,
                                             self.SIZE)._data == part._data,
                   timeout=20, what="the clock at 225@2 on the second output after the drag")

    def drag_across(self, second, background):
        """A clock on the first output near its right edge, dragged until its centre is on
        the second, whose left edge is given."""
        clock = self.start_clock(left=second - 240, top=150)
        self.wait_shown_at(clock, second - 240, 150, background)
        start = (second - 240 + 112, 150 + 112)
        self.desktop.arrive(*start)
        self.desktop.point("press left")
        for step in range(1, 9):
            self.desktop.point("move %d %d" % (start[0] + 25 * step, start[1]))
        self.desktop.point("release left")
        self.desktop.point("move 5 5")
        return clock

    def add_output(self):
        """A second headless output right of the first, 800 x 600; gives its left edge."""
        sway = ["swaymsg", "-s", self.desktop.ipc_socket]
        subprocess.run(sway + ["create_output"], check=True, capture_output=True, timeout=10)
        left = self.desktop.screen[0]
        # Both placed, or sway lays out the first after the one that has a place.
        subprocess.run(sway + ["output", "HEADLESS-1", "pos", "0", "0"], check=True,
                       capture_output=True, timeout=10)
        subprocess.run(sway + ["output", "HEADLESS-2", "resolution", "800x600", "pos",
                               str(left), "0"], check=True, capture_output=True, timeout=10)
        wait_until(lambda: subprocess.run(["grim", "-g", f"{left},0 1x1", "-"],
                                          env=self.desktop.client_env(),
                                          capture_output=True).returncode == 0,
                   timeout=10, what="the second output in the layout")
        # The pointer's absolute place counts over the whole layout.
        self.desktop.point(f"extent {left + 800} {self.desktop.screen[1]}")
        return left

    def test_on_the_output_that_holds_its_place_and_moved_onto_another_by_a_drag(self):
        second = self.add_output()
        background = self.background()
        # Stored on the second output.
        clock = self.start_clock(left=second + 200, top=150)
        self.wait_shown_at(clock, second + 200, 150, background)
        harness.stop_process(clock.process)
        clock = self.drag_across(second, background)
        # A layer surface lies on one output: the clock shows on the one its centre is on,
        # the strip of it left on the first is not drawn.
        part = full_paint(self.SIZE, background).crop(40, 0, self.SIZE - 40, self.SIZE)
        wait_until(lambda: self.desktop.grab(second, 150, self.SIZE - 40,
                                             self.SIZE)._data == part._data,
                   timeout=20, what="the clock on the second output after the drag")
        harness.stop_process(clock.process)
        self.assertEqual(clock.read_clock_ini()[:2], [str(second - 40).encode(), b"150"])

    def test_dragged_exactly_by_the_pointer_and_the_place_saved(self):
        clock = self.start_clock()
        background = self.drag_by_60_42(clock)
        # Out of the way: headless sway draws the pointer into the picture grim reads.
        self.desktop.point("move 5 5")
        self.wait_shown_at(clock, self.LEFT + 60, self.TOP + 42, background)
        # The place it left shows the desktop again.
        self.assertEqual(self.desktop.grab(self.LEFT + 10, self.TOP + 10, 1, 1).pixel(0, 0),
                         background)
        # A logout (SIGTERM) saves the place the drag left it at.
        clock.process.send_signal(signal.SIGTERM)
        clock.process.wait(timeout=10 * harness.TIMEOUT_SCALE)
        self.assertEqual(clock.read_clock_ini()[:2],
                         [str(self.LEFT + 60).encode(), str(self.TOP + 42).encode()])


    def test_the_hint_shows_below_the_clock_and_leaves_the_clock_whole(self):
        background = self.background()
        clock = NamedNobodysClock(self.desktop, clock_ini(left=self.LEFT, top=self.TOP,
                                                           on_top=True, skin="Classic.bmp"))
        self.addCleanup(clock.stop)
        clock.start_process()
        self.wait_shown_at(clock, self.LEFT, self.TOP, background)
        # The pointer rests on the face, off the hands.
        self.desktop.arrive(self.LEFT + 60, self.TOP + 60)
        below = (self.LEFT, self.TOP + self.SIZE, self.SIZE, 60)

        def hint_below():
            shot = self.desktop.grab(*below)
            return sum(shot.pixel(x, y) != background
                       for y in range(below[3]) for x in range(below[2])) > 200
        wait_until(hint_below, timeout=20, what="the hint below the clock")
        self.desktop.point("move 5 5")
        # The clock itself is whole: no hint lies on it.
        self.wait_shown_at(clock, self.LEFT, self.TOP, background)

# The menu's items, from its top: the middle of each row, as Qt lays it out in DejaVu Sans.
MENU_ROWS = {"Настройки": 10, "О программе": 32, "Exit": 56}
COVER = (0xe0, 0xa0, 0x10)


class SwayLayerShellMenuTest(LayerShellCase):
    """The clock's menu as a popup of its surface, and the dialogs it opens."""

    def setUp(self):
        super().setUp()
        self.clock = self.start_clock()
        self.wait_shown_at(self.clock, self.LEFT, self.TOP, self.background())
        # A tiled window fills the output beneath the clock, which stays on top.
        self.desktop.spawn(NOBODY + ["display", "-title", "cover", "-size", "600x600",
                                     "xc:#%02x%02x%02x" % COVER], env=self.desktop.client_env())
        wait_until(lambda: self.desktop.grab(self.LEFT - 20, self.TOP + 100, 1, 1).pixel(0, 0)
                   == COVER, timeout=20, what="the tiled cover window")
        self.wait_shown_at(self.clock, self.LEFT, self.TOP, COVER)
        # A focus that comes to the new window later would end the menu's grab.
        wait_until(lambda: self.desktop.focused("cover"), timeout=20, what="the cover focused")
        self.face = full_paint(self.SIZE, COVER)

    # The menu opens at the pointer, on the clock's cap.
    AT = (LEFT + 112, TOP + 112)
    MENU_AREA = (AT[0] + 2, AT[1] + 2, 100, 60)

    def menu_pixels_differ(self):
        x, y, w, h = self.MENU_AREA
        shot = self.desktop.grab(x, y, w, h)
        face = self.face.crop(x - self.LEFT, y - self.TOP, w, h)
        return sum(shot.pixel(i, j) != face.pixel(i, j) for j in range(h) for i in range(w))

    def open_menu(self):
        self.desktop.arrive(*self.AT)
        self.desktop.point("press right")
        self.desktop.point("release right")
        # Above the clock: most of its pixels there are the menu's.
        x, y, w, h = self.MENU_AREA
        try:
            wait_until(lambda: self.menu_pixels_differ() > w * h * 0.7, timeout=10,
                       what="the menu over the clock")
        except AssertionError as e:
            raise AssertionError(f"{e}; log: {self.clock.log()!r}") from None

    def choose_by_mouse(self, item):
        self.desktop.arrive(self.AT[0] + 40, self.AT[1] + MENU_ROWS[item])
        self.desktop.point("press left")
        self.desktop.point("release left")

    def wait_menu_closed(self):
        self.desktop.point("move 5 5")
        self.wait_shown_at(self.clock, self.LEFT, self.TOP, COVER)

    def wait_exit_saved(self):
        self.assertEqual(self.clock.process.wait(timeout=10 * harness.TIMEOUT_SCALE), 0)
        self.assertEqual(self.clock.read_clock_ini()[:2],
                         [str(self.LEFT).encode(), str(self.TOP).encode()])

    def test_escape_and_a_click_outside_close_the_menu(self):
        self.open_menu()
        self.desktop.keys("Escape")
        self.wait_menu_closed()
        self.open_menu()
        self.desktop.point("move 900 800")
        self.desktop.point("press left")
        self.desktop.point("release left")
        self.wait_menu_closed()

    def test_exit_by_mouse_saves_the_place(self):
        self.open_menu()
        self.choose_by_mouse("Exit")
        self.wait_exit_saved()

    def test_exit_by_keys_saves_the_place(self):
        self.open_menu()
        # Up from no item wraps to the last one.
        self.desktop.keys("Up", "Return")
        self.wait_exit_saved()

    def client_rect(self, title):
        """The dialog's own rectangle on the screen, without sway's frame, or None."""
        found = []

        def walk(node):
            if (node.get("name") or "").startswith(title):
                r, w = node["rect"], node["window_rect"]
                found.append((r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"]))
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(self.desktop.tree()))
        return found[0] if found else None

    def resize_by_keys(self, keys, new):
        """Moves the slider of the settings dialog by the keys and accepts: the clock is shown
        at the new size, and Exit keeps it."""
        old = self.SIZE
        self.open_menu()
        self.desktop.keys("Down", "Return")
        dialog = wait_until(lambda: self.client_rect("Настройки"), timeout=20,
                            what="the settings dialog")
        # The first opening gives the slider the focus; a step of one and a page of two.
        self.desktop.keys(*keys)
        self.desktop.arrive(dialog[0] + ACCEPT_AT[0], dialog[1] + ACCEPT_AT[1])
        self.desktop.point("press left")
        self.desktop.point("release left")
        wait_until(lambda: self.client_rect("Настройки") is None, timeout=20,
                   what="the settings dialog to close")
        self.desktop.point("move 5 5")
        # Back on top at the new size: its full paint, and where the old size reached past
        # the new one, the window beneath and nothing of the old picture.
        self.SIZE = new
        self.wait_shown_at(self.clock, self.LEFT, self.TOP, COVER)
        reach = max(old, new)
        shot = self.desktop.grab(self.LEFT, self.TOP, reach, reach)
        stale = [(x, y) for y in range(reach) for x in range(reach)
                 if (x >= new or y >= new) and shot.pixel(x, y) != COVER]
        self.assertEqual(stale, [], "pixels of the old size left beside the new one")
        self.face = full_paint(new, COVER)
        self.open_menu()
        self.choose_by_mouse("Exit")
        self.assertEqual(self.clock.process.wait(timeout=10 * harness.TIMEOUT_SCALE), 0)
        self.assertEqual(self.clock.read_clock_ini()[:3],
                         [str(self.LEFT).encode(), str(self.TOP).encode(), str(new).encode()])

    def test_the_slider_shrinks_the_shown_surface_and_accept_keeps_the_size(self):
        self.resize_by_keys(["Left"] * 4 + ["Page_Down"] * 5, self.SIZE - 14)

    def test_the_slider_grows_the_shown_surface_and_accept_keeps_the_size(self):
        self.resize_by_keys(["Page_Up"] * 10 + ["Right"], self.SIZE + 21)

    def check_dialog(self, title, open_it):
        """The dialog opens above the clock, which steps below the tiled window while it is
        open, and comes back on top once it has closed."""
        self.open_menu()
        open_it()
        rect = wait_until(lambda: self.desktop.window_rect(title), timeout=20,
                          what=f"the dialog {title!r}")
        clock_rect = (self.LEFT, self.TOP, self.SIZE, self.SIZE)

        def inside(x, y, r):
            return r[0] <= x < r[0] + r[2] and r[1] <= y < r[1] + r[3]
        self.desktop.point("move 5 5")

        def lowered():
            shot = self.desktop.grab(*clock_rect)

            for y in range(0, self.SIZE, 3):
                for x in range(0, self.SIZE, 3):
                    if inside(self.LEFT + x, self.TOP + y, rect):
                        continue
                    if shot.pixel(x, y) != COVER:
                        return False
            return True
        wait_until(lowered, timeout=10, what="the clock below the tiled window while "
                   f"{title!r} is open")
        # Where they overlap, the dialog shows.
        overlap_x = max(self.LEFT, rect[0])
        overlap_y = max(self.TOP, rect[1])
        if inside(overlap_x, overlap_y, clock_rect) and inside(overlap_x + 5, overlap_y + 5, rect):
            shot = self.desktop.grab(overlap_x + 5, overlap_y + 5, 1, 1).pixel(0, 0)
            self.assertNotEqual(shot, self.face.pixel(overlap_x + 5 - self.LEFT,
                                                      overlap_y + 5 - self.TOP))
        self.desktop.keys("Escape")
        wait_until(lambda: self.desktop.window_rect(title) is None, timeout=20,
                   what=f"the dialog {title!r} to close")
        self.wait_shown_at(self.clock, self.LEFT, self.TOP, COVER)

    def test_settings_by_keys_open_above_the_lowered_clock(self):
        self.check_dialog("Настройки", lambda: self.desktop.keys("Down", "Return"))

    def test_about_box_by_mouse_opens_above_the_lowered_clock(self):
        self.check_dialog("Velmora ", lambda: self.choose_by_mouse("О программе"))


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


class WestonOnXvfb(window_managers.WaylandSessionDesktop):
    """weston on its X11 backend, its output a window at the corner of an Xvfb screen: the
    screen is read there and the pointer driven there with xdotool, which weston takes as its
    own pointer's."""

    # Until weston runs, the Xvfb screen is set up through the common code.
    wayland_display = ""

    def start_window_manager(self):
        self.host = self.display
        self.runtime = os.path.join(self.tmp, "weston-runtime")
        os.makedirs(self.runtime, mode=0o700)
        log_path = os.path.join(self.tmp, "weston.log")
        with open(log_path, "wb") as log:
            self.weston = self.spawn(
                ["weston", "--backend=x11-backend.so", "--xwayland", "--socket=wayland-velmora",
                 "--width=1024", "--height=768"],
                env={"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp,
                     "XDG_RUNTIME_DIR": self.runtime, "DISPLAY": self.host},
                stdout=log, stderr=subprocess.STDOUT)

        def listening():
            if self.weston.poll() is not None:
                raise AssertionError(f"weston ended early with {self.weston.returncode}")
            with open(log_path, "rb") as f:
                found = re.search(rb"xserver listening on display (:\d+)", f.read())
            return found.group(1).decode() if found else None
        self.display = wait_until(listening, timeout=30, what="weston and its XWayland")
        self.wayland_display = os.path.join(self.runtime, "wayland-velmora")

    def host_env(self):
        env = {k: v for k, v in self.env.items() if v is not None}
        env["DISPLAY"] = self.host
        return env

    def host_run(self, *argv):
        subprocess.run(argv, env=self.host_env(), check=True,
                       capture_output=True, timeout=10 * harness.TIMEOUT_SCALE)

    def grab(self, x, y, width, height):
        """What weston shows in the rectangle of its output."""
        out = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                              f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
                             env=self.host_env(), capture_output=True,
                             check=True, timeout=20 * harness.TIMEOUT_SCALE).stdout
        return harness.Image.from_ppm(out)

    def move(self, x, y):
        self.host_run("xdotool", "mousemove", str(x), str(y))


class WestonX11Test(unittest.TestCase):
    """On weston the clock is placed at its stored place and dragged by weston's own move."""

    def test_placed_dragged_exactly_and_the_place_saved_on_exit(self):
        desktop = WestonOnXvfb()
        self.addCleanup(desktop.stop)
        desktop.start()
        # Below the centred message box.
        left, top = 60, 440
        clock = harness.Velmora(desktop, clock_ini=clock_ini(left=left, top=top,
                                                             skin="Classic.bmp"),
                                fake_time=f"2024-03-05 {TIME}")
        self.addCleanup(clock.stop)
        # What the clock asks of weston's window manager; the clock's own windows' creation
        # there shows that xev listens.
        asks_path = os.path.join(desktop.tmp, "root-messages.log")
        with open(asks_path, "wb") as asks:
            desktop.spawn(["stdbuf", "-oL", "xev", "-root", "-event", "substructure"],
                          stdout=asks)
        clock.start_process()
        # weston shows the window's key colour and a shadow around it: the dial's middle is
        # compared.
        inner = 60, 60, 105, 105

        def face_at(x, y):
            expected = full_paint(SIZE, (0, 0, 0)).crop(*inner)

            def shown():
                if clock.process.poll() is not None:
                    raise AssertionError(f"velmora ended: {clock.log()}")
                return desktop.grab(x + inner[0], y + inner[1], inner[2],
                                    inner[3])._data == expected._data
            wait_until(shown, timeout=20, what=f"the clock's face at {x}, {y}")
        face_at(left, top)
        wait_until(lambda: os.path.getsize(asks_path) > 0, timeout=10,
                   what="xev on the root window")
        # The message box is modal: Return to it, until it has closed, frees the clock.
        wait_until(lambda: BOX_TITLE in {w.title for w in clock.windows()}, timeout=20,
                   what="the message box")

        def box_closed():
            desktop.host_run("xdotool", "key", "Return")
            return BOX_TITLE not in {w.title for w in clock.windows()}
        wait_until(box_closed, timeout=10, what="the message box to close")
        clock.window = wait_until(clock._main_window, timeout=10, what="the clock window")
        start = (left + 112, top + 112)
        # From outside weston's window in: weston follows the pointer once it has entered.
        desktop.move(1200, 1000)
        desktop.move(start[0] - 1, start[1] - 1)
        desktop.move(*start)
        # The press makes the clock ask weston for its move.
        desktop.host_run("xdotool", "mousedown", "1")

        def move_asked():
            with open(asks_path, "rb") as f:
                return b"_NET_WM_MOVERESIZE" in f.read()
        wait_until(move_asked, timeout=10, what="the clock to ask for weston's move")
        for step in range(1, 7):
            desktop.move(start[0] + 10 * step, start[1] + 7 * step)
        desktop.host_run("xdotool", "mouseup", "1")
        # Out of the way: weston draws its pointer onto the output.
        desktop.move(900, 100)
        face_at(left + 60, top + 42)
        # Exit from the menu, which opens at the pointer.
        at = (start[0] + 60, start[1] + 42)
        desktop.move(*at)
        desktop.host_run("xdotool", "click", "3")
        wait_until(lambda: len(clock.windows()) >= 2, timeout=10, what="the menu")
        desktop.move(at[0] + 40, at[1] + MENU_ROWS["Exit"])
        desktop.host_run("xdotool", "click", "1")
        self.assertEqual(clock.process.wait(timeout=10 * harness.TIMEOUT_SCALE), 0)
        self.assertEqual(clock.read_clock_ini()[:2],
                         [str(left + 60).encode(), str(top + 42).encode()])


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


HINT_NAME = "Berlin"


class NamedNobodysClock(NobodysClock):
    """velmora --clock Berlin as nobody: its face carries the name as its hint."""

    def __init__(self, desktop, ini):
        super().__init__(desktop)
        path = os.path.join(self.folder, f"clock-{HINT_NAME}.ini")
        with open(path, "wb") as f:
            f.write(ini)
        shutil.chown(path, "nobody", "nogroup")

    def command(self):
        return super().command() + ["--clock", HINT_NAME]
