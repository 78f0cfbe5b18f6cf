"""The Python module marvik against the terminal program: the same files read to the same
doubles, the same messages, and rawfiles written from Python that the programs read back.

Run by ctest with PYTHONPATH naming the built module and MARVIK_BINARY the built marvik;
MARVIK_TESTDATA names the shared real files (the tests using them skip when it is absent,
unless CI is set)."""
import csv
import gc
import glob
import os
import re
import subprocess
import warnings

import numpy as np
import pytest

import marvik

MARVIK = os.environ.get("MARVIK_BINARY", "marvik")
TESTDATA = os.environ.get("MARVIK_TESTDATA", "")
EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")


def real_files():
    files = sorted(glob.glob(os.path.join(TESTDATA, "*.raw"))) if TESTDATA else []
    if not files and os.environ.get("CI"):
        raise RuntimeError(f"no real rawfiles in '{TESTDATA}' under CI")
    return files


def load_quietly(path):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", marvik.Warning)
        return marvik.load(path)


def program_csv(tmp_path, rawfile, names):
    """The columns the terminal program's --csv writes, by vector name."""
    out = tmp_path / "out.csv"
    subprocess.run([MARVIK, "--csv", str(out), rawfile, *names], check=True,
                   capture_output=True)
    with open(out, newline="") as f:
        rows = list(csv.reader(f))
    columns = {}
    for i, head in enumerate(rows[0]):
        # "name [unit]", complex parts as "real(name) [unit]" and "imag(name) [unit]"
        head = re.sub(r" \[[^\]]*\]$", "", head)
        columns[head] = np.array([float(r[i]) for r in rows[1:]])
    return columns


def assert_same_values(array, columns, name):
    if np.iscomplexobj(array):
        re_part, im_part = columns[f"real({name})"], columns[f"imag({name})"]
        np.testing.assert_array_equal(array.real, re_part, err_msg=name)
        np.testing.assert_array_equal(array.imag, im_part, err_msg=name)
    else:
        np.testing.assert_array_equal(array, columns[name], err_msg=name)


@pytest.mark.parametrize("path", real_files() or [pytest.param(
    None, marks=pytest.mark.skip(reason="the shared real files (../shared/testdata) are absent"))])
def test_real_files_read_as_the_terminal_program_reads_them(tmp_path, path):
    plots = load_quietly(path)
    assert plots, path
    for plot in plots:
        columns = program_csv(tmp_path, path, [f"{plot.name}.all"])
        assert plot.scale in plot.vectors
        for name, array in plot.vectors.items():
            # The program names a vector of an empty name as the reader does.
            assert_same_values(array, columns, name)


@pytest.mark.parametrize("example", ["rc-filter.raw", "rc-lowpass.raw", "rectifier.raw"])
def test_examples_read_as_the_terminal_program_reads_them(tmp_path, example):
    path = os.path.join(EXAMPLES, example)
    for plot in marvik.load(path):
        columns = program_csv(tmp_path, path, [f"{plot.name}.all"])
        for name, array in plot.vectors.items():
            assert_same_values(array, columns, name)


def test_plots_carry_their_header_and_vectors_in_file_order():
    tran, ac = marvik.load(os.path.join(EXAMPLES, "rc-filter.raw"))
    assert (tran.name, tran.kind, tran.scale) == ("tran1", "Transient Analysis", "time")
    assert tran.title == "RC filter and resonant low pass"
    assert tran.date == "Sat Aug 16 10:55:15  1986"
    assert list(tran.vectors) == ["time", "v(in)", "v(out)"]
    assert tran.types == {"time": "time", "v(in)": "voltage", "v(out)": "voltage"}
    assert (ac.name, ac.kind, ac.scale) == ("ac1", "AC Analysis", "frequency")
    assert ac["v(out)"].dtype == np.complex128 and tran["time"].dtype == np.float64
    assert "v(out)" in ac and len(ac) == 3 and list(ac) == list(ac.vectors)


def test_arrays_are_read_only_views_that_outlive_the_plots():
    plot = marvik.load(os.path.join(EXAMPLES, "rc-filter.raw"))[0]
    a = plot["v(out)"]
    assert not a.flags.owndata and a.base is not None
    with pytest.raises(ValueError):
        a[0] = 1.0
    first = a.copy()
    del plot
    gc.collect()
    marvik.load(os.path.join(EXAMPLES, "rc-lowpass.raw"))  # reuses freed memory, if any
    np.testing.assert_array_equal(a, first)


def test_load_errors_carry_the_programs_message(tmp_path):
    missing = str(tmp_path / "missing.raw")
    with pytest.raises(marvik.Error) as e:
        marvik.load(missing)
    assert str(e.value) == f"{missing}: No such file or directory"
    bad = tmp_path / "bad.raw"
    bad.write_text("Title: x\nDate: y\nPlotname: z\nFlags: real\nNo. Variables: two\n")
    with pytest.raises(marvik.Error) as e:
        marvik.load(str(bad))
    program = subprocess.run([MARVIK, str(bad), "-c", "echo"], capture_output=True, text=True)
    assert str(e.value) and str(e.value) in program.stderr


