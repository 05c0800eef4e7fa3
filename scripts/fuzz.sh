#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined sanitizers) in build-fuzz/ and runs
# them one after another, each on four cores, until it has made 10 million executions or the
# given number of seconds have passed (default 1200: the three targets in an hour at most; at
# the measured rates each reaches 10 M well before). Prints each target's executions, edges
# (of its whole corpus) and findings, each finding minimised beside it.
# Usage: scripts/fuzz.sh [--coverage] [seconds] [target...]
#   targets: fuzz_settings fuzz_face fuzz_zone_args
#   --coverage: no fuzzing; the line coverage of each target's corpus and seeds, built with
#               llvm's source coverage in build-fuzz-coverage/ (llvm-profdata, llvm-cov).
# FUZZ_JOBS (default 4) sets the cores; FUZZ_RUNS (default 10000000) the executions a target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
coverage=0
if [[ "${1:-}" == --coverage ]]; then
    coverage=1
    shift
fi
seconds=1200
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(fuzz_settings fuzz_face fuzz_zone_args)
jobs=${FUZZ_JOBS:-4}
runs=${FUZZ_RUNS:-10000000}

scripts/deps.sh --fuzz
llvm=/usr/lib/llvm-14/bin
# Crash reports name functions and lines only with a symbolizer.
if [[ ! -x $llvm/llvm-symbolizer ]]; then
    echo "fuzz.sh: no $llvm/llvm-symbolizer (Debian package llvm-14)" >&2
    exit 1
fi
export ASAN_SYMBOLIZER_PATH=$llvm/llvm-symbolizer UBSAN_SYMBOLIZER_PATH=$llvm/llvm-symbolizer

# The targets write their inputs as files under TMPDIR, and save settings with fsync: one
# folder for this run, in memory where there is a tmpfs, removed at the end whatever happens.
base=/dev/shm
[[ -d $base && -w $base ]] || base=${TMPDIR:-/tmp}
TMPDIR=$(mktemp -d "$base/velmora-fuzz-XXXXXX")
export TMPDIR
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        if [[ -n $pid ]]; then kill "$pid" 2>/dev/null || true; fi
    done
    wait 2>/dev/null || true
    rm -rf "$TMPDIR"
}
trap cleanup EXIT

# Seeds, made by fuzz/make_seeds.py, and the corpus each target has built over earlier runs.
build="build-fuzz"
seeds="$build/seeds"
rm -rf "$seeds"
python3 fuzz/make_seeds.py "$seeds"
declare -A dictionary=([fuzz_settings]=settings.dict [fuzz_face]=face.dict
    [fuzz_zone_args]=zone_args.dict)
export QT_QPA_PLATFORM=offscreen

configure() { # folder, compile flags, link flags
    cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="$2" -DCMAKE_EXE_LINKER_FLAGS="$3" \
        -DVELMORA_FUZZ=ON -DVELMORA_TESTS=OFF >/dev/null
    cmake --build "$1" --target "${targets[@]}"
}

if ((coverage)); then
    # The functions each target is about, in the files that hold them.
    declare -A sources=(
        [fuzz_settings]="app/SettingsFile.cpp app/SkinCatalogue.cpp platform/core/TextForms.cpp
            platform/core/TextFile.cpp platform/core/DirList.cpp"
        [fuzz_face]="platform/toolkit/BitmapFile.cpp platform/toolkit/Graphics.cpp"
        [fuzz_zone_args]="app/CommandLine.cpp app/Clocks.cpp app/SettingsFile.cpp")
    declare -A functions=(
        [fuzz_settings]="LoadSettingsInto|SaveSettingsFrom|writeValues|ClockSizeFromText|TimeZoneFromText|StrToInt|parseInt|StringToColor|ColorToString|StrToBool|parseNumberIsZero|QuotedText|ScanSkins|FindSkin|ListFiles|TextReader::ReadLine|TextReader::fill"
        [fuzz_face]="headerAcceptable|TBitmap::LoadFromFile|TBitmap::SetImage"
        [fuzz_zone_args]="TimeZoneFromText|HandleCommandLine|usage|IsValidClockName|ClockSettingsFileName|ZoneCity|ClockLabel|ClockHint")
    cov="build-fuzz-coverage"
    configure "$cov" "-fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping" \
        "-fprofile-instr-generate"
    for target in "${targets[@]}"; do
        mkdir -p "$build/corpus/$target"
        rm -f "$cov/$target".*.profraw
        LLVM_PROFILE_FILE="$cov/$target.%p.profraw" "$cov/fuzz/$target" -runs=0 \
            -close_fd_mask=3 "$build/corpus/$target" "$seeds/$target" >"$cov/$target.log" 2>&1
        $llvm/llvm-profdata merge -sparse "$cov/$target".*.profraw -o "$cov/$target.profdata"
        echo "== $target: line coverage of its corpus ($(ls "$build/corpus/$target" | wc -l)" \
            "inputs) and seeds: lines, missed, function"
        # The last nine columns: regions, lines and branches, each counted, missed, covered.
        # shellcheck disable=SC2086 # the list of sources splits into files
        $llvm/llvm-cov report "$cov/fuzz/$target" -instr-profile="$cov/$target.profdata" \
            -show-functions ${sources[$target]} | $llvm/llvm-cxxfilt |
            sed -E 's/^[A-Za-z0-9_]+\.cpp:|\(anonymous namespace\)::|platform:://g' |
            grep -E "^(${functions[$target]})" |
            awk '{ name = $1; for (i = 2; i <= NF - 9; i++) name = name " " $i
                   sub(/\(.*/, "", name)
                   printf "   %5d %5d  %s\n", $(NF - 5), $(NF - 4), name
                   lines += $(NF - 5); missed += $(NF - 4) }
                 END { printf "   %5d %5d  all: %.1f %% of lines\n", lines, missed,
                       lines ? 100 * (lines - missed) / lines : 0 }'
    done
    exit 0
