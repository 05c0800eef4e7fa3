#!/usr/bin/env python3
"""Runs RenderBench once and prints, per clock size, the median time of the full paint, of the
paint of one tick and of the bare QPainter frame, the ratios to the bare frame, and the
allocations per paint.

    bench/render_ratios.py <build>/bench/RenderBench [repetitions]

Both benchmarks run in the same process, interleaved by repetition, so the machine's load
affects them alike; the medians come from that one run.
"""
import json
import subprocess
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    repetitions = sys.argv[2] if len(sys.argv) > 2 else "15"
    out = subprocess.run(
        [sys.argv[1], f"--benchmark_repetitions={repetitions}",
         "--benchmark_enable_random_interleaving=true",
         "--benchmark_format=json"],
        check=True, capture_output=True, text=True).stdout
    medians = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name, size = b["run_name"].split("/")
        medians[(name, int(size))] = b
    print(f"{'size':>5} {'full paint us':>14} {'tick paint us':>14} {'bare frame us':>14} "
          f"{'full/bare':>9} {'tick/bare':>9} {'tick/full':>9} {'tick px':>8} "
          f"{'allocs/paint full, tick (bare)':>31}")
    for size in sorted({s for _, s in medians}):
        full = medians[("BM_FullPaint", size)]
        tick = medians[("BM_TickPaint", size)]
        bare = medians[("BM_BareQPainterFrame", size)]
        print(f"{size:>5} {full['real_time']:>14.1f} {tick['real_time']:>14.1f} "
              f"{bare['real_time']:>14.1f} "
              f"{full['real_time'] / bare['real_time']:>9.2f} "
              f"{tick['real_time'] / bare['real_time']:>9.2f} "
              f"{tick['real_time'] / full['real_time']:>9.2f} "
              f"{tick['pixels_per_paint']:>8.0f} "
              f"{full['allocs_per_paint']:>19.1f}, {tick['allocs_per_paint']:.1f} "
              f"({bare['allocs_per_paint']:.1f})")


if __name__ == "__main__":
    main()
