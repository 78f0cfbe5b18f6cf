"""tools/check-layers.py on a small tree of its own: it passes the edges its table allows and
names each one it does not."""
import os
import subprocess
import sys

import pytest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "tools", "check-layers.py")

TABLE = """# Guide

<!-- The layer table: read by the check. -->
| part | files (under src/) | may include | Qt |
|---|---|---|---|
| low | `low/` | - | no |
| high | `high/`, `top.cpp` | low | no |
| gui | `gui/` | low, high, generated | yes |
| inner | `gui/inner/` | low | no |

Text after the table.
"""


def tree(tmp_path, files):
    (tmp_path / "docs").mkdir()
    (tmp_path / "docs" / "DEVELOPING.md").write_text(TABLE)
    for name, text in files.items():
        path = tmp_path / "src" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return subprocess.run([sys.executable, SCRIPT, str(tmp_path)], capture_output=True,
                          text=True)


BASE = {"low/a.h": "#pragma once\n", "high/b.h": '#include "low/a.h"\n',
        "top.cpp": '#include "high/b.h"\n#include "low/a.h"\n',
        "gui/w.cpp": '#include <QWidget>\n#include "high/b.h"\n#include "made_usage.h"\n',
        "gui/inner/r.cpp": '#include "low/a.h"\n#include <vector>\n'}


def test_allowed_edges_pass(tmp_path):
    result = tree(tmp_path, BASE)
    assert result.returncode == 0, result.stdout
    assert result.stdout == "layers: clean\n"


@pytest.mark.parametrize("name,text,message", [
    ("low/c.cpp", '#include "high/b.h"\n', 'src/low/c.cpp:1: low includes high ("high/b.h")'),
    ("gui/inner/s.cpp", '\n#include "gui/w.h"\n',
     'src/gui/inner/s.cpp:2: inner includes gui ("gui/w.h")'),
    ("gui/inner/t.cpp", "#include <QString>\n", "src/gui/inner/t.cpp:1: inner includes Qt"),
    ("high/d.cpp", '#include "made_usage.h"\n', '"made_usage.h" is no file under src/'),
    ("other/e.cpp", "", "src/other/e.cpp: belongs to no part"),
])
def test_each_edge_the_table_does_not_allow_is_named(tmp_path, name, text, message):
    files = dict(BASE, **{name: text, "gui/w.h": "#pragma once\n"})
    result = tree(tmp_path, files)
    assert result.returncode == 1
    assert message in result.stdout
    assert result.stdout.count("\n") == 2  # that one, and the summary
