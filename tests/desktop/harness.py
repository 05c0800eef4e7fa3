"""Drives the clock on a real X desktop: Xvfb, openbox, xdotool and ImageMagick.

Each test gets its own display, window manager and program, and every process the harness
starts is stopped by its process id when the test ends, pass or fail.

Typical use:

    class MyTest(harness.DesktopTestCase):
        def test_something(self):
            clock = self.start_velmora(clock_ini=harness.clock_ini(left=504, top=99))
            shot = self.desktop.capture()
            self.assertEqual(shot.pixel(0, 0), self.desktop.root_colour)

The build directory comes from the environment variable VELMORA_BUILD_DIR (the directory that
holds the velmora executable and its Skins folder).
"""

import ctypes
import datetime
import fcntl
import hashlib
import os
import pwd
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zoneinfo

ROOT_COLOUR = (0x2E, 0x6B, 0x4F)
"""The desktop's solid colour, unlike the key colour and any hand colour the tests use."""

SCREEN_SIZE = (1280, 1024)
FUCHSIA = (255, 0, 255)
BLACK = (0, 0, 0)
RED = (255, 0, 0)
# The settings dialog's fixed size.
SETTINGS_SIZE = (352, 346)

FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _numbers(text):
    """The numbers of a list such as "4-7,12"."""
    numbers = []
    for part in filter(None, (p.strip() for p in text.split(","))):
        first, _, last = part.partition("-")
        numbers.extend(range(int(first), int(last or first) + 1))
    return numbers


# On a shared machine runs keep apart: VELMORA_TEST_DISPLAYS ("200-299") is the range of
# display numbers this harness takes from, and VELMORA_TEST_CPUS ("4-7") the CPUs that every
# process it starts runs on. Unset, Xvfb takes the first free number and nothing is pinned.
DISPLAY_RANGE = _numbers(os.environ.get("VELMORA_TEST_DISPLAYS", ""))
CPU_SET = set(_numbers(os.environ.get("VELMORA_TEST_CPUS", "")))


def _die_with_parent():
    # A harness killed by a test timeout cannot run its cleanups; its children then go too.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)
    if CPU_SET:
        os.sched_setaffinity(0, CPU_SET)


def _free_display(desktop):
    """The first number of DISPLAY_RANGE that no server holds, as Xvfb's argument; none
    without a range. A lock on a file of that number, held by the desktop until it stops (or
    its process ends), keeps harnesses that start at the same moment from choosing alike."""
    for number in DISPLAY_RANGE:
        if os.path.exists(f"/tmp/.X{number}-lock") or os.path.exists(f"/tmp/.X11-unix/X{number}"):
            continue
        claim = os.open(f"/tmp/.velmora-display-{number}", os.O_RDWR | os.O_CREAT, 0o666)
        try:
            fcntl.flock(claim, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            os.close(claim)
            continue
        desktop._display_claim = claim
        return [f":{number}"]
    if DISPLAY_RANGE:
        raise RuntimeError(f"no free display in VELMORA_TEST_DISPLAYS "
                           f"({os.environ['VELMORA_TEST_DISPLAYS']})")
    return []


def build_dir():
    """The build directory under test, from VELMORA_BUILD_DIR."""
    path = os.environ.get("VELMORA_BUILD_DIR")
    if not path:
        raise RuntimeError("VELMORA_BUILD_DIR must name the build directory that holds velmora")
    return os.path.abspath(path)


TIMEOUT_SCALE = float(os.environ.get("VELMORA_TEST_TIMEOUT_SCALE", "4"))
"""Every wait's timeout is stretched by this factor. The waits end as soon as what they wait
for has happened, so a long limit costs a passing test nothing, while a loaded 2-core machine
can take many times longer than an idle one to start a program or repaint a window."""


def wait_until(predicate, timeout=10.0, interval=0.05, what="condition"):
    """Polls predicate() until it gives a true value, which is returned; fails after timeout
    (stretched by TIMEOUT_SCALE)."""
    timeout *= TIMEOUT_SCALE
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


def stop_process(process, grace=3.0):
    """Ends one process that the harness started, by its pid: SIGTERM, then SIGKILL."""
    if process.poll() is not None:
        return
    try:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace)
    except ProcessLookupError:
        pass


def clock_ini(left=504, top=99, size=225, hour="clBlack", minute="clBlack", second="clRed",
              show_seconds=True, locked=False, on_top=False, skin=None):
    """The ten lines of a clock.ini, each ended by CR LF, as bytes.

    skin defaults to the first skin of the build's Skins folder (sorted by name).
    """
    if skin is None:
        skins = skin_names()
        skin = skins[0] if skins else ""
    flag = lambda value: "-1" if value else "0"
    lines = [str(left), str(top), str(size), hour, minute, second, flag(show_seconds),
             flag(locked), flag(on_top), skin]
    return "".join(line + "\r\n" for line in lines).encode("utf-8")


