#!/usr/bin/python3
"""Reads an animated GIF back with two independent readers, Pillow and
ImageMagick, and checks every frame against the sprites' exported PNGs
placed on the canvas as animate places them.

gif_frames.py check FILE.gif PNG_FOLDER PALETTE ALIGN SCALE DELAY_MS SPRITE...
  prints "ok", or what differs.
gif_frames.py optimise FILE.gif OUT_FOLDER
  writes OUT_FOLDER/magick.gif (ImageMagick's -layers optimize) and
  OUT_FOLDER/pillow.gif (Pillow's optimising save), frames smaller than the
  canvas where they can be."""

import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageSequence

IMAGEMAGICK = "/usr/bin/convert"


def clear_as_one(pixels):
    """Transparent pixels alike whatever colour a reader gives them."""
    return [p if p[3] else (0, 0, 0, 0) for p in pixels]


def expected_frames(png_folder, palette, align, scale, sprites):
    pictures = [Image.open(os.path.join(png_folder, "S%03dP%d.png" % (s, palette))) for s in sprites]
    width = max(p.width for p in pictures)
    height = max(p.height for p in pictures)
    frames = []
    for picture in pictures:
        rgba = picture.convert("RGBA")
        # The canvas takes colour 0, transparent where the export made it so.
        padding = Image.new("P", (1, 1), 0)
        padding.putpalette(picture.getpalette())
        if "transparency" in picture.info:
            padding.info["transparency"] = picture.info["transparency"]
        canvas = Image.new("RGBA", (width, height), padding.convert("RGBA").getpixel((0, 0)))
        at = ((width - picture.width) // 2, (height - picture.height) // 2) if align == "centre" else (0, 0)
        canvas.paste(rgba, at)
        frames.append(canvas.resize((width * scale, height * scale), Image.NEAREST))
    return frames


def pillow_frames(path):
    gif = Image.open(path)
    frames = [(f.convert("RGBA"), f.info.get("duration")) for f in ImageSequence.Iterator(gif)]
    return frames, gif.info.get("loop")


def magick_frames(path):
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([IMAGEMAGICK, path, "-coalesce", "PNG32:" + os.path.join(folder, "f-%03d.png")], check=True)
        delays = subprocess.run(["/usr/bin/identify", "-format", "%T\n", path], check=True, capture_output=True,
                                text=True).stdout.split()
        names = sorted(os.listdir(folder))
        frames = [Image.open(os.path.join(folder, n)).convert("RGBA") for n in names]
        for f in frames:
            f.load()
        return [(f, int(d) * 10) for f, d in zip(frames, delays)]


def check(path, png_folder, palette, align, scale, delay, sprites):
    wanted = expected_frames(png_folder, palette, align, scale, sprites)
    problems = []
    pillow, loop = pillow_frames(path)
    if loop != 0:
        problems.append("Pillow: loop %r, not forever" % loop)
    for reader, frames in (("Pillow", pillow), ("ImageMagick", magick_frames(path))):
        if len(frames) != len(wanted):
            problems.append("%s: %d frames, not %d" % (reader, len(frames), len(wanted)))
            continue
        for k, ((frame, duration), want) in enumerate(zip(frames, wanted)):
            if frame.size != want.size:
                problems.append("%s frame %d: %r, not %r" % (reader, k, frame.size, want.size))
            elif clear_as_one(frame.getdata()) != clear_as_one(want.getdata()):
                problems.append("%s frame %d: other pixels" % (reader, k))
            if duration != delay:
                problems.append("%s frame %d: %r ms, not %d" % (reader, k, duration, delay))
    print("\n".join(problems) if problems else "ok")


def optimise(path, out):
    subprocess.run([IMAGEMAGICK, path, "-layers", "optimize", os.path.join(out, "magick.gif")], check=True)
    frames = [f.copy() for f in ImageSequence.Iterator(Image.open(path))]
    frames[0].save(os.path.join(out, "pillow.gif"), save_all=True, append_images=frames[1:], optimize=True,
                   loop=0, duration=100)
    print("ok")


if __name__ == "__main__":
    if sys.argv[1] == "check":
        check(sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], int(sys.argv[6]), int(sys.argv[7]),
              [int(s) for s in sys.argv[8:]])
    else:
        optimise(sys.argv[2], sys.argv[3])
