"""What a screen reader finds in the running program over AT-SPI, on a private session bus
with its own accessibility bus: the clock as a clock that says its time, once a minute; the
settings dialog's controls named after their labels; the about box's description as one text."""

import json
import os
import re
import subprocess
import unittest

import harness
from harness import clock_ini, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Debian's Python, which python3-gi and gir1.2-atspi-2.0 serve, whatever runs the tests.
PYTHON_WITH_ATSPI = "/usr/bin/python3"


def clocks_in(objects):
    """The clocks among the objects: AT-SPI has no role of its own for a clock, so Qt gives
    "unknown" with "clock" (in the interface's language) as the role's name."""
    return [o for o in objects if o["role"] == "unknown" and o["description"]]


class AccessibilityTest(harness.DesktopTestCase):
    def setUp(self):
        super().setUp()
        env = self.desktop.env
        bus = self.desktop.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                 env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.bus_address = bus.stdout.readline().decode().strip()
        bus.stdout.close()
        self.assertTrue(self.bus_address, "the session bus gave no address")
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        self.bus_env = env
        self.desktop.spawn([BUS_LAUNCHER, "--launch-immediately"], env=env,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # What a screen reader does when it starts: it asks the toolkits to expose their
        # objects, and Qt follows this setting.
        wait_until(lambda: self.call("gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                                     "--object-path", "/org/a11y/bus", "--method",
                                     "org.freedesktop.DBus.Properties.Set", "org.a11y.Status",
                                     "IsEnabled", "<true>").returncode == 0,
                   timeout=15, what="the accessibility bus")

    def call(self, *argv, timeout=30):
        return subprocess.run(argv, env=self.bus_env, capture_output=True,
                              timeout=timeout * harness.TIMEOUT_SCALE, check=False)

    def start_clock(self, language="C.UTF-8", fake_time=None, wait=True, **ini):
        """Starts the clock on the private bus; wait=False does not wait for its window."""
        clock = self.keep_stopped(harness.Velmora(self.desktop, clock_ini(**ini),
                                                  fake_time=fake_time))
        env = dict(self.bus_env, LANG=language)
        clock.environment = lambda: dict(env)
        if not wait:
            clock.start_process()
            return clock
        return clock.start()

    def tree(self):
        """The program's accessible objects, once the clock among them says a time."""
        def read():
            result = self.call(PYTHON_WITH_ATSPI, os.path.join(HERE, "atspi_reader.py"), "tree",
                               "velmora")
            self.last_read = result
            objects = json.loads(result.stdout or "null")
            return objects if objects and clocks_in(objects) else None
        try:
            return wait_until(read, timeout=20, interval=0.3, what="the clock on AT-SPI")
        except AssertionError as e:
            raise AssertionError(f"{e}; last read: {self.last_read}") from None

    def test_the_clock_is_a_clock_that_says_the_time_it_shows(self):
        clock = self.start_clock(language="de_DE.UTF-8", fake_time="2027-01-04 14:05:30")
        clocks = clocks_in(self.tree())
        self.assertEqual(len(clocks), 1, clocks)
        # Qt's own text, in German.
        self.assertEqual(clocks[0]["role_name"], "Uhr")
        self.assertEqual(clocks[0]["name"], "Velmora v1.1")
        # German short time, with seconds since the second hand shows; the time is frozen.
        self.assertEqual(clocks[0]["description"], "14:05:30")
        clock.stop()

    def test_a_clock_without_its_second_hand_says_hours_and_minutes(self):
        self.start_clock(language="en_US.UTF-8", fake_time="2027-01-04 14:05:30",
                         show_seconds=False)
        clocks = clocks_in(self.tree())
        self.assertEqual([c["role_name"] for c in clocks], ["clock"])
        self.assertEqual([c["description"].replace("\u202f", " ") for c in clocks],
                         ["2:05 PM"])

    def test_a_reader_is_told_of_each_new_minute_and_not_of_every_second(self):
        # The wall clock starts at 14:05:30 and runs on: time for a slow start before 14:06.
        # The start waits on the bus alone, whatever the shown time.
        self.start_clock(fake_time="@2027-01-04 14:05:30", wait=False)
        # Past the first tick, which tells of the first minute the clock shows.
        wait_until(lambda: any(o["description"] != "14:05:30" for o in clocks_in(self.tree())),
                   timeout=20, what="the first tick")
        listener = subprocess.Popen(
            [PYTHON_WITH_ATSPI, os.path.join(HERE, "atspi_reader.py"), "listen", "velmora",
             "14:06", "4"], env=self.bus_env, stdout=subprocess.PIPE)
        self.addCleanup(harness.stop_process, listener)
        self.assertEqual(listener.stdout.readline().decode().strip(), "listening")
        out, _ = listener.communicate(timeout=120 * harness.TIMEOUT_SCALE)
        events = json.loads(out)
        # Some seconds ticked before the new minute, and four more after it.
        self.assertEqual(len(events), 1, events)
        self.assertEqual(events[0]["role_name"], "clock")
        self.assertRegex(events[0]["description"], r"^14:06:0\d$")

    def test_the_dialogs_controls_carry_their_labels(self):
        clock = self.start_clock()
        clock.choose_from_menu(1)
        clock.wait_window(lambda w: w.geometry[2:] == harness.SETTINGS_SIZE and
                          not w.override_redirect, what="the settings dialog")

        def dialog():
            objects = self.tree()
            return objects if any(o["role"] == "slider" for o in objects) else None
        objects = wait_until(dialog, timeout=20, interval=0.3, what="the dialog on AT-SPI")
        by_role = {}
        for o in objects:
            by_role.setdefault(o["role"], []).append(o)
        slider = by_role["slider"][0]
        self.assertEqual(slider["name"], "Размер циферблата")
        self.assertEqual(slider["value"], 225)
        # A combo box's name is its text; a reader says the label it is labelled by.
        combos = by_role["combo box"]
        self.assertEqual(len(combos), 4, combos)
        self.assertEqual([c["labelled_by"][0] for c in combos[:3]],
                         ["Часовые", "Минутные", "Секундные"])
        self.assertIn("Часовой пояс", combos[3]["labelled_by"])
        self.assertEqual({c["name"] for c in by_role["check box"]},
                         {"Показывать секунды", "Можно двигать часы",
                          "Показывать поверх всех окон"})
        self.assertTrue({"AutoRun ON", "AutoRun OFF", "По умолчанию", "Принять", "Отмена"} <=
                        {b["name"] for b in by_role["push button"]})
        # Beside the combo boxes' own lists, which carry no name.
        self.assertEqual([o["name"] for o in by_role["list"] if o["name"]], ["Внешний вид"])

    def test_the_about_boxs_description_reads_as_one_text(self):
        clock = self.start_clock()
        clock.choose_from_menu(2)

        def about():
            objects = self.tree()
            return next((o for o in objects if o["description"].startswith("Velmora - ")),
                        None)
        memo = wait_until(about, timeout=20, interval=0.3, what="the about box on AT-SPI")
        self.assertNotIn("\n", memo["description"])
        self.assertTrue(re.match(r"^Velmora - абсолютно бесполезная программа, .* в tray\.$",
                                 memo["description"]), memo["description"])


if __name__ == "__main__":
    unittest.main()