def sanitizer_runtimes(executable):
    """The sanitizer runtimes that an executable links, which must come first of all preloaded
    libraries: AddressSanitizer refuses to start behind another one."""
    out = subprocess.run(["ldd", executable], capture_output=True, text=True, check=True).stdout
    return re.findall(r"=>\s+(\S*/lib(?:asan|ubsan)\.so[.\d]*)", out)


def skin_names():
    """The .bmp file names in the build's Skins folder, sorted."""
    folder = os.path.join(build_dir(), "Skins")
    if not os.path.isdir(folder):
        return []
    return sorted(n for n in os.listdir(folder) if n.lower().endswith(".bmp"))


def render_faces(skin_path, size, key_as, times, ratio=1):
    """Full paints of the application's face (tools/render_face) at "HH:MM:SS" times, as RGB
    bytes each: skin_path a BMP file or None for no face, size the logical size, key pixels
    in key_as. The picture has the physical side of a window at that device pixel ratio."""
    tool = os.path.join(build_dir(), "tools", "render_face")
    out = subprocess.run([tool, skin_path or "-", f"{size}@{ratio}", "%02x%02x%02x" % key_as,
                          *times], capture_output=True, check=True, timeout=60).stdout
    frames = []
    while out:
        image = Image.from_ppm(out)
        pixels = image.width * image.height * 3
        frames.append(image._data[:pixels])
        out = out[len(b"P6 %d %d 255\n" % (image.width, image.height)) + pixels:]
    return frames


def clock_time(moment, zone=None):
    """The "HH:MM:SS" a clock in zone (an IANA id, or None for the local time) shows at a
    moment in seconds since 1970."""
    if zone:
        return time.strftime("%H:%M:%S", datetime.datetime.fromtimestamp(
            int(moment), zoneinfo.ZoneInfo(zone)).timetuple())
    return time.strftime("%H:%M:%S", time.localtime(moment))


def times_shown(before, after, zone=None):
    """What a running clock may show on a capture taken from before to after (time.time()):
    the second of either moment, or the one before, which a tick has not yet replaced."""
    return sorted({clock_time(t, zone) for t in (before - 1, before, after)})


class FaceMatch:
    """A full paint of the face at one time, judged where the face is opaque: every such pixel
    of a capture must be the paint's, and no pixel elsewhere the key colour, whatever lies
    beneath the clock."""

    def __init__(self, paint):
        # The paint comes with its key pixels in the key colour itself.
        self.paint = paint
        self.runs = []
        key = bytes(FUCHSIA)
        start = None
        for i in range(0, len(paint), 3):
            opaque = paint[i:i + 3] != key
            if opaque and start is None:
                start = i
            elif not opaque and start is not None:
                self.runs.append((start, i))
                start = None
        if start is not None:
            self.runs.append((start, len(paint)))

    def differences(self, data):
        """How many pixels of data (RGB bytes of the same size) break the match."""
        if len(data) != len(self.paint):
            return len(self.paint) // 3
        wrong = 0
        for start, end in self.runs:
            if data[start:end] != self.paint[start:end]:
                wrong += sum(1 for i in range(start, end, 3)
                             if data[i:i + 3] != self.paint[i:i + 3])
        key = b"(?=" + re.escape(bytes(FUCHSIA)) + b")"
        wrong += sum(1 for m in re.finditer(key, data) if m.start() % 3 == 0)
        return wrong


def read_ini_lines(path):
    """The lines of a settings file, or None when there is none."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError:
        return None
    return data.replace(b"\r\n", b"\n").split(b"\n")


class Image:
    """An RGB picture read from the screen; pixel(x, y) gives (r, g, b) in its own coordinates."""

    def __init__(self, width, height, data, origin=(0, 0)):
        self.width = width
        self.height = height
        self.origin = origin
        self._data = data

    @classmethod
    def from_ppm(cls, blob):
        match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", blob)
        if not match:
            raise ValueError("not a binary PPM picture")
        width, height, maxval = (int(g) for g in match.groups())
        data = blob[match.end():]
        if maxval > 255:
            data = data[0::2]  # The high byte of each big-endian sample.
        if len(data) < width * height * 3:
            raise ValueError("truncated PPM picture")
        return cls(width, height, data)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) outside {self.width} x {self.height}")
        i = (y * self.width + x) * 3
        return tuple(self._data[i:i + 3])

    def crop(self, x, y, width, height):
        """The part at (x, y) with that size, in this picture's coordinates."""
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self._data[start:start + width * 3])
        return Image(width, height, b"".join(rows),
                     (self.origin[0] + x, self.origin[1] + y))

    def pixels(self):
        """Every (x, y, (r, g, b)) of the picture."""
        for y in range(self.height):
            for x in range(self.width):
                yield x, y, self.pixel(x, y)

    def count(self, colour):
        """How many pixels have exactly that colour."""
        target = bytes(colour)
        data = self._data
        return sum(1 for i in range(0, self.width * self.height * 3, 3)
                   if data[i:i + 3] == target)

    def save_ppm(self, path):
        """Writes the picture as a PPM file, for looking at a failure."""
        with open(path, "wb") as f:
            f.write(b"P6 %d %d 255\n" % (self.width, self.height))
            f.write(self._data[:self.width * self.height * 3])


