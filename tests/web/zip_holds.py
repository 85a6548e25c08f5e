"""zip_holds.py ZIP FOLDER [--png-as-pictures]: the zip holds exactly the
folder's files, each byte for byte (read by Python's own zip reader, not the
page's writer). With --png-as-pictures a PNG file need only decode (by
Pillow) to the same colour numbers, palette and transparency: the page's
deflater is not zlib's. The folder's folders are walked (a/b in the zip);
a history index (index.json) need only agree but for its steps' times,
which are the clock's."""
import io
import json
import os
import sys
import zipfile

from PIL import Image


def same_picture(a, b):
    first, second = Image.open(io.BytesIO(a)), Image.open(io.BytesIO(b))
    return (first.mode, first.size, first.getpalette(), first.info.get("transparency"), first.tobytes()) == \
        (second.mode, second.size, second.getpalette(), second.info.get("transparency"), second.tobytes())


def same_history_index(a, b):
    def untimed(text):
        index = json.loads(text)
        for step in index.get("steps", []):
            step.pop("time", None)
        return index
    return untimed(a) == untimed(b)


def folder_names(folder):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for top, _, names in os.walk(folder) for name in names)


def main():
    archive, folder = sys.argv[1], sys.argv[2]
    png_as_pictures = "--png-as-pictures" in sys.argv[3:]
    wanted = folder_names(folder)
    identical = 0
    with zipfile.ZipFile(archive) as zipped:
        names = sorted(zipped.namelist())
        if names != wanted:
            missing, extra = set(wanted) - set(names), set(names) - set(wanted)
            sys.exit(f"FAIL: {os.path.basename(archive)} holds {len(names)} files, not {len(wanted)}: "
                     f"missing {sorted(missing)[:5]}, not wanted {sorted(extra)[:5]}")
        for name in names:
            with open(os.path.join(folder, name), "rb") as native:
                ours, theirs = zipped.read(name), native.read()
            if ours == theirs:
                identical += 1
            elif name.endswith("/index.json") and same_history_index(ours, theirs):
                identical += 1
            elif not (png_as_pictures and name.lower().endswith(".png") and same_picture(ours, theirs)):
                sys.exit(f"FAIL: {name} in {os.path.basename(archive)} differs from the native one")
    how = "byte for byte" if identical == len(names) else f"{identical} byte for byte, the other PNGs pixel for pixel"
    print(f"ok: {os.path.basename(archive)} holds the native {len(names)} files, {how}", file=sys.stderr)


main()
