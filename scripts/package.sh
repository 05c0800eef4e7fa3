#!/usr/bin/env bash
# Builds the Debian package velmora_<version>-1_amd64.deb and checks it with lintian.
# Usage: scripts/package.sh              a release build with Debian's hardening flags in
#                                        build-deb/; the package is left in the top folder
#        scripts/package.sh BUILD_DIR    packages an existing build folder (the tests do this)
# Fails when lintian reports an error or the package lacks what it must hold; lintian's
# warnings are printed.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -eq 0 ]]; then
    scripts/deps.sh --package
    build=build-deb
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    CPPFLAGS="$(dpkg-buildflags --get CPPFLAGS)"
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
        cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_TESTS=OFF >/dev/null
    cmake --build "$build"
else
    build="$1"
fi

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/velmora_${version}-1_amd64.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
[[ -f "$deb" ]] || { echo "cpack made no $deb" >&2; exit 1; }

# What an installed clock needs: the program, its skins, launcher, icon, metadata, manual
# page, and the documents Debian asks for; and the Qt runtime among the dependencies.
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for path in ./usr/bin/velmora ./usr/share/velmora/Skins/Classic.bmp \
    ./usr/share/applications/org.velmora.velmora.desktop \
    ./usr/share/metainfo/org.velmora.velmora.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.velmora.velmora.svg \
    ./usr/share/icons/hicolor/48x48/apps/org.velmora.velmora.png ./usr/share/man/man1/velmora.1.gz \
    ./usr/share/doc/velmora/copyright ./usr/share/doc/velmora/changelog.Debian.gz; do
    grep -qxF "$path" <<<"$contents" || { echo "$deb lacks $path" >&2; exit 1; }
done
if grep -v '^\./usr/' <<<"$contents" | grep -q .; then
    echo "$deb installs outside /usr" >&2
    exit 1
fi
# An installed program in a system folder finds its libraries in the system's folders alone.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
if readelf -d "$unpacked/usr/bin/velmora" | grep -E '\((RPATH|RUNPATH)\)'; then
    echo "$deb: /usr/bin/velmora carries a library search path" >&2
    exit 1
fi
depends=$(dpkg-deb --field "$deb" Depends)
[[ "$depends" == *libqt6widgets6* ]] || { echo "Depends lacks Qt: $depends" >&2; exit 1; }
[[ "$depends" == *qt6-translations-l10n* ]] ||
    { echo "Depends lacks Qt's translations: $depends" >&2; exit 1; }
recommends=$(dpkg-deb --field "$deb" Recommends)
[[ "$recommends" == *qt6-wayland* ]] ||
    { echo "Recommends lacks Qt's Wayland platform: $recommends" >&2; exit 1; }

status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
# Its advice against running as root does not concern the check of a finished package.
grep -v 'running with root privileges' <<<"$report" || true
[[ $status -eq 0 ]] || { echo "lintian found errors in $deb" >&2; exit 1; }

if [[ $# -eq 0 ]]; then
    cp "$deb" .
    echo "built $(basename "$deb")"
fi
