#!/usr/bin/python3
"""Runs the toolkit's export, sheet and palettes on a folder of random data
and checks what they write with an independent reader (Pillow) and this
script's own decoding of the sprite planes and the palette files."""

import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from interop_game import SPRITE_DATA_BYTES, colour_indices, colours_of, random_game_data, write_file  # noqa: E402

SPRITES = 460
PALETTES = 10
PALETTE_FORMATS = 6   # gpl, pal, act, png, hex, txt


def make_game_folder(folder, rng):
    # An unpacked data file and no archive: the tools read it as it is.
    sprite_data, palettes = random_game_data(rng)
    write_file(folder, "Sprites.m2", sprite_data)
    write_file(folder, "MOK2.PAL", palettes)
    return sprite_data, palettes


def png_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        chunks.setdefault(kind.decode(), []).append(data[at + 8:at + 8 + length])
        at += 12 + length
    return chunks


def check_indexed_png(path, palette, indices, transparent=None, scale=1):
    image = Image.open(path)
    assert image.mode == "P", (path, image.mode)
    height, width = len(indices), len(indices[0])
    assert image.size == (width * scale, height * scale), (path, image.size)
    ihdr = png_chunks(path)["IHDR"][0]
    assert ihdr[8] == 4 and ihdr[9] == 3, (path, "bit depth and colour type", ihdr[8], ihdr[9])
    entries = image.getpalette()
    assert len(entries) == 48, (path, "palette entries", len(entries) // 3)
    assert [tuple(entries[i:i + 3]) for i in range(0, 48, 3)] == palette, (path, "palette")
    chunks = png_chunks(path)
    if transparent is None:
        assert "tRNS" not in chunks, (path, "a transparency chunk")
    else:
        alpha = chunks["tRNS"][0] + b"\xff" * (16 - len(chunks["tRNS"][0]))
        assert [i for i, a in enumerate(alpha) if a != 255] == [transparent], (path, alpha)
        assert alpha[transparent] == 0, (path, alpha)
    pixels = image.load()
    for y in range(height * scale):
        for x in range(width * scale):
            if pixels[x, y] != indices[y // scale][x // scale]:
                sys.exit("%s pixel (%d, %d): %d, expected %d"
                         % (path, x, y, pixels[x, y], indices[y // scale][x // scale]))


def run(tool, *arguments):
    result = subprocess.run([tool, *arguments], capture_output=True, timeout=600)
    if result.returncode != 0 or result.stderr:
        sys.exit("%s %s: status %d, %s" % (tool, " ".join(arguments), result.returncode, result.stderr))


def main():
    tool = sys.argv[1]
    rng = random.Random(20261223)
    work = tempfile.mkdtemp(prefix="mok2dump-png-interop-")
    try:
        game = os.path.join(work, "game")
        os.mkdir(game)
        sprite_data, palettes = make_game_folder(game, rng)
        game_files = sorted(os.listdir(game))
        out = os.path.join(work, "out")

        # Every sprite in every palette, as the defaults give.
        run(tool, "export", "-C", game, "-o", out)
        assert len(os.listdir(out)) == SPRITES * PALETTES, len(os.listdir(out))
        offset, sprites = 0, []
        for sprite in range(SPRITES):
            # The blocks lie back to back: each size comes from the decoded
            # picture, so the offsets are this script's own running total.
            width, height = Image.open(os.path.join(out, "S%03dP0.png" % sprite)).size
            indices = colour_indices(sprite_data[offset:offset + width * height // 2], width, height)
            offset += width * height // 2
            sprites.append(indices)
            for palette in range(PALETTES):
                check_indexed_png(os.path.join(out, "S%03dP%d.png" % (sprite, palette)),
                                  colours_of(palettes, palette), indices)
        assert offset == SPRITE_DATA_BYTES, offset

        # One transparent index, and enlargement, on a few sprites.
        chosen = [0, 1, 42, 271, 459]
        for transparent in (0, 7, 15):
            folder = os.path.join(work, "transparent%d" % transparent)
            run(tool, "export", "-C", game, "-o", folder, "--sprites", "0-1,42,271,459",
                "--palette", "3", "--transparent", str(transparent))
            assert sorted(os.listdir(folder)) == ["S%03dP3.png" % s for s in chosen]
            for sprite in chosen:
                check_indexed_png(os.path.join(folder, "S%03dP3.png" % sprite), colours_of(palettes, 3),
                                  sprites[sprite], transparent=transparent)
        folder = os.path.join(work, "scaled")
        run(tool, "export", "-C", game, "-o", folder, "--sprites", "42,459", "--palette", "9", "--scale", "3")
        for sprite in (42, 459):
            check_indexed_png(os.path.join(folder, "S%03dP9.png" % sprite), colours_of(palettes, 9),
                              sprites[sprite], scale=3)

        # The sheet: every frame holds its sprite, frames never overlap, the
        # rest is the padding colour.
        for options, padding_colour, palette in (([], 0, 0), (["--palette", "6", "--width", "300", "--padding",
                                                               "3", "--transparent", "5"], 5, 6)):
            sheet = os.path.join(work, "sheet.png")
            run(tool, "sheet", "-C", game, "-o", sheet, *options)
            with open(os.path.join(work, "sheet.json")) as f:
                atlas = json.load(f)
            image = Image.open(sheet)
            assert image.mode == "P" and image.getpalette() == [c for rgb in colours_of(palettes, palette)
                                                               for c in rgb]
            assert atlas["meta"]["image"] == "sheet.png"
            assert atlas["meta"]["size"] == {"w": image.size[0], "h": image.size[1]}, atlas["meta"]
            assert atlas["meta"]["app"] == "mok2dump" and atlas["meta"]["scale"] == "1"
            assert list(atlas["frames"]) == ["S%03d" % s for s in range(SPRITES)]
            pixels = image.load()
            owner = {}
            for name, frame in atlas["frames"].items():
                sprite = int(name[1:])
                r = frame["frame"]
                height, width = len(sprites[sprite]), len(sprites[sprite][0])
                assert (r["w"], r["h"]) == (width, height), (name, r)
                assert frame["sourceSize"] == {"w": width, "h": height}
                assert frame["spriteSourceSize"] == {"x": 0, "y": 0, "w": width, "h": height}
                assert frame["rotated"] is False and frame["trimmed"] is False
                for y in range(height):
                    for x in range(width):
                        at = (r["x"] + x, r["y"] + y)
                        assert at not in owner, (name, "overlaps", owner.get(at))
                        owner[at] = name
                        assert pixels[at] == sprites[sprite][y][x], (name, x, y)
            for y in range(image.size[1]):
                for x in range(image.size[0]):
                    if (x, y) not in owner:
                        assert pixels[x, y] == padding_colour, ("padding", x, y, pixels[x, y])

        # The palette files, parsed here and by Pillow.
        folder = os.path.join(work, "palettes")
        run(tool, "palettes", "-C", game, "-o", folder)
        assert len(os.listdir(folder)) == PALETTE_FORMATS * PALETTES
        for palette in range(PALETTES):
            expected = colours_of(palettes, palette)
            base = os.path.join(folder, "palette%d" % palette)
            with open(base + ".gpl") as f:
                lines = f.read().split("\n")
            assert lines[0] == "GIMP Palette"
            gpl = [tuple(int(v) for v in line.split()[:3]) for line in lines[1:]
                   if line and not line.startswith(("#", "Name:", "Columns:"))]
            assert gpl == expected, ("gpl", palette)
            with open(base + ".pal", "rb") as f:
                jasc = f.read().decode("ascii").split("\r\n")
            assert jasc[:3] == ["JASC-PAL", "0100", "16"] and jasc[-1] == "", jasc[:3]
            assert [tuple(int(v) for v in line.split()) for line in jasc[3:-1]] == expected, ("pal", palette)
            with open(base + ".act", "rb") as f:
                act = f.read()
            assert len(act) == 772 and act[768:] == b"\x00\x10\xff\xff", len(act)
            assert [tuple(act[3 * i:3 * i + 3]) for i in range(16)] == expected, ("act", palette)
            assert act[48:768] == bytes(720)
            swatch = Image.open(base + ".png")
            assert swatch.mode == "P" and swatch.size == (16, 1)
            assert [swatch.getpixel((i, 0)) for i in range(16)] == list(range(16))
            assert [tuple(swatch.getpalette()[i:i + 3]) for i in range(0, 48, 3)] == expected
            with open(base + ".hex", "rb") as f:
                lospec = f.read().decode("ascii").split("\n")
            assert lospec[-1] == "" and [tuple(bytes.fromhex(line)) for line in lospec[:-1]] == expected, ("hex", palette)
            with open(base + ".txt", "rb") as f:
                paint = [line for line in f.read().decode("ascii").split("\r\n") if not line.startswith(";")]
            assert paint[-1] == "" and all(len(line) == 8 and line.startswith("FF") for line in paint[:-1]), paint
            assert [tuple(bytes.fromhex(line)[1:]) for line in paint[:-1]] == expected, ("txt", palette)

        assert sorted(os.listdir(game)) == game_files, "the game folder is left as it was"
        print("1 passed, 0 failed: %d exported PNG files, 2 sheets and %d palette files read by Pillow"
              % (SPRITES * PALETTES + 17, PALETTE_FORMATS * PALETTES))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