fi

# Coverage tracing is left out of the functions in fuzz/coverage_ignore.txt (the copy of a
# decoded picture, pixel by pixel); they keep the sanitizers. With fuzz_face's bound on the
# pictures it decodes (FuzzFace.cpp), that keeps it at thousands of executions a second.
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
configure "$build" \
    "-fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=$root/fuzz/coverage_ignore.txt $sanitizers" \
    "$sanitizers"

export ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:symbolize=1"

# One worker: runs the target until it has made its share of the executions or the time is up,
# starting it again after each finding (a crash, a hang) so that a known fault stops nobody.
# Workers share the corpus folder, each reading what the others add. Standard output and error
# (the command line's usage texts) are closed; the fuzzer's and sanitizers' reports still
# reach the logs.
worker() { # target, number
    local target=$1 number=$2 share=$(((runs + jobs - 1) / jobs)) done=0 deadline round=0
    deadline=$((SECONDS + seconds))
    while ((done < share && SECONDS < deadline)); do
        local log="$root/$build/logs/$target/worker-$number.$round.log" left
        left=$((deadline - SECONDS)) # 0 would be no limit
        "$root/$build/fuzz/$target" -runs=$((share - done)) \
            -max_total_time=$((left > 0 ? left : 1)) -dict="$root/fuzz/${dictionary[$target]}" \
            -close_fd_mask=3 -rss_limit_mb=2048 -max_len=4096 -timeout=5 -print_final_stats=1 \
            -artifact_prefix="$root/$build/findings/$target/" "$root/$build/corpus/$target" \
            "$root/$seeds/$target" >"$log" 2>&1 &
        local child=$!
        # shellcheck disable=SC2064 # this round's fuzzer
        trap "kill $child 2>/dev/null; exit 1" TERM
        wait "$child" || true
        local made
        made=$(awk '/^stat::number_of_executed_units/ { print $2 }' "$log")
        [[ -n $made ]] || break # it did not start
        done=$((done + made))
        round=$((round + 1))
    done
}

status=0
for target in "${targets[@]}"; do
    corpus="$root/$build/corpus/$target"
    findings="$root/$build/findings/$target"
    logs="$root/$build/logs/$target"
    binary="$root/$build/fuzz/$target"
    mkdir -p "$corpus" "$findings"
    rm -rf "$logs"
    mkdir -p "$logs"
    for ((number = 0; number < jobs; number++)); do
        worker "$target" "$number" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || true
    done
    pids=()
    executions=$(cat "$logs"/worker-*.log | awk '/^stat::number_of_executed_units/ { n += $2 }
        END { print n + 0 }')
    rate=$(cat "$logs"/worker-*.log | awk '/^stat::average_exec_per_sec/ { n += $2; k++ }
        END { if (k) printf "%d", n / k }')
    # Edges: those the whole corpus reaches, counted by one pass over it.
    edges=$("$binary" -runs=0 -close_fd_mask=3 "$corpus" "$seeds/$target" 2>&1 |
        awk '/INITED/ { for (i = 1; i < NF; i++) if ($i == "cov:") print $(i + 1) }')
    mapfile -t found < <(ls -d "$findings"/{crash,leak,timeout,oom,slow-unit}-* 2>/dev/null || true)
    echo "== $target: $executions executions ($jobs workers, ${rate:-?} exec/s each)," \
        "${edges:-?} edges, corpus $(ls "$corpus" | wc -l), findings ${#found[@]}"
    # The first few of each kind minimised; more of one kind are most often the same fault.
    declare -A shown=()
    for finding in "${found[@]}"; do
        kind=$(basename "$finding")
        kind=${kind%%-*}
        shown[$kind]=$((${shown[$kind]:-0} + 1))
        if ((${shown[$kind]} > 3)); then
            echo "   $finding"
            continue
        fi
        minimised="$findings/minimised-$(basename "$finding")"
        [[ -e $minimised ]] || "$binary" -minimize_crash=1 -max_total_time=60 -timeout=5 \
            -runs=100000 -close_fd_mask=3 -exact_artifact_path="$minimised" "$finding" \
            >/dev/null 2>&1 || true
        [[ -e $minimised ]] || minimised=$finding
        echo "   $finding: minimised $minimised ($(stat -c %s "$minimised") bytes)"
        # What went wrong, and the stack without the fuzzer's and sanitizers' own frames.
        timeout 60 "$binary" -timeout=5 -close_fd_mask=3 "$minimised" 2>&1 |
            grep -E '^(SUMMARY|ALARM)|runtime error|^    #[0-9]+ ' |
            grep -vE 'fuzzer::|__sanitizer|libc\.so|_start|in main ' | head -12 | sed 's/^/   /' || true
    done
    unset shown
    ((${#found[@]} == 0)) || status=1
done
exit $status
