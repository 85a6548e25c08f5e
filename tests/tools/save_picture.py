"""An editor's save of one pixel, made the way editors make it.

  save_picture.py HOW FILE X Y COLOUR
HOW: rename (written to a temporary beside it, then renamed over it, as GIMP,
Krita and Aseprite save), in-place (the file truncated and written again), or
recreate (deleted, then made again). COLOUR: a colour number of the file's
own palette, or #RRGGBB, which saves the picture as RGB.
Run by Debian's own Python (/usr/bin/python3), which has Pillow.
"""
import os
import sys
import tempfile

from PIL import Image


def main():
    how, path, x, y, colour = sys.argv[1:]
    image = Image.open(path)
    image.load()
    if colour.startswith("#"):
        image = image.convert("RGB")
        value = tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))
    elif image.mode == "P":
        value = int(colour)
    else:
        sys.exit("save_picture.py: " + path + " has no palette; give the colour as #RRGGBB")
    image.putpixel((int(x), int(y)), value)
    if how == "rename":
        folder, name = os.path.split(path)
        handle, temporary = tempfile.mkstemp(prefix="." + name + ".", suffix=".tmp", dir=folder or ".")
        with os.fdopen(handle, "wb") as stream:
            image.save(stream, format="PNG")
        os.replace(temporary, path)
    elif how == "in-place":
        image.save(path)
    elif how == "recreate":
        os.remove(path)
        image.save(path)
    else:
        sys.exit("save_picture.py: no way of saving named " + how)


main()
