"""What the programs' icon scripts share: a 32 x 32 canvas of RGB tuples (None is transparent),
a rounded tile to draw on, and the writer of a one-image, 24-bit .ico file."""
import struct

SIZE = 32


def rounded_tile(radius, colour_at):
    """A tile with rounded corners; colour_at(y, edge) gives each covered pixel's colour."""
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            cx = min(max(x, radius), SIZE - 1 - radius)
            cy = min(max(y, radius), SIZE - 1 - radius)
            d = (x - cx) ** 2 + (y - cy) ** 2
            if d <= radius * radius:
                edge = d > (radius - 1) ** 2 or x in (0, SIZE - 1) or y in (0, SIZE - 1)
                pixels[y][x] = colour_at(y, edge)
    return pixels


def write_ico(path, pixels):
    xor = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        bits = 0
        for x in range(SIZE):
            colour = pixels[y][x]
            if colour is None:
                xor += bytes((0, 0, 0))
                bits |= 1 << (31 - x)
            else:
                r, g, b = colour
                xor += bytes((b, g, r))
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)
