#!/usr/bin/env python3
"""Draws the palette's button and animation bitmaps (32 x 32 PNG files).

Each button has four pictures: up (raised), down (sunken, the sign one pixel
lower right), focus (up with a dotted frame) and disabled (the sign grey).
Run it in this folder; the PNG files it writes are kept in the tree.
"""
import struct
import zlib

FACE, LIGHT, SHADOW, DARK = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)

# name: (sign colour, sign as rows of an 8 x 8 pattern scaled by 2)
SIGNS = {
    "TRANS": ((0, 0, 192), ["########", "#......#", "#.####.#", "#......#", "#.####.#", "#......#", "#.##...#", "########"]),
    "PELK": ((0, 128, 0), ["###.....", "#.#.....", "###.....", "........", "....####", "....#..#", "....####", "........"]),
    "IDB_JE_PAIR_": ((128, 0, 128), ["##....##", "##....##", "..#..#..", "...##...", "...##...", "..#..#..", "##....##", "##....##"]),
    "IDB_QZ_DICT_": ((128, 64, 0), ["#######.", "#.....#.", "#.###.#.", "#.....#.", "#.###.#.", "#.....#.", "#######.", "........"]),
    "IDB_QZ_ONET_": ((192, 0, 0), ["...##...", "..####..", ".######.", "...##...", "...##...", "...##...", "...##...", "........"]),
    "IDB_QZ_TALK_": ((0, 128, 128), ["..####..", ".#....#.", "#......#", "#......#", ".#....#.", "..####..", ".##.....", "##......"]),
    "SET": ((64, 64, 64), ["...##...", ".#.##.#.", "..####..", "###..###", "###..###", "..####..", ".#.##.#.", "...##..."]),
    "QLSTOP": ((224, 0, 0), ["..####..", ".######.", "########", "########", "########", "########", ".######.", "..####.."]),
}


def png(path, rows):
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)
    h, w = len(rows), len(rows[0])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def button(colour, sign, state):
    px = [[FACE] * 32 for _ in range(32)]
    sunken = state == "D"
    tl, br = (SHADOW, LIGHT) if sunken else (LIGHT, DARK)
    for i in range(32):
        px[0][i] = px[i][0] = tl
        px[31][i] = px[i][31] = br
    for i in range(1, 31):
        px[30][i] = px[i][30] = SHADOW if not sunken else FACE
    off = 9 if sunken else 8
    ink = SHADOW if state == "X" else colour
    for y, line in enumerate(sign):
        for x, c in enumerate(line):
            if c == "#":
                for dy in range(2):
                    for dx in range(2):
                        px[off + 2 * y + dy][off + 2 * x + dx] = ink
    if state == "X":   # the engraved look: a white copy one pixel lower right
        for y, line in enumerate(sign):
            for x, c in enumerate(line):
                if c == "#":
                    yy, xx = off + 2 * y + 2, off + 2 * x + 2
                    if px[yy][xx] == FACE:
                        px[yy][xx] = LIGHT
    if state == "F":
        for i in range(3, 29, 2):
            px[3][i] = px[28][i] = px[i][3] = px[i][28] = DARK
    return px


def frame(index):
    """The busy animation: frame 0 idle, frame 1 a turning mark."""
    px = [[DARK] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            d = (x - 15.5) ** 2 + (y - 15.5) ** 2
            if 100 <= d <= 196:
                lit = (x < 16) == (y < 16) if index else y < 16
                px[y][x] = (255, 200, 0) if lit else (96, 96, 96)
    return px


if __name__ == "__main__":
    for name, (colour, sign) in SIGNS.items():
        for state in "UDFX":
            png(f"{name.lower()}{state.lower()}.png", button(colour, sign, state))
    for i in range(2):
        png(f"bm{i}.png", frame(i))
