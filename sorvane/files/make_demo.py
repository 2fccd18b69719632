"""Writes a small demo library of models and materials: folders of model
files (.max) and preview pictures (.png) drawn here, and the list of its
catalogue rows for make_catalogue --rows (demo/catalogue.tsv), with the paths
as Wine sees them (Z:\\...).
    make_demo.py FOLDER      the library goes to FOLDER/demo"""
import datetime
import math
import os
import random
import sys

from raster import Raster, mix

W, H = 256, 192

# (folder, kind, count, type, keywords)
MODELS = [
    ("客厅", "沙发", 6, "家具", "沙发 客厅 布艺"),
    ("客厅", "茶几", 4, "家具", "茶几 客厅 木"),
    ("卧室", "床", 5, "家具", "床 卧室"),
    ("卧室", "衣柜", 4, "家具", "衣柜 卧室 木"),
    ("灯具", "吊灯", 4, "灯具", "吊灯 灯 金属"),
    ("灯具", "台灯", 4, "灯具", "台灯 灯"),
    ("餐厅", "餐桌", 4, "家具", "餐桌 餐厅 木"),
    ("餐厅", "餐椅", 3, "家具", "餐椅 椅 餐厅"),
]
MATERIALS = [("木纹", 3), ("大理石", 3), ("布艺", 2), ("金属", 2)]
STYLES = ["欧式", "美式", "古典", "现代", "中式"]
COMPLEXITY = ["简单", "复杂", "很复杂"]


def backdrop(rng):
    top = tuple(rng.randint(215, 245) for _ in range(3)) + (255,)
    bottom = tuple(c - 40 for c in top[:3]) + (255,)
    r = Raster(W, H)
    for y in range(H):
        c = list(mix(top, bottom, y / H))
        for x in range(W):
            r.px[y * W + x] = list(c)
    r.rect(0, 150, W, H, (190, 180, 165, 255))  # the floor
    return r


def box(r, x0, y0, x1, y1, colour):
    r.rect(x0, y0, x1, y1, colour)
    r.rect(x0, y1 - 3, x1, y1, mix(colour, (0, 0, 0, 255), 0.3))  # a shade along the lower edge


def disc(r, cx, cy, radius, colour):
    r.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2, lambda x, y: colour,
            box=(cx - radius - 1, cy - radius - 1, cx + radius + 2, cy + radius + 2), samples=2)


def draw_model(kind, rng):
    r = backdrop(rng)
    c = (rng.randint(60, 200), rng.randint(50, 160), rng.randint(40, 140), 255)
    dark = mix(c, (0, 0, 0, 255), 0.45)
    if kind == "沙发":
        box(r, 40, 70, 216, 115, c)
        box(r, 30, 95, 226, 140, c)
        box(r, 30, 80, 52, 140, dark)
        box(r, 204, 80, 226, 140, dark)
        r.rect(40, 140, 48, 152, dark)
        r.rect(208, 140, 216, 152, dark)
    elif kind in ("茶几", "餐桌"):
        top = 95 if kind == "茶几" else 80
        box(r, 36, top, 220, top + 10, c)
        for x in (48, 200):
            r.rect(x, top + 10, x + 8, 152, dark)
    elif kind == "床":
        box(r, 30, 60, 60, 150, dark)
        box(r, 60, 100, 226, 135, c)
        box(r, 70, 90, 120, 104, (245, 245, 240, 255))
        r.rect(60, 135, 226, 150, dark)
    elif kind == "衣柜":
        box(r, 70, 30, 186, 150, c)
        r.rect(127, 34, 129, 146, dark)
        r.rect(118, 85, 122, 100, (230, 200, 120, 255))
        r.rect(134, 85, 138, 100, (230, 200, 120, 255))
    elif kind == "吊灯":
        r.rect(127, 0, 129, 50, dark)
        r.shape(lambda x, y: 50 <= y <= 95 and abs(x - 128) <= (y - 50) * 1.2 + 8, lambda x, y: c,
                box=(60, 50, 200, 96), samples=2)
        disc(r, 128, 100, 10, (255, 240, 170, 255))
    elif kind == "台灯":
        r.rect(110, 140, 146, 150, dark)
        r.rect(126, 85, 130, 140, dark)
        r.shape(lambda x, y: 45 <= y <= 88 and abs(x - 128) <= 18 + (y - 45) * 0.6, lambda x, y: c,
                box=(80, 45, 180, 89), samples=2)
    else:  # 餐椅
        box(r, 95, 40, 161, 100, c)
        box(r, 90, 100, 166, 112, c)
        for x in (94, 156):
            r.rect(x, 112, x + 6, 152, dark)
    return r


