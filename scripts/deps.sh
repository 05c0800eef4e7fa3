#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Does nothing when they are all present already.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  qt6-base-dev libxcb1-dev libxcb-shape0-dev libxcb-shm0-dev
  fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox xdotool x11-utils x11-apps x11-xserver-utils wmctrl faketime imagemagick
  python3
  librsvg2-bin
  desktop-file-utils appstream lintian dpkg-dev file util-linux
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev llvm-14)
fi
# The window managers and compositors that ctest --preset desktops tries the clock on.
if [[ "${1:-}" == "--desktops" ]]; then
  packages+=(metacity xfwm4 mutter kwin-x11 kwin-wayland xwayland sway weston qt6-wayland
    dbus-daemon)
fi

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
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || ask_administrator "apt-get update failed"
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
  ask_administrator "apt-get install failed"
