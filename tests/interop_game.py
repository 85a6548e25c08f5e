"""What the Pillow interop scripts share: a game folder's worth of random
data and this side's own decoding of it, written apart from the C++ code so
that the two readings check each other."""

import os

SPRITE_DATA_BYTES = 156984
PALETTE_FILE_BYTES = 640


def random_game_data(rng):
    """Random bytes for the sprite data file and the palette file, in that order."""
    sprite_data = bytes(rng.randrange(256) for _ in range(SPRITE_DATA_BYTES))
    palettes = bytes(rng.randrange(256) for _ in range(PALETTE_FILE_BYTES))
    return sprite_data, palettes


def write_file(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def colours_of(palettes, number):
    """The 16 (red, green, blue) colours of one palette: records of blue, green, red, unused."""
    table = palettes[64 * number:64 * number + 64]
    return [(table[4 * k + 2], table[4 * k + 1], table[4 * k]) for k in range(16)]


def colour_indices(block, width, height):
    """Rows of colour indices: bit p of a colour comes from plane p, bit 7 of each byte leftmost."""
    row_bytes = width // 8
    plane_bytes = row_bytes * height
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            index = 0
            for plane in range(4):
                byte = block[plane * plane_bytes + y * row_bytes + x // 8]
                index |= ((byte >> (7 - x % 8)) & 1) << plane
            row.append(index)
        rows.append(row)
    return rows
