#!/usr/bin/env python3
"""Measures what the clock costs on a desktop, side by side with xclock and a bare Qt clock.

Each row runs on an Xvfb of its own with openbox (the picom rows with picom, the xrender
backend, its CPU counted in their sums), all rows at the same time, for a minute after a short
warm-up; the rounds repeat that. Rows: velmora with the Classic skin at 225 and 600 px, with
Ring (a see-through centre) at 600 px, each without and with picom; four clocks
(`--clock A` .. `D`, 225 px Classic) on one server; `xclock -analog -update 1` at 225 and
600 px, without and with picom, and four of them on one server; tools/bare_clock at 225 and
600 px. With --hidpi also velmora at 450 px and at 225 px on a device pixel ratio of 2
(QT_SCALE_FACTOR=2, judged against the 450 one). With --baseline-build, another build's
velmora runs the same rows beside them. For each it reports CPU time per minute (utime + stime
from /proc, and schedstat's finer run time) of the programs, of the X server and of the
compositor, resident memory (VmRSS) at the end, and voluntary context switches per minute
summed over all threads; then one table of the medians with each target (programs plus X
server plus compositor against the xclock row of the same kind; switches against the bare Qt
clock of the same size; memory against that bare Qt clock + 1 MiB; against the baseline,
within 5 %), the ratio's median over the rounds with its spread (lowest and highest round),
and whether it is met. With --starts N it also times velmora's start to its first painted
frame, with a clock.ini naming a 600-pixel clock and skin and without any clock.ini, and gives
the medians and their ratio.

On a shared machine, pin the run and keep its displays apart (tests/desktop/harness.py):

    VELMORA_TEST_CPUS=8-11 VELMORA_TEST_DISPLAYS=300-349 scripts/measure.py [--build-dir build]
        [--baseline-build DIR] [--seconds 60] [--rounds 5] [--starts 0] [--hidpi]
        [--only "velmora 225 Classic,xclock 225"]

The build directory must hold velmora (with Skins beside it) and tools/bare_clock.
"""

import argparse
import ctypes
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # Keeps the source tree clean of __pycache__.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))
import harness  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """utime + stime of a whole process (every thread, those that ended too), in seconds."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # Fields 14 and 15 of stat; the split above starts at field 3.
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def run_time_seconds(pid):
    """Time on a CPU summed over the live threads (schedstat, in nanoseconds): a finer figure
    than utime + stime, whose clock ticks are coarse for a program that idles."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass
    return total / 1e9


