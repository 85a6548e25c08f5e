"""make_edits.py PNG GPL OTHER_PNG OUT_FOLDER: edits as a modder makes them,
of an exported sprite (some pixels given other colour numbers, the file
written again by Python's zlib) and of an exported palette (two entries
recoloured); and of another sprite, a colour of its file's palette changed
to one that is in no palette (exact import refuses it, --match nearest takes
it). Each written into OUT_FOLDER under its own name."""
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
    out = png[:8]
    for kind, data in chunks(png):
        if kind == b"IDAT":
            rows = bytearray(zlib.decompress(data))
            for at in (5, 6, 40, 41):   # inside the first rows, past each filter byte
                rows[at] = (rows[at] + 0x35) & 0xFF
            data = zlib.compress(bytes(rows), 9)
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
    recoloured = {1: "255   0 255", 2: "  0 255   0"}
    lines = []
    for line in text.splitlines():
        entry = re.search(r"Index (\d+)$", line)
        if entry and int(entry.group(1)) in recoloured:
            line = recoloured[int(entry.group(1))] + "\t" + line.split("\t", 1)[1]
        lines.append(line)
    return "\n".join(lines) + "\n"


def main():
    png, gpl, other, out = sys.argv[1:5]
    with open(png, "rb") as source, open(os.path.join(out, os.path.basename(png)), "wb") as edit:
        edit.write(edited_png(source.read()))
    with open(gpl, encoding="utf-8") as source, open(os.path.join(out, os.path.basename(gpl)), "w", encoding="utf-8") as edit:
        edit.write(edited_gpl(source.read()))
    with open(other, "rb") as source, open(os.path.join(out, os.path.basename(other)), "wb") as edit:
        edit.write(recoloured_png(source.read()))


main()
