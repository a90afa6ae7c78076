#!/usr/bin/python3
"""Reference error terms and corrected values from scikit-rf.

Run where Debian's python3-scikit-rf is installed; it rewrites the three
fixture files next to this script, which the calibration tests compare with:

  skrf_standards.txt  actual responses of kit standards (scikit-rf media:
                      lossy line of impedance Zc embedded in the 50 ohm system,
                      terminated by the reflection of an inductance,
                      capacitance or 50 ohm)
  skrf_solt.txt       a synthetic forward error box measuring Short, Open,
                      Load, Thru and a device; OnePort and EnhancedResponse
                      (TwoPortOnePath) terms and corrected device values
  skrf_response.txt   the same measurements with Normalization (response
                      calibrations against ideal standards)

Frequencies are a linear sweep in MHz computed the way a range computes its
points; responses are asked at MHz * 1e6 Hz. Numbers are written with repr(),
which reads back to the same double.
"""

import os
import warnings

import numpy as np

# Debian's scikit-rf 0.15 still names numpy's removed complex alias.
if "complex" not in np.__dict__:
    np.complex = complex

import skrf as rf
from skrf.media import DefinedGammaZ0

warnings.filterwarnings("ignore")
HERE = os.path.dirname(os.path.abspath(__file__))
ZR = 50.0

# The cross-check kit; tests/calibration/SkrfCrossCheckTest.cpp builds the same.
CHECK_KIT = {
    "short": dict(L=[2.1e-12, 3.0e-22, -1.5e-31, 4.0e-41], delay=31.5e-12, z0=50.0, loss=1.7e9),
    "open": dict(C=[6.2e-14, -1.4e-25, 8.3e-35, 7.6e-46], delay=27.25e-12, z0=50.0, loss=0.9e9),
    "load": dict(delay=12.0e-12, z0=52.5, loss=0.0),
    "thru": dict(delay=85.0e-12, z0=50.0, loss=2.2e9),
}
# Built-in standards checked on their own (kit index, position, values).
BUILT_IN = {
    "kit2.short": dict(kind="short", L=[0, 0, 0, 0], delay=5.0368e-11, z0=50.0, loss=0.0),
    "kit3.open": dict(kind="open", C=[1.9951e-13, 1.3274e-25, -2.1797e-34, 2.627e-44], delay=4.1095e-11, z0=50.0,
                      loss=0.0),
    "kit4.open": dict(kind="open", C=[1.191e-13, -3.7e-26, 2.63e-35, 5.5e-45], delay=-1.368e-11, z0=50.0,
                      loss=7e8),
    "kit5.short": dict(kind="short", L=[0, 0, 0, 0], delay=1.782e-11, z0=50.0, loss=2.1e9),
}


def sweep_mhz(lo, hi, n):
    f = [lo + i * (hi - lo) / (n - 1) for i in range(n)]
    f[-1] = hi
    return np.array(f)


def line_media(freq, delay, z0, loss):
    """The offset line: loss as a skin-effect resistance, one metre long."""
    hz = freq.f
    omega = 2 * np.pi * hz
    s = np.sqrt(hz * 1e-9)
    alpha = s * loss * delay / (2 * z0)
    gamma = alpha + 1j * (omega * delay + alpha)
    k = loss / (2 * omega) * s
    zc = (z0 + k) - 1j * k
    return DefinedGammaZ0(frequency=freq, z0=ZR, Z0=zc, gamma=gamma), zc


def poly(c, hz):
    return c[0] + hz * (c[1] + hz * (c[2] + hz * c[3]))


def standard(freq, kind, p):
    media, zc = line_media(freq, p["delay"], p["z0"], p["loss"])
    system = DefinedGammaZ0(frequency=freq, z0=ZR, Z0=ZR, gamma=1j * freq.w)
    line = media.line(1, "m", z0=zc, embed=True)
    if kind == "thru":
        return line
    # Terminations from their impedance against the system's.
    if kind == "short":
        zl = 1j * freq.w * poly(p["L"], freq.f)
    elif kind == "open":
        zl = 1 / (1j * freq.w * poly(p["C"], freq.f))
    else:
        zl = ZR * np.ones(len(freq))
    term = system.load(rf.tlineFunctions.load_impedance_2_reflection_coefficient(ZR, zl))
    return line ** term


def two_port(s11, s21, s12, s22, freq):
    s = np.zeros((len(freq), 2, 2), dtype=complex)
    s[:, 0, 0], s[:, 1, 0], s[:, 0, 1], s[:, 1, 1] = s11, s21, s12, s22
    return rf.Network(frequency=freq, s=s, z0=ZR)


def reflect_pair(gamma, freq):
    """A reflect standard on both ports, no transmission."""
    zero = np.zeros(len(freq), dtype=complex)
    return two_port(gamma, zero, zero, gamma, freq)


def fmt(values):
    out = []
    for v in values:
        v = complex(v)
        out += [repr(float(v.real)), repr(float(v.imag))]
    return " ".join(out)


