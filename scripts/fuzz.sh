#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined sanitizers) in build-fuzz/ and
# runs each of them, side by side, for the given number of seconds (default 600).
# Usage: scripts/fuzz.sh [seconds] [target...]   targets: fuzz_settings fuzz_face
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(fuzz_settings fuzz_face)

scripts/deps.sh --fuzz
# Crash reports name functions and lines only with a symbolizer.
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
if [[ -z "$symbolizer" ]]; then
    echo "fuzz.sh: no llvm-symbolizer found (Debian package llvm-14)" >&2
    exit 1
fi
export ASAN_SYMBOLIZER_PATH="$symbolizer" UBSAN_SYMBOLIZER_PATH="$symbolizer"

# The targets write their inputs as files under TMPDIR; one folder for this run, removed at
# the end whatever happens.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/velmora-fuzz-XXXXXX")
export TMPDIR
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$TMPDIR"
}
trap cleanup EXIT

build=build-fuzz
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
    -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

# Small seeds: a default settings file, and bitmaps of a few kinds made here.
seeds="$build/seeds"
mkdir -p "$seeds/fuzz_settings" "$seeds/fuzz_face"
printf '100\r\n100\r\n225\r\nclBlack\r\nclBlack\r\nclRed\r\n-1\r\n-1\r\n0\r\nClassic.bmp\r\n' \
    >"$seeds/fuzz_settings/default.ini"
printf ' 150\n$FFFFFFFF\n0x12C\ncLrEd\n$00336699\n3368601\n1.5e3\nTRUE\nfalse\n1\n' \
    >"$seeds/fuzz_settings/forms.ini"
if command -v convert >/dev/null; then
    convert -size 7x5 xc:red -fill blue -draw 'point 1,1' "bmp3:$seeds/fuzz_face/rgb24.bmp"
    convert -size 7x5 xc:red -fill blue -draw 'point 1,1' -type palette -colors 4 \
        "bmp3:$seeds/fuzz_face/palette.bmp"
    convert -size 9x3 xc:green -compress RLE -type palette "bmp3:$seeds/fuzz_face/rle8.bmp"
    convert -size 6x6 xc:white -alpha set "bmp:$seeds/fuzz_face/rgba32.bmp"
fi

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:symbolize=1"
export QT_QPA_PLATFORM=offscreen
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    mkdir -p "$corpus" "$build/findings/$target"
    "$build/fuzz/$target" "$corpus" "$seeds/$target" -max_total_time="$seconds" \
        -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target/" >"$build/$target.log" 2>&1 &
    pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || status=1
    pids[$i]=
    target="${targets[$i]}"
    echo "== $target"
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^(==|SUMMARY)' "$build/$target.log" | head -5
    ls "$build/findings/$target"
done
exit $status
