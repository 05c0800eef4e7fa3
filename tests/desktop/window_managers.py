"""The window managers and compositors that the clock is tried on, each on its own Xvfb.

A desktop of this module is a harness.Desktop whose window manager is one of WINDOW_MANAGERS
instead of openbox. start() returns once the window manager manages the screen and, for a
compositing one, once its compositor owns the screen's compositing selection, so a window
mapped after that is drawn by the compositor from its first frame.
"""

import ctypes
import ctypes.util
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

import harness
from harness import wait_until


class WindowManager:
    """How to start one window manager: its command line and whether it composites."""

    def __init__(self, name, argv, compositing, session_bus=False):
        self.name = name
        self.argv = argv
        self.compositing = compositing
        self.session_bus = session_bus

    def installed(self):
        return shutil.which(self.argv[0]) is not None


WINDOW_MANAGERS = {wm.name: wm for wm in [
    WindowManager("metacity", ["metacity", "--replace", "--sm-disable"], compositing=True),
    WindowManager("xfwm4", ["xfwm4", "--replace", "--compositor=on", "--sm-client-disable"],
                  compositing=True, session_bus=True),
    WindowManager("xfwm4-no-compositor",
                  ["xfwm4", "--replace", "--compositor=off", "--sm-client-disable"],
                  compositing=False, session_bus=True),
    # GNOME on Xorg: the compositor and window manager that gnome-shell is built on.
    WindowManager("mutter", ["mutter", "--x11", "--replace", "--sm-disable"], compositing=True,
                  session_bus=True),
    WindowManager("kwin_x11", ["kwin_x11", "--replace"], compositing=True, session_bus=True),
]}


class _Xlib:
    """The few libX11 calls that no command-line tool offers: who owns a selection."""

    def __init__(self):
        lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.lib = lib

    def selection_owner(self, display, selection):
        """The window that owns the selection on the display, or 0."""
        connection = self.lib.XOpenDisplay(display.encode())
        if not connection:
            return 0
        try:
            atom = self.lib.XInternAtom(connection, selection.encode(), 0)
            return self.lib.XGetSelectionOwner(connection, atom)
        finally:
            self.lib.XCloseDisplay(connection)


    def desktop_window(self, display, colour, width, height):
        """Maps a screen-sized window of one colour of the desktop type, which every
        window manager keeps below all others and undecorated, and keeps it until the process
        ends. A compositor paints its own backdrop over the root window's colour; this window
        lies above that backdrop."""
        lib = self.lib
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XCreateSimpleWindow.restype = ctypes.c_ulong
        lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                            ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                            ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
        lib.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.c_void_p, ctypes.c_int]
        lib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        lib.XFlush.argtypes = [ctypes.c_void_p]
        connection = lib.XOpenDisplay(display.encode())
        if not connection:
            raise RuntimeError(f"cannot open {display}")
        pixel = (colour[0] << 16) | (colour[1] << 8) | colour[2]
        window = lib.XCreateSimpleWindow(connection, lib.XDefaultRootWindow(connection), 0, 0,
                                         width, height, 0, pixel, pixel)
        atom = lambda name: lib.XInternAtom(connection, name.encode(), 0)
        desktop_type = (ctypes.c_ulong * 1)(atom("_NET_WM_WINDOW_TYPE_DESKTOP"))
        lib.XChangeProperty(connection, window, atom("_NET_WM_WINDOW_TYPE"), 4,  # XA_ATOM
                            32, 0, desktop_type, 1)  # PropModeReplace
        name = b"velmora-test-desktop"
        lib.XChangeProperty(connection, window, 39, 31, 8, 0, name, len(name))  # WM_NAME
        lib.XMapWindow(connection, window)
        lib.XFlush(connection)
        return connection


_xlib = None


def selection_owner(display, selection):
    global _xlib
    if _xlib is None:
        _xlib = _Xlib()
    return _xlib.selection_owner(display, selection)


def start_session_bus(desktop):
    """Starts a session bus of the desktop's own, which ends with it, and gives its address.
    Some managers register on the session bus and wait for it."""
    read_end, write_end = os.pipe()
    desktop.spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                   f"--print-address={write_end}"], env=dict(os.environ), pass_fds=(write_end,),
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as f:
        address = f.readline().decode().strip()
    if not address:
        raise AssertionError("dbus-daemon gave no address")
    return address


class WindowManagerDesktop(harness.Desktop):
    """An Xvfb display managed by one of WINDOW_MANAGERS."""

    def __init__(self, window_manager, **kwargs):
        super().__init__(**kwargs)
        self.window_manager = window_manager
        self.bus_address = None

    @property
    def env(self):
        env = super().env
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def start_window_manager(self):
        wm = self.window_manager
        if wm.session_bus:
            self.bus_address = start_session_bus(self)
        log = open(os.path.join(self.tmp, f"{wm.name}.log"), "wb")
        self.wm_process = self.spawn(wm.argv, stdout=log, stderr=subprocess.STDOUT)
        log.close()

        def ready():
            if self.wm_process.poll() is not None:
                raise AssertionError(f"{wm.name} ended early with {self.wm_process.returncode}: "
                                     f"{self.wm_log()}")
            if not self._wm_running():
                return False
            return not wm.compositing or \
                selection_owner(self.display, "_NET_WM_CM_S0") != 0
        wait_until(ready, timeout=30, what=f"{wm.name} to manage the screen")
        self._show_desktop_window()

    def _show_desktop_window(self):
        self.spawn([sys.executable, os.path.abspath(__file__), "--desktop-window", self.display,
                    "%02x%02x%02x" % self.root_colour, str(self.screen[0]), str(self.screen[1])])

        def shown():
            return self.capture(0, self.screen[1] - 40, 40, 40).count(self.root_colour) == 1600
        wait_until(shown, timeout=15, what="the desktop window on the screen")

    def wm_log(self):
        path = os.path.join(self.tmp, f"{self.window_manager.name}.log")
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")[-2000:]


if __name__ == "__main__" and sys.argv[1:2] == ["--desktop-window"]:
    display, colour, width, height = sys.argv[2:6]
    rgb = tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))
    _Xlib().desktop_window(display, rgb, int(width), int(height))
    while True:
        time.sleep(3600)


class WaylandSessionDesktop(harness.Desktop):
    """A Wayland compositor with its XWayland, as a user's session runs them: the programs
    under test get the session's WAYLAND_DISPLAY and DISPLAY and choose their platform
    themselves."""

    wayland_display = None
    bus_address = None
    xauthority = None

    @property
    def env(self):
        env = super().env
        del env["QT_QPA_PLATFORM"]
        env["WAYLAND_DISPLAY"] = self.wayland_display
        env["XDG_SESSION_TYPE"] = "wayland"
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        if self.xauthority:
            env["XAUTHORITY"] = self.xauthority
        return env

    def stacking(self):
        """The managed windows bottom first, as the compositor's X window manager lists them."""
        out = self.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", out)]

    def prepare_session(self, name, keep_running):
        """Makes the compositor's runtime folder and session bus, and a start-up command for
        it that reports the session's X display, X authority and its own pid to a file (see
        wait_for_report); with keep_running the command then waits until it is ended.
        Gives the command, the file and the compositor's environment."""
        self.runtime = os.path.join(self.tmp, f"{name}-runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.bus_address = start_session_bus(self)
        session_file = os.path.join(self.runtime, "session")
        reporter = os.path.join(self.tmp, f"{name}-session.sh")
        with open(reporter, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$DISPLAY" "$XAUTHORITY" "$$" > {session_file}.new\n'
                    f"mv {session_file}.new {session_file}\n" +
                    ("exec sleep infinity\n" if keep_running else ""))
        os.chmod(reporter, 0o755)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp,
               "XDG_RUNTIME_DIR": self.runtime, "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
               "XDG_CONFIG_HOME": self.xdg_config_home}
        return reporter, session_file, env

    def wait_for_report(self, compositor, path, what):
        """Waits until the compositor's start-up command has written the file at path, which
        it does once its XWayland takes clients, and gives the file's lines."""
        def written():
            if compositor.poll() is not None:
                raise AssertionError(f"{what} ended early with {compositor.returncode}")
            if not os.path.exists(path):
                return None
            with open(path) as f:
                return f.read().split("\n")
        return wait_until(written, timeout=60, what=what)


class SwayDesktop(WaylandSessionDesktop):
    """sway on its headless backend, with XWayland, as a Wayland session runs it.

    sway refuses to run as root, so it runs as nobody; it lets root's X clients in through
    xhost. The programs under test run as root with this session's WAYLAND_DISPLAY and DISPLAY.
    """

    def start(self):
        nobody = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                  "--pdeathsig", "TERM"]
        self.runtime = os.path.join(self.tmp, "sway-runtime")
        os.makedirs(self.runtime, mode=0o700)
        shutil.chown(self.runtime, "nobody", "nogroup")
        os.chmod(self.tmp, 0o755)
        display_file = os.path.join(self.runtime, "display")
        config = os.path.join(self.tmp, "sway.conf")
        with open(config, "w") as f:
            f.write("xwayland enable\n"
                    f"output HEADLESS-1 resolution {self.screen[0]}x{self.screen[1]}\n"
                    # Reports the X display once root may connect to it.
                    "exec sh -c 'xhost +si:localuser:root && "
                    f"echo $DISPLAY > {display_file}.new && mv {display_file}.new {display_file}'\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
               "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless",
               "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
        log = open(os.path.join(self.tmp, "sway.log"), "wb")
        self.sway = self.spawn(nobody + ["sway", "-c", config], env=env, stdout=log,
                               stderr=subprocess.STDOUT)
        log.close()

        self.display = self.wait_for_report(self.sway, display_file, "sway and its XWayland")[0]
        sockets = [n for n in os.listdir(self.runtime) if n.startswith("wayland-") and
                   not n.endswith(".lock")]
        self.wayland_display = os.path.join(self.runtime, sockets[0])
        self.ipc_socket = next(os.path.join(self.runtime, n) for n in os.listdir(self.runtime)
                               if n.startswith("sway-ipc."))
        return self

    def window_titles(self):
        """The titles of the windows sway shows, XWayland and Wayland ones alike."""
        out = subprocess.run(["swaymsg", "-s", self.ipc_socket, "-t", "get_tree", "-r"],
                             capture_output=True, timeout=10, check=True).stdout
        titles = []

        def walk(node):
            if node.get("type") in ("con", "floating_con") and node.get("name"):
                titles.append(node["name"])
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                walk(child)
        walk(json.loads(out))
        return titles


class KWinWaylandDesktop(WaylandSessionDesktop):
    """KWin's Wayland compositor on its virtual backend, with its XWayland, as Plasma on
    Wayland runs it. Its screen cannot be read from outside: KWin lets only programs that its
    application database names take screenshots."""

    def start(self):
        # The installed kwin_wayland carries a file capability, which a container may refuse to
        # honour at exec time; a copy has none. KWin's own Qt platform plugin loads only into an
        # executable of that name.
        folder = os.path.join(self.tmp, "kwin")
        os.makedirs(folder)
        executable = os.path.join(folder, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), executable)
        # KWin starts the command once its XWayland is up, with the session's variables.
        reporter, session_file, env = self.prepare_session("kwin", keep_running=False)
        log = open(os.path.join(self.tmp, "kwin.log"), "wb")
        self.kwin = self.spawn([executable, "--virtual", "--xwayland", "--width",
                                str(self.screen[0]), "--height", str(self.screen[1]),
                                "--socket", "wayland-velmora", reporter],
                               env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()

        self.display, self.xauthority = self.wait_for_report(self.kwin, session_file,
                                                             "KWin and its XWayland")[:2]
        self.wayland_display = os.path.join(self.runtime, "wayland-velmora")
        return self


class MutterWaylandDesktop(WaylandSessionDesktop):
    """GNOME's compositor, mutter, headless on a virtual monitor, with its XWayland, as GNOME
    on Wayland runs it. mutter ends when the command it starts ends, so that command keeps
    running until the desktop stops it."""

    def start(self):
        reporter, session_file, env = self.prepare_session("mutter", keep_running=True)
        log = open(os.path.join(self.tmp, "mutter.log"), "wb")
        self.mutter = self.spawn(["mutter", "--wayland", "--headless", "--virtual-monitor",
                                  f"{self.screen[0]}x{self.screen[1]}", "--wayland-display",
                                  "wayland-velmora", "--", reporter],
                                 env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        self.display, self.xauthority, session = self.wait_for_report(
            self.mutter, session_file, "mutter and its XWayland")[:3]
        self.session_pid = int(session)
        self.wayland_display = os.path.join(self.runtime, "wayland-velmora")
        return self

    def stop(self):
        # The command mutter started is no child of this harness: it goes by its own pid.
        pid = getattr(self, "session_pid", None)
        if pid:
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        super().stop()


class WestonDesktop(WaylandSessionDesktop):
    """weston on its headless backend with its XWayland."""

    def start(self):
        self.runtime = os.path.join(self.tmp, "weston-runtime")
        os.makedirs(self.runtime, mode=0o700)
        log_path = os.path.join(self.tmp, "weston.log")
        log = open(log_path, "wb")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.tmp,
               "XDG_RUNTIME_DIR": self.runtime}
        self.weston = self.spawn(["weston", "--backend=headless-backend.so", "--xwayland",
                                  "--socket=wayland-velmora", f"--width={self.screen[0]}",
                                  f"--height={self.screen[1]}"],
                                 env=env, stdout=log, stderr=subprocess.STDOUT)
        log.close()

        def listening():
            if self.weston.poll() is not None:
                raise AssertionError(f"weston ended early with {self.weston.returncode}")
            with open(log_path, "rb") as f:
                found = re.search(rb"xserver listening on display (:\d+)", f.read())
            return found.group(1).decode() if found else None
        self.display = wait_until(listening, timeout=30, what="weston and its XWayland")
        self.wayland_display = os.path.join(self.runtime, "wayland-velmora")
        return self
