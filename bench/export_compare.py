#!/usr/bin/python3
"""Export files: our CPU time beside scikit-rf's and NumPy's, run by hand.

  bench/export_compare.py <build>/bench/zl_bench_export

Runs the export benchmark (a 10,001-point two-port Touchstone file written
and read in each format, a 10,001-line CSV file) and, in the same run,
scikit-rf's write_touchstone and Network() on the same kind of data and
numpy.savetxt of a 10,001 x 3 array. Prints CPU times per call (ms), our
wall times (fsync included), and how many times faster ours is by CPU.
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import warnings

import numpy as np

# Debian's scikit-rf 0.15 still names numpy's removed complex alias.
if "complex" not in np.__dict__:
    np.complex = complex

import skrf as rf

warnings.filterwarnings("ignore")
POINTS = 10001


def cpu_ms(action, repeat=5):
    best = float("inf")
    for _ in range(repeat):
        start = time.process_time()
        action()
        best = min(best, time.process_time() - start)
    return best * 1e3


def network():
    f = np.linspace(0.3e6, 1300e6, POINTS)
    phase = -2 * np.pi * f * 3.7e-9
    s = np.zeros((POINTS, 2, 2), dtype=complex)
    s[:, 0, 0] = 0.3 * np.exp(-f / 400e6) * np.exp(2j * phase)
    s[:, 1, 0] = 10 ** (-f / 260e6) * np.exp(1j * phase)
    return rf.Network(frequency=rf.Frequency.from_f(f, unit="hz"), s=s, z0=50)


def ours(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5"],
                         check=True, capture_output=True, text=True).stdout
    # The best repetition, as for theirs: a busy machine only ever adds time.
    figures = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"]
        best = figures.get(name)
        if best is None or b["cpu_time"] < best[0]:
            figures[name] = (b["cpu_time"], b["real_time"])
    return figures


def main():
    figures = ours(sys.argv[1])
    net = network()
    with tempfile.TemporaryDirectory() as folder:
        theirs = {}
        for index, form in enumerate(("ri", "ma", "db")):
            name = os.path.join(folder, "skrf_" + form)
            theirs["BM_WriteTouchstone/%d" % index] = cpu_ms(lambda: net.write_touchstone(name, form=form))
            theirs["BM_ReadTouchstone/%d" % index] = cpu_ms(lambda: rf.Network(name + ".s2p"))
        table = np.column_stack([net.f, 20 * np.log10(np.abs(net.s[:, 1, 0])), np.zeros(POINTS)])
        theirs["BM_WriteCsv"] = cpu_ms(lambda: np.savetxt(os.path.join(folder, "t.csv"), table,
                                                          delimiter=", ", fmt="%.8E"))
    print("%-24s %12s %12s %14s %8s" % ("benchmark", "ours cpu ms", "ours wall ms", "theirs cpu ms", "ratio"))
    worst = float("inf")
    for name, their_ms in theirs.items():
        cpu, wall = figures[name]
        ratio = their_ms / cpu
        worst = min(worst, ratio)
        print("%-24s %12.3f %12.3f %14.3f %7.1fx" % (name, cpu, wall, their_ms, ratio))
    print("slowest ratio: %.1fx (goal: at least 20x)" % worst)


if __name__ == "__main__":
    main()
