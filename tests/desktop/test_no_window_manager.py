"""Stay on top on a bare X server, where no window manager keeps any window above others."""

import re
import unittest

import harness
from test_dialogs import ON_TOP_BOX, SETTINGS_TITLE
from harness import clock_ini, wait_until

COVER = (0xE0, 0xA0, 0x10)
OTHER = (0x10, 0xA0, 0xE0)


class BareDesktop(harness.Desktop):
    def start_window_manager(self):
        pass


class NoWindowManagerTest(harness.DesktopTestCase):
    def setUp(self):
        self.desktop = BareDesktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def above(self, upper, lower):
        # xwininfo lists the root's children topmost first.
        order = self.desktop.root_children()
        return order.index(upper) < order.index(lower)

    def test_a_clock_on_top_comes_back_above_a_window_that_covers_it(self):
        clock = self.start_velmora(clock_ini(left=300, top=200, on_top=True))
        cover = self.desktop.map_window(COVER, 250, 150, 400, "cover")
        wait_until(lambda: self.above(clock.window, cover), timeout=10,
                   what="the clock raised above the window that covered it")
        shot = clock.wait_face()
        self.assertNotEqual(shot.pixel(112, 112), COVER)

        # Its own popup menu stays above it, even when another window covers the clock while
        # the menu is open.
        menu = clock.open_menu()
        self.assertTrue(self.above(menu.id, clock.window), "the menu opened beneath the clock")
        other = self.desktop.map_window(OTHER, 200, 100, 200, "other")
        wait_until(lambda: self.above(clock.window, other) and self.above(menu.id, clock.window),
                   timeout=10, what="the clock raised above the second window, its menu above it")

    def test_a_clock_not_on_top_stays_beneath_a_window_that_covers_it(self):
        clock = self.start_velmora(clock_ini(left=300, top=200, on_top=False))
        cover = self.desktop.map_window(COVER, 250, 150, 150, "cover")
        # The popup menu opening on the uncovered part shows that the program has handled the
        # events that came before.
        clock.open_menu(point=(112, 180))
        self.desktop.key("Escape")
        self.assertTrue(self.above(cover, clock.window), "a clock not on top rose above a window")

    def test_turning_on_top_on_raises_a_covered_clock_at_once(self):
        clock = self.start_velmora(clock_ini(left=300, top=200, on_top=False))
        cover = self.desktop.map_window(COVER, 250, 150, 150, "cover")
        clock.choose_from_menu(1)
        dialog = clock.wait_window(lambda w: w.title == SETTINGS_TITLE and not w.override_redirect,
                                   what="the settings dialog")
        self.assertTrue(self.above(cover, clock.window), "the clock rose before it was asked")
        self.desktop.click(dialog.x + ON_TOP_BOX[0], dialog.y + ON_TOP_BOX[1])
        wait_until(lambda: self.above(clock.window, cover), timeout=10,
                   what="the clock raised as on top was turned on")
        self.assertTrue(self.above(dialog.id, clock.window), "the clock rose above its dialog")


class SwitcherStateTest(harness.DesktopTestCase):
    """Before its first map the clock puts its states on its own window; with no window
    manager to rewrite them they stay as the clock set them."""

    def setUp(self):
        self.desktop = BareDesktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def test_out_of_the_switcher_only_where_the_window_manager_offers_it(self):
        skip = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
        switcher = "_KDE_NET_WM_STATE_SKIP_SWITCHER"
        for offered in (False, True):
            with self.subTest(offered=offered):
                # xprop sets one atom: the one that tells whether the state is offered.
                self.desktop.run("xprop", "-root", "-f", "_NET_SUPPORTED", "32a", "-set",
                                 "_NET_SUPPORTED", switcher if offered else "_NET_WM_STATE")
                clock = self.start_velmora(clock_ini())
                state = self.desktop.net_wm_state(clock.window) | set(
                    re.findall(r"_KDE_NET_WM_STATE_\w+",
                               self.desktop.property(clock.window, "_NET_WM_STATE")))
                self.assertTrue(skip <= state, state)
                self.assertEqual(switcher in state, offered, state)
                clock.stop()


if __name__ == "__main__":
    unittest.main()
