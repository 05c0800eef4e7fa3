#!/usr/bin/env python3
"""Counts what the X server, the program, or both spend on a clock's ticks: instructions, not
time, so that the figure holds on a loaded machine.

Xvfb, the program, or both (--count) run under callgrind, with openbox or no window manager; each program runs in turn on a fresh server, its wall clock started at the same time
of day through libfaketime so that its hands cross the same pixels in every row. After a
warm-up the counters are zeroed, the program ticks for a while, and the instructions are
dumped. Prints the instructions per second, the ratio to the first row, and with --functions
the functions that cost most (where symbols are installed).

    bench/server_ticks.py [--build-dir build-ci] [--baseline-build DIR] [--seconds 20]
                          [--no-wm] [--picom] [--count server|program|both] [--functions 12]
                          [--only "velmora 600 Ring,xclock 600"]
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # Keeps the source tree clean of __pycache__.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))
import harness  # noqa: E402


class CallgrindDesktop(harness.Desktop):
    """A desktop whose X server runs under callgrind, counting from a zeroing on."""

    def __init__(self, out_dir, window_manager=True, count="server", picom=False):
        super().__init__()
        self.out_dir = out_dir
        self.window_manager = window_manager
        self.picom = picom
        self.count = count
        # The processes under callgrind, by whose they are: "server" or "program".
        self.counted = {}

    def spawn(self, argv, env=None, cwd=None, counted=False, **kwargs):
        whose = "server" if argv and argv[0] == "Xvfb" else "program" if counted else None
        if whose and self.count in (whose, "both"):
            argv = ["valgrind", "--tool=callgrind", "--collect-atstart=yes",
                    f"--callgrind-out-file={self.out_dir}/{whose}.%p"] + argv
        process = super().spawn(argv, env=env, cwd=cwd, **kwargs)
        if argv[0] == "valgrind":
            self.counted[whose] = process
        return process

    def start_window_manager(self):
        if self.window_manager:
            super().start_window_manager()
        if self.picom:
            # No configuration file: no shadows or fading, the plain cost of compositing.
            self.spawn(["picom", "--backend", "xrender", "--config", os.devnull],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            from window_managers import selection_owner
            harness.wait_until(lambda: selection_owner(self.display, "_NET_WM_CM_S0") != 0,
                               timeout=15, what="picom to composite")

    def control(self, *args):
        for process in self.counted.values():
            subprocess.run(["callgrind_control", *args, str(process.pid)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def total_and_functions(path, count):
    """The dump's total instructions and its costliest functions (exclusive)."""
    # callgrind_annotate lists functions only until 99 % of the cost is shown unless told.
    out = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", path],
                         check=True, capture_output=True, text=True).stdout
    total, functions = 0, []
    for line in out.splitlines():
        if "PROGRAM TOTALS" in line:
            total = int(line.split()[0].replace(",", ""))
            continue
        # "1,234 (12.34%)  file:function [object]", the share padded inside its brackets.
        cost = re.match(r"\s*([\d,]+)\s+\(\s*[\d.]+%\)\s+(.*)", line)
        if not total or not cost or len(functions) >= count:
            continue
        n = int(cost.group(1).replace(",", ""))
        # A dump taken while the program runs gives the calls still in progress (main,
        # the event loop) the whole cost as their own.
        if n < total:
            functions.append((n, cost.group(2)))
    return total, functions


def measure(name, argv, cwd, env, args):
    out_dir = tempfile.mkdtemp(prefix="server-ticks-")
    desktop = CallgrindDesktop(out_dir, not args.no_wm, args.count, args.picom)
    try:
        desktop.start()
        env = dict(env)
        if args.start_time:
            # The same hands over the same holes in every row.
            env.update({"LD_PRELOAD": harness.FAKETIME_LIBRARY, "FAKETIME": "@" + args.start_time,
                        "FAKETIME_DONT_FAKE_MONOTONIC": "1", "TZ": "UTC"})
        process = desktop.spawn(argv, cwd=cwd, env=dict(desktop.env, **env),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, counted=True)
        harness.wait_until(lambda: [w for w in desktop.windows_of(process.pid)
                                    if (i := desktop.window_info(w)) and i.viewable
                                    and not i.override_redirect],
                           timeout=60, what=f"a window of {name}")
        time.sleep(args.warmup)
        desktop.control("--zero")
        start = time.monotonic()
        time.sleep(args.seconds)
        desktop.control("--dump")
        elapsed = time.monotonic() - start
        harness.stop_process(process)
        counts = {}
        for whose in desktop.counted:
            dumps = sorted(glob.glob(os.path.join(out_dir, f"{whose}.*.*")))
            if not dumps:
                raise RuntimeError(f"no callgrind dump of the {whose} for {name}")
            if args.keep:
                shutil.copy(dumps[-1], os.path.join(
                    args.keep, f"{name.replace(' ', '_')}.{whose}.callgrind"))
            total, functions = total_and_functions(dumps[-1], args.functions)
            counts[whose] = (total / elapsed, [(n / elapsed, f) for n, f in functions])
        return counts
    finally:
        desktop.stop()
        shutil.rmtree(out_dir, ignore_errors=True)


