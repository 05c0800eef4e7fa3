#!/usr/bin/env python3
"""Writes the fuzz targets' seeds into OUT/<target>/: small BMP files of every form the face
reader takes, settings files that reach each line of clock.ini, and zone lines with command
lines. Every seed is made here, byte by byte.

Usage: fuzz/make_seeds.py OUT
"""

import struct
import sys
from pathlib import Path

# --- BMP files ---------------------------------------------------------------------------

FILE_HEADER = 14


def file_header(size, pixel_offset):
    return b"BM" + struct.pack("<IHHI", size, 0, 0, pixel_offset)


def info_header(size, width, height, bits, compression=0, image_size=0, colours=0,
                masks=None, extra=b""):
    """A Windows info header of the given size (40, 52, 56, 108 or 124 bytes) or an OS/2 2.x
    one (64 bytes); masks (red, green, blue[, alpha]) go inside the header from 52 bytes."""
    head = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, image_size,
                       2835, 2835, colours, 0)
    if size >= 52 and size != 64:
        red, green, blue, *alpha = masks or (0, 0, 0)
        head += struct.pack("<III", red, green, blue)
        if size >= 56:
            head += struct.pack("<I", alpha[0] if alpha else 0)
    if size >= 108 and size != 64:
        head += b"BGRs" + bytes(36) + struct.pack("<III", 0, 0, 0)  # sRGB, no gamma
    if size == 124:
        head += struct.pack("<IIII", 4, 0, 0, 0)  # perceptual intent, no profile
    head += extra
    return head.ljust(size, b"\0")


def core_header(width, height, bits):
    """OS/2 1.x: 16-bit sizes, and a palette of 3-byte entries."""
    return struct.pack("<IHHHH", 12, width, height, 1, bits)


def rows(width, height, bits, pixel):
    """Plain rows, bottom row first, each padded to 4 bytes; pixel(x, y) gives the value."""
    out = b""
    for y in range(height):
        bitstring = 0
        nbits = 0
        row = bytearray()
        for x in range(width):
            value = pixel(x, y)
            if bits >= 8:
                row += value.to_bytes(bits // 8, "little")
            else:
                bitstring = bitstring << bits | value
                nbits += bits
                if nbits == 8:
                    row.append(bitstring)
                    bitstring = nbits = 0
        if nbits:
            row.append(bitstring << (8 - nbits))
        row += bytes(-len(row) % 4)
        out += row
    return bytes(out)


def bmp(head, pixels, palette=b"", masks=b""):
    offset = FILE_HEADER + len(head) + len(masks) + len(palette)
    return file_header(offset + len(pixels), offset) + head + masks + palette + pixels


def palette4(colours):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)


def palette3(colours):
    return b"".join(struct.pack("<BBB", b, g, r) for r, g, b in colours)


COLOURS = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (255, 0, 255),
           (0, 255, 255), (128, 128, 128), (192, 192, 192), (128, 0, 0), (0, 128, 0),
           (0, 0, 128), (128, 128, 0), (128, 0, 128), (0, 128, 128), (255, 255, 0)]


def chequer(colours):
    return lambda x, y: (x + 2 * y) % colours


def rgb24(x, y):
    return (x * 40 % 256) | (y * 60 % 256) << 8 | 0x80 << 16


def rle8():
    """Runs, an absolute stretch of odd length (padded), a delta, line ends, the end."""
    data = bytes([3, 1, 2, 2])  # 3 x colour 1, 2 x colour 2
    data += bytes([0, 3, 4, 5, 6, 0])  # absolute: 4 5 6, one pad byte
    data += bytes([0, 0])  # end of line
    data += bytes([0, 2, 1, 1])  # delta: right 1, up 1
    data += bytes([4, 3, 0, 0])  # 4 x colour 3, end of line
    data += bytes([8, 7, 0, 1])  # a full row, end of picture
    return data


def rle4():
    """As rle8, with two colours a byte: runs alternate the nibbles."""
    data = bytes([5, 0x12, 3, 0x30, 0, 0])  # 1 2 1 2 1, 3 0 3, end of line
    data += bytes([0, 5, 0x45, 0x67, 0x80, 0])  # absolute: 4 5 6 7 8, padded to a word
    data += bytes([3, 0x9A, 0, 0])  # 9 A 9, end of line
    data += bytes([0, 2, 2, 1])  # delta: right 2, up 1
    data += bytes([6, 0xAB, 0, 1])  # 6 more to the row's end, end of picture
    return data


