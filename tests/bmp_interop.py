#!/usr/bin/python3
"""Exports every sprite with the real viewer, then decodes each BMP with an
independent reader (Pillow) and checks every pixel's colour against the
palette entry of the sprite's colour index, taken from the raw data file."""

import os
import random
import shutil
import stat
import subprocess
import sys
import tempfile

from PIL import Image

from interop_game import SPRITE_DATA_BYTES, colour_indices, colours_of, random_game_data, write_file


def make_game_folder(folder, tools, viewer, rng):
    """The archive holds the data as it is: a DOS program named Diet.exe makes
    the viewer's interpreter (a copy, in TOOLS) run a copying stand-in."""
    sprite_data, palettes = random_game_data(rng)
    write_file(folder, "Sprites.sqz", sprite_data)
    write_file(folder, "Mok2.pal", palettes)
    write_file(folder, "Diet.exe", b"MZ" + bytes(62))
    shutil.copy(os.path.join(os.path.dirname(viewer), "command"), os.path.join(tools, "command"))
    diet = os.path.join(tools, "diet")
    with open(diet, "w") as f:
        f.write('#!/bin/sh\ncp "$3" "${1#-O}"\n')
    os.chmod(diet, stat.S_IRWXU)
    return sprite_data, palettes


def main():
    viewer = sys.argv[1]
    rng = random.Random(20070220)
    folder = tempfile.mkdtemp(prefix="mok2dump-interop-")
    tools = tempfile.mkdtemp(prefix="mok2dump-interop-tools-")
    try:
        sprite_data, palettes = make_game_folder(folder, tools, viewer, rng)
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["COMSPEC"] = os.path.join(tools, "command")
        subprocess.run([viewer], input=b"A\x1b", cwd=folder, env=env, check=True,
                       stdout=subprocess.DEVNULL, timeout=600)
        offset = 0
        checked = 0
        for sprite in range(460):
            # The sprites lie back to back: each block's size comes from the
            # image the reader decodes, so the offsets are its own running total.
            first = Image.open(os.path.join(folder, "S%03dP0.bmp" % sprite))
            width, height = first.size
            block = sprite_data[offset:offset + width * height // 2]
            offset += width * height // 2
            indices = colour_indices(block, width, height)
            for palette in range(10):
                image = Image.open(os.path.join(folder, "S%03dP%d.bmp" % (sprite, palette))).convert("RGB")
                assert image.size == (width, height), (sprite, palette, image.size)
                pixels = image.load()
                colours = colours_of(palettes, palette)
                for y in range(height):
                    for x in range(width):
                        expected = colours[indices[y][x]]
                        if pixels[x, y] != expected:
                            sys.exit("S%03dP%d.bmp pixel (%d, %d): %s, expected %s"
                                     % (sprite, palette, x, y, pixels[x, y], expected))
                checked += 1
        assert offset == SPRITE_DATA_BYTES, offset
        print("1 passed, 0 failed: %d files decoded by Pillow, every pixel right" % checked)
    finally:
        shutil.rmtree(folder)
        shutil.rmtree(tools)


if __name__ == "__main__":
    main()
