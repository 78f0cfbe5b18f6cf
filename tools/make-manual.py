#!/usr/bin/env python3
"""Makes a program's usage header and its manual page from one text under docs/man/.

The text is a sequence of blocks, each opened by a line beginning with "@":
  @name PROGRAM        the program's name
  @summary TEXT        one line for the NAME section of the page
  @usage               the --help text, verbatim up to the next block
  @section TITLE       a section of the page: paragraphs split by empty lines, lines indented
                       by two blanks shown as typed, ": TERM" opening a tagged paragraph;
                       `word` is set in bold
The usage block gives the page its SYNOPSIS (the "Usage:" lines) and its OPTIONS (the lines
indented by two blanks, an option and its text; deeper lines continue the text); any other line
of it closes the OPTIONS section as a paragraph.

Usage: make-manual.py SOURCE [--header OUT.h] [--page OUT.1[.gz]]... [--version VERSION]
                      [--print-usage]
"""
import argparse
import gzip
import re
import sys


class ManualError(Exception):
    pass


def parse(text):
    """The source's blocks: name, summary, usage text and (title, lines) sections."""
    doc = {"name": None, "summary": None, "usage": None, "sections": []}
    current = None
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("@"):
            word, _, rest = line[1:].partition(" ")
            if word in ("name", "summary"):
                doc[word] = rest.strip()
                current = None
            elif word == "usage":
                current = doc["usage"] = []
            elif word == "section" and rest.strip():
                current = []
                doc["sections"].append((rest.strip(), current))
            else:
                raise ManualError(f"line {number}: unknown block '{line}'")
        elif current is not None:
            current.append(line)
        elif line.strip():
            raise ManualError(f"line {number}: text outside a block")
    for key in ("name", "summary", "usage"):
        if not doc[key]:
            raise ManualError(f"no @{key} block")
    while doc["usage"] and not doc["usage"][-1]:
        doc["usage"].pop()
    return doc


def c_string(text):
    """text as a C string literal, one source line per line of text."""
    out = []
    for line in text.splitlines(keepends=True):
        body = line.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n")
        out.append(f'    "{body}"')
    return "\n".join(out) if out else '    ""'


def identifier(name):
    return "k" + "".join(part.capitalize() for part in re.split(r"[^A-Za-z0-9]+", name)) + "Usage"


def header(doc, source_name):
    usage = "\n".join(doc["usage"]) + "\n"
    return (f"// The usage text of {doc['name']}, made at build time from {source_name}, the\n"
            f"// text its manual page is made from too.\n"
            f"#pragma once\n\n"
            f"inline constexpr char {identifier(doc['name'])}[] =\n{c_string(usage)};\n")


