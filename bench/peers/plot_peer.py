#!/usr/bin/env python3
"""The peer of `marvik RAWFILE -c 'plot NAME' -o PNG`: loads a binary rawfile of real vectors
with numpy, plots the named vector against the scale with matplotlib and writes a PNG of
1049 x 787 pixels.

usage: plot_peer.py [--parts] RAWFILE NAME PNG
  --parts  print the milliseconds of each part: start-up (interpreter and imports), load,
           draw, encode (rendering and writing the PNG)
"""
import sys
import time

START = time.perf_counter()

import numpy as np  # noqa: E402
import matplotlib  # noqa: E402

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def load(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    nvars = npoints = 0
    names = []
    while True:
        end = data.index(b"\n", pos)
        line = data[pos:end].decode("latin-1")
        pos = end + 1
        low = line.lower()
        if low.startswith("no. variables:"):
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
            values = np.frombuffer(data, dtype="<f8", count=npoints * nvars, offset=pos)
            table = values.reshape(npoints, nvars)
            return {name: table[:, i] for i, name in enumerate(names)}


def main():
    args = sys.argv[1:]
    parts = args[:1] == ["--parts"]
    if parts:
        args = args[1:]
    path, name, png = args
    t0 = time.perf_counter()
    vectors = load(path)
    t1 = time.perf_counter()
    scale_name = next(iter(vectors))
    fig = plt.figure(figsize=(10.49, 7.87), dpi=100)
    ax = fig.add_subplot(1, 1, 1)
    ax.plot(vectors[scale_name], vectors[name], linewidth=1)
    ax.set_xlabel(scale_name)
    ax.grid(True)
    t2 = time.perf_counter()
    fig.savefig(png, dpi=100)
    t3 = time.perf_counter()
    if parts:
        ms = [(t0 - START) * 1e3, (t1 - t0) * 1e3, (t2 - t1) * 1e3, (t3 - t2) * 1e3]
        print(" ".join("%.2f" % m for m in ms))


if __name__ == "__main__":
    main()