def draw_material(kind, rng):
    r = Raster(W, H)
    base = {"木纹": (170, 115, 60), "大理石": (225, 225, 220), "布艺": (120, 140, 170), "金属": (160, 165, 175)}[kind]
    phase, scale = rng.random() * 6.28, rng.uniform(0.04, 0.09)
    for y in range(H):
        for x in range(W):
            if kind == "木纹":
                t = 0.5 + 0.5 * math.sin(y * scale * 3 + math.sin(x * 0.02 + phase) * 4)
            elif kind == "大理石":
                t = 0.5 + 0.5 * math.sin((x + y) * scale + math.sin(y * 0.05 + phase) * 3 + math.sin(x * 0.03) * 2)
                t = t ** 8
            elif kind == "布艺":
                t = 0.3 * ((x // 4 + y // 4) % 2) + 0.1 * math.sin(x * 1.3 + phase)
            else:
                t = 0.3 + 0.4 * (x / W) + 0.1 * math.sin(y * 0.8 + phase)
            shade = 0.75 + 0.25 * t if kind != "大理石" else 1 - 0.35 * t
            r.px[y * W + x] = [max(0, min(255, round(c * shade))) for c in base] + [255]
    return r


def main(folder):
    rng = random.Random(20261214)
    root = os.path.join(os.path.abspath(folder), "demo")
    win = "Z:" + root.replace("/", "\\")
    today = datetime.date.today()
    day = lambda back: (today - datetime.timedelta(days=back)).strftime("%Y/%m/%d")
    rows = []

    def entry(name, type_, style, keywords, picture, model_place, named_file, material):
        n = len(rows) + 1
        used = "" if rng.random() < 0.3 else day(rng.choice([0, 1, 2, 5, 9, 14, 25, 40]))
        row = [str(n), name, type_, style, rng.choice(COMPLEXITY), "0", "0", str(rng.randint(0, 10)),
               day(rng.randint(30, 400)), day(rng.randint(400, 1500)), rng.choice(["9", "10", "2012"]),
               "0", "0", "0", "0", keywords, picture, model_place, "", "", "", used,
               "1" if rng.random() < 0.25 else "0", "1" if rng.random() < 0.3 else "0",
               "1" if material else "0", "1" if named_file else "0", "0", "0", "0", "0", "0"]
        rows.append("\t".join(row))

    for place, kind, count, type_, keywords in MODELS:
        for i in range(1, count + 1):
            name = "%s%02d" % (kind, i)
            here = os.path.join(root, place, name)
            os.makedirs(here, exist_ok=True)
            picture = os.path.join(here, name + ".png")
            if not os.path.exists(picture):
                draw_model(kind, random.Random(name)).save(picture)  # the same picture every time
            with open(os.path.join(here, name + ".max"), "wb") as f:
                f.write(("Sorvane demo model %s\n" % name).encode("utf-8"))
            style = rng.choice(STYLES)
            named_file = i % 4 == 0  # the model place names the model file itself
            wdir = win + "\\" + place + "\\" + name
            entry(name, type_, style, keywords + " " + style, wdir + "\\" + name + ".png",
                  wdir + "\\" + name + ".max" if named_file else wdir, named_file, False)
    for kind, count in MATERIALS:
        here = os.path.join(root, "材质")
        os.makedirs(here, exist_ok=True)
        for i in range(1, count + 1):
            name = "%s%02d" % (kind, i)
            picture = os.path.join(here, name + ".png")
            if not os.path.exists(picture):
                draw_material(kind, random.Random(name)).save(picture)
            wpic = win + "\\材质\\" + name + ".png"
            entry(name, "木材" if kind == "木纹" else kind, "材质", kind + " 材质", wpic, wpic, False, True)
    rows.append(win + "\\客厅")
    rows.append(win + "\\材质")
    with open(os.path.join(root, "catalogue.tsv"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
