"""Checks an import's colour matching from outside, with CIELAB of its own.

  nearest_entries.py check EDITED IMPORTED   every pixel of IMPORTED (an indexed
      export of the sprite after the import) is the entry of least CIE76 ΔE
      from EDITED's colour there (any of those the colour is, or shows as)
  nearest_entries.py strays EDITED PALETTE   prints how many colours of EDITED
      are no entry of PALETTE (an indexed PNG), nor shown by one
Run by Debian's own Python (/usr/bin/python3), which has Pillow.
"""
import math
import sys

from PIL import Image


def linear(v):
    v /= 255
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def lab(colour):
    r, g, b = (linear(c) for c in colour[:3])
    x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883

    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29

    return 116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))


def shown(colour):
    # The game's 6-bit registers, widened again as the screen shows them.
    return tuple(((c >> 2) << 2) | (c >> 6) for c in colour)


def palette_of(indexed):
    flat = indexed.getpalette()[:48]
    return [tuple(flat[i:i + 3]) for i in range(0, 48, 3)]


def exact_entries(colour, palette):
    same = [e for e, c in enumerate(palette) if c == colour]
    return same or [e for e, c in enumerate(palette) if shown(c) == colour]


def main():
    what, edited_path = sys.argv[1:3]
    edited = Image.open(edited_path).convert("RGB")
    if what == "strays":
        palette = palette_of(Image.open(sys.argv[3]))
        print(sum(1 for _, c in edited.getcolors(1 << 24) if not exact_entries(c, palette)))
        return
    imported = Image.open(sys.argv[3])
    palette = palette_of(imported)
    labs = [lab(c) for c in palette]
    for y in range(edited.height):
        for x in range(edited.width):
            colour = edited.getpixel((x, y))
            entry = imported.getpixel((x, y))
            exact = exact_entries(colour, palette)
            if exact:
                ok = entry in exact
            else:
                differences = [math.dist(lab(colour), l) for l in labs]
                # Two computations of the metric may part on a near tie.
                ok = differences[entry] <= min(differences) + 1e-6
            if not ok:
                sys.exit("x %d, y %d: #%02X%02X%02X became entry %d" % ((x, y) + colour + (entry,)))
    print("ok")


main()
