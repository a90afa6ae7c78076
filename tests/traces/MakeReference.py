#!/usr/bin/env python3
"""Writes the reference vectors of the time-domain tests, computed with SciPy
and NumPy rather than with our code: chirp-z transforms (scipy.signal.czt),
Kaiser windows (numpy.kaiser), time-gate kernels, gated data and time-domain
transforms (numpy.fft, scipy.signal.czt).

Run it only where python3-scipy is installed; the tests read the committed
output:  /usr/bin/python3 tests/traces/MakeReference.py tests/traces/data

File format, one record after another:
    case <kind> <name>=<value> ...
    <vector name> <count>
    <re> <im>            (count lines)
    ...
    end
"""
import sys
import numpy as np
from scipy.signal import czt

rng = np.random.default_rng(2650)


def random_vector(n):
    return rng.uniform(-1, 1, n) + 1j * rng.uniform(-1, 1, n)


def write_case(out, kind, params, vectors):
    out.write("case %s %s\n" % (kind, " ".join("%s=%r" % (k, float(v)) for k, v in params.items())))
    for name, values in vectors.items():
        values = np.asarray(values, dtype=complex)
        out.write("%s %d\n" % (name, len(values)))
        for z in values:
            out.write("%.15e %.15e\n" % (z.real, z.imag))
    out.write("end\n")


def dft_cases(out):
    # X_k = sum x_m exp(s 2 pi i k m / n): czt with a = 1 and w = exp(s 2 pi i / n).
    for n in (1, 2, 3, 7, 16, 61, 100):
        for sign in (1, -1):
            x = random_vector(n)
            y = czt(x, m=n, w=np.exp(sign * 2j * np.pi / n), a=1.0)
            write_case(out, "dft", {"positive": sign > 0}, {"x": x, "X": y})


def general_cases(out):
    # y_k = A^k0 W^(-k k0) sum u_i A^i W^(-ik): czt(u, m, w=1/W, a=1/A)
    # gives the sum; the factor in front uses principal logarithms.
    cases = [
        (51, 51, 0.0, np.exp(-0.4j), np.exp(-0.05j)),
        (103, 51, -51.0, np.exp(0.9j), np.exp(-0.02j)),
        (40, 40, 12.5, np.exp(2.5j), np.exp(-0.3j)),
        (33, 20, 3.25, 0.99 * np.exp(0.2j), 1.002 * np.exp(-0.1j)),
    ]
    for n, m, k0, a, w in cases:
        u = random_vector(n)
        s = czt(u, m=m, w=1.0 / w, a=1.0 / a)
        k = np.arange(m)
        y = np.exp(k0 * np.log(a)) * np.exp(-k * k0 * np.log(w)) * s
        write_case(out, "chirpz", {"k0": k0, "a_re": a.real, "a_im": a.imag, "w_re": w.real, "w_im": w.imag},
                   {"u": u, "y": y})


def window_cases(out):
    for n, beta in ((2, 6.0), (5, 0.0), (11, 4.3), (64, 6.53), (201, 13.0)):
        write_case(out, "kaiser", {"n": n, "beta": beta}, {"w": np.kaiser(n, beta)})


SHAPES = [(1.0, 4.3), (0.75, 6.53), (0.375, 5.32), (0.1875, 6.75)]


def gate_kernel(n, shape, width):
    factor, beta = SHAPES[shape]
    m = int(n * factor)
    m -= m % 2
    v = np.zeros(n, dtype=complex)
    if m > 0:
        e = np.arange(m) - m // 2
        # numpy's sinc is sin(pi x) / (pi x)
        v[e % n] = width * np.sinc(width * e) * np.kaiser(m, beta)
    k = n * np.fft.ifft(v)  # the positive-sign transform
    g = abs(k[0])
    return k / g if g != 0 else k


def gate_cases(out):
    for n, shape, width in ((128, 0, 0.3), (128, 1, 0.5), (200, 2, 0.1), (64, 3, 0.75)):
        write_case(out, "gate", {"n": n, "shape": shape, "width": width}, {"kernel": gate_kernel(n, shape, width)})


def gating(x, f, start, stop, kind, shape):
    n = len(x)
    T = (n - 1) / ((f[-1] - f[0]) * 1e6)
    width = (stop - start) / T
    centre = (start + stop) / 2
    if kind == 1:
        width, centre = 1 - width, centre + T / 2
    rot = np.exp(2j * np.pi * f * 1e6 * centre)
    w = x * rot
    w = np.concatenate([w, w[::-1]])
    w = 2 * n * np.fft.ifft(w)
    w = w * gate_kernel(2 * n, shape, min(max(width, 0.0), 1.0))
    w = np.fft.fft(w)
    return w[:n] / rot / (2 * n)


def gating_cases(out):
    n = 61
    f = np.linspace(100.0, 400.0, n)
    T = (n - 1) / (300e6)
    for start, stop, kind, shape in ((-0.1 * T, 0.15 * T, 0, 1), (0.05 * T, 0.3 * T, 1, 0), (-0.2 * T, 0.2 * T, 0, 3)):
        x = random_vector(n)
        write_case(out, "gating", {"start": start, "stop": stop, "type": kind, "shape": shape},
                   {"f": f, "x": x, "y": gating(x, f, start, stop, kind, shape)})


def transform(x, fs, fe, start, stop, kind, beta):
    n = len(x)
    x0 = x[0].real
    if kind == 0:
        w = np.kaiser(n, beta)
        u = x * w / w.sum()
        T = (n - 1) / ((fe - fs) * 1e6)
        k0 = n * fs / (fe - fs)
    else:
        w = np.kaiser(2 * n + 1, beta)
        h = np.arange(1, n + 1)
        v = x if kind == 1 else x / (2j * np.pi * h)
        norm = w.sum() if kind == 1 else 1.0
        dc = x0 if kind == 1 else 0.5 * x0
        u = np.concatenate([np.conj(v[::-1]), [dc], v]) * w / norm
        T = n / (fe * 1e6)
        k0 = -n
    delta = 2 * np.pi * (stop - start) / ((n - 1) * T)
    W = np.exp(-1j * delta)
    A = np.exp(2j * np.pi * start / T)
    k = np.arange(n)
    y = np.exp(k0 * np.log(A)) * np.exp(-k * k0 * np.log(W)) * czt(u, m=n, w=1 / W, a=1 / A)
    if kind == 2:
        tau = start + k * (stop - start) / (n - 1)
        y = y + tau * x0 / T
    return y


def transform_cases(out):
    n = 51
    for kind, fs, fe, start, stop, beta in ((0, 100.0, 350.0, -40e-9, 90e-9, 6.0),
                                            (0, 0.3, 1000.0, -20e-9, 20e-9, 13.0),
                                            (1, 1000.0 / n, 1000.0, -10e-9, 30e-9, 6.0),
                                            (2, 500.0 / n, 500.0, -50e-9, 50e-9, 2.5)):
        x = random_vector(n)
        write_case(out, "transform",
                   {"type": kind, "fs": fs, "fe": fe, "start": start, "stop": stop, "beta": beta},
                   {"x": x, "y": transform(x, fs, fe, start, stop, kind, beta)})


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, writer in (("Dft.txt", dft_cases), ("ChirpZ.txt", general_cases), ("Kaiser.txt", window_cases),
                         ("Gate.txt", gate_cases), ("Gating.txt", gating_cases),
                         ("Transform.txt", transform_cases)):
        with open("%s/%s" % (folder, name), "w") as out:
            out.write("# Reference vectors from MakeReference.py (NumPy/SciPy); do not edit.\n")
            writer(out)


if __name__ == "__main__":
    main()
