#!/usr/bin/env bash
# Installs a build folder under /usr in a fresh tree, as the package lays it out, and checks the
# AppStream metadata there together with the launcher and the icon it names. Pedantic hints
# fail too: software centres match the files by the component id, and some refuse an id with
# upper-case letters.
# Usage: tests/validate_installed_metadata.sh BUILD_DIR
set -euo pipefail
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
DESTDIR="$tree" cmake --install "$1" --prefix /usr >/dev/null
status=0
report=$(appstreamcli validate-tree --pedantic --strict --no-net "$tree" 2>&1) || status=$?
echo "$report"
[[ $status -eq 0 ]] || exit 1
if grep -qE '^ *[EWIP]: ' <<<"$report"; then
    echo "appstreamcli has remarks on the installed tree" >&2
    exit 1
fi
# Every language of data/launcher in the launcher (its names, its action's too) and the metadata.
desktop="$tree/usr/share/applications/org.velmora.velmora.desktop"
metainfo="$tree/usr/share/metainfo/org.velmora.velmora.metainfo.xml"
desktop-file-validate "$desktop"
for ini in "$(dirname "$0")"/../data/launcher/*.ini; do
    lang=$(basename "$ini" .ini)
    for key in "Name\\[$lang\\]" "GenericName\\[$lang\\]" "Comment\\[$lang\\]" "Keywords\\[$lang\\]"; do
        grep -q "^$key=" "$desktop" || { echo "the launcher lacks $key" >&2; exit 1; }
    done
    [[ $(grep -c "^Name\\[$lang\\]=" "$desktop") -eq 2 ]] ||
        { echo "the launcher's action lacks its $lang name" >&2; exit 1; }
    for tag in name summary p; do
        grep -q "<$tag xml:lang=\"$lang\">" "$metainfo" ||
            { echo "the metadata lacks <$tag> in $lang" >&2; exit 1; }
    done
done
[[ $(ls "$(dirname "$0")"/../data/launcher/*.ini | wc -l) -ge 11 ]] ||
    { echo "fewer languages than shipped" >&2; exit 1; }
