#!/usr/bin/env bash
# Builds everything with the ci preset and runs every test, the desktop ones included.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --preset ci
