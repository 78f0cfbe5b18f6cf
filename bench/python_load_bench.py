#!/usr/bin/env python3
"""marvik.load against numpy's own readers of the same rawfiles, in one run.

Writes a text rawfile of 241 MB and a binary one of 80 MB (10 vectors of 1,000,000 points;
the text file one point a line, so that numpy.loadtxt reads it as a table) into a temporary
folder, times marvik.load, numpy.fromfile and numpy.loadtxt on them, checks that they read the
same numbers, and removes the files.

Usage: PYTHONPATH=build/python python3 bench/python_load_bench.py [--points N] [--repeat N]
"""
import argparse
import os
import shutil
import tempfile
import time

import numpy as np

import marvik

VARS = 10


def header(points, flags, kind):
    lines = ["Title: load benchmark", "Date: Mon Jan  4 10:00:00  2027",
             "Plotname: Transient Analysis", f"Flags: {flags}", f"No. Variables: {VARS}",
             f"No. Points: {points}", "Variables:", "\t0\ttime\ttime"]
    lines += [f"\t{i}\tv({i})\tvoltage" for i in range(1, VARS)]
    lines.append(kind)
    return ("\n".join(lines) + "\n").encode()


def table(points):
    t = np.linspace(0.0, 1e-3, points)
    columns = [t] + [np.sin(2e4 * np.pi * t * i) * i for i in range(1, VARS)]
    return np.column_stack(columns)


def write_binary(path, data):
    head = header(len(data), "real", "Binary:")
    with open(path, "wb") as f:
        f.write(head)
        data.astype("<f8").tofile(f)
    return len(head)


def write_text(path, data):
    head = header(len(data), "real", "Values:")
    with open(path, "wb") as f:
        f.write(head)
        rows = np.column_stack([np.arange(len(data)), data])
        np.savetxt(f, rows, fmt=["%d"] + ["%.16e"] * VARS, delimiter="\t")
    return head.count(b"\n")


def best(repeat, fn):
    times, result = [], None
    for _ in range(repeat):
        start = time.perf_counter()
        result = fn()
        times.append(time.perf_counter() - start)
    return min(times), result


def check(plot, array, what):
    for i, name in enumerate(plot.vectors):
        if not np.array_equal(plot[name], array[:, i]):
            raise SystemExit(f"{what}: {name} differs between marvik.load and numpy")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--points", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="marvik-load-bench-")
    try:
        data = table(args.points)
        binary = os.path.join(folder, "big.bin.raw")
        text = os.path.join(folder, "big.ascii.raw")
        offset = write_binary(binary, data)
        skip = write_text(text, data)
        mb = {p: os.path.getsize(p) / 1e6 for p in (binary, text)}

        t_load_bin, plots = best(args.repeat, lambda: marvik.load(binary))
        t_numpy_bin, array = best(args.repeat, lambda: np.fromfile(
            binary, dtype="<f8", offset=offset).reshape(-1, VARS))
        check(plots[0], array, "binary")
        # What marvik.load hands over: one contiguous array per vector.
        t_numpy_columns, _ = best(args.repeat, lambda: [np.ascontiguousarray(c) for c in np.fromfile(
            binary, dtype="<f8", offset=offset).reshape(-1, VARS).T])
        del plots, array

        t_load_text, plots = best(args.repeat, lambda: marvik.load(text))
        t_numpy_text, array = best(1, lambda: np.loadtxt(text, skiprows=skip)[:, 1:])
        check(plots[0], array, "text")

        print(f"binary {mb[binary]:.0f} MB: marvik.load {t_load_bin:.3f} s, numpy.fromfile "
              f"{t_numpy_bin:.3f} s: {t_load_bin / t_numpy_bin:.2f} times numpy's time; numpy.fromfile "
              f"into contiguous columns {t_numpy_columns:.3f} s: "
              f"{t_load_bin / t_numpy_columns:.2f} times")
        print(f"text {mb[text]:.0f} MB: marvik.load {t_load_text:.3f} s, numpy.loadtxt "
              f"{t_numpy_text:.3f} s: {t_numpy_text / t_load_text:.1f} times faster than numpy")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
