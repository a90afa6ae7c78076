#!/usr/bin/python3
"""The error-term solves beside scikit-rf's, in one run.

  bench/skrf_solve.py build/bench/zl_bench_calibration [another build's program ...]

Runs our one-port (SOLT1) and one-path two-port (1PATH) error-term solves,
refusal check included, at 1601 and 10001 points through each benchmark
program given (say, one built before a change and one after), then times
scikit-rf's solves of the same number of points: OnePort.run (a least-squares
solve per point) and TwoPortOnePath.run, the closest to our one-path
calibration (it solves both ports' one-port terms, then the thru's); our
one-path solve is set beside OnePort.run too, the stricter measure. Prints
each figure, the ratio of scikit-rf's time to ours, and the refusal check
alone where the program measures it. Needs Debian's python3-scikit-rf.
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
POINTS = (1601, 10001)
OURS = {"BM_OnePortTerms": "OnePort", "BM_OnePathTwoPortTerms": "TwoPortOnePath"}
CHECK = "BM_ThreeStandardsCondition"


def ours(program):
    """Best time in ms of each benchmark/points the program has."""
    names = "|".join(list(OURS) + [CHECK])
    out = subprocess.run(
        [program, f"--benchmark_filter=^({names})/", "--benchmark_format=json",
         "--benchmark_repetitions=5"],
        check=True, capture_output=True, text=True).stdout
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    best = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name, points = b["run_name"].split("/")[:2]
        ms = b["real_time"] * scale[b["time_unit"]]
        key = (name, int(points))
        best[key] = min(best.get(key, ms), ms)
    return best


def two_port(freq, s11, s21, s12, s22):
    s = np.stack([np.stack([s11, s12], -1), np.stack([s21, s22], -1)], -2)
    return rf.Network(frequency=freq, s=s, z0=50)


def best_ms(make, repeats):
    """Best time of run() on a fresh calibration (scikit-rf keeps its result)."""
    best = float("inf")
    for _ in range(repeats):
        cal = make()
        start = time.perf_counter()
        cal.run()
        best = min(best, time.perf_counter() - start)
    return best * 1e3


def skrf_ms(n):
    rng = np.random.default_rng(2650)
    freq = rf.Frequency(0.3, 1300, n, "MHz")

    def c(scale):
        return scale * (rng.standard_normal(n) + 1j * rng.standard_normal(n))

    zero, one = np.zeros(n, complex), np.ones(n, complex)
    repeats = 5 if n > 5000 else 10
    times = {}

    # One port: Short, Open and Load through a smooth error box.
    ed, es, er = c(0.05), c(0.1), 0.9 + c(0.02)
    reflects = [-one, one, zero]
    ideals = [rf.Network(frequency=freq, s=g, z0=50) for g in reflects]
    measured = [rf.Network(frequency=freq, s=ed + er * g / (1 - es * g), z0=50) for g in reflects]
    times["OnePort"] = best_ms(lambda: rf.calibration.OnePort(measured=measured, ideals=ideals), repeats)

    # Two ports: the three reflects and the thru through two error boxes.
    ideals = [two_port(freq, -one, zero, zero, -one), two_port(freq, one, zero, zero, one),
              two_port(freq, zero, zero, zero, zero), two_port(freq, zero, one, one, zero)]
    error_in = two_port(freq, c(0.05), 0.9 + c(0.02), 0.9 + c(0.02), c(0.05))
    error_out = two_port(freq, c(0.01), 0.8 + c(0.02), 0.8 + c(0.02), c(0.01))
    measured = [error_in ** ideal ** error_out for ideal in ideals]
    times["TwoPortOnePath"] = best_ms(
        lambda: rf.calibration.TwoPortOnePath(measured=measured, ideals=ideals, n_thrus=1), repeats)
    return times


def main():
    programs = sys.argv[1:]
    if not programs:
        sys.exit(__doc__)
    figures = [(program, ours(program)) for program in programs]
    for n in POINTS:
        skrf = skrf_ms(n)
        print(f"{n} points")
        for name, solve in OURS.items():
            print(f"  scikit-rf {rf.__version__} {solve}.run: {skrf[solve]:.3f} ms")
            for program, best in figures:
                if (name, n) in best:
                    ms = best[(name, n)]
                    also = f", {skrf['OnePort'] / ms:.1f}x OnePort's" if solve != "OnePort" else ""
                    print(f"    {name} ({program}): {ms:.3f} ms, {ms / n * 1e6:.0f} ns a point, "
                          f"scikit-rf / ours {skrf[solve] / ms:.1f}x{also}")
        for program, best in figures:
            if (CHECK, n) in best and ("BM_OnePortTerms", n) in best:
                check, solve = best[(CHECK, n)], best[("BM_OnePortTerms", n)]
                print(f"  refusal check alone ({program}): {check:.3f} ms, {check / solve:.0%} of the one-port solve")


if __name__ == "__main__":
    main()
