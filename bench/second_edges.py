#!/usr/bin/env python3
"""Watches the drawn second against the wall clock: how long after each wall second the clock's
picture changes, and whether any second is skipped or drawn twice.

Xvfb with openbox and one clock (225 px, Classic, the real time); a client reads the clock's
pixels from the server every couple of milliseconds and notes the wall time of each change.
Each wall second must bring exactly one change, within --limit ms after it.

    bench/second_edges.py [--build-dir build-ci] [--seconds 60] [--limit 100] [--skin Ring.bmp]
"""

import argparse
import ctypes
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # Keeps the source tree clean of __pycache__.
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "desktop"))
import harness  # noqa: E402


class AreaReader:
    """Reads one rectangle of the root window through Xlib, as bytes."""

    def __init__(self, display, x, y, width, height):
        lib = ctypes.CDLL("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.c_void_p]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._lib = lib
        self._display = lib.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open display {display}")
        self._root = lib.XDefaultRootWindow(self._display)
        self._area = (x, y, width, height)

    def read(self):
        x, y, w, h = self._area
        image = self._lib.XGetImage(self._display, self._root, x, y, w, h, 0xFFFFFFFF, 2)
        if not image:
            return None
        data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
        self._lib.XDestroyImage(image)
        return data

    def close(self):
        self._lib.XCloseDisplay(self._display)


class XImage(ctypes.Structure):
    # The fields up to the data and the line length, as Xlib lays them out.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build-dir", default="build-ci")
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--limit", type=float, default=100.0, help="milliseconds")
    parser.add_argument("--size", type=int, default=225)
    parser.add_argument("--skin", default="Classic.bmp")
    args = parser.parse_args()
    os.environ["VELMORA_BUILD_DIR"] = os.path.abspath(args.build_dir)
    desktop = harness.Desktop().start()
    try:
        clock = harness.Velmora(desktop, clock_ini=harness.clock_ini(
            left=100, top=100, size=args.size, skin=args.skin)).start()
        x, y, w, h = desktop.window_info(clock.window).geometry
        reader = AreaReader(desktop.display, x, y, w, h)
        # Changes by wall second: the milliseconds after that second at which each came.
        changes = {}
        last = reader.read()
        first = int(time.time()) + 2
        end = first + args.seconds
        while True:
            picture = reader.read()
            now = time.time()
            if now >= end:
                break
            if picture != last and now >= first:
                changes.setdefault(int(now), []).append((now - int(now)) * 1000.0)
            last = picture
            time.sleep(0.002)
        reader.close()
    finally:
        desktop.stop()
    seconds = range(first, end)
    skipped = [s for s in seconds if s not in changes]
    twice = [s for s in seconds if len(changes.get(s, [])) > 1]
    after = [c[0] for c in changes.values()]
    late = [a for a in after if a > args.limit]
    print(f"{len(seconds)} wall seconds, {sum(len(c) for c in changes.values())} changes of "
          f"the picture")
    if after:
        print(f"first change after the wall second: median {statistics.median(after):.1f} ms, "
              f"min {min(after):.1f}, max {max(after):.1f}")
    print(f"later than {args.limit:g} ms: {len(late)}; seconds without a change: {len(skipped)}; "
          f"seconds with more than one: {len(twice)}")
    ok = not late and not skipped and not twice
    print("met" if ok else "NOT met")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
