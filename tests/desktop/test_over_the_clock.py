"""The program's own windows over its running clock: the tooltip, the popup menu, the error box
and the settings dialog. While one shows, and after it has gone, every paint leaves the screen
equal to a full paint of the time shown, under openbox, with no window manager, and under a
window manager named by VELMORA_WM (xfwm4 with and without its compositor)."""

import os
import unittest

import harness
import test_no_window_manager
import window_managers
from harness import clock_ini, wait_until
from test_dialogs import CANCEL_BUTTON, SETTINGS_TITLE
from test_frames import FramesTest, full_paints

SIZE = 225
# A window manager's frame and a compositor's shadow reach past a window's own rectangle.
MARGIN = 48
NAME = "Berlin"
ERROR_TITLE = "Velmora v1.0"


class NamedClock(harness.Velmora):
    """velmora --clock Berlin, whose face carries the clock's name as its tooltip."""

    def __init__(self, desktop, ini):
        super().__init__(desktop)
        self.ini_path = os.path.join(self.folder, f"clock-{NAME}.ini")
        with open(self.ini_path, "wb") as f:
            f.write(ini)

    def command(self):
        return [self.executable, "--clock", NAME]


def blanked(data, width, height, rect):
    """RGB bytes of a width x height picture with the pixels inside rect (x, y, w, h in the
    picture's coordinates; None for none) set to zero."""
    if rect is None:
        return data
    x0, y0 = max(0, rect[0]), max(0, rect[1])
    x1, y1 = min(width, rect[0] + rect[2]), min(height, rect[1] + rect[3])
    if x1 <= x0 or y1 <= y0:
        return data
    out = bytearray(data)
    blank = bytes(3 * (x1 - x0))
    for y in range(y0, y1):
        out[(y * width + x0) * 3:(y * width + x1) * 3] = blank
    return bytes(out)


