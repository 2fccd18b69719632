#!/usr/bin/env python3
"""Draws Kaldrien's built-in pictures as 24-bit BMP files (run from this folder).

Magenta (255, 0, 255) marks transparent pixels: the controls paint the
pictures with it as the mask colour over the background of the part.
"""
import struct

CLEAR = (255, 0, 255)


def save_bmp(path, pixels):
    h, w = len(pixels), len(pixels[0])
    stride = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(stride - len(line))
        data += line
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def canvas(w, h, fill=CLEAR):
    return [[fill for _ in range(w)] for _ in range(h)]


def ole(c):
    """OLE colour 0xBBGGRR as (r, g, b)."""
    return (c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)


# ---- check strip: nine 15 x 15 frames ---------------------------------------
def check_frame(px, x0, mark, hover, pale):
    ring = (133, 228, 255) if hover else CLEAR
    for i in range(15):
        for p in ((i, 0), (i, 14), (0, i), (14, i)):
            px[p[1]][x0 + p[0]] = ring
    border = (215, 217, 255) if pale else (78, 160, 209)
    for y in range(1, 14):
        for x in range(1, 14):
            edge = x in (1, 13) or y in (1, 13)
            px[y][x0 + x] = border if edge else (255, 255, 255)
    if not pale:
        for i in range(2, 13):
            px[2][x0 + i] = px[i][x0 + 2] = (195, 214, 229)
        for i in range(3, 12):
            px[3][x0 + i] = px[i][x0 + 3] = (239, 244, 248)
    if mark == 'tick':
        # a tick from (4, 7) down to (6, 9) and up to (10, 4), two pixels thick
        pts = [(4, 7), (5, 8), (6, 9), (7, 8), (8, 7), (9, 6), (10, 5), (10, 4)]
        for n, (x, y) in enumerate(pts):
            if pale:
                c = (210, 224, 190)
            else:
                t = n / (len(pts) - 1)
                c = (round(53 + 31 * t), round(145 + 38 * t), round(2 + 27 * t))
            px[y][x0 + x] = c
            px[y + 1][x0 + x] = c
    elif mark == 'square':
        c = (210, 224, 190) if pale else (72, 169, 19)
        for y in range(5, 10):
            for x in range(5, 10):
                px[y][x0 + x] = c


def check_strip():
    px = canvas(135, 15)
    marks = [None, 'tick', 'square']
    for k in range(9):
        check_frame(px, 15 * k, marks[k % 3], hover=3 <= k <= 5, pale=k >= 6)
    return px


# ---- option strip: six 15 x 15 frames ---------------------------------------
def option_frame(px, x0, ring, width, dot):
    cx = cy = 7
    for y in range(15):
        for x in range(15):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 > 7.4 ** 2:
                continue
            if d2 > (7.4 - width) ** 2:
                px[y][x0 + x] = ring
            else:
                px[y][x0 + x] = (255, 255, 255)
                if dot and d2 <= 6:
                    px[y][x0 + x] = dot


def option_strip():
    px = canvas(90, 15)
    grey, blue, bright = (160, 160, 160), (78, 160, 209), (60, 170, 255)
    green, grey_dot = (72, 169, 19), (150, 150, 150)
    option_frame(px, 0, grey, 1.3, None)
    option_frame(px, 15, grey, 1.3, grey_dot)
    option_frame(px, 30, blue, 1.3, None)
    option_frame(px, 45, blue, 1.3, green)
    option_frame(px, 60, bright, 2.3, None)
    option_frame(px, 75, bright, 2.3, green)
    return px


# ---- the date box's drop button: three 21 x 20 looks ------------------------
def triangle(px, colour, dx=0, dy=0):
    for n, width in enumerate((7, 5, 3, 1)):
        for x in range(10 - width // 2, 10 + width // 2 + 1):
            px[8 + n + dy][x + dx] = colour


def drop_normal():
    px = canvas(21, 20)
    frame, light = ole(0xD5A554), (207, 222, 234)
    for x in range(21):
        px[0][x] = frame
        px[1][x] = light
        px[19][x] = frame
    for y in range(20):
        px[y][20] = frame
    for p in ((0, 20), (19, 20)):
        px[p[0]][p[1]] = (170, 200, 230)
    triangle(px, (64, 64, 64))
    return px


def drop_button(reverse):
    px = canvas(21, 20)
    top, bottom = (250, 252, 255), (94, 179, 222)
    for y in range(20):
        t = y / 19
        if reverse:
            t = 1 - t
        c = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
        for x in range(21):
            px[y][x] = c
    border = (78, 160, 209)
    for x in range(21):
        px[0][x] = px[19][x] = border
    for y in range(20):
        px[y][0] = px[y][20] = border
    triangle(px, (25, 85, 95), 1 if reverse else 0, 1 if reverse else 0)
    return px


if __name__ == '__main__':
    save_bmp('check_strip.bmp', check_strip())
    save_bmp('option_strip.bmp', option_strip())
    save_bmp('drop_normal.bmp', drop_normal())
    save_bmp('drop_hover.bmp', drop_button(False))
    save_bmp('drop_pressed.bmp', drop_button(True))
