"""The settings dialog and the about box on a real X desktop: placement, live size, on top."""

import unittest

import harness
from harness import SETTINGS_SIZE, clock_ini, wait_until

SETTINGS_TITLE = "Настройки"
ABOUT_TITLE = "Velmora" + " " * 37 + "v1.1"
ABOUT_SIZE = (404, 208)

# Dialog-relative points: inside "Показывать поверх всех окон" and on "Отмена".
ON_TOP_BOX = (22, 192)
CANCEL_BUTTON = (144, 291)


def centred(size):
    return ((harness.SCREEN_SIZE[0] - size[0]) // 2, (harness.SCREEN_SIZE[1] - size[1]) // 2)


class SettingsDialogTest(harness.DesktopTestCase):
    def open_settings(self, clock):
        clock.choose_from_menu(1)
        return clock.wait_window(lambda w: w.title == SETTINGS_TITLE and not w.override_redirect,
                                 what="the settings dialog")

    def test_menu_opens_the_dialog_centred_and_the_slider_resizes_the_clock_at_once(self):
        clock = self.start_velmora(clock_ini(left=60, top=60, size=225))
        dialog = self.open_settings(clock)
        self.assertEqual(dialog.geometry, centred(SETTINGS_SIZE) + SETTINGS_SIZE)

        # The first opening gives the slider the focus.
        self.desktop.key("Right")
        wait_until(lambda: clock.info().width == 226 and clock.info().height == 226,
                   timeout=5, what="the clock to grow by one pixel")
        self.desktop.key("Left", "Left", "Left")
        wait_until(lambda: clock.info().width == 223, timeout=5, what="the clock to shrink")
        self.assertEqual((clock.info().x, clock.info().y), (60, 60))

    def test_on_top_is_set_without_unmapping_and_cancel_clears_it(self):
        clock = self.start_velmora(clock_ini(left=60, top=60, on_top=False))
        self.assertNotIn("_NET_WM_STATE_ABOVE", self.desktop.net_wm_state(clock.window))
        dialog = self.open_settings(clock)
        watch = self.desktop.watch_structure(clock.window)
        self.addCleanup(watch.stop)

        self.desktop.click(dialog.x + ON_TOP_BOX[0], dialog.y + ON_TOP_BOX[1])
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in self.desktop.net_wm_state(clock.window),
                   timeout=5, what="the clock to stay on top")
        self.assertNotIn("UnmapNotify", watch.events())

        self.desktop.click(dialog.x + CANCEL_BUTTON[0], dialog.y + CANCEL_BUTTON[1])
        wait_until(lambda: "_NET_WM_STATE_ABOVE" not in self.desktop.net_wm_state(clock.window),
                   timeout=5, what="cancel to take the clock off the top")
        wait_until(lambda: not any(w.title == SETTINGS_TITLE for w in clock.windows()),
                   timeout=5, what="the dialog to close")
        self.assertNotIn("UnmapNotify", watch.events())
        self.assertEqual(clock.read_clock_ini()[8], b"0")


class AboutBoxTest(harness.DesktopTestCase):
    def test_menu_opens_the_about_box_with_its_title(self):
        clock = self.start_velmora(clock_ini(left=60, top=60))
        clock.choose_from_menu(2)
        box = clock.wait_window(lambda w: w.title == ABOUT_TITLE, what="the about box")
        self.assertEqual((box.width, box.height), ABOUT_SIZE)
        self.desktop.close_request(box.id)
        wait_until(lambda: not any(w.title == ABOUT_TITLE for w in clock.windows()),
                   timeout=5, what="the about box to close")


if __name__ == "__main__":
    unittest.main()
