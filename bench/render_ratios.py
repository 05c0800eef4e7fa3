#!/usr/bin/env python3
"""Runs RenderBench once and prints, per clock size, the median time of the full paint, of the
paint of one tick and of the bare QPainter frame, the ratios to the bare frame, and the
allocations per paint; then the default clock at pixel ratios 2 and 1.5 beside the clock of
the same physical size at ratio 1.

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
        name, size, *ratio = b["run_name"].split("/")
        if name == "BM_BareQPainterFrame":
            medians[(name, int(size))] = b
        else:
            medians[(name, int(size), int(ratio[0]) if ratio else 100)] = b
    print(f"{'size':>5} {'full paint us':>14} {'tick paint us':>14} {'bare frame us':>14} "
          f"{'full/bare':>9} {'tick/bare':>9} {'tick/full':>9} {'tick px':>8} "
          f"{'allocs/paint full, tick (bare)':>31}")
    for size in sorted({k[1] for k in medians if k[0] == "BM_BareQPainterFrame"}):
        full = medians[("BM_FullPaint", size, 100)]
        tick = medians[("BM_TickPaint", size, 100)]
        bare = medians[("BM_BareQPainterFrame", size)]
        print(f"{size:>5} {full['real_time']:>14.1f} {tick['real_time']:>14.1f} "
              f"{bare['real_time']:>14.1f} "
              f"{full['real_time'] / bare['real_time']:>9.2f} "
              f"{tick['real_time'] / bare['real_time']:>9.2f} "
              f"{tick['real_time'] / full['real_time']:>9.2f} "
              f"{tick['pixels_per_paint']:>8.0f} "
              f"{full['allocs_per_paint']:>19.1f}, {tick['allocs_per_paint']:.1f} "
              f"({bare['allocs_per_paint']:.1f})")
    print()
    print(f"{'clock':>12} {'full paint us':>14} {'tick paint us':>14} "
          f"{'same pixels at 1':>17} {'full/same':>9} {'tick/same':>9}")
    for size, ratio, physical in ((225, 200, 450), (225, 150, 338)):
        full = medians[("BM_FullPaint", size, ratio)]
        tick = medians[("BM_TickPaint", size, ratio)]
        same_full = medians[("BM_FullPaint", physical, 100)]
        same_tick = medians[("BM_TickPaint", physical, 100)]
        print(f"{f'{size} at {ratio / 100:g}':>12} {full['real_time']:>14.1f} "
              f"{tick['real_time']:>14.1f} {f'{physical} at 1':>17} "
              f"{full['real_time'] / same_full['real_time']:>9.2f} "
              f"{tick['real_time'] / same_tick['real_time']:>9.2f}")


if __name__ == "__main__":
    main()
