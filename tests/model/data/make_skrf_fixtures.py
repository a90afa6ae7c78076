#!/usr/bin/python3
"""Reference fixture-simulation results from scikit-rf.

Run where Debian's python3-scikit-rf is installed; it rewrites the files
next to this script, which the fixture tests compare with:

  skrf_net_a.s2p, skrf_net_b.s2p
                      two synthetic lossy, mismatched two-ports at their own
                      unevenly spaced frequencies (Touchstone, MHz, RI)
  skrf_fixture.txt    a device swept at the range's points, and what
                      port impedance conversion (renormalize, power waves),
                      de-embedding (A.inv ** S ** B.inv), embedding
                      (A ** S ** B) and all three in a row make of it

The networks are resampled at the sweep points the way the range does it
(magnitude and phase linear between the neighbouring file frequencies), so
only the network algebra is compared. The device's S12 and S22 are not
measured and stand as 1e-9, as in the range. Numbers are written with repr(),
which reads back to the same double.
"""

import math
import os
import warnings

import numpy as np

# Debian's scikit-rf 0.15 still names numpy's removed complex alias.
if "complex" not in np.__dict__:
    np.complex = complex

import skrf as rf

warnings.filterwarnings("ignore")
HERE = os.path.dirname(os.path.abspath(__file__))
Z0 = 50.0
Z_PORTS = (75.0, 35.0)  # tests/model/FixtureSkrfTest.cpp uses the same
SWEEP = (20.0, 1100.0, 41)  # MHz, points
UNMEASURED = 1e-9

NET_MHZ = [1.0, 7.5, 40.0, 95.0, 180.0, 260.0, 333.0, 480.0, 610.0, 700.0, 845.0, 990.0, 1150.0, 1300.0]


def net_a(mhz):
    w = 2 * math.pi * mhz * 1e6
    s11 = 0.12 * np.exp(-1j * w * 0.31e-9) + 0.02
    s21 = 0.81 * np.exp(-1j * w * 0.92e-9) * (1 - mhz / 4000)
    s12 = s21 * (1 + 0.01j)
    s22 = 0.07 * np.exp(-1j * w * 0.55e-9) - 0.01j
    return s11, s21, s12, s22


def net_b(mhz):
    w = 2 * math.pi * mhz * 1e6
    s11 = 0.05 * np.exp(-1j * w * 0.21e-9) + 0.03j
    s21 = 0.63 * np.exp(-1j * w * 1.37e-9)
    s12 = 0.61 * np.exp(-1j * w * 1.37e-9)
    s22 = 0.18 * np.exp(-1j * w * 0.77e-9) - 0.04
    return s11, s21, s12, s22


def device(mhz):
    w = 2 * math.pi * mhz * 1e6
    return 0.34 * np.exp(-1j * w * 0.44e-9) + 0.05, 0.52 * np.exp(-1j * w * 2.1e-9)


def write_s2p(name, fn):
    lines = ["! synthetic two-port for the fixture cross-check", "# MHz S RI R 50"]
    values = {}
    for mhz in NET_MHZ:
        s = fn(mhz)
        lines.append(" ".join([repr(mhz)] + [f"{repr(float(x.real))} {repr(float(x.imag))}" for x in s]))
        # The reader stores the frequency in Hz divided back to MHz.
        values[(mhz * 1e6) / 1e6] = [complex(x) for x in s]
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(lines) + "\n")
    return values


def interpolate_polar(a, b, t):
    """Our InterpolatePolar: magnitude and the shorter phase turn linear in t."""
    if (abs(a.real) <= 1e-12 and abs(a.imag) <= 1e-12) or (abs(b.real) <= 1e-12 and abs(b.imag) <= 1e-12):
        return complex(a.real + t * (b.real - a.real), a.imag + t * (b.imag - a.imag))
    pa = math.atan2(a.imag, a.real)
    d = math.atan2(b.imag, b.real) - pa
    while d > math.pi:
        d -= 2 * math.pi
    while d < -math.pi:
        d += 2 * math.pi
    phase = pa + t * d
    ma = math.hypot(a.real, a.imag)
    magnitude = ma + t * (math.hypot(b.real, b.imag) - ma)
    return complex(magnitude * math.cos(phase), magnitude * math.sin(phase))


def resample(values, f):
    freqs = sorted(values)
    i = 1
    while i < len(freqs) - 1 and f >= freqs[i]:
        i += 1
    t = (f - freqs[i - 1]) / (freqs[i] - freqs[i - 1])
    a, b = values[freqs[i - 1]], values[freqs[i]]
    return [interpolate_polar(a[k], b[k], t) for k in range(4)]


def two_port(freq, rows):
    """rows: per frequency [S11, S21, S12, S22]."""
    s = np.array([[[r[0], r[2]], [r[1], r[3]]] for r in rows], dtype=complex)
    return rf.Network(frequency=freq, s=s, z0=Z0)


def main():
    a_values = write_s2p("skrf_net_a.s2p", net_a)
    b_values = write_s2p("skrf_net_b.s2p", net_b)
    lo, hi, n = SWEEP
    mhz = [lo + i * (hi - lo) / (n - 1) for i in range(n)]
    freq = rf.Frequency.from_f(np.array(mhz) * 1e6, unit="hz")
    dev = [device(f) for f in mhz]
    s = two_port(freq, [[d[0], d[1], UNMEASURED, UNMEASURED] for d in dev])
    a = two_port(freq, [resample(a_values, f) for f in mhz])
    b = two_port(freq, [resample(b_values, f) for f in mhz])

    converted = s.copy()
    converted.renormalize(np.array(Z_PORTS), s_def="power")
    deembedded = a.inv ** s ** b.inv
    embedded = a ** s ** b
    # All three in a row: each starts again from S12 = S22 = 1e-9.
    chain = converted.copy()
    chain.s[:, 0, 1] = UNMEASURED
    chain.s[:, 1, 1] = UNMEASURED
    chain.z0 = Z0
    chain = a.inv ** chain ** b.inv
    chain.s[:, 0, 1] = UNMEASURED
    chain.s[:, 1, 1] = UNMEASURED
    chain = a ** chain ** b

    lines = ["# case mhz S11in(re im) S21in(re im) S11out(re im) S21out(re im)"]
    for case, out in (("zconv", converted), ("deembed", deembedded), ("embed", embedded), ("all", chain)):
        for i, f in enumerate(mhz):
            values = [dev[i][0], dev[i][1], out.s[i, 0, 0], out.s[i, 1, 0]]
            lines.append(" ".join([case, repr(f)] + [f"{repr(float(v.real))} {repr(float(v.imag))}" for v in values]))
    with open(os.path.join(HERE, "skrf_fixture.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