class OverTheClockTest(harness.DesktopTestCase):
    SKINS = ["Classic.bmp", "Ring.bmp"]
    SECONDS = 3

    def start_clock(self, skin, left, top):
        clock = self.keep_stopped(NamedClock(self.desktop, clock_ini(
            left=left, top=top, size=SIZE, skin=skin)))
        clock.start()
        self.assertEqual(clock.info().geometry[2:], (SIZE, SIZE))
        return clock

    def others(self, clock):
        """The program's viewable windows besides the clock."""
        return [w for w in clock.windows() if w.id != clock.window]

    def covered(self, clock, place):
        """The part of the clock (its own coordinates) that the program's other windows, with
        their frames and shadows, may cover now; None where they cover none of it."""
        rects = [(w.x - MARGIN, w.y - MARGIN, w.x + w.width + MARGIN, w.y + w.height + MARGIN)
                 for w in self.others(clock)]
        if not rects:
            return None
        x0, y0 = min(r[0] for r in rects), min(r[1] for r in rects)
        x1, y1 = max(r[2] for r in rects), max(r[3] for r in rects)
        return (x0 - place.x, y0 - place.y, x1 - x0, y1 - y0)

    def assert_full_paints(self, clock, skin, phase, still_shown=None):
        """One shot in each of SECONDS seconds equals a full paint of a time it may show,
        outside what the program's other windows cover; with still_shown, it holds after the
        last shot."""
        cover = self.covered(clock, clock.info())
        taken = FramesTest.captures(self, clock, SIZE)
        if still_shown is not None:
            self.assertTrue(still_shown(), f"{phase}: the window went before the last shot")
        names = sorted(set().union(*(c for _, c in taken)))
        paints = dict(zip(names, full_paints(skin, SIZE, self.desktop.root_colour, names)))
        for i, (shot, candidates) in enumerate(taken):
            seen = blanked(shot._data, SIZE, SIZE, cover)
            wrong = [sum(1 for a, b in zip(seen[0::3], blanked(paints[c], SIZE, SIZE, cover)[0::3])
                         if a != b) for c in sorted(candidates)]
            if min(wrong):
                shot.save_ppm(os.path.join(self.desktop.tmp, f"{phase}-shot{i}.ppm"))
                self.fail(f"{phase}: shot {i} (covered: {cover}) equals no full paint of "
                          f"{sorted(candidates)}: {min(wrong)} pixels differ from the nearest")

    def assert_while_and_after(self, clock, skin, what, window, close):
        """Full paints while the window shows, the pointer away, and after close() closed it."""
        self.desktop.mouse_move(1270, 1010)
        shown = lambda: any(w.id == window.id for w in self.others(clock))
        self.assert_full_paints(clock, skin, what, still_shown=shown)
        close()
        wait_until(lambda: not shown(), timeout=10, what=f"the {what} to close")
        self.desktop.mouse_move(1270, 1010)
        self.assert_full_paints(clock, skin, f"after the {what}")

    def test_the_tooltip_while_the_hands_tick_and_after_the_pointer_leaves(self):
        for skin in self.SKINS:
            with self.subTest(skin=skin):
                self.desktop.mouse_move(1270, 1010)
                clock = self.start_clock(skin, 300, 200)
                try:
                    # The cap, opaque on every skin, and the pointer rests there.
                    self.desktop.mouse_move(300 + 112, 200 + 112)
                    tip = wait_until(lambda: next((w for w in self.others(clock)
                                                   if w.override_redirect), None),
                                     timeout=10, what="the clock's tooltip")
                    shown = lambda: any(w.id == tip.id for w in self.others(clock))
                    self.assert_full_paints(clock, skin, "tooltip", still_shown=shown)
                    self.desktop.mouse_move(1270, 1010)
                    wait_until(lambda: not shown(), timeout=10, what="the tooltip to go")
                    self.assert_full_paints(clock, skin, "after the tooltip")
                finally:
                    clock.stop()

    def test_the_popup_menu_while_the_hands_tick_and_after_it_closes(self):
        skin = self.SKINS[0]
        clock = self.start_clock(skin, 300, 200)
        menu = clock.open_menu()
        self.assert_while_and_after(clock, skin, "menu", menu,
                                    lambda: self.desktop.key("Escape"))

    def test_the_settings_dialog_over_the_clock_and_after_it_closes(self):
        skin = self.SKINS[0]
        # The dialog opens centred on the screen, over the clock's lower right part.
        clock = self.start_clock(skin, 330, 200)
        clock.choose_from_menu(1)
        dialog = clock.wait_window(lambda w: w.title == SETTINGS_TITLE and
                                   not w.override_redirect, what="the settings dialog")
        self.assert_while_and_after(clock, skin, "dialog", dialog, lambda: self.desktop.click(
            dialog.x + CANCEL_BUTTON[0], dialog.y + CANCEL_BUTTON[1]))

    def test_the_error_box_over_the_clock_and_after_it_closes(self):
        skin = self.SKINS[0]
        clock = self.start_clock(skin, 400, 300)
        # A folder in the file's place: the save at Exit fails and its box opens.
        os.remove(clock.ini_path)
        os.mkdir(clock.ini_path)
        self.addCleanup(os.rmdir, clock.ini_path)
        clock.choose_from_menu(-1)
        box = clock.wait_window(lambda w: w.title == ERROR_TITLE, what="the error box")

        def close():
            # Without a window manager the keyboard goes to the window under the pointer.
            self.desktop.mouse_move(box.x + box.width // 2, box.y + box.height // 2)
            self.desktop.key("Return")
        self.assert_while_and_after(clock, skin, "error box", box, close)
        self.assertIsNone(clock.process.poll(), "a failed save closed the program")


class OverTheClockWithoutWindowManagerTest(OverTheClockTest):
    def setUp(self):
        self.desktop = test_no_window_manager.BareDesktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()


class OverTheClockUnderWindowManagerTest(OverTheClockTest):
    """Under the window manager that VELMORA_WM names (label desktops)."""

    def setUp(self):
        name = os.environ.get("VELMORA_WM", "")
        wm = window_managers.WINDOW_MANAGERS.get(name)
        if wm is None:
            self.fail(f"VELMORA_WM={name!r} names none of "
                      f"{sorted(window_managers.WINDOW_MANAGERS)}")
        self.desktop = window_managers.WindowManagerDesktop(wm)
        self.addCleanup(self.desktop.stop)
        self.desktop.start()


if __name__ == "__main__":
    unittest.main()
