#!/usr/bin/env python3
"""Draws the dictionary page's order-button bitmaps (32 x 32 PNG files).

Each button has three pictures: up (raised), down (sunken) and focus (up with
a dotted frame), drawn the palette's way. Run it in this folder; the PNG files
it writes are kept in the tree.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "palette"))
from make_bitmaps import button, png  # noqa: E402

INK = (0, 0, 128)
SIGNS = {
    "UPUP": ["########", "...##...", "..####..", ".######.", "...##...", "..####..", ".######.", "........"],
    "UP": ["........", "...##...", "..####..", ".######.", "########", "...##...", "...##...", "........"],
    "DOWN": ["........", "...##...", "...##...", "########", ".######.", "..####..", "...##...", "........"],
    "DOWNDOWN": ["........", ".######.", "..####..", "...##...", ".######.", "..####..", "...##...", "########"],
}

if __name__ == "__main__":
    for name, sign in SIGNS.items():
        for state in "UDF":
            png(f"{name.lower()}{state.lower()}.png", button(INK, sign, state))
