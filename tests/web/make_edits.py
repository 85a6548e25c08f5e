"""make_edits.py OUT_FOLDER KIND:FILE...: edits as a modder makes them, each
written into OUT_FOLDER under its file's name. KIND is one of
  pixels    an exported picture or sheet, some pixels given other colour
            numbers (the file written again by Python's zlib);
  palette   an exported .gpl palette, two entries recoloured that sprite 5's
            picture does not use, so that its edit is taken with the palette's;
  recolour  an exported picture, its file's palette made a little redder, so
            that its colours are in no palette (exact import refuses them,
            --match nearest takes them)."""
import os
import re
import struct
import sys
import zlib


def chunks(png):
    at = 8
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        yield kind, png[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def edited_png(png):
    # The image data may come in several chunks: joined, edited, written as one.
    data = b"".join(data for kind, data in chunks(png) if kind == b"IDAT")
    rows = bytearray(zlib.decompress(data))
    for at in (5, 6, 40, 41):   # inside the first rows, past each filter byte
        rows[at] = (rows[at] + 0x35) & 0xFF
    out, written = png[:8], False
    for kind, data in chunks(png):
        if kind == b"IDAT":
            if written:
                continue
            data, written = zlib.compress(bytes(rows), 9), True
        out += chunk(kind, data)
    return out


def recoloured_png(png):
    out = png[:8]
    for kind, data in chunks(png):
        if kind == b"PLTE":
            entries = bytearray(data)
            for at in range(0, len(entries), 3):   # every entry a little redder
                entries[at] = min(255, entries[at] + 23)
            data = bytes(entries)
        out += chunk(kind, data)
    return out


def edited_gpl(text):
    recoloured = {2: "255   0 255", 6: "  0 255   0"}
    lines = []
    for line in text.splitlines():
        entry = re.search(r"Index (\d+)$", line)
        if entry and int(entry.group(1)) in recoloured:
            line = recoloured[int(entry.group(1))] + "\t" + line.split("\t", 1)[1]
        lines.append(line)
    return "\n".join(lines) + "\n"


EDITS = {"pixels": (edited_png, "b"), "palette": (edited_gpl, ""), "recolour": (recoloured_png, "b")}


def main():
    out = sys.argv[1]
    for argument in sys.argv[2:]:
        kind, path = argument.split(":", 1)
        edit, mode = EDITS[kind]
        encoding = None if mode else "utf-8"
        with open(path, "r" + mode, encoding=encoding) as source:
            made = edit(source.read())
        with open(os.path.join(out, os.path.basename(path)), "w" + mode, encoding=encoding) as target:
            target.write(made)


main()
