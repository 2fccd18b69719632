"""A small RGBA raster with anti-aliased shapes and a PNG writer (standard
library only): the program's own pictures are drawn with it at build time."""
import struct
import zlib


class Raster:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.width, self.height = width, height
        self.px = [list(colour) for _ in range(width * height)]

    def blend(self, x, y, colour, cover=1.0):
        """Paints `colour` (r, g, b, a) over pixel (x, y) with coverage 0..1."""
        if not (0 <= x < self.width and 0 <= y < self.height) or cover <= 0:
            return
        r, g, b, a = colour
        sa = a / 255.0 * min(cover, 1.0)
        d = self.px[y * self.width + x]
        da = d[3] / 255.0
        oa = sa + da * (1 - sa)
        if oa <= 0:
            return
        for i, c in enumerate((r, g, b)):
            d[i] = round((c * sa + d[i] * da * (1 - sa)) / oa)
        d[3] = round(oa * 255)

    def shape(self, inside, colour_at, box=None, samples=4):
        """Fills where inside(x, y) holds (pixel centres at +0.5), with
        colour_at(x, y) giving the colour; edges are supersampled."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        step = 1.0 / samples
        for y in range(max(0, int(y0)), min(self.height, int(y1))):
            for x in range(max(0, int(x0)), min(self.width, int(x1))):
                hits = sum(inside(x + (i + 0.5) * step, y + (j + 0.5) * step)
                           for i in range(samples) for j in range(samples))
                if hits:
                    self.blend(x, y, colour_at(x + 0.5, y + 0.5), hits / samples ** 2)

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.blend(x, y, colour)

    def png(self):
        rows = b"".join(b"\x00" + bytes(c for p in self.px[y * self.width:(y + 1) * self.width] for c in p)
                        for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                + chunk(b"IEND", b""))

    def save(self, path):
        with open(path, "wb") as f:
            f.write(self.png())


def mix(a, b, t):
    """Colour between a and b at t in 0..1."""
    t = max(0.0, min(1.0, t))
    return tuple(round(p + (q - p) * t) for p, q in zip(a, b))


def rounded_box(x0, y0, x1, y1, radius):
    """Whether a point lies in the rounded rectangle."""
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside
