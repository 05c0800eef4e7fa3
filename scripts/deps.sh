#!/usr/bin/env bash
# Installs the Debian 12 packages that Velmora needs, and only those that are missing.
# Usage: scripts/deps.sh              building, running and every test (scripts/test.sh)
#        scripts/deps.sh --run        building and running only (scripts/run.sh)
#        scripts/deps.sh --package    building, running and the Debian package (scripts/package.sh)
#        scripts/deps.sh --fuzz       the tests' set and clang with libFuzzer (scripts/fuzz.sh)
#        scripts/deps.sh --desktops   the tests' set and the other window managers and
#                                     compositors that ctest --preset desktops tries
set -euo pipefail

mode=${1:---test}
# Building and running: the compiler and Qt, Qt's translation tools (lrelease builds the
# interface's translations, qt6-tools-dev has their CMake package), the X libraries the window
# talks through, libwayland, wayland-scanner, the protocols and xkbcommon for the layer-shell
# route, the icon's converter and the font of the dialogs.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-l10n-tools qt6-tools-dev libxcb1-dev libxcb-shape0-dev libxcb-shm0-dev
  libxcb-xfixes0-dev libxcb-composite0-dev libxcb-xinput-dev
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  librsvg2-bin fonts-dejavu-core
)
# The launcher's translations are merged in by a script.
packages+=(python3)
# Qt's own texts in the interface's languages, and a font for the Japanese and Chinese ones.
packages+=(qt6-translations-l10n fonts-wqy-microhei)
purpose="building and running Velmora"
# The tests and scripts/measure.py run the clock under picom too, a compositor.
if [[ "$mode" != --run && "$mode" != --package ]]; then
  packages+=(
    clang-format libgtest-dev libgmock-dev libbenchmark-dev
    xvfb openbox picom xdotool x11-utils x11-apps x11-xserver-utils wmctrl faketime imagemagick
    python3 python3-gi gir1.2-glib-2.0
    at-spi2-core gir1.2-atspi-2.0 dbus-daemon libglib2.0-bin
    desktop-file-utils appstream lintian dpkg-dev file util-linux
  )
  purpose="building Velmora and running its tests"
fi
case "$mode" in
  --run | --test) ;;
  --package)
    # cpack's shared-library dependencies (dpkg-shlibdeps, file), stripping and readelf, the
    # hardening flags (dpkg-buildflags) and the package's check.
    packages+=(dpkg-dev file binutils lintian)
    purpose="packaging Velmora"
    ;;
  --fuzz)
    packages+=(clang libclang-rt-14-dev llvm-14)
    purpose="fuzzing Velmora"
    ;;
  --desktops)
    packages+=(metacity xfwm4 mutter kwin-x11 kwin-wayland xwayland sway weston qt6-wayland
      dbus-daemon grim wtype)
    purpose="testing Velmora under other window managers and compositors"
    ;;
  *)
    echo "usage: scripts/deps.sh [--run | --package | --fuzz | --desktops]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

ask_administrator() {
  echo "deps.sh: $1. Ask an administrator to install these Debian packages:" >&2
  echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
}

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || ask_administrator "not root, and sudo is not installed"
  if ! sudo -n true 2>/dev/null; then
    # A password is asked for only where someone can type it.
    { [[ -t 0 ]] && sudo -v; } || ask_administrator "sudo refused"
  fi
  sudo=(sudo)
fi
echo "deps.sh: installing ${#missing[@]} Debian packages for $purpose: ${missing[*]}"
# sudo resets the environment, so the front end is passed on its command line.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -qq || ask_administrator "apt-get update failed"
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" ||
  ask_administrator "apt-get install failed"
