#!/usr/bin/python3
"""Each frame of a GIF that `mok2dump animate` wrote, read by Pillow, in the
colours the viewer shows: every channel cut to the colour registers' 6 bits
and widened back to 8 by copying its top bits, as JSON:
{"width": W, "height": H, "frames": [[r, g, b, r, g, b, ...], ...]}.
  shown_frames.py FILE.gif > FILE.json"""

import json
import sys

from PIL import Image, ImageSequence


def shown(component):
    register = component >> 2
    return (register << 2) | (register >> 4)


gif = Image.open(sys.argv[1])
frames = []
for frame in ImageSequence.Iterator(gif):
    frames.append([shown(c) for pixel in frame.convert("RGB").getdata() for c in pixel])
json.dump({"width": gif.width, "height": gif.height, "frames": frames}, sys.stdout)