def roff_escape(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return text


def roff_inline(text):
    """Escapes text and sets `quoted` words in bold."""
    parts = text.split("`")
    if len(parts) % 2 == 0:
        raise ManualError(f"unbalanced ` in '{text}'")
    out = []
    for i, part in enumerate(parts):
        part = roff_escape(part)
        out.append(f"\\fB{part}\\fR" if i % 2 else part)
    return "".join(out)


def roff_line(text):
    """A line of running text: a leading dot or quote would be read as a request."""
    text = roff_inline(text)
    return "\\&" + text if text.startswith((".", "'")) else text


def roff_words(words):
    """An option's spelling: the option in bold, its arguments in italics."""
    out = []
    for word in words.split():
        if word.startswith("-"):
            out.append(f"\\fB{roff_escape(word)}\\fR")
        else:
            out.append(f"\\fI{roff_escape(word)}\\fR")
    return " ".join(out)


OPTION = re.compile(r"^  (\S+(?: [^ ]\S*)*)(?:  +(\S.*))?$")


def usage_parts(lines):
    """The usage block split into synopsis lines, (option, text) pairs and closing lines."""
    synopsis, options, rest = [], [], []
    for line in lines:
        if line.startswith("Usage: "):
            synopsis.append(line[len("Usage: "):].strip())
        elif line.startswith("       ") and not options:
            synopsis.append(line.strip())
        elif line.startswith("   ") and options:
            options[-1][1].append(line.strip())
        elif OPTION.match(line):
            m = OPTION.match(line)
            options.append((m.group(1), [m.group(2)] if m.group(2) else []))
        elif line.strip():
            rest.append(line.strip())
    return synopsis, options, rest


def section_lines(lines):
    """roff for a section's lines: paragraphs, tagged paragraphs and examples."""
    out = []
    in_example = False
    paragraph_open = False
    for line in lines:
        if line.startswith("  ") and line.strip():
            if not in_example:
                out += [".PP", ".nf", ".RS 4"]
                in_example = True
            out.append(roff_line(line[2:]))
            continue
        if in_example:
            out += [".RE", ".fi"]
            in_example = False
            paragraph_open = False
        if not line.strip():
            paragraph_open = False
        elif line.startswith(": "):
            out += [".TP", f"\\fB{roff_escape(line[2:].strip())}\\fR"]
            paragraph_open = True
        else:
            if not paragraph_open:
                out.append(".PP")
                paragraph_open = True
            out.append(roff_line(line))
    if in_example:
        out += [".RE", ".fi"]
    return out


def options_section(options, rest):
    out = [".SH OPTIONS"]
    for words, text in options:
        out += [".TP", roff_words(words), roff_line(" ".join(text))]
    for line in rest:
        out += [".PP", roff_line(line)]
    return out


def page(doc, version):
    name = doc["name"]
    out = [f'.TH {name.upper()} 1 "" "Marvik32 {version}" "User Commands"',
           ".SH NAME", f"{roff_escape(name)} \\- {roff_escape(doc['summary'])}",
           ".SH SYNOPSIS"]
    synopsis, options, rest = usage_parts(doc["usage"])
    for i, line in enumerate(synopsis):
        if i:
            out.append(".br")
        command, _, args = line.partition(" ")
        out.append(f"\\fB{roff_escape(command)}\\fR {roff_escape(args)}".rstrip())
    # The description comes before the options, every other section after them.
    sections = sorted(doc["sections"], key=lambda s: s[0] != "DESCRIPTION")
    for title, lines in sections:
        if title != "DESCRIPTION" and ".SH OPTIONS" not in out:
            out += options_section(options, rest)
        out.append(f".SH {roff_escape(title)}")
        out += section_lines(lines)
    if ".SH OPTIONS" not in out:
        out += options_section(options, rest)
    return "\n".join(out) + "\n"


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("source")
    parser.add_argument("--header")
    parser.add_argument("--page", action="append", default=[],
                        help="the page to write; a name ending in .gz is compressed")
    parser.add_argument("--print-usage", action="store_true",
                        help="write the usage text to standard output")
    parser.add_argument("--version", default="")
    args = parser.parse_args(argv)
    try:
        with open(args.source, encoding="utf-8") as f:
            doc = parse(f.read())
        source_name = "docs/man/" + args.source.replace("\\", "/").rsplit("/", 1)[-1]
        outputs = []
        if args.header:
            outputs.append((args.header, header(doc, source_name)))
        for path in args.page:
            outputs.append((path, page(doc, args.version)))
        for path, text in outputs:
            write(path, text)
    except (OSError, ManualError) as e:
        print(f"make-manual.py: {args.source}: {e}", file=sys.stderr)
        return 1
    if args.print_usage:
        sys.stdout.write("\n".join(doc["usage"]) + "\n")
    return 0


def write(path, text):
    data = text.encode("utf-8")
    if path.endswith(".gz"):
        # No name and no time in the header, so the same page makes the same bytes.
        with open(path, "wb") as raw, gzip.GzipFile("", "wb", 9, raw, mtime=0) as f:
            f.write(data)
    else:
        with open(path, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
