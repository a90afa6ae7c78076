#!/usr/bin/env python3
"""Writes Emulation.txt, the data the demo mode answers sweep points from.

The data are SYNTHETIC: no instrument was recorded. A smooth model stands in
for one: the reflection receiver stays near 0 dB (always below 0.1 dB), the
transmission receiver looks like a band-pass filter, about -112 dB at the ends
and about -25 dB in the middle, and both phases are continuous (not wrapped).
Three rows are pinned to known values; a quadratic term through those rows
bends the model onto them.

Each line: frequency (MHz), La (dB), Lb (dB), Pa (rad), Pb (rad), every number
right-aligned in 12 characters with four decimals and a decimal comma.

Standard library only:  python3 make_emulation_table.py [output]
"""

import math
import os
import sys

ROWS = 1500
F_FIRST = 0.3
F_LAST = 1500.0

# Rows pinned exactly: row index -> (La, Lb, Pa, Pb).
PINNED = {
    0: (0.0193, -112.1219, 0.0026, -0.7528),
    749: (-0.6145, -26.6031, -23.6363, -15.2188),
    ROWS - 1: (-0.0860, -119.7944, -27.1825, -46.0797),
}


def frequency(i):
    return F_FIRST + i * (F_LAST - F_FIRST) / (ROWS - 1)


def position(f):
    return (f - F_FIRST) / (F_LAST - F_FIRST)


def model(f):
    """The smooth model before pinning: La, Lb (dB), Pa, Pb (rad)."""
    x = position(f)
    u = 2.0 * x - 1.0
    # Reflection: a shallow dip with a slow ripple, as a well-matched bridge shows.
    la = -0.55 * math.sin(math.pi * x) ** 2 + 0.03 * math.sin(2.0 * math.pi * 5.3 * x)
    # Transmission: flat top with a small ripple, steep skirts.
    lb = -26.0 - 90.0 * u ** 6 + 0.4 * math.cos(2.0 * math.pi * 8.0 * x) * (1.0 - u * u)
    # Phases: a cable's delay on the reflection, a filter's delay and
    # passband turn on the transmission.
    pa = -27.5 * (1.0 - math.exp(-x / 0.25)) / (1.0 - math.exp(-4.0)) + 0.05 * math.sin(2.0 * math.pi * 3.0 * x)
    pb = -46.0 * x - 2.0 * math.atan(4.0 * u)
    return (la, lb, pa, pb)


def pinning_terms():
    """Per column, a quadratic through the pinned rows' differences."""
    nodes = sorted(PINNED)
    xs = [position(frequency(i)) for i in nodes]
    diffs = [[PINNED[i][c] - model(frequency(i))[c] for i in nodes] for c in range(4)]

    def term(c, x):
        total = 0.0
        for k in range(3):
            basis = 1.0
            for m in range(3):
                if m != k:
                    basis *= (x - xs[m]) / (xs[k] - xs[m])
            total += diffs[c][k] * basis
        return total

    return term


def rows():
    term = pinning_terms()
    for i in range(ROWS):
        f = frequency(i)
        x = position(f)
        values = [v + term(c, x) for c, v in enumerate(model(f))]
        yield [f] + values


def cell(v):
    v = round(v, 4) + 0.0  # no "-0,0000"
    return format(v, "12.4f").replace(".", ",")


def check(table):
    la = [r[1] for r in table]
    lb = [r[2] for r in table]
    assert max(la) < 0.1, "reflection must stay below 0.1 dB"
    assert min(la) > -1.5, "reflection must stay near 0 dB"
    assert -30.0 < max(lb) < -20.0, "transmission peak near -25 dB"
    for c in (3, 4):
        for a, b in zip(table, table[1:]):
            assert abs(b[c] - a[c]) < 0.5, "phases must be continuous"
    assert all(b[0] > a[0] for a, b in zip(table, table[1:])), "frequencies must rise"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "Emulation.txt")
    table = list(rows())
    check(table)
    with open(out, "w", newline="\n") as f:
        for r in table:
            f.write("".join(cell(v) for v in r) + "\n")


if __name__ == "__main__":
    main()
