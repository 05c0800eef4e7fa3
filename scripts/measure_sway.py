#!/usr/bin/env python3
"""Measures what the clock costs on sway: the layer-shell route against the X11 route.

On one headless sway (as nobody, with its XWayland), velmora at 225 px with the Classic skin
runs in turn for a minute (after a short warm-up), the rounds interleaved: as a layer-shell
surface of its own Wayland connection ("layer"), and as an X11 window on XWayland, which it
takes when it is given no WAYLAND_DISPLAY ("x11"). For each it reports the CPU time per
minute (schedstat run time of the live threads, as scripts/measure.py reads it) of the
program, of sway and of XWayland during that minute, and the medians over the rounds with the
sum and the ratio of the two routes.

    scripts/measure_sway.py [--build-dir build-ci] [--seconds 60] [--rounds 3]

Needs sway, xwayland and the build's tests/virtual_pointer (ctest's desktop helpers).
"""

import argparse
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))

from measure import run_time_seconds  # noqa: E402


def xwayland_of(display):
    """The XWayland serving the display: wlroots starts it through a double fork, so it is
    found by its command line."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) == b"Xwayland" and display.encode() in argv:
            return int(entry)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", default="build-ci")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--warmup", type=float, default=5)
    args = parser.parse_args()
    os.environ["VELMORA_BUILD_DIR"] = os.path.abspath(args.build_dir)
    import harness
    import test_wayland

    session = test_wayland.LayerShellSession()
    session.start()
    results = {"layer": [], "x11": []}
    try:
        xwayland = harness.wait_until(lambda: xwayland_of(session.display),
                                      timeout=10, what="sway's XWayland")
        for _ in range(args.rounds):
            for route in ("layer", "x11"):
                clock = test_wayland.NobodysClock(
                    session, clock_ini=harness.clock_ini(left=300, top=200, on_top=True,
                                                         skin="Classic.bmp"))
                base = clock.environment
                if route == "x11":
                    clock.environment = lambda: {k: v for k, v in base().items()
                                                 if k != "WAYLAND_DISPLAY"}
                # Its own time, not a frozen one: every second moves the hand.
                clock.command = lambda c=clock: test_wayland.NOBODY + [c.executable]
                clock.start_process()
                time.sleep(args.warmup)
                pids = {"velmora": clock.process.pid, "sway": session.sway.pid,
                        "Xwayland": xwayland}
                before = {k: run_time_seconds(p) for k, p in pids.items()}
                time.sleep(args.seconds)
                after = {k: run_time_seconds(p) for k, p in pids.items()}
                per_minute = {k: (after[k] - before[k]) * 1000 * 60 / args.seconds
                              for k in pids}
                results[route].append(per_minute)
                print(f"{route:5}  " + "  ".join(f"{k} {v:6.1f} ms/min"
                                                  for k, v in per_minute.items()), flush=True)
                clock.stop()
    finally:
        session.stop()

    print("\nmedians, ms of CPU per minute")
    sums = {}
    for route, runs in results.items():
        medians = {k: statistics.median(r[k] for r in runs) for k in runs[0]}
        sums[route] = statistics.median(sum(r.values()) for r in runs)
        print(f"velmora 225 Classic {route:5}  " +
              "  ".join(f"{k} {v:6.1f}" for k, v in medians.items()) +
              f"  sum {sums[route]:6.1f}")
    print(f"layer / x11: {sums['layer'] / sums['x11']:.2f}")


if __name__ == "__main__":
    main()
