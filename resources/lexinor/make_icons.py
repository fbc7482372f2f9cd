#!/usr/bin/env python3
"""Draws Lexinor's two icons (32 x 32, 24 bits per pixel) and writes them as .ico files.

lexinor.ico: a page of text with a pen across it, on a racing-green tile.
lexinor_small.ico: the same tile with the page alone, for the caption and the taskbar.
Run from anywhere; the files are written beside this script.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from icon_drawing import SIZE, rounded_tile, write_ico  # noqa: E402

GREEN = (0x1E, 0x6B, 0x3C)
GREEN_DARK = (0x12, 0x45, 0x26)
PAPER = (0xF6, 0xF3, 0xE8)
INK = (0x3A, 0x3A, 0x46)
FOLD = (0xC9, 0xC2, 0xAE)
PEN = (0xE8, 0xA3, 0x17)
PEN_TIP = (0x30, 0x30, 0x30)


def tile():
    return rounded_tile(5, lambda y, edge: GREEN_DARK if edge or y > 27 else GREEN)


def page(pixels):
    left, top, right, bottom = 8, 5, 23, 26
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            # The folded top-right corner.
            if x - (right - 5) > y - top:
                continue
            pixels[y][x] = PAPER
    for i in range(6):
        pixels[top + i][right - 5 + i] = FOLD
        pixels[top + 5][right - 5 + i] = FOLD
        pixels[top + i][right - 5] = FOLD
    for row, length in ((10, 10), (13, 12), (16, 8), (19, 11), (22, 6)):
        for x in range(left + 2, left + 2 + length):
            pixels[row][x] = INK


def pen(pixels):
    # A pen lying from the lower right towards the page's middle.
    for i in range(13):
        x, y = 28 - i, 28 - i
        for dx, dy in ((0, 0), (1, 0), (0, 1), (-1, 0), (0, -1)):
            if 0 <= x + dx < SIZE and 0 <= y + dy < SIZE:
                pixels[y + dy][x + dx] = PEN_TIP if i >= 11 else PEN


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    big = tile()
    page(big)
    pen(big)
    write_ico(os.path.join(here, "lexinor.ico"), big)
    small = tile()
    page(small)
    write_ico(os.path.join(here, "lexinor_small.ico"), small)


if __name__ == "__main__":
    main()
