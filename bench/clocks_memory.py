#!/usr/bin/env python3
"""Memory of several clocks running together: RSS and PSS of each, from smaps_rollup.

    VELMORA_BUILD_DIR=<build> bench/clocks_memory.py [--clocks 4] [--settle 5]
    VELMORA_BUILD_DIR=<build> bench/clocks_memory.py --against-bare [--rounds 3]

With --against-bare, one clock with the Classic skin and tools/bare_clock (a bare Qt widget of
the same size) run in turn at 225 and at 600 pixels, each alone on the Xvfb, for the given
rounds; the script prints the median Rss of each, the difference, and whether the clock lies
within the bare Qt clock + 1 MiB. Otherwise:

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
import statistics
import subprocess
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


class BareClock:
    """tools/bare_clock at a size, started like a clock and stopped by its process id."""

    def __init__(self, desktop, size):
        self.desktop = desktop
        self.size = size
        self.process = None

    def start(self):
        executable = os.path.join(harness.build_dir(), "tools", "bare_clock")
        self.process = self.desktop.spawn([executable, str(self.size)],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        harness.wait_until(lambda: any(
            (info := self.desktop.window_info(w)) and info.viewable
            for w in self.desktop.windows_of(self.process.pid)), what="the bare clock's window")

    def stop(self):
        if self.process:
            harness.stop_process(self.process)


def against_bare(args):
    desktop = harness.Desktop()
    rows = []
    try:
        desktop.start()
        desktop.start_window_manager()
        for size in (225, 600):
            seen = {"velmora": [], "bare Qt": []}
            for _ in range(args.rounds):
                for name in seen:
                    if name == "velmora":
                        program = harness.Velmora(desktop, clock_ini=harness.clock_ini(
                            left=20, top=20, size=size))
                    else:
                        program = BareClock(desktop, size)
                    try:
                        program.start()
                        time.sleep(args.settle)
                        seen[name].append(rollup(program.process.pid)[0] / 1024)
                    finally:
                        program.stop()
            rows.append((size, statistics.median(seen["velmora"]),
                         statistics.median(seen["bare Qt"]), seen))
    finally:
        desktop.stop()
    print(f"{'size':>5} {'velmora Rss':>12} {'bare Qt Rss':>12} {'difference':>11}  target")
    for size, mine, bare, seen in rows:
        verdict = "met" if mine <= bare + 1.0 else "NOT met"
        print(f"{size:>5} {mine:>8.2f} MiB {bare:>8.2f} MiB {mine - bare:>+7.2f} MiB  "
              f"<= bare + 1 MiB: {verdict}   (rounds: velmora "
              f"{', '.join(f'{v:.2f}' for v in seen['velmora'])}; bare "
              f"{', '.join(f'{v:.2f}' for v in seen['bare Qt'])})")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--clocks", type=int, default=4, help="how many run together")
    parser.add_argument("--settle", type=float, default=5, help="seconds before measuring")
    parser.add_argument("--against-bare", action="store_true",
                        help="one clock beside the bare Qt clock at 225 and 600 pixels")
    parser.add_argument("--rounds", type=int, default=3, help="rounds of --against-bare")
    args = parser.parse_args()
    if args.against_bare:
        against_bare(args)
        return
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
