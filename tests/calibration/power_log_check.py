#!/usr/bin/python3
"""Power.log lines against Python's % operator: the program's formatter gets
the same values and must give the same text."""
import random
import subprocess
import sys

FORMAT = "Freq %02.2lf PUp %02.2lf PDown %02.2lf RUp %02.2lf RDown %02.2lf NL %02.3lf"

def main(tool):
    rng = random.Random(2650)
    rows = []
    # Measured-looking values, then ties and edges of the rounding.
    for _ in range(2000):
        f = rng.uniform(0.3, 1300)
        rows.append([f, rng.uniform(-20, 12), rng.uniform(-40, 0), rng.uniform(-60, 5), rng.uniform(-80, 0),
                     abs(rng.gauss(0, 0.5))])
    for v in [0.0, -0.0, 0.005, 0.015, 0.125, 0.375, -0.125, 2.675, 1.005, -1.005, 0.0005, 0.0015, 1299.995,
              -100.0, 1e-9, -1e-9, 99.995, 0.994999]:
        rows.append([v, v, v, v, v, abs(v)])
    text = "".join(" ".join(repr(x) for x in row) + "\n" for row in rows)
    out = subprocess.run([tool], input=text, capture_output=True, text=True, check=True).stdout.splitlines()
    expected = [FORMAT % tuple(row) for row in rows]
    bad = [(e, o) for e, o in zip(expected, out) if e != o]
    if len(out) != len(expected) or bad:
        for e, o in bad[:10]:
            print("python:  " + e + "\nprogram: " + o)
        print(f"{len(bad)} of {len(expected)} lines differ ({len(out)} lines out)")
        return 1
    print(f"{len(expected)} lines agree")
    return 0

if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
