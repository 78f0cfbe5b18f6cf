#!/usr/bin/env python3
"""Expected values of the measurement tests, computed with numpy from the shared rawfiles by a
reader of its own (so nothing of marvik takes part). Run once; the figures it prints are the
constants of tests/vectors/measure_test.cpp.

usage: measure_numpy.py [RAWFILE_DIR]   (default ../shared/testdata/rawfiles)
"""
import os
import sys

import numpy as np


def load_text(path):
    """The plots of a text rawfile: a list of (plot name, {vector name: array})."""
    lines = open(path, encoding="latin-1").read().splitlines()
    plots = []
    i = 0
    while i < len(lines):
        name, complex_, names, nvars, npoints = "", False, [], 0, 0
        while i < len(lines) and not lines[i].lower().startswith("values:"):
            line, low = lines[i], lines[i].lower()
            if low.startswith("plotname:"):
                name = line.split(":", 1)[1].strip()
            elif low.startswith("flags:"):
                complex_ = "complex" in low
            elif low.startswith("no. variables:"):
                nvars = int(line.split(":")[1])
            elif low.startswith("no. points:"):
                npoints = int(line.split(":")[1])
            elif low.startswith("variables:"):
                rest = line.split()[1:]
                if rest:
                    names.append(rest[1])
                while len(names) < nvars:
                    i += 1
                    names.append(lines[i].split()[1])
            i += 1
        i += 1
        if not names:
            break
        tokens = []
        while len(tokens) < npoints * (nvars + 1) and i < len(lines):
            tokens += lines[i].replace(", ", ",").split()
            i += 1
        rows = []
        k = 0
        for _ in range(npoints):
            k += 1  # the point's index
            row = []
            for _ in range(nvars):
                t = tokens[k]
                k += 1
                if complex_:
                    a, b = t.split(",")
                    row.append(complex(float(a), float(b)))
                else:
                    row.append(float(t))
            rows.append(row)
        table = np.array(rows)
        plots.append((name, {n: table[:, j] for j, n in enumerate(names)}))
    return plots


def crossing(x, y, level, edge="rise", count=1):
    """The count-th abscissa where y passes level, by linear interpolation between samples."""
    seen = 0
    for i in range(len(y) - 1):
        a, b = y[i] - level, y[i + 1] - level
        up = a < 0 <= b
        down = a > 0 >= b
        if (edge == "rise" and up) or (edge == "fall" and down) or (edge == "cross" and (up or down)):
            seen += 1
            if seen == count:
                return x[i] + (level - y[i]) * (x[i + 1] - x[i]) / (y[i + 1] - y[i])
    return None


def trapz(y, x):
    return float(np.sum(np.diff(x) * (y[1:] + y[:-1]) / 2.0))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../../shared/testdata/rawfiles")
    out = []

    # RC charging transient: rise time 10 % to 90 % of the final 0.5 V, delay to 50 %.
    _, tran = load_text(os.path.join(folder, "spectre-rc-four-plots.ascii.raw"))[3]
    t, o = tran["time"], tran["O"]
    t10, t90, t50 = crossing(t, o, 0.05), crossing(t, o, 0.45), crossing(t, o, 0.25)
    out.append(("kRcRiseTime", t90 - t10))
    out.append(("kRcDelay", t50))
    out.append(("kRcAvg", trapz(o, t) / (t[-1] - t[0])))
    out.append(("kRcMax", float(o.max())))
    window = (t >= 1e-9) & (t <= 2e-9)  # 1 ns and 2 ns are no sample times: interpolate the ends
    tw = np.concatenate(([1e-9], t[window], [2e-9]))
    ow = np.interp(tw, t, o)
    out.append(("kRcIntegWindow", trapz(ow, tw)))
    out.append(("kRcAt1ns", float(np.interp(1e-9, t, o))))

    # A sine of 10 V amplitude over one period: its rms, and its first falling zero crossing.
    _, sine = load_text(os.path.join(folder, "xyce6-tran-step-version-line.ascii.raw"))[0]
    ts, vs = sine["time"], sine["V(1)"]
    out.append(("kSineRms", np.sqrt(trapz(vs * vs, ts) / (ts[-1] - ts[0]))))
    out.append(("kSineHalfPeriod", crossing(ts, vs, 0.0, "fall", 1)))
    out.append(("kSinePp", float(vs.max() - vs.min())))

    # An RC low-pass AC response: the -3 dB frequency, interpolated linearly in frequency.
    _, ac = load_text(os.path.join(folder, "k44-ac.ascii.raw"))[0]
    f = ac["frequency"].real
    db = 20.0 * np.log10(np.abs(ac["v(out)"]))
    out.append(("kAcMinus3dB", crossing(f, db, -3.0, "fall", 1)))

    # A sine over one and a half periods with an offset, as the test makes it with let:
    # t = vector(1001) * 1.5e-6, v = 2 * sin(2 * pi * 1000 * t) + 0.5.
    tt = np.arange(1001) * 1.5e-6
    vv = 2.0 * np.sin(2.0 * np.pi * 1000.0 * tt) + 0.5
    out.append(("kSynthRms", np.sqrt(trapz(vv * vv, tt) / (tt[-1] - tt[0]))))
    out.append(("kSynthAvg", trapz(vv, tt) / (tt[-1] - tt[0])))
    out.append(("kSynthIntegEnd", trapz(vv, tt)))
    out.append(("kSynthPp", float(vv.max() - vv.min())))
    out.append(("kSynthRise1", crossing(tt, vv, 0.5, "rise", 1)))
    out.append(("kSynthFall1", crossing(tt, vv, 0.5, "fall", 1)))
    out.append(("kSynthDeriv100", (vv[101] - vv[99]) / (tt[101] - tt[99])))

    for name, value in out:
        print("constexpr double %s = %.17g;" % (name, value))


if __name__ == "__main__":
    main()
