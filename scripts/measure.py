#!/usr/bin/env python3
"""Measures what the clock costs on a desktop, beside xclock and a bare Qt clock.

On one Xvfb with openbox, each program runs in turn for a minute (after a short warm-up),
the rounds interleaved: velmora at 225 px with the Classic skin, at 450 px and at 225 px on a
device pixel ratio of 2 (QT_SCALE_FACTOR=2, the same pixels; judged against the 450 one), and
at 600 px with Classic and with Ring (a see-through centre), and `xclock -analog -update 1`
and tools/bare_clock at 225 and 600 px; then, on a second Xvfb with openbox and picom (the
xrender backend), velmora at 600 px with Ring and with Classic and xclock at 600 px, the
compositor's CPU counted in their sums. With --baseline-build, another build's velmora runs
the same cases beside them. For each it reports CPU time per minute (all threads, utime + stime from /proc)
of the program and of the X server during that minute, resident memory (VmRSS) at its end,
and voluntary context switches per minute summed over all threads; then one table of the
medians with each target (program plus X server against xclock of the same size; switches
against the bare Qt clock of the same size; memory against that bare Qt clock + 2 MiB, with
the 225 px one's figure beside it; against the baseline, within 5 %) and whether it is met.
With --starts N it also times velmora's start to its first painted frame, with a clock.ini
naming a 600-pixel clock and skin and without any clock.ini, and gives the medians and their
ratio.

    scripts/measure.py [--build-dir build] [--baseline-build DIR] [--seconds 60]
                       [--rounds 2] [--starts 0] [--only "velmora 225 Classic,xclock 225"]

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


def measure_minute(desktop, argv, cwd, seconds, warmup, find_window, extra_env=None,
                   compositor=None):
    """Starts one program, lets it settle, and measures it, the X server and the compositor
    (a process, when one runs) for a while."""
    env = dict(desktop.env, **(extra_env or {}))
    process = desktop.spawn(argv, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        harness.wait_until(lambda: find_window(process), timeout=15,
                           what=f"a window of {argv[0]}")
        time.sleep(warmup)
        xpid = desktop.xvfb.pid
        def sample():
            return (cpu_seconds(process.pid), cpu_seconds(xpid), voluntary_switches(process.pid),
                    run_time_seconds(process.pid), run_time_seconds(xpid),
                    run_time_seconds(compositor.pid) if compositor else 0.0)
        before = sample()
        start = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        after = sample()
        per_minute = 60.0 / elapsed
        return {
            "cpu": (after[0] - before[0]) * per_minute,
            "xcpu": (after[1] - before[1]) * per_minute,
            "switches": (after[2] - before[2]) * per_minute,
            "run": (after[3] - before[3]) * per_minute,
            "xrun": (after[4] - before[4]) * per_minute,
            "crun": (after[5] - before[5]) * per_minute,
            "rss": rss_kib(process.pid) / 1024.0,
            "threads": thread_count(process.pid),
        }
    finally:
        harness.stop_process(process)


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


def install_copy(desktop, build, size, skin, name):
    """A folder holding a copy of a build's velmora and Skins, with a clock.ini for it."""
    folder = tempfile.mkdtemp(prefix=f"install-{name}-", dir=desktop.tmp)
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


