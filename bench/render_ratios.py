#!/usr/bin/env python3
"""Runs RenderBench once and prints, per clock size, the median time of the full paint and of
the bare QPainter frame, their ratio, and the allocations per paint.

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
    print(f"{'size':>5} {'full paint us':>14} {'bare frame us':>14} {'ratio':>6} "
          f"{'cpu ratio':>9} {'allocs/paint':>12}")
    for size in sorted({s for _, s in medians}):
        full = medians[("BM_FullPaint", size)]
        bare = medians[("BM_BareQPainterFrame", size)]
        print(f"{size:>5} {full['real_time']:>14.1f} {bare['real_time']:>14.1f} "
              f"{full['real_time'] / bare['real_time']:>6.2f} "
              f"{full['cpu_time'] / bare['cpu_time']:>9.2f} "
              f"{full['allocs_per_paint']:>5.1f} ({bare['allocs_per_paint']:.1f})")


if __name__ == "__main__":
    main()