def voluntary_switches(pid):
    """Voluntary context switches summed over the process's live threads."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # A thread that ended between the listing and the read.
    return total


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError(f"no VmRSS for {pid}")


def thread_count(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


class PixelReader:
    """Reads single screen pixels through Xlib: fast enough to poll for a first frame."""

    ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)

    def __init__(self, display):
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetImage.restype = ctypes.c_void_p
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x.XGetPixel.restype = ctypes.c_ulong
        x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x.XDestroyImage.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        # Xlib's default handler ends the process on a protocol error.
        self._handler = self.ERROR_HANDLER(lambda d, e: 0)
        x.XSetErrorHandler(self._handler)
        self._x = x
        self._display = x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open display {display}")
        self._root = x.XDefaultRootWindow(self._display)

    def pixel(self, px, py):
        image = self._x.XGetImage(self._display, self._root, px, py, 1, 1, 0xFFFFFFFF, 2)
        if not image:
            return None
        value = self._x.XGetPixel(image, 0, 0)
        self._x.XDestroyImage(image)
        return ((value >> 16) & 255, (value >> 8) & 255, value & 255)

    def close(self):
        self._x.XCloseDisplay(self._display)


def bmp_width(path):
    with open(path, "rb") as f:
        header = f.read(26)
    if header[:2] != b"BM":
        return None
    return struct.unpack("<i", header[18:22])[0]


def sample(processes):
    """CPU, switches and run time summed over some processes."""
    return {
        "cpu": sum(cpu_seconds(p.pid) for p in processes),
        "switches": sum(voluntary_switches(p.pid) for p in processes),
        "run": sum(run_time_seconds(p.pid) for p in processes),
    }


class Row:
    """One row: its programs on a desktop of their own, measured together."""

    def __init__(self, name, argvs, cwd, env=None, picom=False, case=None):
        self.name = name
        self.argvs = argvs
        self.cwd = cwd
        self.env = env or {}
        self.picom = picom
        self.case = case
        self.desktop = None
        self.compositor = None
        self.processes = []
        self.runs = []

    def start_desktop(self):
        self.desktop = harness.Desktop().start()
        if self.picom:
            # No configuration file: no shadows or fading, the plain cost of compositing.
            self.compositor = self.desktop.spawn(
                ["picom", "--backend", "xrender", "--config", os.devnull],
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # picom owns the selection once it composites.
            harness.wait_until(lambda: _cm_owner(self.desktop.display), timeout=15,
                               what="picom to composite")

    def start(self):
        env = dict(self.desktop.env, **self.env)
        self.processes = [self.desktop.spawn(argv, cwd=self.cwd, env=env,
                                             stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL)
                          for argv in self.argvs]

    def shown(self):
        find = window_of(self.desktop)
        return all(find(p) for p in self.processes)

    def begin(self):
        self._before = self._sample()
        self._start = time.monotonic()

    def end(self):
        after = self._sample()
        per_minute = 60.0 / (time.monotonic() - self._start)
        before = self._before
        run = {
            "cpu": (after["prog"]["cpu"] - before["prog"]["cpu"]) * per_minute,
            "xcpu": (after["x"]["cpu"] - before["x"]["cpu"]) * per_minute,
            "switches": (after["prog"]["switches"] - before["prog"]["switches"]) * per_minute,
            "run": (after["prog"]["run"] - before["prog"]["run"]) * per_minute,
            "xrun": (after["x"]["run"] - before["x"]["run"]) * per_minute,
            "crun": (after["comp"]["run"] - before["comp"]["run"]) * per_minute,
            "rss": sum(rss_kib(p.pid) for p in self.processes) / 1024.0,
            "threads": sum(thread_count(p.pid) for p in self.processes),
        }
        self.runs.append(run)

    def _sample(self):
        return {"prog": sample(self.processes), "x": sample([self.desktop.xvfb]),
                "comp": sample([self.compositor]) if self.compositor else
                {"cpu": 0.0, "switches": 0, "run": 0.0}}

    def stop(self):
        for p in self.processes:
            harness.stop_process(p)
        self.processes = []


def window_of(desktop):
    def find(process):
        if process.poll() is not None:
            raise RuntimeError(f"program ended early with {process.returncode}")
        return [w for w in desktop.windows_of(process.pid)
                if (info := desktop.window_info(w)) and info.viewable
                and not info.override_redirect]
    return find


def time_first_frame(desktop, reader, install, clock_ini, centre, timeout=15):
    """Seconds from velmora's start until the centre of its window stops showing the desktop."""
    ini = os.path.join(install, "clock.ini")
    if os.path.exists(ini):
        os.remove(ini)
    if clock_ini is not None:
        with open(ini, "wb") as f:
            f.write(clock_ini)
    start = time.monotonic()
    process = desktop.spawn([os.path.join(install, "velmora")], cwd=install,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while True:
            if reader.pixel(*centre) not in (None, desktop.root_colour):
                return time.monotonic() - start
            if process.poll() is not None:
                raise RuntimeError(f"velmora ended early with {process.returncode}")
            if time.monotonic() - start > timeout:
                raise RuntimeError("velmora painted nothing at its centre")
            time.sleep(0.002)
    finally:
        harness.stop_process(process)
        # Let the server drop the old window before the next start is timed.
        time.sleep(0.3)


def install_copy(tmp, build, size, skin, name):
    """A folder holding a copy of a build's velmora and Skins, with a clock.ini for it."""
    folder = tempfile.mkdtemp(prefix=f"install-{name}-", dir=tmp)
    shutil.copy2(os.path.join(build, "velmora"), folder)
    shutil.copytree(os.path.join(build, "Skins"), os.path.join(folder, "Skins"))
    with open(os.path.join(folder, "clock.ini"), "wb") as f:
        f.write(harness.clock_ini(left=100, top=100, size=size, skin=skin))
    return folder


def _cm_owner(display):
    """Whether the compositing selection of screen 0 has an owner."""
    from window_managers import selection_owner
    return selection_owner(display, "_NET_WM_CM_S0") != 0


def verdict(ok):
    return "met" if ok else "NOT met"


def total(m):
    return m["run"] + m["xrun"] + m["crun"]


def report(rows, baseline):
    """Prints one table of the medians with each target's ratio, spread and verdict."""
    median = {row.name: {key: statistics.median(r[key] for r in row.runs) for key in row.runs[0]}
              for row in rows if row.runs}
    by_name = {row.name: row for row in rows}
    print()
    print("Per minute, medians; CPU in ms from utime + stime, [in brackets] from schedstat; "
          "ratios from schedstat, the median over the rounds of each round's ratio, with the "
          "lowest and highest; the sum holds the compositor's share where one runs.")
    print(f"{'row':<34} {'CPU prog':>15} {'CPU X':>15} {'comp.':>6} {'CPU sum':>7} "
          f"{'RSS MiB':>7} {'vol. cs':>7} {'thr':>3}  {'target':<34} {'ratio':>17}  verdict")

    def ms(stat, run):
        return f"{stat * 1000:>5.0f} [{run * 1000:>6.1f}]"

    for row in rows:
        if row.name not in median:
            continue
        m = median[row.name]
        target, ratio, ok = "", "", ""
        case = row.case
        other = by_name.get(case["xclock"]) if case else None
        if other and other.runs:
            rounds = [total(a) / total(b) if total(b) > 0 else float("inf")
                      for a, b in zip(row.runs, other.runs)]
            r = statistics.median(rounds)
            target = f"sum <= {case['limit']:.2f} x {case['xclock']}"
            ratio = f"{r:.2f} ({min(rounds):.2f}-{max(rounds):.2f})"
            ok = verdict(r <= case["limit"])
        print(f"{row.name:<34} {ms(m['cpu'], m['run']):>15} {ms(m['xcpu'], m['xrun']):>15} "
              f"{m['crun'] * 1000:>6.1f} {total(m) * 1000:>7.1f} {m['rss']:>7.1f} "
              f"{m['switches']:>7.0f} {m['threads']:>3.0f}  {target:<34} {ratio:>17}  {ok}")
    print()
    for row in rows:
        if not row.case or row.name not in median or not row.case.get("size"):
            continue
        own = f"bare Qt {row.case['size']}"
        if own not in median:
            continue
        m, b = median[row.name], median[own]
        print(f"{row.name:<34} switches {m['switches']:>5.0f} <= {own} {b['switches']:.0f}: "
              f"{verdict(m['switches'] <= b['switches'])}; RSS {m['rss']:.1f} <= {own} + 1 = "
              f"{b['rss'] + 1:.1f} MiB: {verdict(m['rss'] <= b['rss'] + 1.0)}")
    if baseline:
        print()
        for row in rows:
            old = f"{row.name} (baseline)"
            if not row.case or row.name not in median or old not in median:
                continue
            m, b = median[row.name], median[old]
            cpu = total(m) / total(b) if total(b) > 0 else float("inf")
            rss = m["rss"] / b["rss"]
            print(f"{row.name:<34} vs baseline: CPU sum {cpu:.2f} x, RSS {rss:.2f} x "
                  f"(within 5 %: CPU {verdict(cpu <= 1.05)}, RSS {verdict(rss <= 1.05)})")


def xclock(size, x=100, y=100):
    return ["xclock", "-analog", "-update", "1", "-geometry", f"{size}x{size}+{x}+{y}"]


def make_rows(tmp, builds, bare, hidpi):
    """Every row, velmora's for each build."""
    rows = []
    classic, ring = "Classic.bmp", "Ring.bmp"
    single = [("225 Classic", 225, classic, False, "xclock 225", 0.6),
              ("600 Classic", 600, classic, False, "xclock 600", 0.6),
              ("600 Ring", 600, ring, False, "xclock 600", 1.0),
              ("225 Classic picom", 225, classic, True, "xclock 225 picom", 0.6),
              ("600 Classic picom", 600, classic, True, "xclock 600 picom", 0.6),
              ("600 Ring picom", 600, ring, True, "xclock 600 picom", 0.55)]
    if hidpi:
        single += [("450 Classic", 450, classic, False, None, None),
                   ("225 Classic @2", 225, classic, False, "velmora 450 Classic", 1.0)]
    for suffix, path, env in builds:
        for label, size, skin, picom, against, limit in single:
            folder = install_copy(tmp, path, size, skin, f"{label}{suffix}".replace(" ", "_"))
            extra = {"QT_SCALE_FACTOR": "2"} if label.endswith("@2") else {}
            case = {"xclock": against, "limit": limit, "size": size} if against else None
            rows.append(Row(f"velmora {label}{suffix}", [[os.path.join(folder, "velmora")]],
                            folder, {**env, **extra}, picom, case))
        folder = install_copy(tmp, path, 225, classic, f"four{suffix}".replace(" ", "_"))
        for i, name in enumerate("ABCD"):
            with open(os.path.join(folder, f"clock-{name}.ini"), "wb") as f:
                f.write(harness.clock_ini(left=100 + 250 * i, top=100, size=225, skin=classic))
        rows.append(Row(f"velmora four clocks{suffix}",
                        [[os.path.join(folder, "velmora"), "--clock", name] for name in "ABCD"],
                        folder, env, False, {"xclock": "xclock four", "limit": 0.6}))
    for picom in (False, True):
        for size in (225, 600):
            rows.append(Row(f"xclock {size}" + (" picom" if picom else ""), [xclock(size)], tmp,
                            picom=picom))
    rows.append(Row("xclock four", [xclock(225, 100 + 250 * i) for i in range(4)], tmp))
    for size in (225, 600):
        rows.append(Row(f"bare Qt {size}", [[bare, str(size)]], tmp))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.environ.get("VELMORA_BUILD_DIR", "build"))
    parser.add_argument("--baseline-build", default=None,
                        help="another build (velmora and Skins) measured beside this one")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--warmup", type=float, default=5.0)
    # Five rounds settle a 0.75 target on a loaded machine: single rounds of one row spread
    # by a fifth either way.
    parser.add_argument("--rounds", type=int, default=5,
                        help="minutes per row; medians are reported with their spread")
    parser.add_argument("--starts", type=int, default=0, help="timed starts per case")
    parser.add_argument("--hidpi", action="store_true", help="the 450 px and @2 rows too")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for this build's velmora")
    parser.add_argument("--baseline-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the baseline build's velmora")
    parser.add_argument("--only", default=None,
                        help="comma-separated row names to run (default: all)")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    os.environ["VELMORA_BUILD_DIR"] = build
    if harness.CPU_SET:
        os.sched_setaffinity(0, harness.CPU_SET)
    bare = os.path.join(build, "tools", "bare_clock")
    for path in (os.path.join(build, "velmora"), bare, shutil.which("xclock")):
        if not path or not os.access(path, os.X_OK):
            sys.exit(f"missing program: {path}")

    def env_of(pairs):
        return dict(p.split("=", 1) for p in pairs)
    builds = [("", build, env_of(args.env))]
    if args.baseline_build:
        builds.append((" (baseline)", os.path.abspath(args.baseline_build),
                       env_of(args.baseline_env)))
    tmp = tempfile.mkdtemp(prefix="velmora-measure-")
    rows = make_rows(tmp, builds, bare, args.hidpi)
    if args.only:
        wanted = {n.strip() for n in args.only.split(",")}
        rows = [r for r in rows if r.name in wanted]
    if any(r.picom for r in rows) and not shutil.which("picom"):
        sys.exit("missing program: picom (scripts/deps.sh installs it)")
    try:
        for row in rows:
            row.start_desktop()
        for round_ in range(args.rounds):
            print(f"round {round_ + 1} of {args.rounds}: {len(rows)} rows side by side for "
                  f"{args.seconds:.0f} s ...", flush=True)
            try:
                for row in rows:
                    row.start()
                harness.wait_until(lambda: all(r.shown() for r in rows), timeout=30,
                                   what="every row's windows")
                time.sleep(args.warmup)
                for row in rows:
                    row.begin()
                time.sleep(args.seconds)
                for row in rows:
                    row.end()
            finally:
                for row in rows:
                    row.stop()
        report(rows, bool(args.baseline_build))

        if args.starts > 0:
            desktop = rows[0].desktop
            install = install_copy(desktop.tmp, build, 225, None, "starts")
            skins = os.path.join(install, "Skins")
            big = [n for n in harness.skin_names() if bmp_width(os.path.join(skins, n)) == 600]
            if not big:
                print("\nstart-up: no 600-pixel skin in Skins/, not measured")
                return
            reader = PixelReader(desktop.display)
            try:
                with_settings = harness.clock_ini(left=300, top=200, size=600, skin=big[0])
                times = {"600-pixel clock.ini": [], "no clock.ini": []}
                for _ in range(args.starts):
                    times["600-pixel clock.ini"].append(time_first_frame(
                        desktop, reader, install, with_settings, (600, 500)))
                    times["no clock.ini"].append(time_first_frame(
                        desktop, reader, install, None, (212, 212)))
            finally:
                reader.close()
            print(f"\nstart-up to first painted frame, median of {args.starts} starts:")
            for name, values in times.items():
                print(f"  {name:<20} {statistics.median(values) * 1000:7.1f} ms "
                      f"(min {min(values) * 1000:.1f}, max {max(values) * 1000:.1f})")
            ratio = statistics.median(times["600-pixel clock.ini"]) / \
                statistics.median(times["no clock.ini"])
            print(f"  ratio 600-pixel / none: {ratio:.2f}")
    finally:
        for row in rows:
            if row.desktop:
                row.desktop.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