def report(median, cases, baseline):
    """Prints one table of the medians with each target's ratio and verdict."""
    print()
    print("Per minute, medians; CPU in ms from utime + stime, [in brackets] from schedstat; "
          "ratios from schedstat; the sum holds the compositor's share where one runs.")
    print(f"{'program':<30} {'CPU prog':>15} {'CPU X':>15} {'comp.':>7} {'CPU sum':>15} "
          f"{'RSS MiB':>8} {'vol. cs':>8} {'thr':>4}  {'target':<33} {'ratio':>6}  verdict")

    def ms(stat, run):
        return f"{stat * 1000:>5.0f} [{run * 1000:>6.1f}]"

    # Ratios come from schedstat: utime + stime counts whole clock ticks, too coarse for a
    # program that idles.
    def total(m):
        return m["run"] + m["xrun"] + m["crun"]
    bare = median.get("bare Qt 225")
    for name, m in median.items():
        target, ratio, ok = "", "", ""
        case = cases.get(name)
        if case and case.get("xclock") in median:
            limit = case["limit"]
            x = median[case["xclock"]]
            r = total(m) / total(x) if total(x) > 0 else float("inf")
            target = f"sum <= {limit:.2f} x {case['xclock']}"
            ratio = f"{r:.2f}"
            ok = verdict(r <= limit)
        print(f"{name:<30} {ms(m['cpu'], m['run']):>15} {ms(m['xcpu'], m['xrun']):>15} "
              f"{m['crun'] * 1000:>7.1f} {ms(m['cpu'] + m['xcpu'], total(m)):>15} "
              f"{m['rss']:>8.1f} {m['switches']:>8.0f} {m['threads']:>4.0f}  {target:<33} "
              f"{ratio:>6}  {ok}")
    if bare:
        print()
        for name, case in cases.items():
            if name not in median:
                continue
            m = median[name]
            # A window of the clock's size costs any Qt program its backing store: memory is
            # judged against the bare Qt clock of the same size where it ran.
            own = f"bare Qt {case['size']}"
            if own not in median:
                own = "bare Qt 225"
            b = median[own]
            line = (f"{name:<30} switches {m['switches']:>5.0f} <= {own} "
                    f"{b['switches']:.0f}: {verdict(m['switches'] <= b['switches'])}; "
                    f"RSS {m['rss']:.1f} <= {own} + 2 = {b['rss'] + 2:.1f} MiB: "
                    f"{verdict(m['rss'] <= b['rss'] + 2.0)}")
            if own != "bare Qt 225":
                line += (f" (bare Qt 225 + 2 = {bare['rss'] + 2:.1f} MiB: "
                         f"{verdict(m['rss'] <= bare['rss'] + 2.0)})")
            print(line)
    if baseline:
        print()
        for name in cases:
            old = f"{name} (baseline)"
            if name not in median or old not in median:
                continue
            m, b = median[name], median[old]
            cpu = total(m) / total(b) if total(b) > 0 else float("inf")
            rss = m["rss"] / b["rss"]
            print(f"{name:<30} vs baseline: CPU sum {cpu:.2f} x, RSS {rss:.2f} x "
                  f"(within 5 %: CPU {verdict(cpu <= 1.05)}, RSS {verdict(rss <= 1.05)})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default=os.environ.get("VELMORA_BUILD_DIR", "build"))
    parser.add_argument("--baseline-build", default=None,
                        help="another build (velmora and Skins) measured beside this one")
    parser.add_argument("--seconds", type=float, default=60.0)
    parser.add_argument("--warmup", type=float, default=5.0)
    parser.add_argument("--rounds", type=int, default=2,
                        help="minutes per program, interleaved; medians are reported")
    parser.add_argument("--starts", type=int, default=0, help="timed starts per case")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for this build's velmora")
    parser.add_argument("--baseline-env", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for the baseline build's velmora")
    parser.add_argument("--only", default=None,
                        help="comma-separated program names to run (default: all)")
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    os.environ["VELMORA_BUILD_DIR"] = build
    bare = os.path.join(build, "tools", "bare_clock")
    for path in (os.path.join(build, "velmora"), bare, shutil.which("xclock")):
        if not path or not os.access(path, os.X_OK):
            sys.exit(f"missing program: {path}")

    desktop = harness.Desktop().start()
    composited = None
    try:
        def env_of(pairs):
            return dict(p.split("=", 1) for p in pairs)
        builds = [("", build, env_of(args.env))]
        if args.baseline_build:
            builds.append((" (baseline)", os.path.abspath(args.baseline_build),
                           env_of(args.baseline_env)))
        programs = []
        cases = {}
        # A clock at a device pixel ratio of 2 draws the pixels of one twice its size, and
        # is judged against that one.
        scaled = {"QT_SCALE_FACTOR": "2"}
        for label, size, skin, xclock, limit, extra in [
                ("velmora 225 Classic", 225, "Classic.bmp", "xclock 225", 0.75, {}),
                ("velmora 450 Classic", 450, "Classic.bmp", None, None, {}),
                ("velmora 225 Classic @2", 225, "Classic.bmp", "velmora 450 Classic", 1.0,
                 scaled),
                ("velmora 600 Classic", 600, "Classic.bmp", "xclock 600", 0.75, {}),
                ("velmora 600 Ring", 600, "Ring.bmp", "xclock 600", 1.0, {})]:
            cases[label] = {"xclock": xclock, "limit": limit, "size": size}
            for suffix, path, env in builds:
                folder = install_copy(desktop, path, size, skin,
                                      f"{size}{skin}{bool(suffix)}{bool(extra)}")
                programs.append((label + suffix, [os.path.join(folder, "velmora")], folder,
                                 {**env, **extra}))
        for size in (225, 600):
            programs.append((f"xclock {size}", ["xclock", "-analog", "-update", "1", "-geometry",
                                                 f"{size}x{size}+100+100"], desktop.tmp, {}))
        for size in (225, 600):
            programs.append((f"bare Qt {size}", [bare, str(size)], desktop.tmp, {}))
        picom_rows = []
        for label, skin, limit in [("velmora 600 Ring picom", "Ring.bmp", 0.6),
                                   ("velmora 600 Classic picom", "Classic.bmp", 0.75)]:
            cases[label] = {"xclock": "xclock 600 picom", "limit": limit, "size": 600}
            for suffix, path, env in builds:
                folder = install_copy(desktop, path, 600, skin, f"picom{skin}{bool(suffix)}")
                picom_rows.append((label + suffix, [os.path.join(folder, "velmora")], folder,
                                   env))
        picom_rows.append(("xclock 600 picom", ["xclock", "-analog", "-update", "1",
                                                "-geometry", "600x600+100+100"], desktop.tmp,
                           {}))
        if args.only:
            wanted = {n.strip() for n in args.only.split(",")}
            programs = [p for p in programs if p[0] in wanted]
            picom_rows = [p for p in picom_rows if p[0] in wanted]
        if picom_rows and not shutil.which("picom"):
            sys.exit("missing program: picom (scripts/deps.sh installs it)")
        if picom_rows:
            composited = harness.Desktop().start()
            # No configuration file: no shadows or fading, the plain cost of compositing.
            compositor = composited.spawn(["picom", "--backend", "xrender", "--config",
                                           os.devnull], stdout=subprocess.DEVNULL,
                                          stderr=subprocess.DEVNULL)
            # picom owns the selection once it composites.
            harness.wait_until(lambda: _cm_owner(composited.display), timeout=15,
                               what="picom to composite")
        where = {name: (desktop, None) for name, _, _, _ in programs}
        where.update({name: (composited, compositor) for name, _, _, _ in picom_rows})
        programs += picom_rows
        results = {name: [] for name, _, _, _ in programs}
        for round_ in range(args.rounds):
            for name, argv, cwd, env in programs:
                print(f"round {round_ + 1}: {name} for {args.seconds:.0f} s ...", flush=True)
                on, comp = where[name]
                results[name].append(measure_minute(on, argv, cwd, args.seconds, args.warmup,
                                                    window_of(on), env, comp))

        median = {name: {key: statistics.median(r[key] for r in runs) for key in runs[0]}
                  for name, runs in results.items()}
        report(median, cases, bool(args.baseline_build))

        if args.starts > 0:
            install = install_copy(desktop, build, 225, None, "starts")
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
        if composited:
            composited.stop()
        desktop.stop()


if __name__ == "__main__":
    main()
