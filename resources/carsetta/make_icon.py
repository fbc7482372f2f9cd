#!/usr/bin/env python3
"""Draws Carsetta's icon (32 x 32, 24 bits per pixel) and writes it as carsetta.ico.

A red coupe in side view on a midnight-blue tile, with a yellow arrow above it pointing down
into the car: a car configuration going in. Run from anywhere; the file is written beside
this script.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from icon_drawing import SIZE, rounded_tile, write_ico  # noqa: E402

TILE = (0x1B, 0x2A, 0x4A)
TILE_EDGE = (0x10, 0x19, 0x2E)
BODY = (0xD2, 0x2B, 0x2B)
BODY_SHADE = (0x9A, 0x1C, 0x1C)
GLASS = (0xA8, 0xD8, 0xF0)
TYRE = (0x1A, 0x1A, 0x1A)
HUB = (0xB8, 0xB8, 0xB8)
LIGHT = (0xFF, 0xF2, 0xA8)
ARROW = (0xF5, 0xC0, 0x1A)
ROAD = (0x55, 0x60, 0x78)


def tile():
    return rounded_tile(6, lambda y, edge: TILE_EDGE if edge else TILE)


def car(pixels):
    # Lower body: a long box with rounded ends.
    for y in range(17, 24):
        for x in range(3, 29):
            if (y == 17 and x in (3, 28)) or (y == 23 and x in (3, 28)):
                continue
            pixels[y][x] = BODY_SHADE if y >= 22 else BODY
    # Cabin: a trapezoid on top, sloping towards the front (right).
    for y in range(12, 17):
        rise = y - 12
        for x in range(9 - rise, 21 + rise):
            pixels[y][x] = BODY
        for x in range(11 - rise + 1, 19 + rise - 1):
            if y < 16 and x != 15:
                pixels[y][x] = GLASS
    # Head and tail lights.
    pixels[19][28] = LIGHT
    pixels[20][28] = LIGHT
    pixels[19][3] = BODY_SHADE
    # Wheels.
    for wx in (9, 22):
        for y in range(21, 28):
            for x in range(wx - 3, wx + 4):
                d = (x - wx) ** 2 + (y - 24) ** 2
                if d <= 10:
                    pixels[y][x] = HUB if d <= 2 else TYRE
    # The road.
    for x in range(2, 30):
        if pixels[28][x] is not None:
            pixels[28][x] = ROAD


def arrow(pixels):
    # A down arrow over the cabin.
    for y in range(3, 8):
        for x in range(14, 17):
            pixels[y][x] = ARROW
    for i in range(4):
        for x in range(12 + i, 19 - i):
            pixels[8 + i][x] = ARROW


def main():
    pixels = tile()
    car(pixels)
    arrow(pixels)
    write_ico(os.path.join(os.path.dirname(os.path.abspath(__file__)), "carsetta.ico"), pixels)


if __name__ == "__main__":
    main()