def test_session_runs_lines_and_evaluates_expressions():
    s = marvik.Session()
    s.load(os.path.join(EXAMPLES, "rc-filter.raw"))
    out = s.eval("db(v(out))")
    ac = marvik.load(os.path.join(EXAMPLES, "rc-filter.raw"))[1]
    np.testing.assert_allclose(out, 20 * np.log10(np.abs(ac["v(out)"])), rtol=1e-12, atol=1e-12)
    s.run("set curplot = tran1")
    assert s.run("print max(v(out))") == "max(v(out)) = 9.933071e-01\n"
    s.run("meas tr trig v(out) val=0.1 rise=1 targ v(out) val=0.9 rise=1")
    np.testing.assert_allclose(s.eval("tr"), [2.197222e-04], rtol=1e-6)
    np.testing.assert_array_equal(s.eval("v(in) * 2"), 2 * marvik.load(
        os.path.join(EXAMPLES, "rc-filter.raw"))[0]["v(in)"])


def test_session_arrays_keep_the_values_as_they_were_handed_out():
    s = marvik.Session()
    tran = s.load(os.path.join(EXAMPLES, "rc-filter.raw"))[0]
    s.run("set curplot = tran1")
    before = tran["v(out)"].copy()
    evaluated = s.eval("v(out)")
    # Both view the one block of values the reader made: nothing was copied.
    address = evaluated.__array_interface__["data"][0]
    assert address == tran["v(out)"].__array_interface__["data"][0]
    s.run("let v(out)[1] = 5")
    assert s.eval("v(out)")[1] == 5
    np.testing.assert_array_equal(tran["v(out)"], before)
    np.testing.assert_array_equal(evaluated, before)
    s.run("destroy all")
    gc.collect()
    np.testing.assert_array_equal(tran["v(out)"], before)


@pytest.mark.parametrize("line", ["plot nosuch", "let = 3", "set curplot = nowhere"])
def test_session_errors_carry_the_programs_message(line):
    s = marvik.Session()
    with pytest.raises(marvik.Error) as e:
        s.run(line)
    program = subprocess.run([MARVIK, "-c", line], capture_output=True, text=True)
    assert program.returncode == 1
    # The program's report, then its goodbye line.
    assert program.stderr == str(e.value) + "\nmarvik-3e2 done\n"
    with pytest.raises(marvik.Error):
        s.eval("1 +")
    assert s.run("echo still here") == "still here\n"


def test_session_draws_plot_lines_into_pictures(tmp_path):
    s = marvik.Session()
    s.load(os.path.join(EXAMPLES, "rc-filter.raw"))
    s.run("set curplot = tran1")
    file = str(tmp_path / "out.png")
    assert s.plot("plot v(out) v(in)", file, width=320, height=200) == [file]
    with open(file, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n"
    assert (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")) == (320, 200)
    with pytest.raises(marvik.Error):
        s.plot("echo no graph", str(tmp_path / "none.png"))
    with pytest.raises(marvik.Error):
        s.plot("plot v(out)", str(tmp_path / "out.bmp"))


@pytest.mark.parametrize("binary", [True, False])
def test_written_plots_read_back_in_both_programs(tmp_path, binary):
    t = np.linspace(0, 1e-3, 11)
    made = marvik.Plot("Transient Analysis", {"time": t, "v(out)": np.sin(t * 1e4),
                                              "i(v1)": -t * 1e-3}, title="made in Python")
    path = str(tmp_path / "made.raw")
    marvik.write(path, made, binary=binary)
    back = marvik.load(path)[0]
    assert (back.kind, back.title, back.scale) == ("Transient Analysis", "made in Python", "time")
    assert back.types == {"time": "time", "v(out)": "voltage", "i(v1)": "current"}
    columns = program_csv(tmp_path, path, [])
    for name, values in made.vectors.items():
        if binary:  # text carries 16 significant digits
            np.testing.assert_array_equal(back[name], values)
        else:
            np.testing.assert_allclose(back[name], values, rtol=1e-15, atol=0)
        assert_same_values(back[name], columns, name)
    # A loaded plot written again is the same plot.
    ac = marvik.load(os.path.join(EXAMPLES, "rc-filter.raw"))[1]
    again_path = str(tmp_path / "again.raw")
    marvik.write(again_path, ac, binary=binary)
    again = marvik.load(again_path)[0]
    assert (again.kind, again.title, again.date, again.types) == (ac.kind, ac.title, ac.date,
                                                                   ac.types)
    for name in ac:
        np.testing.assert_allclose(again[name], ac[name], rtol=0 if binary else 1e-15, atol=0)


def test_writing_bad_plots_fails_and_writes_nothing(tmp_path):
    path = tmp_path / "bad.raw"
    cases = [
        ({"time": np.arange(3.0), "v(a)": np.arange(4.0)}, None),
        ({"time": np.arange(3.0), "v(a)": np.ones((3, 2))}, None),
        ({"time": np.arange(3.0), "v(a)": ["x", "y", "z"]}, None),
        ({"time": np.arange(3.0)}, "frequency"),
        ({}, None),
    ]
    for vectors, scale in cases:
        with pytest.raises(marvik.Error):
            marvik.write(str(path), marvik.Plot("Transient Analysis", vectors, scale=scale))
        assert not path.exists()
    with pytest.raises(marvik.Error):
        marvik.write(str(tmp_path / "no" / "such" / "folder.raw"),
                     marvik.Plot("Transient Analysis", {"time": np.arange(3.0)}))
