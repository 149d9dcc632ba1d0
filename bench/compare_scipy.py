#!/usr/bin/python3
"""Times our Remez exchange (one thread, every core) and scipy.signal.remez on the same designs.

    /usr/bin/python3 bench/compare_scipy.py [BUILD_DIR]

BUILD_DIR defaults to build/ beside this folder and must hold bench/engine_bench. Both run in
this one process tree on this machine, one after the other. The designs are those of
bench/remez_bench.cpp: low pass 0 .. 0.2 with the stop band from 0.25 (wide) or from
0.2 + 5 / N (narrow) to 0.5, equal deviations, so weights 1 and 1 in scipy.
"""

import json
import os
import re
import subprocess
import sys
import time

from scipy.signal import remez

TIME_PER_DIVISION = 0.36e-9  # seconds; the bound of one iteration is G * n of them


def run_bench(binary, pattern, extra=()):
    out = subprocess.run([binary, "--benchmark_filter=" + pattern, "--benchmark_format=json",
                          *extra], check=True, capture_output=True, text=True).stdout
    return json.loads(out)["benchmarks"]


def parse_name(name):
    fields = dict(re.findall(r"(\w+):(\d+)", name))
    kind = name.split("/")[0]
    return kind, int(fields["taps"]), int(fields["density"]), int(fields["threads"])


def stop_edge(kind, taps):
    if kind == "RemezWideLowPass":
        return 0.25
    if kind == "RemezLongest":
        return 0.2 + 4.0 / taps
    return 0.2 + 5.0 / taps


def time_scipy(taps, density, edge):
    bands = [0.0, 0.2, edge, 0.5]
    best = None
    spent = 0.0
    runs = 0
    while runs < 5 and (runs == 0 or spent < 1.0):
        start = time.perf_counter()
        remez(taps, bands, [1.0, 0.0], weight=[1.0, 1.0], fs=1.0, grid_density=density,
              type="bandpass")
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
        spent += elapsed
        runs += 1
    return best


def peak_rss_kib(binary, pattern):
    result = subprocess.run(["/usr/bin/time", "-v", binary, "--benchmark_filter=" + pattern],
                            capture_output=True, text=True, check=True)
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return int(match.group(1)) if match else None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build")
    binary = os.path.join(build, "bench", "engine_bench")
    if not os.access(binary, os.X_OK):
        sys.exit("no %s: build the benchmarks first" % binary)

    print("machine: %d cores" % os.cpu_count())
    results = {}
    for b in run_bench(binary, "RemezWideLowPass|RemezNarrowLowPass|RemezLongest/taps:8190/density:16"):
        kind, taps, density, threads = parse_name(b["name"])
        if b.get("error_occurred"):
            continue
        entry = results.setdefault((kind, taps, density), {})
        entry[threads] = b
    header = "%-7s %5s %7s %12s %12s %12s %10s %8s %8s %8s" % (
        "design", "taps", "density", "ours 1 [ms]", "ours all[ms]", "scipy [ms]", "iterations",
        "threads", "x scipy1", "x scipyA")
    print(header)
    print("-" * len(header))
    for (kind, taps, density), entry in sorted(results.items(), key=lambda kv: (kv[0][0] != "RemezWideLowPass", kv[0][1], kv[0][2])):
        one = entry.get(1)
        every = entry.get(0)
        scipy_s = time_scipy(taps, density, stop_edge(kind, taps))
        ours1 = one["real_time"] if one else float("nan")
        oursA = every["real_time"] if every else float("nan")
        iterations = int((one or every)["iterations"])
        threads = int(every["threads"]) if every else 1
        label = {"RemezWideLowPass": "wide", "RemezNarrowLowPass": "narrow", "RemezLongest": "narrow4"}[kind]
        print("%-7s %5d %7d %12.3f %12.3f %12.3f %10d %8d %8.1f %8.1f" % (
            label, taps, density, ours1, oursA, scipy_s * 1e3, iterations, threads,
            scipy_s * 1e3 / ours1, scipy_s * 1e3 / oursA))

    for key in (("RemezNarrowLowPass", 8001, 16),):
        entry = results.get(key)
        if not entry:
            continue
        print()
        for threads, label in ((1, "one thread"), (0, "every core")):
            b = entry.get(threads)
            if not b:
                continue
            g, n, it = b["G"], b["n"], b["iterations"]
            per_iteration = b["real_time"] * 1e-3 / it
            bound = g * n * TIME_PER_DIVISION
            print("8001 taps, %s: %.1f ms per iteration; bound G*n*0.36 ns = %.1f ms "
                  "(G = %d, n = %d); time / bound = %.2f" % (
                      label, per_iteration * 1e3, bound * 1e3, g, n, per_iteration / bound))

    print()
    for pattern, label in (("RemezLongest/taps:8190/density:64/threads:0", "8190 taps, density 64, every core"),
                           ("RemezLongest/taps:8190/density:16/threads:1", "8190 taps, density 16, one thread"),
                           ("RemezWideLowPass/taps:101/density:16/threads:1", "101 taps (the process alone)")):
        rss = peak_rss_kib(binary, pattern)
        b = run_bench(binary, pattern)[0]
        print("peak memory, %s: %s KiB resident (working storage of the design %.0f KiB)" % (
            label, rss, b.get("workspace_bytes", 0) / 1024.0))


if __name__ == "__main__":
    main()
