#!/usr/bin/env python3
"""Writes the toolbar's button images (SVG, up and down) into src/frontend/images/ and the
resource file that lists them. Run it after changing a glyph."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "src", "frontend", "images")

# One glyph per button, drawn on a 32 x 32 canvas: SVG elements without the frame.
GLYPHS = {
    # The file group.
    1011: '<path d="M5 10h8l2 3h12v12H5z" fill="#e8c050" stroke="#604000"/>',  # load
    1012: '<path d="M22 10a8 8 0 1 0 2 9" fill="none" stroke="#004080" stroke-width="2.5"/>'
          '<path d="M18 6l6 4-6 4z" fill="#004080"/>',  # reload
    1013: '<rect x="6" y="9" width="20" height="14" fill="#d0e0f0" stroke="#203040"/>'
          '<path d="M9 19h4l2-6 3 8 2-4h3" fill="none" stroke="#c00000" stroke-width="1.5"/>',  # simulate
    1014: '<path d="M6 6v20h20" fill="none" stroke="#000" stroke-width="1.5"/>'
          '<path d="M7 22c4-14 8-14 10-6s6 6 8-8" fill="none" stroke="#0000ff" stroke-width="2"/>',  # plot
    1015: '<path d="M18 4l-9 14h6l-3 10 11-15h-6z" fill="#ffd000" stroke="#805000"/>',  # create last
    # The view group.
    3001: '<path d="M6 6v20h20M6 16h20M16 6v20M11 6v20M21 6v20M6 11h20M6 21h20" fill="none" stroke="#406080"/>',  # linear grid
    3002: '<path d="M6 6v20h20M6 16h20M6 11h20M6 21h20M9 6v20M12 6v20M16 6v20M26 6v20" fill="none" stroke="#406080"/>',  # x log
    3003: '<path d="M6 6v20h20M11 6v20M16 6v20M21 6v20M6 23h20M6 20h20M6 16h20M6 6h20" fill="none" stroke="#406080"/>',  # y log
    3004: '<path d="M6 6v20h20M9 6v20M12 6v20M16 6v20M6 23h20M6 20h20M6 16h20" fill="none" stroke="#406080"/>',  # log log
    3005: '<circle cx="16" cy="16" r="10" fill="none" stroke="#406080"/><circle cx="16" cy="16" r="5" fill="none" stroke="#406080"/>'
          '<path d="M6 16h20M16 6v20" stroke="#406080"/>',  # polar
    3006: '<circle cx="16" cy="16" r="10" fill="none" stroke="#406080"/><circle cx="21" cy="16" r="5" fill="none" stroke="#406080"/>'
          '<path d="M6 16h20" stroke="#406080"/>',  # smith
    3007: '<circle cx="14" cy="14" r="7" fill="#fff" stroke="#000" stroke-width="2"/><path d="M19 19l7 7M11 14h6M14 11v6" stroke="#000" stroke-width="2"/>',  # zoom in
    3008: '<circle cx="14" cy="14" r="7" fill="#fff" stroke="#000" stroke-width="2"/><path d="M19 19l7 7M11 14h6" stroke="#000" stroke-width="2"/>',  # zoom out
    3009: '<circle cx="16" cy="16" r="11" fill="#2060c0"/><path d="M12 13a4 4 0 1 1 5 4v3" fill="none" stroke="#fff" stroke-width="2.5"/><circle cx="17" cy="24" r="1.6" fill="#fff"/>',  # help
    3010: '<path d="M16 5v22M5 16h22" stroke="#c00000" stroke-width="1.5"/><circle cx="16" cy="16" r="5" fill="none" stroke="#c00000" stroke-width="1.5"/>',  # cursor
}


def svg(glyph, down):
    # Up: a raised button, light at the top left. Down: sunk, dark at the top left.
    light, dark = ("#ffffff", "#606060") if not down else ("#606060", "#ffffff")
    face = "#c0c0c0" if not down else "#a8a8a8"
    shift = ' transform="translate(1 1)"' if down else ""
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">'
            f'<rect width="32" height="32" fill="{face}"/>'
            f'<path d="M0.5 31.5V0.5h31" fill="none" stroke="{light}"/>'
            f'<path d="M0.5 31.5h31V0.5" fill="none" stroke="{dark}"/>'
            f'<g{shift}>{glyph}</g></svg>\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []
    for button, glyph in GLYPHS.items():
        # Up images 1011+i and 3001+i, down images 2011+i and 4001+i.
        for down in (False, True):
            number = button + 1000 if down else button
            name = f"button-{number}.svg"
            with open(os.path.join(OUT, name), "w") as f:
                f.write(svg(glyph, down))
            files.append(name)
    with open(os.path.join(OUT, "..", "marvik32.qrc"), "w") as f:
        f.write('<RCC>\n  <qresource prefix="/">\n')
        for name in sorted(files):
            f.write(f'    <file>images/{name}</file>\n')
        f.write('    <file>images/marvik32.svg</file>\n')
        f.write('  </qresource>\n</RCC>\n')
    with open(os.path.join(OUT, "marvik32.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 32 32">'
                '<rect width="32" height="32" rx="4" fill="#fff" stroke="#000"/>'
                '<path d="M5 5v22h22" fill="none" stroke="#000" stroke-width="1.5"/>'
                '<path d="M6 20c4-16 8-16 10-6s6 6 10-8" fill="none" stroke="#d00000" stroke-width="2"/>'
                '</svg>\n')


if __name__ == "__main__":
    main()
