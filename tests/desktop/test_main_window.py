"""The clock window on a real X desktop: placement, colour key, taskbar state, drag, menu, close."""

import math
import os
import sys
import time
import unittest

import harness
from harness import BLACK, RED, clock_ini, wait_until

LIME = (0, 255, 0)
BLUE = (0, 0, 255)

# Window-relative pixels on the axes of the hands of a 225 x 225 clock at 10:25:42, chosen
# where the axis passes within 0.1 pixel of a pixel centre: hour tip (70, 75), minute tip
# (154, 185), second tip (27, 140), all from the centre (112, 112).
HOUR_AXIS_10_25 = [(104, 105), (95, 97), (87, 90)]
MINUTE_AXIS_25 = [(127, 138), (131, 145), (135, 152)]
SECOND_AXIS_42 = [(78, 123), (48, 133), (45, 134)]
CENTRE = (112, 112)


def outside_circle(x, y, size, margin=1.5):
    """Whether a pixel lies clearly outside the circle inscribed in a size x size square."""
    r = size / 2
    return math.hypot(x + 0.5 - r, y + 0.5 - r) > r + margin


class PlacementAndKeyTest(harness.DesktopTestCase):
    def test_window_placed_sized_and_keyed_out_around_the_face(self):
        clock = self.start_velmora(clock_ini(left=504, top=99, size=225, locked=True))
        info = clock.info()
        self.assertEqual(info.geometry, (504, 99, 225, 225))

        shot = self.desktop.window_capture(info)
        self.assertEqual(shot.count(harness.FUCHSIA), 0, "a key-coloured pixel reached the screen")
        corners = [(x, y) for x, y, _ in shot.pixels() if outside_circle(x, y, 225)]
        self.assertTrue(corners)
        wrong = [(x, y, c) for x, y, c in ((x, y, shot.pixel(x, y)) for x, y in corners)
                 if c != self.desktop.root_colour]
        self.assertEqual(wrong[:5], [], "corners outside the face do not show the desktop")

        # A new desktop colour shows through the same corners: they are holes in the window,
        # not pixels painted to look like the desktop.
        self.desktop.set_root_colour((0x80, 0x40, 0x10))
        shot = self.desktop.window_capture(clock.info())
        self.assertEqual({shot.pixel(x, y) for x, y in corners}, {(0x80, 0x40, 0x10)})

    def test_first_start_writes_defaults_and_places_the_clock_at_100_100(self):
        clock = self.start_velmora()
        self.assertEqual(clock.info().geometry, (100, 100, 225, 225))
        lines = clock.read_clock_ini()
        self.assertIsNotNone(lines, "no clock.ini written on the first start")
        self.assertEqual(lines[:9], [b"100", b"100", b"225", b"clBlack", b"clBlack", b"clRed",
                                     b"-1", b"-1", b"0"])
        self.assertIn(lines[9].decode(), harness.skin_names(), "the default names no shipped skin")


class TaskbarStateTest(harness.DesktopTestCase):
    def test_skip_taskbar_and_pager_held_and_restored_after_a_remap(self):
        clock = self.start_velmora(clock_ini())
        wanted = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
        self.assertLessEqual(wanted, self.desktop.net_wm_state(clock.window))

        # A window manager forgets the state of a window that is unmapped; the clock has to
        # put it back when it is shown again.
        watch = self.desktop.watch_structure(clock.window)
        self.desktop.run("xdotool", "windowunmap", "--sync", str(clock.window))
        self.desktop.run("xdotool", "windowmap", "--sync", str(clock.window))
        self.assertIn("UnmapNotify", watch.events())
        wait_until(lambda: wanted <= self.desktop.net_wm_state(clock.window), timeout=5,
                   what="skip-taskbar state after the window came back")


class DragTest(harness.DesktopTestCase):
    def test_drag_keeps_the_pressed_point_under_the_cursor_and_close_saves_the_place(self):
        clock = self.start_velmora(clock_ini(left=504, top=99, locked=False))
        start = (504 + CENTRE[0], 99 + CENTRE[1])
        d = self.desktop
        d.mouse_move(*start)
        d.mouse_down(1)
        # Ends left of and above the screen's top-left corner: the window may leave the screen.
        for cursor in [(600, 300), (900, 700), (300, 500), (50, 60)]:
            d.mouse_move(*cursor)
            expected = (cursor[0] - CENTRE[0], cursor[1] - CENTRE[1])
            wait_until(lambda: (clock.info().x, clock.info().y) == expected, timeout=3,
                       what=f"the window at {expected} for the cursor at {cursor}")
        d.mouse_up(1)
        d.mouse_move(400, 400)
        time.sleep(0.2)
        self.assertEqual((clock.info().x, clock.info().y), (-62, -52), "moved after the release")

        d.close_request(clock.window)
        self.assertEqual(clock.wait_exit(), 0)
        self.assertEqual(clock.read_clock_ini()[:3], [b"-62", b"-52", b"225"])

    def test_press_outside_the_face_or_on_a_locked_clock_does_not_move_it(self):
        cases = [
            # A keyed corner: the press goes to the desktop below.
            ("keyed corner", False, (2, 2)),
            ("locked clock", True, CENTRE),
        ]
        for name, locked, point in cases:
            with self.subTest(name):
                clock = self.start_velmora(clock_ini(left=504, top=99, locked=locked))
                start = (504 + point[0], 99 + point[1])
                self.desktop.drag(start, (start[0] + 150, start[1] + 120))
                time.sleep(0.3)
                self.assertEqual((clock.info().x, clock.info().y), (504, 99))
                clock.stop()


