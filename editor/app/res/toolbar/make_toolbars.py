#!/usr/bin/env python3
"""Draws the main frame's tool-bar strips: bar 128 (32 x 30 images), 133
(16 x 15) and 136 (32 x 13), one image per button in the order of the
TOOLBAR resources in vexa1je3.rc. Run it in this folder; the PNG files it
writes are kept in the tree.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "palette"))
from make_bitmaps import png  # noqa: E402

FACE = (192, 192, 192)

# (colour, 8 x 8 sign) for new, open, save, translate one, translate all,
# stop, print, settings.
SIGNS = [
    ((255, 255, 255), ["#####...", "#...##..", "#....#..", "#....#..", "#....#..", "#....#..", "######..", "........"]),
    ((192, 160, 0), ["........", "###.....", "#..####.", "#......#", "#......#", "#......#", "########", "........"]),
    ((0, 0, 160), ["########", "#.####.#", "#.####.#", "#......#", "#.####.#", "#.#..#.#", "########", "........"]),
    ((0, 128, 0), ["########", "...##...", "...##...", "...##...", "...##...", "...##...", "...##...", "........"]),
    ((0, 96, 192), ["#.#.#.#.", "........", "#######.", "........", "#######.", "........", "#######.", "........"]),
    ((224, 0, 0), ["..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."]),
    ((64, 64, 64), ["..####..", "..#..#..", "########", "#......#", "#......#", "########", "..####..", "........"]),
    ((96, 96, 96), ["...##...", ".#.##.#.", "..####..", "###..###", "###..###", "..####..", ".#.##.#.", "...##..."]),
]


def cell(colour, sign, w, h, scale):
    px = [[FACE] * w for _ in range(h)]
    size = 8 * scale
    ox, oy = (w - size) // 2, (h - size) // 2
    for y, line in enumerate(sign):
        for x, c in enumerate(line):
            if c != "#":
                continue
            for dy in range(scale):
                for dx in range(scale):
                    # white signs get a dark outline pixel so that they show on the face
                    px[oy + y * scale + dy][ox + x * scale + dx] = colour if colour != (255, 255, 255) else (0, 0, 0)
    return px


def strip(w, h, scale):
    cells = [cell(c, s, w, h, scale) for c, s in SIGNS]
    return [sum((cells[i][y] for i in range(len(cells))), []) for y in range(h)]


if __name__ == "__main__":
    png("bar128.png", strip(32, 30, 3))
    png("bar133.png", strip(16, 15, 1))
    png("bar136.png", strip(32, 13, 1))
