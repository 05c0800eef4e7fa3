#!/usr/bin/env python3
"""Counts the instructions that a steady minute of the clock costs, in the program and in its X
server, with callgrind: a figure that the machine's load does not move, where the CPU time of
scripts/measure.py does by several per cent on a shared machine.

Each build's velmora runs at each size with the Classic skin on its own Xvfb with openbox, the
program and the X server both under callgrind with instrumentation off until the clock's window
is shown and has settled; then both count for the given seconds at the same time for every
build, so that all of them see the same seconds of the turn. It prints the instructions per
minute of each, their sum, and each build's ratio to the first.

    bench/tick_instructions.py BUILD [BUILD ...] [--sizes 225,600] [--seconds 60]

A BUILD is a folder holding velmora with Skins beside it (a build directory, or a copy).
Counting needs valgrind.
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # Keeps the source tree clean of __pycache__.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))
import harness  # noqa: E402

VALGRIND = ["valgrind", "--tool=callgrind", "--instr-atstart=no"]


class CountedDesktop(harness.Desktop):
    """A desktop whose X server runs under callgrind, its counts written to out."""

    def __init__(self, out):
        super().__init__()
        self.out = out

    def spawn(self, argv, env=None, cwd=None, **kwargs):
        if argv[0] == "Xvfb":
            argv = VALGRIND + [f"--callgrind-out-file={self.out}/x.%p"] + argv
        return super().spawn(argv, env=env, cwd=cwd, **kwargs)


def callgrind(command, pid):
    subprocess.run(["callgrind_control", command, str(pid)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def total(out, prefix):
    """The instructions in the one dump that callgrind wrote for a process."""
    dumps = [p for p in glob.glob(os.path.join(out, f"{prefix}.*")) if p.endswith(".1")]
    if len(dumps) != 1:
        raise RuntimeError(f"expected one {prefix} dump in {out}, found {dumps}")
    with open(dumps[0]) as f:
        for line in f:
            if line.startswith("totals:"):
                return int(line.split()[1])
    raise RuntimeError(f"no totals in {dumps[0]}")


def start(build, size, out):
    """A desktop with the build's velmora on it, both under callgrind, counting not yet."""
    desktop = CountedDesktop(out).start()
    folder = tempfile.mkdtemp(prefix="install-", dir=desktop.tmp)
    shutil.copy2(os.path.join(build, "velmora"), folder)
    shutil.copytree(os.path.join(build, "Skins"), os.path.join(folder, "Skins"))
    with open(os.path.join(folder, "clock.ini"), "wb") as f:
        f.write(harness.clock_ini(left=100, top=100, size=size, skin="Classic.bmp"))
    process = desktop.spawn(VALGRIND + [f"--callgrind-out-file={out}/p.%p",
                                        os.path.join(folder, "velmora")],
                            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def shown():
        if process.poll() is not None:
            raise RuntimeError(f"velmora ended early with {process.returncode}")
        return [w for w in desktop.windows_of(process.pid)
                if (info := desktop.window_info(w)) and info.viewable]
    # Under callgrind the start takes many times as long.
    harness.wait_until(shown, timeout=120, what="the clock's window")
    return desktop, process


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="+")
    parser.add_argument("--sizes", default="225,600")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--settle", type=float, default=5.0)
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("missing program: valgrind")
    builds = [os.path.abspath(b) for b in args.builds]
    for build in builds:
        if not os.access(os.path.join(build, "velmora"), os.X_OK):
            sys.exit(f"missing program: {build}/velmora")
    work = tempfile.mkdtemp(prefix="velmora-instructions-")
    rows = []
    try:
        for size in (int(s) for s in args.sizes.split(",")):
            running = []
            try:
                for i, build in enumerate(builds):
                    out = os.path.join(work, f"{size}-{i}")
                    os.makedirs(out)
                    running.append((build, out, *start(build, size, out)))
                time.sleep(args.settle)
                for _, _, desktop, process in running:
                    callgrind("--instr=on", process.pid)
                    callgrind("--instr=on", desktop.xvfb.pid)
                time.sleep(args.seconds)
                for _, _, desktop, process in running:
                    for pid in (process.pid, desktop.xvfb.pid):
                        callgrind("--dump", pid)
                        callgrind("--instr=off", pid)
            finally:
                for _, _, desktop, _ in running:
                    desktop.stop()
            per_minute = 60.0 / args.seconds
            for build, out, _, _ in running:
                rows.append((size, build, total(out, "p") * per_minute,
                             total(out, "x") * per_minute))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print(f"\nInstructions per minute (millions), counted over the same {args.seconds:.0f} s "
          f"for every build; ratios to the first build of each size.")
    print(f"{'size':>5} {'build':<40} {'program':>9} {'X server':>9} {'sum':>9} "
          f"{'program':>8} {'X':>6} {'sum':>6}")
    first = {}
    for size, build, program, xserver in rows:
        base = first.setdefault(size, (program, xserver))
        print(f"{size:>5} {build[-40:]:<40} {program / 1e6:>9.2f} {xserver / 1e6:>9.2f} "
              f"{(program + xserver) / 1e6:>9.2f} {program / base[0]:>8.2f} "
              f"{xserver / base[1]:>6.2f} {(program + xserver) / (base[0] + base[1]):>6.2f}")


if __name__ == "__main__":
    main()