class MenuAndCloseTest(harness.DesktopTestCase):
    def test_right_click_opens_the_menu_at_the_cursor_and_escape_closes_it(self):
        clock = self.start_velmora(clock_ini(left=504, top=99))
        menu = clock.open_menu()
        # The menu opens at the cursor, unless the screen's edge pushes it aside.
        self.assertLessEqual(abs(menu.x - (504 + CENTRE[0])), 2)
        self.assertLessEqual(abs(menu.y - (99 + CENTRE[1])), 2)
        # Three items and a separator: room for three text lines at least.
        self.assertGreater(menu.height, 3 * 12)
        self.desktop.key("Escape")
        wait_until(lambda: not clock.popup_menus(), timeout=3, what="the menu to close")
        self.assertIsNone(clock.process.poll())
        self.assertEqual(clock.info().geometry, (504, 99, 225, 225))

    def test_exit_item_and_close_request_end_the_program_and_write_clock_ini(self):
        # Written in the forms the reader accepts but the writer never uses, so the file after
        # the run proves that the program rewrote it.
        skin = clock_ini().split(b"\r\n")[9]
        sloppy = b"\n".join([b"504", b"99", b"225", b"CLBLACK", b"0x000000", b"clred", b"True",
                             b"0", b"false", skin]) + b"\n"
        saved = [b"504", b"99", b"225", b"clBlack", b"clBlack", b"clRed", b"-1", b"0", b"0", skin]

        def exit_item(clock):
            clock.choose_from_menu(-1)

        def close_request(clock):
            self.desktop.close_request(clock.window)

        for name, close in [("Exit item", exit_item), ("window manager", close_request)]:
            with self.subTest(name):
                clock = self.start_velmora(sloppy)
                close(clock)
                self.assertEqual(clock.wait_exit(), 0)
                with open(clock.ini_path, "rb") as f:
                    self.assertEqual(f.read(), b"".join(line + b"\r\n" for line in saved))


class FaceTest(harness.DesktopTestCase):
    def test_hands_and_cap_at_the_computed_points_of_10_25_42(self):
        root = self.desktop.root_colour
        # (clock.ini or None for a first start, hour colour, minute colour, second colour or
        # None when hidden, cap colour); a hand in the key colour shows the desktop.
        cases = [
            ("defaults", None, BLACK, BLACK, RED, RED),
            ("own colours, no second hand",
             clock_ini(left=300, top=200, hour="clBlue", minute="clLime", second="clRed",
                       show_seconds=False), BLUE, LIME, None, LIME),
            ("second hand in the key colour", clock_ini(second="clFuchsia"), BLACK, BLACK, root,
             root),
        ]
        for name, ini, hour, minute, second, cap in cases:
            with self.subTest(name):
                clock = self.start_velmora(ini, fake_time="2024-03-05 10:25:42")
                info = clock.info()
                self.assertEqual((info.width, info.height), (225, 225))
                shot = self.desktop.window_capture(info)
                for point in HOUR_AXIS_10_25:
                    self.assertEqual(shot.pixel(*point), hour, f"hour hand at {point}")
                for point in MINUTE_AXIS_25:
                    self.assertEqual(shot.pixel(*point), minute, f"minute hand at {point}")
                for point in SECOND_AXIS_42:
                    if second is None:
                        self.assertNotEqual(shot.pixel(*point), RED, f"hidden second at {point}")
                    else:
                        self.assertEqual(shot.pixel(*point), second, f"second hand at {point}")
                self.assertEqual(shot.pixel(*CENTRE), cap, "cap")
                # The skin covers the face where no hand lies.
                for point in [(112, 30), (190, 112), (60, 60)]:
                    self.assertNotIn(shot.pixel(*point), (root, harness.FUCHSIA), point)
                for corner in [(0, 0), (224, 0), (0, 224), (224, 224), (20, 20), (204, 204)]:
                    self.assertEqual(shot.pixel(*corner), root, corner)
                clock.stop()


class RefusingDesktop(harness.Desktop):
    """A desktop whose window manager keeps every window where it was first mapped."""

    def start_window_manager(self):
        ready = os.path.join(self.tmp, "refusing-wm-ready")
        script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "refusing_wm.py")
        self.wm = self.spawn([sys.executable, script, self.display, ready])

        def started():
            if self.wm.poll() is not None:
                raise AssertionError(f"the window manager ended with {self.wm.returncode}")
            return os.path.exists(ready)
        wait_until(started, timeout=10, what="the window manager")


class RefusedMoveTest(harness.DesktopTestCase):
    def setUp(self):
        self.desktop = RefusingDesktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def test_a_drag_that_the_window_manager_refuses_saves_where_the_window_is(self):
        clock = self.start_velmora(clock_ini(left=504, top=99, locked=False))
        start = (504 + CENTRE[0], 99 + CENTRE[1])
        self.desktop.drag(start, (start[0] + 150, start[1] + 100))
        time.sleep(0.3)
        self.assertEqual(clock.info().geometry[:2], (504, 99), "the window manager let it move")

        clock.choose_from_menu(-1)
        self.assertEqual(clock.wait_exit(), 0)
        self.assertEqual(clock.read_clock_ini()[:2], [b"504", b"99"])


if __name__ == "__main__":
    unittest.main()
