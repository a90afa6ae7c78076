#!/usr/bin/python3
"""Touchstone files written by scikit-rf, for the reader's tests.

Run where Debian's python3-scikit-rf is installed; it rewrites next to this
script one- and two-port files in each of RI, MA and DB with the frequency
unit GHz (skrf_<ports>p_<form>.s<ports>p), a matched 50 ohm line in DB
(skrf_line_db.s2p: S11 and S22 are 0, which scikit-rf writes as -inf dB),
and skrf_touchstone_values.txt:
for each file the values scikit-rf itself reads back from it, one line per
frequency: "file f_Hz re im ..." (S11 S21 S12 S22 for two ports), written
with repr(), which reads back to the same double.
"""

import os
import warnings

import numpy as np

# Debian's scikit-rf 0.15 still names numpy's removed complex alias.
if "complex" not in np.__dict__:
    np.complex = complex

import skrf as rf

warnings.filterwarnings("ignore")
HERE = os.path.dirname(os.path.abspath(__file__))


def network(ports):
    f = np.array([0.3e6, 1.5e6, 100e6, 733.25e6, 1300e6])
    k = np.arange(len(f))[:, None, None]
    s = np.zeros((len(f), ports, ports), dtype=complex)
    for i in range(ports):
        for j in range(ports):
            magnitude = 0.9 / (1 + i + 2 * j) * (1 - 0.15 * k[:, 0, 0])
            phase = -170.0 + 67.5 * k[:, 0, 0] + 40 * i - 25 * j
            s[:, i, j] = magnitude * np.exp(1j * np.deg2rad(phase))
    n = rf.Network(frequency=rf.Frequency.from_f(f, unit="hz"), s=s, z0=50)
    n.frequency.unit = "ghz"
    return n


def matched_line():
    f = rf.Frequency.from_f(np.array([0.3e6, 100e6, 650e6, 1300e6]), unit="hz")
    media = rf.media.DefinedGammaZ0(frequency=f, z0=50, gamma=1j * f.w / rf.c)
    n = media.line(0.25, unit="m", z0=50)
    n.frequency.unit = "mhz"
    return n


def main():
    lines = []
    files = [("skrf_%dp_%s" % (ports, form), ports, form, network(ports))
             for ports in (1, 2) for form in ("ri", "ma", "db")]
    files.append(("skrf_line_db", 2, "db", matched_line()))
    for name, ports, form, written in files:
        written.write_touchstone(name, dir=HERE, form=form)
        file_name = "%s.s%dp" % (name, ports)
        back = rf.Network(os.path.join(HERE, file_name))
        for n, f in enumerate(back.f):
            values = [back.s[n, 0, 0]]
            if ports == 2:
                # Touchstone column order.
                values = [back.s[n, 0, 0], back.s[n, 1, 0], back.s[n, 0, 1], back.s[n, 1, 1]]
            numbers = [repr(float(f))]
            for v in values:
                numbers += [repr(float(v.real)), repr(float(v.imag))]
            lines.append(" ".join([file_name] + numbers))
    with open(os.path.join(HERE, "skrf_touchstone_values.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