class WindowInfo:
    """What xwininfo tells of one window: position on the screen, size, map state, redirect."""

    def __init__(self, wid, text):
        self.id = wid

        def number(label):
            return int(re.search(label + r":\s+(-?\d+)", text).group(1))

        self.x = number("Absolute upper-left X")
        self.y = number("Absolute upper-left Y")
        self.width = number("Width")
        self.height = number("Height")
        self.viewable = "IsViewable" in text
        self.override_redirect = bool(re.search(r"Override Redirect State:\s+yes", text))
        title = re.search(r'xwininfo: Window id: \S+ (?:"(.*)"|\(has no name\))', text)
        self.title = title.group(1) if title and title.group(1) is not None else ""

    @property
    def geometry(self):
        return (self.x, self.y, self.width, self.height)


class Desktop:
    """One Xvfb display with openbox on a solid root colour.

    start() brings it up; stop() ends every process it started, in reverse order. Tools run
    through run(); long-lived programs through spawn(), which stop() also ends.
    """

    def __init__(self, root_colour=ROOT_COLOUR, screen=SCREEN_SIZE, server_args=(), depth=24):
        self.root_colour = root_colour
        self.screen = screen
        # The screen's depth in bits; at 16 the screen shows each colour to 5, 6 and 5 bits.
        self.depth = depth
        # More arguments for Xvfb, such as "-extension", "Composite" (no 32-bit visual then).
        self.server_args = list(server_args)
        self.display = None
        self.tmp = tempfile.mkdtemp(prefix="velmora-desktop-")
        self.xdg_config_home = os.path.join(self.tmp, "config")
        os.makedirs(self.xdg_config_home)
        self._processes = []

    # -- processes -------------------------------------------------------------------------

    @property
    def env(self):
        """The environment for programs on this display, without any other display's traces."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                            "SESSION_MANAGER", "DBUS_SESSION_BUS_ADDRESS")}
        env["DISPLAY"] = self.display
        env["HOME"] = self.tmp
        env["XDG_CONFIG_HOME"] = self.xdg_config_home
        env["XDG_RUNTIME_DIR"] = self.tmp
        env["QT_QPA_PLATFORM"] = "xcb"
        # The texts as written, whatever language the one who runs the tests speaks; a test of
        # the translations sets its own.
        for name in ("LANGUAGE", "LC_ALL", "LC_MESSAGES"):
            env.pop(name, None)
        env["LANG"] = "C.UTF-8"
        # No session bus: without an address, D-Bus would launch a bus daemon of its own for
        # each display, which outlives the test, and under AddressSanitizer with libfaketime
        # the program hangs waiting for it.
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + os.path.join(self.tmp, "no-bus")
        return env

    def spawn(self, argv, env=None, cwd=None, **kwargs):
        """Starts a long-lived program on this display; stop() ends it by its pid."""
        process = subprocess.Popen(argv, env=env or self.env, cwd=cwd,
                                   stdin=subprocess.DEVNULL, preexec_fn=_die_with_parent,
                                   **kwargs)
        self._processes.append(process)
        return process

    def run(self, *argv, check=True, timeout=10, input=None):
        """Runs a short tool on this display and gives its standard output as text."""
        result = subprocess.run(argv, env=self.env, capture_output=True,
                                timeout=timeout * TIMEOUT_SCALE, input=input, check=False,
                                preexec_fn=_die_with_parent if CPU_SET else None)
        if check and result.returncode != 0:
            raise RuntimeError(f"{' '.join(argv)} failed ({result.returncode}): "
                               f"{result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode("utf-8", errors="replace")

    def start(self):
        """Starts Xvfb on a free display number, sets the root colour and starts openbox."""
        read_end, write_end = os.pipe()
        try:
            # -displayfd lets the server take the first free number itself, with no race
            # against other tests choosing at the same moment.
            xvfb = self.spawn(["Xvfb", *_free_display(self), "-displayfd", str(write_end),
                               "-noreset", "-nolisten", "tcp", "-screen", "0",
                               f"{self.screen[0]}x{self.screen[1]}x{self.depth}",
                               *self.server_args],
                              env=dict(os.environ), pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + 15 * TIMEOUT_SCALE
            while not number.endswith(b"\n"):
                if xvfb.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("Xvfb did not start")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise RuntimeError("Xvfb did not report its display number")
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.display = ":" + number.decode().strip()
        self.xvfb = xvfb
        self.set_root_colour(self.root_colour)
        self.start_window_manager()
        return self

    def start_window_manager(self):
        """Starts openbox and waits until it reports that its start-up is over.

        A client that maps its window while openbox is still taking over the screen can lose
        its map request, so nothing may start before openbox runs its start-up command.
        """
        started = os.path.join(self.tmp, "openbox-started")
        self.openbox = self.spawn(["openbox", "--sm-disable", "--startup", f"touch {started}"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def running():
            if self.openbox.poll() is not None:
                raise AssertionError(f"openbox ended early with {self.openbox.returncode}")
            return os.path.exists(started)
        wait_until(running, timeout=10, what="openbox to report its start-up")

    def _wm_running(self):
        out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False)
        return "window id" in out

    def stop(self):
        """Ends every process this desktop started, last started first, by pid."""
        while self._processes:
            stop_process(self._processes.pop())
        if getattr(self, "_display_claim", None) is not None:
            os.close(self._display_claim)
            self._display_claim = None
        shutil.rmtree(self.tmp, ignore_errors=True)

    def private_fontconfig(self):
        """A fontconfig file like the system's whose cache lives in this desktop's folder.

        A program with a faked clock judges the shared font caches stale, rebuilds them, and
        leaves every later program on the machine rebuilding them again, which can hold up a
        window manager for seconds.
        """
        path = os.path.join(self.tmp, "fonts.conf")
        if not os.path.exists(path):
            with open("/etc/fonts/fonts.conf") as f:
                text = f.read()
            text = re.sub(r"\s*<cachedir[^>]*>[^<]*</cachedir>", "", text)
            text = text.replace(">conf.d</include>", ">/etc/fonts/conf.d</include>")
            cache = os.path.join(self.tmp, "fontconfig-cache")
            text = text.replace("</fontconfig>", f"<cachedir>{cache}</cachedir>\n</fontconfig>")
            with open(path, "w") as f:
                f.write(text)
        return path

    # -- the screen ------------------------------------------------------------------------

    def set_root_colour(self, colour):
        """Paints the desktop in one solid colour (r, g, b)."""
        self.root_colour = tuple(colour)
        self.run("xsetroot", "-solid", "#%02x%02x%02x" % self.root_colour)

    def capture(self, x=0, y=0, width=None, height=None):
        """What the screen shows, read from the root window with ImageMagick's import.

        Shaped-out parts of a window show what lies below them, as on the real screen.
        The part of the rectangle that lies on the screen is returned; its origin says where.
        """
        width = self.screen[0] - x if width is None else width
        height = self.screen[1] - y if height is None else height
        x0, y0 = max(0, x), max(0, y)
        x1, y1 = min(self.screen[0], x + width), min(self.screen[1], y + height)
        if x1 <= x0 or y1 <= y0:
            return Image(0, 0, b"", (x0, y0))
        blob = subprocess.run(["import", "-silent", "-window", "root", "-crop",
                               f"{x1 - x0}x{y1 - y0}+{x0}+{y0}", "+repage", "-depth", "8",
                               "ppm:-"],
                              env=self.env, capture_output=True, timeout=20 * TIMEOUT_SCALE,
                              check=True).stdout
        image = Image.from_ppm(blob)
        image.origin = (x0, y0)
        return image

    def window_capture(self, info):
        """The screen under a window (a WindowInfo): in the window's own coordinates while it
        lies wholly on the screen, else clipped to the screen."""
        return self.capture(info.x, info.y, info.width, info.height)

    # -- windows ---------------------------------------------------------------------------

    def window_info(self, wid):
        """The WindowInfo of a window id, or None when the window is gone."""
        out = self.run("xwininfo", "-id", str(wid), check=False)
        if "Absolute upper-left X" not in out:
            return None
        return WindowInfo(wid, out)

    def windows_of(self, pid, visible=True):
        """Ids of the client windows that carry the process id in _NET_WM_PID."""
        args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + \
            ["--pid", str(pid)]
        out = self.run(*args, check=False)
        return [int(line) for line in out.split()]

    def map_window(self, colour, x, y, size, title):
        """Maps a square window of one colour at (x, y) and waits until the X server shows it
        mapped; gives its id."""
        self.spawn(["display", "-title", title, "-geometry", f"{size}x{size}+{x}+{y}", "-size",
                    f"{size}x{size}", "xc:#%02x%02x%02x" % colour])

        def mapped():
            ids = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$",
                           check=False).split()
            return int(ids[0]) if ids else None
        return wait_until(mapped, timeout=15, what=f"the {title} window")

    def root_children(self):
        """Ids of the root window's children (window manager frames, override-redirect windows)."""
        out = self.run("xwininfo", "-root", "-children")
        return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)]

    def popup_windows(self):
        """The viewable override-redirect windows on the screen (menus, tooltips)."""
        found = []
        for wid in self.root_children():
            info = self.window_info(wid)
            if info and info.viewable and info.override_redirect:
                found.append(info)
        return found

    def property(self, wid, name):
        """The text of one property as xprop shows it, or "" when the window lacks it."""
        out = self.run("xprop", "-id", str(wid), name, check=False)
        if "not found" in out or "no such atom" in out or "=" not in out and ":" not in out:
            return ""
        return out

    def net_wm_state(self, wid):
        """The atom names in a window's _NET_WM_STATE."""
        out = self.property(wid, "_NET_WM_STATE")
        return set(re.findall(r"_NET_WM_STATE_\w+", out))

    def watch_structure(self, wid):
        """A StructureWatch on a window; it ends with the desktop."""
        return StructureWatch(self, wid)

    def active_window(self):
        """The window openbox calls active, or None."""
        out = self.run("xdotool", "getactivewindow", check=False).strip()
        return int(out) if out else None

    # -- input -----------------------------------------------------------------------------

    def pointer(self):
        """The pointer's screen position (x, y)."""
        out = self.run("xdotool", "getmouselocation", "--shell")
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def mouse_move(self, x, y):
        """Moves the pointer to screen position (x, y) and waits until it is there."""
        # xdotool's --sync waits for a motion event, which never comes for no motion.
        if self.pointer() != (x, y):
            self.run("xdotool", "mousemove", "--sync", str(x), str(y))

    def mouse_down(self, button=1):
        self.run("xdotool", "mousedown", str(button))

    def mouse_up(self, button=1):
        self.run("xdotool", "mouseup", str(button))

    def click(self, x, y, button=1):
        """Moves to (x, y) and presses and releases a button there."""
        self.mouse_move(x, y)
        self.run("xdotool", "click", str(button))

    def drag(self, start, end, button=1, steps=10):
        """Presses at start, moves in steps to end, releases there: what a hand on a mouse does."""
        self.mouse_move(*start)
        self.mouse_down(button)
        for i in range(1, steps + 1):
            self.mouse_move(start[0] + (end[0] - start[0]) * i // steps,
                            start[1] + (end[1] - start[1]) * i // steps)
            time.sleep(0.02)
        self.mouse_up(button)

    def key(self, *keys, delay_ms=50):
        """Types key names (X keysyms such as Down, Return, Escape) to the focused window."""
        self.run("xdotool", "key", "--delay", str(delay_ms), *keys)

    def close_request(self, wid):
        """Asks the window manager to close a window (_NET_CLOSE_WINDOW): the polite close that
        a title bar's close button makes, which reaches the program as WM_DELETE_WINDOW."""
        self.run("wmctrl", "-i", "-c", hex(wid))


class StructureWatch:
    """Records the structure events of one window (map, unmap, destroy, configure) through xev,
    so that a brief unmap between two looks at the window is not missed.

    Use: watch = desktop.watch_structure(wid); ...; watch.events() lists event names seen.
    """

    def __init__(self, desktop, wid):
        self._desktop = desktop
        self._wid = wid
        self._marks = 0
        self._path = os.path.join(desktop.tmp, f"xev-{wid}-{time.monotonic_ns()}.log")
        self._out = open(self._path, "wb")
        self._process = desktop.spawn(["stdbuf", "-oL", "xev", "-id", str(wid), "-event",
                                       "structure", "-event", "property"],
                                      stdout=self._out, stderr=subprocess.DEVNULL)
        # xev listens only once it has selected its events: a mark set until xev reports it
        # shows that moment.
        self._mark(repeat=True)

    def _mark(self, repeat):
        # The server sends events in order, so once xev has written the property change of a
        # new mark, it has written every event that came before it too.
        self._marks += 1
        value = str(self._marks)

        def seen():
            with open(self._path, "rb") as f:
                text = f.read()
            return re.search(rb"atom 0x[0-9a-f]+ \(_VELMORA_TEST_WATCH_%s\)" % value.encode(),
                             text) is not None

        def set_mark():
            self._desktop.run("xprop", "-id", str(self._wid), "-f",
                              "_VELMORA_TEST_WATCH_" + value, "8s", "-set",
                              "_VELMORA_TEST_WATCH_" + value, "1")

        set_mark()
        if repeat:
            # Marks set before xev selected its events are lost: set it anew until one shows.
            wait_until(lambda: seen() or set_mark(), timeout=5, interval=0.1,
                       what="xev to listen")
        else:
            wait_until(seen, timeout=5, what="xev to catch up")

    def events(self):
        """Names of the structure events seen since the watch began, in order ("UnmapNotify",
        "MapNotify", "DestroyNotify", "ConfigureNotify", "ReparentNotify", ...)."""
        self._mark(repeat=False)
        with open(self._path, "rb") as f:
            text = f.read().decode(errors="replace")
        return [e for e in re.findall(r"^(\w+Notify) event", text, re.M)
                if e != "PropertyNotify"]

    def stop(self):
        stop_process(self._process)
        self._out.close()


class Velmora:
    """The clock, run from its own temporary copy of the install folder (velmora + Skins).

    clock_ini (bytes) is written beside the copy before the start when given. fake_time (a
    "YYYY-MM-DD HH:MM:SS" string) freezes the program's wall clock at that time in UTC through
    libfaketime, while its monotonic clock, which drives its timers, keeps running.
    """

    def __init__(self, desktop, clock_ini=None, fake_time=None):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(prefix="install-", dir=desktop.tmp)
        source = build_dir()
        shutil.copy2(os.path.join(source, "velmora"), self.folder)
        skins = os.path.join(source, "Skins")
        if os.path.isdir(skins):
            shutil.copytree(skins, os.path.join(self.folder, "Skins"))
        self.executable = os.path.join(self.folder, "velmora")
        self.ini_path = os.path.join(self.folder, "clock.ini")
        if clock_ini is not None:
            with open(self.ini_path, "wb") as f:
                f.write(clock_ini)
        self.fake_time = fake_time
        self.process = None
        self.window = None
        self._log = None

    def start(self):
        """Starts the program and waits for its main window to be mapped and painted."""
        self.start_process()
        self.wait_mapped()
        self.wait_painted()
        self.wait_face()
        return self

    def wait_mapped(self):
        """Waits for the program's main window to be mapped, and gives its id."""
        try:
            self.window = wait_until(self._main_window, timeout=15, what="the clock window")
        except AssertionError as e:
            seen = [(w.geometry, w.title) for w in self.windows()]
            raise AssertionError(f"{e}; the program's windows: {seen}; its output: "
                                 f"{self.log()!r}") from None
        return self.window

    def start_process(self):
        """Starts the program without waiting for anything."""
        env = self.environment()
        if self.fake_time:
            env["FONTCONFIG_FILE"] = self.desktop.private_fontconfig()
            env["LD_PRELOAD"] = ":".join(sanitizer_runtimes(self.executable) +
                                         [FAKETIME_LIBRARY])
            env["FAKETIME"] = self.fake_time
            env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
            env["FAKETIME_NO_CACHE"] = "1"
            env["TZ"] = "UTC"
        self.log_path = os.path.join(self.folder, "velmora.log")
        self._log = open(self.log_path, "wb")
        self.process = self.desktop.spawn(self.command(), env=env, cwd=self.desktop.tmp,
                                          stdout=self._log, stderr=subprocess.STDOUT)

    def environment(self):
        return self.desktop.env

    def command(self):
        return [self.executable]

    def start_past_error_box(self):
        """Starts a program whose start-up raises an error: closes the error box (Return)
        once it is up, then waits for the main window as start() does."""
        self.window = None
        box_only = lambda w: w.title == "Velmora v1.0"
        self.start_process()
        box = wait_until(lambda: next((w for w in self.windows() if box_only(w)), None),
                         timeout=15, what="the error box")
        self.desktop.key("Return")
        wait_until(lambda: not any(w.id == box.id for w in self.windows()), timeout=5,
                   what="the error box to close")
        self.window = wait_until(lambda: self._main_window(title="Velmora v1.1"), timeout=15,
                                 what="the clock window")
        # What the file says is not what a load that failed shows: the caller waits for the
        # frame it expects.
        self.wait_painted()
        return self

    def _main_window(self, title="Velmora"):
        if self.process.poll() is not None:
            raise AssertionError(f"velmora ended early with {self.process.returncode}: "
                                 f"{self.log()}")
        for wid in self.desktop.windows_of(self.process.pid):
            info = self.desktop.window_info(wid)
            if info and info.viewable and not info.override_redirect and \
                    info.title.startswith(title):
                return wid
        return None

    def info(self):
        """The main window's WindowInfo now."""
        return self.desktop.window_info(self.window)

    def wait_painted(self, timeout=10):
        """Waits until the window's area on the screen shows something besides the desktop."""
        def painted():
            info = self.info()
            shot = self.desktop.window_capture(info)
            return shot.count(self.desktop.root_colour) < shot.width * shot.height
        wait_until(painted, timeout=timeout, interval=0.1, what="the clock to paint")

    def windows(self):
        """WindowInfo of every viewable window of the program: the clock, its dialogs, menus."""
        found = []
        for wid in self.desktop.windows_of(self.process.pid):
            info = self.desktop.window_info(wid)
            if info and info.viewable:
                found.append(info)
        return found

    def popup_menus(self):
        """The program's viewable override-redirect windows: its open popup menu, if any."""
        return [w for w in self.windows() if w.override_redirect]

    def open_menu(self, point=(112, 112)):
        """Right-clicks an opaque point of the clock (window coordinates; the centre, which the
        cap covers, by default) and gives the WindowInfo of the menu that opens."""
        info = self.info()
        self.desktop.click(info.x + point[0], info.y + point[1], 3)
        return wait_until(self.popup_menus, timeout=5, what="the popup menu")[0]

    def choose_from_menu(self, downs):
        """Opens the popup menu and picks an item with the keyboard: downs presses of Down
        (1 is the first item; separators are passed over), or -1 for the last item."""
        self.open_menu()
        keys = ["Up"] if downs == -1 else ["Down"] * downs
        self.desktop.key(*keys, "Return")

    def wait_window(self, predicate, timeout=10, what="a window"):
        """Waits for a viewable window of the program for which predicate(WindowInfo) holds."""
        def found():
            return next((w for w in self.windows() if predicate(w)), None)
        return wait_until(found, timeout=timeout, what=what)

    # The device pixel ratio the clock's screen has; a test that sets one says so here.
    ratio = 1

    def skin_folders(self):
        """Where the program looks for a skin, first match first."""
        return [os.path.join(os.path.dirname(self.executable), "Skins")]

    def skin_path(self, name):
        """The file the program loads for a skin name, or None."""
        for folder in self.skin_folders():
            path = os.path.join(folder, name)
            if name and os.path.isfile(path):
                return path
        return None

    def face(self):
        """What the clock shows as its settings file says, as (skin file or None, size, time
        zone or None), or None where the file asks for more than a full paint of the
        application's hands can show (other hand colours, no second hand, an unread file)."""
        lines = read_ini_lines(self.ini_path)
        if not lines or len(lines) < 10:
            return None
        try:
            size = int(lines[2])
            colours = [line.decode("ascii").lower() for line in lines[3:6]]
        except (ValueError, UnicodeDecodeError):
            return None
        if not 50 <= size <= 600 or colours != ["clblack", "clblack", "clred"] or \
                lines[6] not in (b"-1", b"1"):
            return None
        zone = None
        if len(lines) > 10 and lines[10]:
            try:
                zone = lines[10].decode("ascii")
                zoneinfo.ZoneInfo(zone)
            except (UnicodeDecodeError, ValueError, zoneinfo.ZoneInfoNotFoundError):
                zone = None
        return self.skin_path(lines[9].decode("utf-8", errors="replace")), size, zone

    def frozen_time(self, zone=None):
        """The time of day a clock run with fake_time shows, or None for a running clock."""
        if not self.fake_time:
            return None
        moment = datetime.datetime.strptime(self.fake_time, "%Y-%m-%d %H:%M:%S").replace(
            tzinfo=datetime.timezone.utc)
        return clock_time(moment.timestamp(), zone or "UTC")

    def wait_frame(self, expected, timeout=10, what="the expected frame"):
        """Waits until the window shows one of the expected pictures and gives that capture.

        expected gives, for a capture taken from before to after (time.time()), a dict of
        name: picture, each RGB bytes the size of the window (an exact full paint) or a
        FaceMatch; a plain dict serves for a clock whose time stands still. Ends as soon as the
        picture is there, whenever the ticks come; fails with what the last capture showed.
        """
        last = {}

        def matches(picture, data):
            if isinstance(picture, FaceMatch):
                return picture.differences(data) == 0
            return data == picture

        def shows():
            before = time.time()
            shot = self.desktop.window_capture(self.info())
            after = time.time()
            frames = expected(before, after) if callable(expected) else expected
            last["shot"], last["frames"] = shot, frames
            return shot if any(matches(p, shot._data) for p in frames.values()) else None
        try:
            return wait_until(shows, timeout=timeout, interval=0.05, what=what)
        except AssertionError as e:
            shot, frames = last["shot"], last["frames"]

            def wrong(picture):
                if isinstance(picture, FaceMatch):
                    return picture.differences(shot._data)
                if len(picture) != len(shot._data):
                    return len(picture) // 3
                return sum(1 for i in range(0, len(picture), 3)
                           if picture[i:i + 3] != shot._data[i:i + 3])
            found = ", ".join(f"{wrong(p)} pixels differ from {n}" for n, p in frames.items())
            raise AssertionError(f"{e}; the window ({shot.width} x {shot.height}) showed "
                                 f"none of them: {found}") from None

    def face_frames(self, skin_path, size, zone=None, key_as=None):
        """An expected argument for wait_frame: full paints of the face at the time the clock
        shows (frozen or running), exact with key pixels in key_as, or FaceMatches without."""
        cache = {}

        def frames(before, after):
            frozen = self.frozen_time(zone)
            names = [frozen] if frozen else times_shown(before, after, zone)
            missing = [n for n in names if n not in cache]
            if missing:
                paints = render_faces(skin_path, size, key_as or FUCHSIA, missing, self.ratio)
                for name, paint in zip(missing, paints):
                    cache[name] = paint if key_as else FaceMatch(paint)
            return {name: cache[name] for name in names}
        return frames

    def wait_face(self, timeout=10):
        """Waits until the window shows the face its settings file describes at the time the
        clock shows, whatever lies beneath its key pixels, and gives the capture; where the
        file describes more than a full paint can show, or the window does not lie wholly on
        the screen, gives the capture at once (wait_painted has seen the window painted)."""
        face = self.face()
        info = self.info()
        screen = self.desktop.screen
        if face is None or info.x < 0 or info.y < 0 or info.x + info.width > screen[0] or \
                info.y + info.height > screen[1]:
            return self.desktop.window_capture(info)
        skin_path, size, zone = face
        return self.wait_frame(self.face_frames(skin_path, size, zone), timeout=timeout,
                               what="the clock's face at the time it shows")

    def wait_exit(self, timeout=10):
        """Waits for the program to end and gives its exit status."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"velmora still running after {timeout} s") from None

    def stop(self):
        """Ends the program by its pid if it still runs."""
        if self.process is not None:
            stop_process(self.process)
        if self._log is not None:
            self._log.close()

    def log(self):
        """What the program wrote to its standard output and error so far."""
        if self._log is None:
            return ""
        if not self._log.closed:
            self._log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode("utf-8", errors="replace")

    def read_clock_ini(self):
        """The lines of clock.ini (bytes, without their CR LF), or None when there is none."""
        if not os.path.exists(self.ini_path):
            return None
        with open(self.ini_path, "rb") as f:
            data = f.read()
        return data.split(b"\r\n")[:-1] if data.endswith(b"\r\n") else data.split(b"\r\n")

    def ini_mtime(self):
        return os.stat(self.ini_path).st_mtime_ns if os.path.exists(self.ini_path) else None


def install(prefix):
    """Installs the build into prefix with cmake --install, as a user would from the source."""
    subprocess.run(["cmake", "--install", build_dir(), "--prefix", prefix], check=True,
                   capture_output=True, timeout=120)


def tree_snapshot(root):
    """Every path under root with its kind, mode, owner, size, modification time and, for a
    file, a digest of its bytes: two snapshots are equal only when nothing there changed."""
    snapshot = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            digest = None
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    digest = hashlib.sha256(f.read()).hexdigest()
            snapshot[os.path.relpath(path, root)] = (
                info.st_mode, info.st_uid, info.st_gid, info.st_size, info.st_mtime_ns, digest)
    return snapshot


def write_bmp(path, size, colour):
    """A square 24-bit BMP of one colour (r, g, b)."""
    row = bytes(colour[::-1]) * size
    row += b"\0" * (-len(row) % 4)
    pixels = row * size
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


class UserHome:
    """A home folder of its own for one user (None: the one running the tests), with its XDG
    configuration, data and runtime folders named in env."""

    def __init__(self, desktop, user=None):
        self.user = user
        self.uid, self.gid = (pwd.getpwnam(user).pw_uid, pwd.getpwnam(user).pw_gid) if user \
            else (os.getuid(), os.getgid())
        # Another user has to reach the home through the desktop's folder.
        os.chmod(desktop.tmp, 0o711)
        self.path = tempfile.mkdtemp(prefix=f"home-{user or 'self'}-", dir=desktop.tmp)
        self.config = os.path.join(self.path, "config")
        self.data = os.path.join(self.path, "data")
        self.runtime = os.path.join(self.path, "runtime")
        self.mkdir(self.runtime, 0o700)
        os.chown(self.path, self.uid, self.gid)

    def mkdir(self, path, mode=0o755):
        """Makes folders below the home, owned by its user."""
        relative = os.path.relpath(path, self.path)
        current = self.path
        for part in relative.split(os.sep):
            current = os.path.join(current, part)
            if not os.path.isdir(current):
                os.mkdir(current)
                os.chown(current, self.uid, self.gid)
        os.chmod(path, mode)
        return path

    @property
    def env(self):
        return {"HOME": self.path, "XDG_CONFIG_HOME": self.config, "XDG_DATA_HOME": self.data,
                "XDG_RUNTIME_DIR": self.runtime}

    @property
    def ini_path(self):
        return os.path.join(self.config, "velmora", "clock.ini")

    @property
    def skins(self):
        return os.path.join(self.data, "velmora", "Skins")


class InstalledVelmora(Velmora):
    """The clock installed in a prefix, run as a user in that user's home (a UserHome)."""

    def __init__(self, desktop, prefix, home):
        self.desktop = desktop
        self.folder = tempfile.mkdtemp(prefix="run-", dir=desktop.tmp)
        self.executable = os.path.join(prefix, "bin", "velmora")
        self.home = home
        self.ini_path = home.ini_path
        self.fake_time = None
        self.process = None
        self.window = None
        self._log = None

    def environment(self):
        env = self.desktop.env
        env.update(self.home.env)
        return env

    def skin_folders(self):
        return [self.home.skins, os.path.join(os.path.dirname(os.path.dirname(self.executable)),
                                              "share", "velmora", "Skins")]

    def command(self):
        if self.home.user is None:
            return [self.executable]
        # --pdeathsig: a change of user clears the signal that the harness asked for.
        return ["setpriv", f"--reuid={self.home.uid}", f"--regid={self.home.gid}",
                "--clear-groups", "--pdeathsig", "TERM", self.executable]


class DesktopTestCase(unittest.TestCase):
    """A test with its own desktop (self.desktop), stopped when the test ends."""

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.start()

    def start_velmora(self, clock_ini=None, fake_time=None):
        """Starts the clock on this test's desktop; it is ended with the desktop."""
        return self.keep_stopped(Velmora(self.desktop, clock_ini=clock_ini,
                                         fake_time=fake_time)).start()

    def keep_stopped(self, clock):
        """Ends the clock (a Velmora not yet started) when the test ends."""
        self.addCleanup(self._stop_velmora, clock)
        return clock

    def _stop_velmora(self, clock):
        clock.stop()
        # A failing desktop test is hard to read without what the program said.
        if clock.process is not None and clock.process.returncode not in (0, -signal.SIGTERM):
            print(f"\nvelmora ended with {clock.process.returncode}:\n{clock.log()}")
