#!/usr/bin/env python3
"""Peak resident memory of the clock with the costliest skin files, shown and in the dialog.

    VELMORA_BUILD_DIR=<build> bench/skin_memory.py

Each skin is 4096 x 4096 pixels, the largest picture a skin may decode to (64 MiB at 4 bytes a
pixel): run lengths of 8 bits in a file of a few kilobytes, and 24 bits stored plainly; beside
them the shipped 600-pixel Classic. For each the clock starts on its own Xvfb and openbox with
that skin, then opens the settings dialog, which shows it as its preview; the script prints the
program's peak resident memory (VmHWM) at both points.
"""

import os
import struct
import sys

sys.dont_write_bytecode = True  # nothing is left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))
import harness  # noqa: E402

SIDE = 4096


def bmp(bits, compression, pixels):
    colours = 1 << bits if bits <= 8 else 0
    offset = 54 + 4 * colours
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, bits, compression, len(pixels), 0, 0,
                       colours, 0)
    palette = b"".join(struct.pack("<I", (i * 255 // max(colours - 1, 1)) * 0x010101)
                       for i in range(colours))
    return header + info + palette + pixels


def runs_rle8():
    row = b"".join(bytes([min(left, 255), 3]) for left in range(SIDE, 0, -255)) + b"\0\0"
    return row * SIDE + b"\0\1"


SKINS = [
    ("RLE8.bmp", lambda: bmp(8, 1, runs_rle8())),
    ("Plain24.bmp", lambda: bmp(24, 0, b"\x77" * (SIDE * 3 * SIDE))),
    ("Classic.bmp", None),
]


def kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field):
                return int(line.split()[1])
    return -1


def measure(name, make):
    desktop = harness.Desktop()
    try:
        desktop.start()
        desktop.start_window_manager()
        clock = harness.Velmora(desktop, clock_ini=harness.clock_ini(skin=name))
        if make:
            content = make()
            with open(os.path.join(clock.folder, "Skins", name), "wb") as f:
                f.write(content)
            size = len(content)
        else:
            size = os.path.getsize(os.path.join(clock.folder, "Skins", name))
        clock.start()
        shown = kib(clock.process.pid, "VmHWM:")
        clock.choose_from_menu(1)
        clock.wait_window(lambda w: w.title == "Настройки" and not w.override_redirect,
                          what="the settings dialog")
        clock.wait_stable()
        dialog = kib(clock.process.pid, "VmHWM:")
        clock.stop()
        print(f"{name:12} {size:>10} bytes   peak shown {shown / 1024:6.1f} MiB   "
              f"with the dialog {dialog / 1024:6.1f} MiB")
    finally:
        desktop.stop()


def main():
    for name, make in SKINS:
        measure(name, make)


if __name__ == "__main__":
    main()
