#!/usr/bin/python3
"""The same graphs as `marvik RAWFILE -c 'plot ...' -o PNG`, drawn by matplotlib for a
side-by-side look at our pictures: a linear graph, a dB response on a log frequency axis, a
polar graph and a Smith chart, each 1049 x 787 pixels.

usage: plot_styles_peer.py RAWFILE KIND PLOTNAME VECTOR... PNG
  RAWFILE   text or binary rawfile, real or complex plots, several plots in one file
  KIND      linear   the vectors against the plot's scale
            xlog-db  20 log10 |vector| against a logarithmic scale
            polar    complex vectors as magnitude and angle
            smith    complex vectors as reflection coefficients on a Smith chart (as the plot
                     command draws them: the chart's plane is the reflection coefficient's)
  PLOTNAME  the Plotname of the plot the vectors are in ("Transient Analysis", "AC Analysis")
"""
import sys

import numpy as np
import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from matplotlib.patches import Arc, Circle  # noqa: E402

UNITS = {"time": "s", "frequency": "Hz", "voltage": "V", "current": "A"}


def header_value(line):
    return line.split(":", 1)[1].strip()


def read_plots(path):
    """Every plot of the file: name, scale name, {vector: (values, type)} in file order."""
    with open(path, "rb") as f:
        data = f.read()
    plots = []
    pos = 0
    while pos < len(data):
        plot = {"name": "", "flags": "real", "vars": [], "points": 0, "nvars": 0}
        while True:
            end = data.find(b"\n", pos)
            if end < 0:
                return plots
            line = data[pos:end].decode("latin-1").rstrip("\r")
            pos = end + 1
            low = line.lower()
            if low.startswith("plotname:"):
                plot["name"] = header_value(line)
            elif low.startswith("flags:"):
                plot["flags"] = header_value(line).lower()
            elif low.startswith("no. variables:"):
                plot["nvars"] = int(header_value(line))
            elif low.startswith("no. points:"):
                plot["points"] = int(header_value(line))
            elif low.startswith("variables:"):
                first = line.split()[1:]
                if first:
                    plot["vars"].append((first[1], first[2]))
                while len(plot["vars"]) < plot["nvars"]:
                    end = data.index(b"\n", pos)
                    words = data[pos:end].decode("latin-1").split()
                    plot["vars"].append((words[1], words[2]))
                    pos = end + 1
            elif low.startswith("binary:") or low.startswith("values:"):
                break
        complex_ = "complex" in plot["flags"]
        n, m = plot["points"], plot["nvars"]
        if low.startswith("binary:"):
            width = 2 if complex_ else 1
            count = n * m * width
            table = np.frombuffer(data, dtype="<f8", count=count, offset=pos)
            pos += count * 8
            table = table.reshape(n, m, width)
            values = table[:, :, 0] + 1j * table[:, :, 1] if complex_ else table[:, :, 0]
        else:
            values = np.zeros((n, m), dtype=complex if complex_ else float)
            for i in range(n):
                for k in range(m):
                    end = data.index(b"\n", pos)
                    words = data[pos:end].decode("latin-1").split()
                    pos = end + 1
                    text = words[-1]
                    if complex_:
                        re, im = text.split(",")
                        values[i, k] = complex(float(re), float(im))
                    else:
                        values[i, k] = float(text)
        vectors = {}
        for k, (name, kind) in enumerate(plot["vars"]):
            vectors[name] = (values[:, k], kind)
        plots.append({"name": plot["name"], "scale": plot["vars"][0][0], "vectors": vectors})
    return plots


def smith_grid(ax):
    """Resistance circles and reactance arcs at 0.2, 0.5, 1, 2 and 5, as charts print them."""
    grid = dict(color="#d9d9d9", linewidth=0.8)
    ax.add_patch(Circle((0, 0), 1, fill=False, color="black", linewidth=1.0, zorder=3))
    ax.plot([-1, 1], [0, 0], **grid)
    for r in (0.2, 0.5, 1, 2, 5):
        ax.add_patch(Circle((r / (1 + r), 0), 1 / (1 + r), fill=False, **grid))
        ax.annotate("%g" % r, ((r - 1) / (r + 1), 0), xytext=(2, 2), textcoords="offset points",
                    fontsize=9)
    for x in (0.2, 0.5, 1, 2, 5):
        for sign in (1, -1):
            # The arc of the circle around (1, 1/x) from the chart's edge to the point 1.
            end = np.array([(x * x - 1) / (x * x + 1), sign * 2 * x / (x * x + 1)])
            a = np.degrees(np.arctan2(end[1] - sign / x, end[0] - 1)) % 360.0
            t1, t2 = (a, 270.0) if sign > 0 else (90.0, a)
            ax.add_patch(Arc((1, sign / x), 2 / x, 2 / x, theta1=t1, theta2=t2, **grid))
            ax.annotate(("%+gj" % (sign * x)).replace("+", ""), end * 1.06, ha="center",
                        va="center", fontsize=9)
    ax.set_xlim(-1.15, 1.15)
    ax.set_ylim(-1.15, 1.15)
    ax.set_aspect("equal")
    ax.axis("off")


def main():
    args = sys.argv[1:]
    if len(args) < 5:
        sys.exit(__doc__)
    path, kind, plot_name, names, png = args[0], args[1], args[2], args[3:-1], args[-1]
    plot = next(p for p in read_plots(path) if p["name"] == plot_name)
    scale, scale_kind = plot["vectors"][plot["scale"]]
    fig = plt.figure(figsize=(10.49, 7.87), dpi=100)
    if kind == "polar":
        ax = fig.add_subplot(1, 1, 1, projection="polar")
    else:
        ax = fig.add_subplot(1, 1, 1)
    for name in names:
        v, vkind = plot["vectors"][name]
        if kind == "linear":
            ax.plot(np.real(scale), np.real(v), label=name)
        elif kind == "xlog-db":
            ax.semilogx(np.real(scale), 20 * np.log10(np.abs(v)), label=name)
        elif kind == "polar":
            ax.plot(np.angle(v), np.abs(v), label=name)
        elif kind == "smith":
            ax.plot(np.real(v), np.imag(v), label=name, zorder=4)
    if kind == "linear":
        ax.set_xlabel("%s (%s)" % (plot["scale"], UNITS.get(scale_kind, "")))
        ax.set_ylabel(UNITS.get(vkind, ""))
    elif kind == "xlog-db":
        ax.set_xlabel("%s (%s)" % (plot["scale"], UNITS.get(scale_kind, "")))
        ax.set_ylabel("dB")
    if kind == "smith":
        smith_grid(ax)
    else:
        ax.grid(True)
    ax.legend()
    fig.savefig(png, dpi=100)


if __name__ == "__main__":
    main()
