"""Draws the program's pictures Img/IMG1.png .. IMG6.png:
IMG1 the grid's background with its 44-row header strip (752 x 624, the grid
box), IMG2 and IMG3 the hover frames of the 3 x 3 and 2 x 2 grids (240 x 200
and 370 x 300: 10 pixels around a cell box), IMG4 the slider's track (97 x 25),
IMG5 and IMG6 its knob at rest and under the pointer (17 x 17).
    make_pictures.py OUTDIR"""
import os
import sys

from raster import Raster, mix, rounded_box

HEADER_ROWS = 44


def background():
    w, h = 752, 624
    r = Raster(w, h)
    top, bottom = (47, 62, 80, 255), (31, 42, 56, 255)
    light, pale = (246, 248, 251, 255), (226, 233, 241, 255)
    for y in range(h):
        c = mix(top, bottom, y / (HEADER_ROWS - 1)) if y < HEADER_ROWS else mix(light, pale, (y - HEADER_ROWS) / (h - HEADER_ROWS))
        for x in range(w):
            r.px[y * w + x] = list(c)
    r.rect(0, HEADER_ROWS - 2, w, HEADER_ROWS, (255, 160, 40, 255))  # the strip's lower edge
    for y in range(HEADER_ROWS + 20, h, 24):  # faint dots under the cells
        for x in range(12, w, 24):
            r.blend(x, y, (160, 175, 195, 255), 0.35)
    return r


def frame(width, height):
    r = Raster(width, height)
    glow, line = (255, 170, 40), (255, 120, 0)
    rings = [(k, 12 - k, 1, glow + (alpha,)) for k, alpha in ((0, 40), (1, 70), (2, 110))]  # soft outer glow
    rings.append((3, 9, 4, line + (255,)))
    # The inside stays clear: only the bands along the edges are drawn.
    b = 14
    bands = [(0, 0, width, b), (0, height - b, width, height), (0, b, b, height - b), (width - b, b, width, height - b)]
    for k, radius, thickness, colour in rings:
        outer = rounded_box(k, k, width - k, height - k, radius)
        inner = rounded_box(k + thickness, k + thickness, width - k - thickness, height - k - thickness,
                            radius - thickness)
        for band in bands:
            r.shape(lambda x, y: outer(x, y) and not inner(x, y), lambda x, y, c=colour: c, box=band)
    return r


# The grid box starts 20 pixels below the track's top and 15 below the
# knob's: groove, marks and knob stay above it.
def track():
    r = Raster(97, 25)
    groove = rounded_box(2, 8, 95, 13, 2.5)
    r.shape(groove, lambda x, y: mix((120, 130, 145, 255), (205, 212, 222, 255), (y - 8) / 5))
    for i in range(7):  # marks every 5 days along the knob's travel (centres 8.5 .. 88.5)
        x = round(8.5 + 80 * i / 6 - 0.5)
        r.rect(x, 15, x + 1, 19 if i % 3 == 0 else 17, (110, 120, 135, 255))
    return r


def knob(light, dark):
    r = Raster(17, 17)
    disc = lambda x, y: (x - 8.5) ** 2 + (y - 7.5) ** 2 <= 7.2 ** 2
    r.shape(disc, lambda x, y: (255, 255, 255, 255))
    face = lambda x, y: (x - 8.5) ** 2 + (y - 7.5) ** 2 <= 5.8 ** 2
    r.shape(face, lambda x, y: mix(light, dark, (y - 1.7) / 11.6))
    return r


def main(out):
    os.makedirs(out, exist_ok=True)
    pictures = {
        1: background(),
        2: frame(240, 200),
        3: frame(370, 300),
        4: track(),
        5: knob((120, 170, 230, 255), (30, 80, 160, 255)),
        6: knob((255, 200, 110, 255), (225, 110, 0, 255)),
    }
    for n, picture in pictures.items():
        picture.save(os.path.join(out, "IMG%d.png" % n))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
