#!/usr/bin/env python3
"""Loads a rawfile the way a user with numpy would: header lines parsed in Python, the data
read in bulk by numpy. Prints the load time in milliseconds, the best of REPEAT runs.

usage: rawfile_numpy.py FILE [REPEAT]
"""
import sys
import time

import numpy as np


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    plots = []
    pos = 0
    while pos < len(data):
        nvars = npoints = 0
        complex_ = True
        names = []
        while True:
            end = data.index(b"\n", pos)
            line = data[pos:end].decode("latin-1")
            pos = end + 1
            low = line.lower()
            if low.startswith("flags:"):
                complex_ = "real" not in low
            elif low.startswith("no. variables:"):
                nvars = int(line.split()[2])
            elif low.startswith("no. points:"):
                npoints = int(line.split()[2])
            elif low.startswith("variables:"):
                first = line.split()[1:]
                if first:
                    names.append(first[1])
                while len(names) < nvars:
                    end = data.index(b"\n", pos)
                    names.append(data[pos:end].split()[1].decode("latin-1"))
                    pos = end + 1
            elif low.startswith("binary:"):
                width = 2 if complex_ else 1
                count = npoints * nvars * width
                values = np.frombuffer(data, dtype="<f8", count=count, offset=pos)
                pos += count * 8
                break
            elif low.startswith("values:"):
                width = 2 if complex_ else 1
                text = data[pos:]
                if complex_:
                    text = text.replace(b",", b" ")
                numbers = np.fromstring(text.decode("latin-1"), dtype=np.float64, sep=" ")
                per_point = 1 + nvars * width
                values = numbers[: npoints * per_point].reshape(npoints, per_point)[:, 1:]
                pos = len(data)
                break
        table = values.reshape(npoints, nvars, width) if width == 2 else values.reshape(npoints, nvars)
        if complex_:
            table = table[..., 0] + 1j * table[..., 1]
        plots.append({name: table[:, i] for i, name in enumerate(names)})
    return plots


def main():
    path = sys.argv[1]
    repeat = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        plots = load(path)
        elapsed = (time.perf_counter() - start) * 1000.0
        best = elapsed if best is None else min(best, elapsed)
    print("%.1f ms (%d plots, %d vectors)" % (best, len(plots), sum(len(p) for p in plots)))


if __name__ == "__main__":
    main()
