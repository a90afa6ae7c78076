#!/usr/bin/env python3
"""Writes the reference figures of the marker analyses, computed with NumPy
rather than with our code, for a 10001-point resonance over 100..1100 MHz
(600 MHz, Q 50, in dB) with a little deterministic noise, the parabola
fit of a peak search over 33 points, and the statistics of small traces
with range ends on and between points.

The tests read the committed output:
    /usr/bin/python3 tests/traces/MakeMarkerReference.py tests/traces/data/MarkerReference.txt

Format: "<name> <value>" lines; "<vector> <count>" then count values (the
vectors are "values", "peak_levels" and each small trace's "<trace>_values").
"""
import sys
import numpy as np


def range_sample(x, v, lo, hi):
    """The values interpolated at both ends and those of the points strictly
    between them, each once."""
    inside = v[(x > lo) & (x < hi)]
    return np.concatenate([[np.interp(lo, x, v), np.interp(hi, x, v)], inside])


rng = np.random.default_rng(2650)
N = 10001
F0, Q = 600.0, 50.0

# The stimuli as the trace shows them: MHz rounded to 1 Hz.
freq = 100.0 + np.arange(N) * (1000.0 / (N - 1))
x = np.floor(freq * 1e6 + 0.5) * 1e-6
v = -10 * np.log10(1 + (2 * Q * (x - F0) / F0) ** 2) + rng.uniform(-1e-4, 1e-4, N)

out = {}
vectors = {}
# Whole trace: every point once.
out["whole_mean"] = np.mean(v)
out["whole_std"] = np.std(v)
out["whole_ptp"] = np.ptp(v)

lo, hi = 350.35, 850.75
sample = range_sample(x, v, lo, hi)
out["range_lo"], out["range_hi"] = lo, hi
out["range_mean"] = np.mean(sample)
out["range_std"] = np.std(sample)
out["range_ptp"] = np.ptp(sample)

# Band pass 3 dB below the maximum: the first crossing on each side of it.
k = int(np.argmax(v))
level = v[k] - 3.0
right = k + int(np.argmax(v[k:] < level))
left = k - int(np.argmax(v[k::-1] < level))
out["bw_low"] = np.interp(level, v[left:left + 2], x[left:left + 2])
out["bw_high"] = np.interp(level, v[right - 1:right + 1][::-1], x[right - 1:right + 1][::-1])
out["bw_ref"] = v[k]
# The resonance's own 3 dB band.
half = F0 / (2 * Q) * np.sqrt(10 ** 0.3 - 1)
out["bw_analytic"] = 2 * half
out["f0_analytic"] = F0

# Fitted peak: 33 levels round 100 MHz in steps of 100 Hz, not a parabola.
pf = 100.0 + (np.arange(33) - 16) * 1e-4
py = -2.0 - 4e5 * (pf - 100.000123) ** 2 + 3e7 * (pf - 100.0) ** 3 + rng.uniform(-0.01, 0.01, 33)
pk = int(np.argmax(py))
wlo, whi = max(pk - 16, 0), min(pk + 17, 33)
a, b, c = np.polyfit(pf[wlo:whi] - pf[pk], py[wlo:whi], 2)
assert a < 0 and 0 < pk < 32
out["fit_peak"] = pf[pk] - b / (2 * a)

# Small traces over 100..200 MHz: the whole trace, or a range between two
# stimuli ("<case>_lo", "<case>_hi") whose ends stand on points or between them.
small = {
    "count": [1.0, 2.0, 3.0],
    "uneven": [1.0, 2.0, 6.0, 3.0, 5.0],
}
cases = [
    ("count_whole", "count", None),
    ("count_first_two_points", "count", (100.0, 150.0)),
    ("uneven_whole", "uneven", None),
    ("uneven_ends_on_points", "uneven", (125.0, 175.0)),
    ("uneven_ends_between_points", "uneven", (112.5, 187.5)),
    ("uneven_lower_on_upper_between", "uneven", (125.0, 187.5)),
    ("uneven_lower_between_upper_on", "uneven", (112.5, 175.0)),
    ("uneven_sweep_ends", "uneven", (100.0, 200.0)),
    ("uneven_inside_one_interval", "uneven", (180.0, 190.0)),
]
for case, trace, ends in cases:
    sv = np.array(small[trace])
    sx = np.linspace(100.0, 200.0, len(sv))
    if ends is None:
        cs = sv
    else:
        cs = range_sample(sx, sv, *ends)
        out[case + "_lo"], out[case + "_hi"] = ends
    out[case + "_mean"] = np.mean(cs)
    out[case + "_std"] = np.std(cs)
    out[case + "_ptp"] = np.ptp(cs)
for trace, values in small.items():
    vectors[trace + "_values"] = values

with open(sys.argv[1], "w") as f:
    for name, value in out.items():
        f.write("%s %r\n" % (name, float(value)))
    for name, values in [("values", v), ("peak_levels", py)] + list(vectors.items()):
        f.write("%s %d\n" % (name, len(values)))
        for value in values:
            f.write("%r\n" % float(value))
