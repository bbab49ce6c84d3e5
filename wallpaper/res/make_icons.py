#!/usr/bin/env python3
"""Draws the icons of the program's two windows as 32 x 32 24-bit Windows bitmaps.

Run once from this folder (python3 make_icons.py); the bitmaps it writes are kept beside it
and built into the program.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
from bitmaps import circle, rect, shape_image, write_bmp  # noqa: E402


def hill(x0, x1, top, base):
    """A rounded hill between x0 and x1 whose crest reaches `top`, standing on `base`."""
    mid, half = (x0 + x1) / 2, (x1 - x0) / 2
    return lambda x, y: x0 <= x <= x1 and top + (base - top) * ((x - mid) / half) ** 2 <= y <= base


def landscape(x0, y0, x1, y1):
    """Sky, sun and two hills filling the rectangle."""
    w, h = x1 - x0, y1 - y0
    inside = rect(x0, y0, x1, y1)

    def within(shape):
        return lambda x, y: inside(x, y) and shape(x, y)

    return [
        ((90, 170, 240), inside),
        ((255, 220, 40), within(circle(x0 + 0.72 * w, y0 + 0.30 * h, 0.13 * min(w, h)))),
        ((40, 140, 40), within(hill(x0 - 0.3 * w, x0 + 0.8 * w, y0 + 0.50 * h, y1 + 0.2 * h))),
        ((20, 100, 30), within(hill(x0 + 0.35 * w, x1 + 0.4 * w, y0 + 0.62 * h, y1 + 0.2 * h))),
    ]


# The browsing window: a picture in a wooden frame.
browsing = [
    ((96, 56, 16), rect(0.06, 0.12, 0.94, 0.88)),
    ((160, 110, 50), rect(0.10, 0.16, 0.90, 0.84)),
] + landscape(0.17, 0.23, 0.83, 0.77)

# The preview window: the picture filling a screen.
preview = [
    ((60, 60, 60), rect(0.03, 0.08, 0.97, 0.76)),
    ((60, 60, 60), rect(0.42, 0.76, 0.58, 0.86)),
    ((60, 60, 60), rect(0.26, 0.86, 0.74, 0.92)),
] + landscape(0.08, 0.13, 0.92, 0.71)

if __name__ == "__main__":
    write_bmp("VL_PIC32.bmp", shape_image(32, browsing))
    write_bmp("VL_PIC32View.bmp", shape_image(32, preview))