def main():
    mhz = sweep_mhz(0.3, 1300.0, 14)
    freq = rf.Frequency.from_f(mhz * 1e6, unit="hz")
    hz = freq.f
    w = 2 * np.pi * hz

    # Standards.
    lines = ["# name mhz re im: actual responses, 50 ohm system"]
    actual = {}
    for kind, p in CHECK_KIT.items():
        net = standard(freq, kind, p)
        actual[kind] = net
        values = net.s[:, 1, 0] if kind == "thru" else net.s[:, 0, 0]
        for f, v in zip(mhz, values):
            lines.append("check.%s %r %s" % (kind, float(f), fmt([v])))
    one_ghz = rf.Frequency.from_f([1e9], unit="hz")
    for name, p in BUILT_IN.items():
        for fr, fm in ((freq, mhz), (one_ghz, np.array([1000.0]))):
            net = standard(fr, p["kind"], p)
            for f, v in zip(fm, net.s[:, 0, 0]):
                lines.append("%s %r %s" % (name, float(f), fmt([v])))
    write("skrf_standards.txt", lines)

    # The error box of port 1 (e00 directivity, e11 source match, e10 e01
    # reflection tracking) and the transmission path to port 2 (e32), whose
    # termination seen by the device is matched.
    ed = 0.05 * np.exp(1j * (0.3 + w * 1.1e-9))
    es = 0.1 * np.exp(1j * (1.0 + w * 0.7e-9))
    er = 0.9 * (1 - 0.05 * hz / 1.3e9) * np.exp(-1j * w * 2e-9)
    et = 0.85 * np.exp(-1j * w * 3e-9)
    e10 = np.sqrt(0.9) * np.exp(-1j * w * 1e-9)
    e01 = er / e10
    e32 = et / e10
    box1 = two_port(ed, e10, e01, es, freq)
    rd = 0.03 * np.exp(-1j * w * 0.5e-9)
    box2 = two_port(np.zeros(len(freq)), e32, e32, rd, freq)

    def measure(dut):
        return box1 ** dut ** box2

    ideals = [reflect_pair(actual[k].s[:, 0, 0], freq) for k in ("short", "open", "load")]
    thru = actual["thru"]
    ideals.append(thru)
    measured = [measure(n) for n in ideals]

    z = np.zeros(len(freq))
    dut = two_port(0.2 * np.exp(1j * (0.5 - w * 0.2e-9)), 0.5 * np.exp(-1j * (1.0 + w * 1.5e-9)),
                   0.5 * np.exp(-1j * (1.0 + w * 1.5e-9)), 0.15 * np.exp(-1j * 0.35) + z, freq)
    mdut = measure(dut)

    cal = rf.EnhancedResponse(measured=measured, ideals=ideals, n_thrus=1)
    cal.run()
    c = cal.coefs
    corrected = cal.apply_cal(mdut)
    one_port = rf.OnePort(measured=[m.s11 for m in measured[:3]], ideals=[i.s11 for i in ideals[:3]])
    one_port.run()
    assert np.allclose(one_port.coefs["directivity"], c["forward directivity"], rtol=1e-13, atol=0)
    assert np.allclose(corrected.s[:, 0, 0], dut.s[:, 0, 0], rtol=1e-9)
    assert np.allclose(corrected.s[:, 1, 0], dut.s[:, 1, 0], rtol=1e-9)

    lines = ["# mhz, then re im of: measured Short, Open, Load S11; Thru S11, S21;",
             "# EnhancedResponse ED, ES, ER, ET; device measured S11, S21; corrected S11, S21"]
    for i, f in enumerate(mhz):
        lines.append("%r %s" % (float(f), fmt([
            measured[0].s[i, 0, 0], measured[1].s[i, 0, 0], measured[2].s[i, 0, 0],
            measured[3].s[i, 0, 0], measured[3].s[i, 1, 0],
            c["forward directivity"][i], c["forward source match"][i], c["forward reflection tracking"][i],
            c["forward transmission tracking"][i],
            mdut.s[i, 0, 0], mdut.s[i, 1, 0], corrected.s[i, 0, 0], corrected.s[i, 1, 0]])))
    write("skrf_solt.txt", lines)

    # Response calibrations: Normalization divides by the measured standard;
    # against the ideal standards (Open +1, Short -1, Thru 1) the reference is
    # that quotient times the ideal.
    media = DefinedGammaZ0(frequency=freq, z0=ZR, Z0=ZR, gamma=1j * freq.w)
    ideal_open, ideal_short = media.open().s[:, 0, 0], media.short().s[:, 0, 0]
    m_open, m_short = measure(reflect_pair(ideal_open, freq)), measure(reflect_pair(ideal_short, freq))
    m_thru = measure(media.thru())
    respo = rf.Normalization(measured=[m_open.s11], ideals=[media.open()]).apply_cal(mdut.s11)
    resps = rf.Normalization(measured=[m_short.s11], ideals=[media.short()]).apply_cal(mdut.s11)
    respt = rf.Normalization(measured=[m_thru.s21], ideals=[media.thru().s21]).apply_cal(mdut.s21)
    lines = ["# mhz, then re im of: measured ideal Open S11, Short S11, Thru S21; device S11, S21;",
             "# corrected by Open S11, by Short S11, by Thru S21"]
    for i, f in enumerate(mhz):
        lines.append("%r %s" % (float(f), fmt([
            m_open.s[i, 0, 0], m_short.s[i, 0, 0], m_thru.s[i, 1, 0], mdut.s[i, 0, 0], mdut.s[i, 1, 0],
            respo.s[i, 0, 0] * ideal_open[i], resps.s[i, 0, 0] * ideal_short[i], respt.s[i, 0, 0]])))
    write("skrf_response.txt", lines)


def write(name, lines):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
