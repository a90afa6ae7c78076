#!/usr/bin/env python3
"""Writes the reference figures of the marker analyses, computed with NumPy
rather than with our code, for a 10001-point resonance over 100..1100 MHz
(600 MHz, Q 50, in dB) with a little deterministic noise, and the parabola
fit of a peak search over 33 points.

The tests read the committed output:
    /usr/bin/python3 tests/traces/MakeMarkerReference.py tests/traces/data/MarkerReference.txt

Format: "<name> <value>" lines; "<vector> <count>" then count values.
"""
import sys
import numpy as np

rng = np.random.default_rng(2650)
N = 10001
F0, Q = 600.0, 50.0

# The stimuli as the trace shows them: MHz rounded to 1 Hz.
freq = 100.0 + np.arange(N) * (1000.0 / (N - 1))
x = np.floor(freq * 1e6 + 0.5) * 1e-6
v = -10 * np.log10(1 + (2 * Q * (x - F0) / F0) ** 2) + rng.uniform(-1e-4, 1e-4, N)

out = {}
# Whole trace: the first and last value count twice.
whole = np.concatenate([v, [v[0], v[-1]]])
out["whole_mean"] = np.mean(whole)
out["whole_std"] = np.std(whole)
out["whole_ptp"] = np.ptp(whole)

# A range: both ends interpolated, and the points after the lower end's
# point up to the upper end's point.
lo, hi = 350.35, 850.75
i1 = np.searchsorted(x, lo, side="right") - 1
i2 = np.searchsorted(x, hi, side="right") - 1
sample = np.concatenate([[np.interp(lo, x, v), np.interp(hi, x, v)], v[i1 + 1:i2 + 1]])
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

with open(sys.argv[1], "w") as f:
    for name, value in out.items():
        f.write("%s %r\n" % (name, float(value)))
    for name, values in (("values", v), ("peak_levels", py)):
        f.write("%s %d\n" % (name, len(values)))
        for value in values:
            f.write("%r\n" % float(value))
