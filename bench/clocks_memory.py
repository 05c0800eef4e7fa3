#!/usr/bin/env python3
"""Memory of several clocks running together: RSS and PSS of each, from smaps_rollup.

    VELMORA_BUILD_DIR=<build> bench/clocks_memory.py [--clocks 4] [--settle 5]

On one Xvfb with openbox, one clock runs alone first; then the default clock and named ones
("Tokyo" in Asia/Tokyo, "New York" in America/New_York, "Clock 4" in local time) run from one
install folder, each with its own settings file and window. Once each has painted and the
given seconds have passed, the script prints each process's resident (Rss) and proportional
(Pss: shared pages split among the processes that map them) memory from
/proc/PID/smaps_rollup, and their sums. Pss is the cost that one more clock adds; Rss counts
the shared Qt libraries in full for every clock.
"""

import argparse
import os
import sys
import time

sys.dont_write_bytecode = True  # nothing is left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))
import harness  # noqa: E402

NAMED = [("Tokyo", "Asia/Tokyo"), ("New York", "America/New_York"), ("Clock 4", None),
         ("Clock 5", None), ("Clock 6", None), ("Clock 7", None)]


class NamedClock(harness.Velmora):
    """A named clock run from another clock's install folder."""

    def __init__(self, desktop, beside, name, ini):
        super().__init__(desktop)
        self.executable = beside.executable
        self.name = name
        with open(os.path.join(beside.folder, f"clock-{name}.ini"), "wb") as f:
            f.write(ini)

    def command(self):
        return [self.executable, "--clock", self.name]


def rollup(pid):
    """Rss and Pss of a process in KiB."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if parts and parts[0] in ("Rss:", "Pss:"):
                values[parts[0][:-1]] = int(parts[1])
    return values["Rss"], values["Pss"]


def report(title, clocks):
    print(title)
    total_rss = total_pss = 0
    for label, clock in clocks:
        rss, pss = rollup(clock.process.pid)
        total_rss += rss
        total_pss += pss
        print(f"  {label:30} Rss {rss / 1024:7.1f} MiB   Pss {pss / 1024:7.1f} MiB")
    print(f"  {'together':30} Rss {total_rss / 1024:7.1f} MiB   Pss {total_pss / 1024:7.1f} MiB")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clocks", type=int, default=4, help="how many run together")
    parser.add_argument("--settle", type=float, default=5, help="seconds before measuring")
    args = parser.parse_args()
    desktop = harness.Desktop()
    clocks = []
    try:
        desktop.start()
        alone = harness.Velmora(desktop, clock_ini=harness.clock_ini(left=20, top=20))
        clocks.append(alone)
        alone.start()
        time.sleep(args.settle)
        report("one clock alone", [("default", alone)])

        together = [("default", alone)]
        for i, (name, zone) in enumerate(NAMED[:args.clocks - 1]):
            ini = harness.clock_ini(left=260 + 240 * (i % 4), top=20 + 240 * (i // 4))
            if zone:
                ini += zone.encode() + b"\r\n"
            clock = NamedClock(desktop, alone, name, ini)
            clocks.append(clock)
            clock.start()
            together.append((f"{name} ({zone or 'local'})", clock))
        time.sleep(args.settle)
        report(f"{len(together)} clocks together", together)
    finally:
        for clock in clocks:
            clock.stop()
        desktop.stop()


if __name__ == "__main__":
    main()