def face_seeds():
    w, h = 8, 4
    seeds = {}
    for bits, colours in ((1, 2), (4, 16), (8, 5)):
        head = info_header(40, w, h, bits, colours=colours)
        seeds[f"info_{bits}bit.bmp"] = bmp(
            head, rows(w, h, bits, chequer(colours)), palette4(COLOURS[:colours] if bits < 8
                                                             else COLOURS[:5]))
    # An 8-bit file that lists no palette size: the whole 256 entries follow.
    seeds["info_8bit_full_palette.bmp"] = bmp(
        info_header(40, 3, 2, 8), rows(3, 2, 8, chequer(200)),
        palette4([(i, 255 - i, i // 2) for i in range(256)]))
    seeds["rle8.bmp"] = bmp(info_header(40, w, h, 8, 1, len(rle8()), 8), rle8(),
                            palette4(COLOURS[:8]))
    seeds["rle4.bmp"] = bmp(info_header(40, w, h, 4, 2, len(rle4()), 16), rle4(),
                            palette4(COLOURS))
    seeds["info_16bit_555.bmp"] = bmp(
        info_header(40, 3, 3, 16), rows(3, 3, 16, lambda x, y: (x * 10) << 10 | (y * 10) << 5 | 31))
    masks565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    seeds["bitfields_16bit_565.bmp"] = bmp(
        info_header(40, 3, 3, 16, 3), rows(3, 3, 16, lambda x, y: (x * 9) << 11 | (y * 20) << 5),
        masks=masks565)
    seeds["info_24bit.bmp"] = bmp(info_header(40, 3, 3, 24), rows(3, 3, 24, rgb24))
    seeds["info_24bit_top_down.bmp"] = bmp(info_header(40, 3, -3, 24), rows(3, 3, 24, rgb24))
    seeds["info_32bit.bmp"] = bmp(info_header(40, 2, 2, 32), rows(2, 2, 32, rgb24))
    masks32 = struct.pack("<III", 0x00FF0000, 0x0000FF00, 0x000000FF)
    seeds["bitfields_32bit.bmp"] = bmp(info_header(40, 2, 2, 32, 3), rows(2, 2, 32, rgb24),
                                       masks=masks32)
    # Masks in unusual places: blue high, red low.
    odd = struct.pack("<III", 0x000003FF, 0x000FFC00, 0x3FF00000)
    seeds["bitfields_32bit_10bit.bmp"] = bmp(
        info_header(40, 2, 2, 32, 3), rows(2, 2, 32, lambda x, y: 0x3FF << (10 * x)), masks=odd)
    alpha = (0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    argb = lambda x, y: rgb24(x, y) | (0x40 * (x + y)) << 24
    # Headers of 52 and 56 bytes (masks inside the header), which Qt's reader refuses.
    seeds["refused_v2_52_32bit.bmp"] = bmp(info_header(52, 2, 2, 32, 3, masks=alpha[:3]),
                                   rows(2, 2, 32, rgb24))
    seeds["refused_v3_56_32bit_alpha.bmp"] = bmp(info_header(56, 2, 2, 32, 3, masks=alpha),
                                         rows(2, 2, 32, argb))
    seeds["v4_108_32bit_alpha.bmp"] = bmp(info_header(108, 2, 2, 32, 3, masks=alpha),
                                          rows(2, 2, 32, argb))
    seeds["v5_124_32bit_alpha.bmp"] = bmp(info_header(124, 2, 2, 32, 3, masks=alpha),
                                          rows(2, 2, 32, argb))
    seeds["v5_124_24bit.bmp"] = bmp(info_header(124, 3, 2, 24), rows(3, 2, 24, rgb24))
    seeds["v4_108_16bit_565.bmp"] = bmp(
        info_header(108, 3, 2, 16, 3, masks=(0xF800, 0x07E0, 0x001F)),
        rows(3, 2, 16, lambda x, y: x << 11 | y << 5))
    for bits, colours in ((1, 2), (4, 16), (8, 6)):
        # OS/2 1.x palettes hold 2^bits entries.
        seeds[f"os2_core_{bits}bit.bmp"] = bmp(
            core_header(w, h, bits), rows(w, h, bits, chequer(colours)),
            palette3((COLOURS * 16)[:1 << bits]))
    seeds["os2_core_24bit.bmp"] = bmp(core_header(3, 3, 24), rows(3, 3, 24, rgb24))
    seeds["os2_v2_64_8bit.bmp"] = bmp(info_header(64, w, h, 8, colours=6),
                                      rows(w, h, 8, chequer(6)), palette4(COLOURS[:6]))
    seeds["os2_v2_64_24bit.bmp"] = bmp(info_header(64, 3, 3, 24), rows(3, 3, 24, rgb24))
    # Several strips of rows for the copy to 3 bytes a pixel (65536 pixels a strip), from a
    # few bytes: a run, then the end of the picture.
    tall = 70000
    seeds["tall_rle8.bmp"] = bmp(info_header(40, 1, tall, 8, 1, 4, 2), bytes([1, 1, 0, 1]),
                                 palette4(COLOURS[:2]))
    # Refused: a header too short, too large a picture, pixels beyond the end of the file.
    seeds["short_header.bmp"] = file_header(30, 26) + struct.pack("<IHH", 40, 1, 1)
    seeds["too_large.bmp"] = bmp(info_header(40, 5000, 5000, 8, 1, 2, 2), bytes([0, 1]),
                                 palette4(COLOURS[:2]))
    seeds["truncated_24bit.bmp"] = seeds["info_24bit.bmp"][:-5]
    return seeds


# --- clock.ini -----------------------------------------------------------------------------

# The skins that fuzz_settings puts in its skin folder (FuzzSettings.cpp).
VALID_SKIN, TRUNCATED_SKIN, TEXT_SKIN = "Classic.bmp", "Truncated.bmp", "Text.bmp"


def ini(*lines, end="\r\n"):
    return "".join(line + end for line in lines).encode()


def settings_seeds():
    base = ["100", "100", "225", "clBlack", "clBlack", "clRed", "-1", "-1", "0"]
    return {
        "default.ini": ini(*base, VALID_SKIN),
        "zone.ini": ini(*base, VALID_SKIN, "Europe/Berlin"),
        "zone_old_name.ini": ini(*base, VALID_SKIN, "US/Eastern", end="\n"),
        "zone_bad.ini": ini(*base, VALID_SKIN, "Mars/Olympus_Mons"),
        "zone_word.ini": ini(*base, VALID_SKIN, "EST5EDT"),
        "forms.ini": ini(" 150", "$FFFFFFFF", "0x12C", "cLrEd", "$00336699", "3368601",
                         "1.5e3", "TRUE", "false", VALID_SKIN, "UTC", end="\n"),
        "system_colours.ini": ini("-20", "x7FFFFFFF", "600", "clBtnFace", "clHighlight",
                                  "clDefault", "+0.0", "-0e-1", "  1 ", VALID_SKIN),
        "skin_truncated.ini": ini(*base, TRUNCATED_SKIN, "Asia/Tokyo"),
        "skin_text.ini": ini(*base, TEXT_SKIN, "not a zone"),
        "skin_missing.ini": ini(*base, "Gone.bmp"),
        "skin_installed.ini": ini(*base, "Installed.bmp", "Europe/Kiev"),
        "bad_size.ini": ini("100", "100", "0", *base[3:], VALID_SKIN),
        "bad_colour.ini": ini(*base[:3], "clPink", *base[4:], VALID_SKIN),
        "bad_flag.ini": ini(*base[:6], "yes", *base[7:], VALID_SKIN),
        "short.ini": ini("100", "100"),
        "blank_lines.ini": b"\n" * 11,
    }


# --- zone line and command line (fuzz_zone_args) -------------------------------------------


def zone_args(zone, *arguments):
    """The zone line, then the arguments after the program's name, each ended by NUL."""
    return zone.encode() + b"\n" + b"".join(a.encode() + b"\0" for a in arguments)


def zone_args_seeds():
    return {
        "local.bin": zone_args(""),
        "berlin_named.bin": zone_args("Europe/Berlin", "--clock", "Work"),
        "old_name_equals.bin": zone_args("Europe/Kiev", "--clock=Küche 2"),
        "new_clock.bin": zone_args("America/Argentina/Buenos_Aires", "--new-clock"),
        "both.bin": zone_args("UTC", "--clock", "A", "--new-clock"),
        "twice.bin": zone_args("Etc/GMT+5", "--clock", "A", "--clock", "B"),
        "bad_name.bin": zone_args("../../etc/passwd", "--clock", "a/b"),
        "long_name.bin": zone_args("Asia/Kolkata", "--clock", "x" * 41),
        "missing_value.bin": zone_args("EST5EDT", "--clock"),
        "help.bin": zone_args("Australia/Lord_Howe", "--help"),
        "version.bin": zone_args("right/UTC", "-v"),
        "positional.bin": zone_args("posix/Europe/Paris", "--", "extra"),
        "unknown.bin": zone_args("/usr/share/zoneinfo/UTC", "--colour", "-x"),
    }


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    out = Path(sys.argv[1])
    for target, seeds in (("fuzz_face", face_seeds()), ("fuzz_settings", settings_seeds()),
                          ("fuzz_zone_args", zone_args_seeds())):
        folder = out / target
        folder.mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
