#!/usr/bin/python3
"""The 10001-point correction pass beside scikit-rf's apply_cal, in one run.

  bench/skrf_apply_cal.py build/bench/zl_bench_calibration

Runs our pass (factory set, user set and receiver normalisation, each point
from its resampled row) through the benchmark program, then times
scikit-rf's apply_cal of one set on 10001 points: a OnePort calibration
(corrects by cascading the inverted error network) and a TwoPortOnePath
calibration given one orientation (the enhanced-response formulas, written
with whole-array numpy operations). Prints each and the ratio to ours.
Needs Debian's python3-scikit-rf.
"""

import json
import subprocess
import sys
import time
import warnings

import numpy as np

# Debian's scikit-rf 0.15 still names numpy's removed complex alias.
if "complex" not in np.__dict__:
    np.complex = complex

import skrf as rf

warnings.filterwarnings("ignore")
POINTS = 10001


def ours(program):
    out = subprocess.run(
        [program, "--benchmark_filter=BM_CorrectPass10001BothSets/rows:1$", "--benchmark_format=json",
         "--benchmark_repetitions=5"],
        check=True, capture_output=True, text=True).stdout
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    return min(b["real_time"] * scale[b["time_unit"]] for b in runs)


def two_port(freq, s11, s21, s12, s22):
    s = np.stack([np.stack([s11, s12], -1), np.stack([s21, s22], -1)], -2)
    return rf.Network(frequency=freq, s=s, z0=50)


def best_ms(apply, ntwk):
    best = float("inf")
    for _ in range(10):
        start = time.perf_counter()
        apply(ntwk)
        best = min(best, time.perf_counter() - start)
    return best * 1e3


def skrf_ms():
    rng = np.random.default_rng(2650)
    freq = rf.Frequency(0.3, 1300, POINTS, "MHz")
    n = POINTS

    def c(scale):
        return scale * (rng.standard_normal(n) + 1j * rng.standard_normal(n))

    zero, one = np.zeros(n, complex), np.ones(n, complex)
    times = {}

    # One port: directivity, source match and tracking of a smooth error box.
    ed, es, er = c(0.05), c(0.1), 0.9 + c(0.02)
    reflects = [-one, one, zero]
    ideals = [rf.Network(frequency=freq, s=g, z0=50) for g in reflects]
    measured = [rf.Network(frequency=freq, s=ed + er * g / (1 - es * g), z0=50) for g in reflects]
    cal = rf.calibration.OnePort(measured=measured, ideals=ideals)
    cal.run()
    times["OnePort"] = best_ms(cal.apply_cal, rf.Network(frequency=freq, s=c(0.3), z0=50))

    # Two ports, forward direction only.
    ideals = [two_port(freq, -one, zero, zero, -one), two_port(freq, one, zero, zero, one),
              two_port(freq, zero, zero, zero, zero), two_port(freq, zero, one, one, zero)]
    error_in = two_port(freq, c(0.05), 0.9 + c(0.02), 0.9 + c(0.02), c(0.05))
    error_out = two_port(freq, c(0.01), 0.8 + c(0.02), 0.8 + c(0.02), c(0.01))
    measured = [error_in ** ideal ** error_out for ideal in ideals]
    cal = rf.calibration.TwoPortOnePath(measured=measured, ideals=ideals)
    cal.run()
    dut = error_in ** two_port(freq, c(0.3), c(0.6), c(0.6), c(0.3)) ** error_out
    times["TwoPortOnePath"] = best_ms(cal.apply_cal, dut)
    return times


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    zl = ours(sys.argv[1])
    print(f"our pass, {POINTS} points, three corrections: {zl:.3f} ms")
    for name, ms in skrf_ms().items():
        print(f"scikit-rf {rf.__version__} {name}.apply_cal, {POINTS} points: {ms:.3f} ms, ratio {ms / zl:.1f}x")


if __name__ == "__main__":
    main()
