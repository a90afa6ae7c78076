#!/usr/bin/python3
"""scikit-rf reads our Touchstone files as our reader does; NumPy reads our CSV.

  skrf_export_check.py <export_tool>

The tool writes every Touchstone type and format of one range and a CSV file
into a fresh folder; scikit-rf's Network() and our reader (the tool's "read")
must give the same frequencies and values to 1e-12, and numpy.loadtxt must
read the CSV file as the values the trace shows, to the nine written digits.
"""

import os
import subprocess
import sys
import tempfile
import warnings

import numpy as np

# Debian's scikit-rf 0.15 still names numpy's removed complex alias.
if "complex" not in np.__dict__:
    np.complex = complex

import skrf as rf

warnings.filterwarnings("ignore")


def ours(tool, path):
    out = subprocess.run([tool, "read", path], check=True, capture_output=True, text=True).stdout
    return np.array([[float(x) for x in line.split()] for line in out.splitlines()])


def check_touchstone(tool, folder, name):
    path = os.path.join(folder, name)
    net = rf.Network(path)
    table = ours(tool, path)
    assert table.shape[0] == len(net.f) > 0, (name, table.shape, len(net.f))
    assert np.allclose(table[:, 0], net.f, rtol=1e-12, atol=0), name
    if name.endswith(".s2p"):
        columns = [net.s[:, 0, 0], net.s[:, 1, 0], net.s[:, 0, 1], net.s[:, 1, 1]]
    else:
        columns = [net.s[:, 0, 0]]
    for k, s in enumerate(columns):
        theirs = np.column_stack([s.real, s.imag])
        worst = np.max(np.abs(table[:, 1 + 2 * k:3 + 2 * k] - theirs))
        assert worst <= 1e-12, (name, k, worst)
    return len(net.f)


def main():
    tool = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([tool, "write", folder], check=True)
        names = sorted(n for n in os.listdir(folder) if n.startswith("ours_"))
        assert len(names) == 9, names
        for name in names:
            points = check_touchstone(tool, folder, name)
            print("%s: %d points agree" % (name, points))

        csv = np.loadtxt(os.path.join(folder, "trace.csv"), delimiter=",")
        expected = np.loadtxt(os.path.join(folder, "csv_values.txt"))
        assert csv.shape == expected.shape and csv.shape[1] == 3, (csv.shape, expected.shape)
        assert np.allclose(csv, expected, rtol=1e-8, atol=1e-300), np.max(np.abs(csv - expected))
        print("trace.csv: %d lines agree" % csv.shape[0])


if __name__ == "__main__":
    main()