def install_copy(build, size, skin):
    folder = tempfile.mkdtemp(prefix="install-")
    shutil.copy2(os.path.join(build, "velmora"), folder)
    shutil.copytree(os.path.join(build, "Skins"), os.path.join(folder, "Skins"))
    with open(os.path.join(folder, "clock.ini"), "wb") as f:
        f.write(harness.clock_ini(left=100, top=100, size=size, skin=skin))
    return folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build-ci")
    parser.add_argument("--baseline-build", default=None)
    parser.add_argument("--seconds", type=float, default=20.0)
    parser.add_argument("--warmup", type=float, default=8.0)
    parser.add_argument("--no-wm", action="store_true", help="no window manager")
    parser.add_argument("--picom", action="store_true", help="picom composites the screen")
    parser.add_argument("--count", choices=("server", "program", "both"), default="server",
                        help="whose instructions to count: the X server's, the program's, or both")
    parser.add_argument("--functions", type=int, default=0)
    parser.add_argument("--keep", default=None, help="a folder to keep the dumps in")
    parser.add_argument("--variant", action="append", default=[], metavar="LABEL:VAR=VALUE;...",
                        help="one more Ring row of this build with these environment variables")
    parser.add_argument("--start-time", default="2026-12-25 10:08:00",
                        help="the programs' wall clock at their start (libfaketime); empty: real")
    parser.add_argument("--only", default=None, help="comma-separated names to run")
    args = parser.parse_args()
    builds = [("", os.path.abspath(args.build_dir))]
    if args.baseline_build:
        builds.append((" (baseline)", os.path.abspath(args.baseline_build)))
    programs = []
    folders = []
    for size, skin in [(600, "Ring.bmp"), (600, "Classic.bmp"), (225, "Classic.bmp")]:
        for suffix, build in builds:
            folder = install_copy(build, size, skin)
            folders.append(folder)
            programs.append((f"velmora {size} {skin[:-4]}{suffix}",
                             [os.path.join(folder, "velmora")], folder, {}))
    for variant in args.variant:
        label, pairs = variant.split(":", 1)
        env = dict(p.split("=", 1) for p in pairs.split(";"))
        folder = install_copy(builds[0][1], 600, "Ring.bmp")
        folders.append(folder)
        programs.append((f"velmora 600 Ring {label}", [os.path.join(folder, "velmora")], folder,
                         env))
    for size in (600, 225):
        programs.append((f"xclock {size}", ["xclock", "-analog", "-update", "1", "-geometry",
                                             f"{size}x{size}+100+100"], None, {}))
    if args.only:
        wanted = {n.strip() for n in args.only.split(",")}
        programs = [p for p in programs if p[0] in wanted]
    try:
        results = []
        for name, argv, cwd, env in programs:
            print(f"{name} ...", flush=True)
            results.append((name, measure(name, argv, cwd, env, args)))
    finally:
        for folder in folders:
            shutil.rmtree(folder, ignore_errors=True)
    kinds = ["server", "program"] if args.count == "both" else [args.count]
    if len(kinds) > 1:
        kinds.append("sum")
    for counts in (c for _, c in results):
        if "sum" in kinds:
            counts["sum"] = (counts["server"][0] + counts["program"][0], [])
    place = ("no window manager" if args.no_wm else "openbox") + (" and picom" if args.picom else "")
    print(f"\nInstructions per second ({place}), ratios to the first row")
    print(f"{'':<32}" + "".join(f" {k:>17}" for k in kinds))
    first = results[0][1] if results else {}
    for name, counts in results:
        print(f"{name:<32}" + "".join(
            f" {counts[k][0] / 1e6:>7.2f} M/s {counts[k][0] / first[k][0]:>5.2f} x" for k in kinds))
        for k in kinds:
            for n, f in counts[k][1]:
                print(f"    {k}: {n / 1e3:>9.0f} k/s  {f}")


if __name__ == "__main__":
    main()
