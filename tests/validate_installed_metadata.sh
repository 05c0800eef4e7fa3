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
