#!/usr/bin/env python3
"""Peak resident memory of the clock with the costliest skin files, shown and in the dialog.

    VELMORA_BUILD_DIR=<build> bench/skin_memory.py

Each skin decodes to 16 M pixels, the most a skin may decode to (64 MiB at 4 bytes a pixel):
4096 x 4096 run lengths of 8 bits in a file of a few kilobytes, and of 4 bits in one of 120
bytes; 24 bits stored plainly, of one colour and of noise (which does not compress); 32 bits
with an alpha mask, of noise; and 16384 x 1024 of noise. Beside them the shipped 600-pixel
Classic. For each the clock starts on its own Xvfb and openbox with that skin, then opens the
settings dialog, which shows it as its preview; the script prints the program's peak resident
memory (VmHWM) at both points, what stays resident once the clock shows (VmRSS), and how far
each peak lies above Classic's against the target of 64 MiB.
"""

import os
import random
import struct
import sys

sys.dont_write_bytecode = True  # nothing is left in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "desktop"))
import harness  # noqa: E402

SIDE = 4096


def bmp(bits, compression, pixels, width=SIDE, height=SIDE, masks=None):
    colours = 1 << bits if bits <= 8 else 0
    info_size = 108 if masks else 40
    offset = 14 + info_size + 4 * colours
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", info_size, width, height, 1, bits, compression,
                       len(pixels), 0, 0, colours, 0)
    if masks:
        # A version 4 header: the four channel masks, the colour space ("Win "), no gamma.
        info += struct.pack("<IIII", *masks) + b" niW" + bytes(36) + bytes(12)
    palette = b"".join(struct.pack("<I", (i * 255 // max(colours - 1, 1)) * 0x010101)
                       for i in range(colours))
    return header + info + palette + pixels


def runs_rle8():
    row = b"".join(bytes([min(left, 255), 3]) for left in range(SIDE, 0, -255)) + b"\0\0"
    return row * SIDE + b"\0\1"


def noise(size):
    return random.Random(7).randbytes(size)


SKINS = [
    ("Classic.bmp", None),
    ("RLE8.bmp", lambda: bmp(8, 1, runs_rle8())),
    # One run, then the end of the picture: the rest is the first colour.
    ("RLE4.bmp", lambda: bmp(4, 2, b"\xff\x12\0\1")),
    ("Plain24.bmp", lambda: bmp(24, 0, b"\x77" * (SIDE * 3 * SIDE))),
    ("Noise24.bmp", lambda: bmp(24, 0, noise(SIDE * 3 * SIDE))),
    ("Alpha32.bmp", lambda: bmp(32, 3, noise(SIDE * 4 * SIDE),
                                masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000))),
    ("Wide24.bmp", lambda: bmp(24, 0, noise(16384 * 3 * 1024), width=16384, height=1024)),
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
        resident = kib(clock.process.pid, "VmRSS:")
        log = clock.log()
        if log.strip():
            print(f"{name}: the program said {log!r}")
        clock.choose_from_menu(1)
        clock.wait_window(lambda w: w.title == "Настройки" and not w.override_redirect,
                          what="the settings dialog")
        clock.wait_stable()
        dialog = kib(clock.process.pid, "VmHWM:")
        clock.stop()
        return size, shown / 1024, dialog / 1024, resident / 1024
    finally:
        desktop.stop()


def main():
    base = None
    for name, make in SKINS:
        size, shown, dialog, resident = measure(name, make)
        line = (f"{name:12} {size:>10} bytes   peak shown {shown:6.1f} MiB "
                f"(resident then {resident:6.1f})   with the dialog {dialog:6.1f} MiB")
        if base:
            above = (shown - base[0], dialog - base[1])
            verdict = "met" if max(above) <= 64 else "NOT met"
            line += f"   above Classic {above[0]:+5.1f} / {above[1]:+5.1f} MiB (<= 64: {verdict})"
        else:
            base = (shown, dialog)
        print(line, flush=True)


if __name__ == "__main__":
    main()
