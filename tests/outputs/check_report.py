# Checks of the report page that need geometry or pixels, with the standard
# library alone:
#   labels PAGE.html         every ring label of every wind rose against
#                            every petal of its rose: prints the roses, the
#                            labels and the labels a petal reaches into
#   sections SHOT.png JSON   per section of the page (its box in the JSON
#                            that the probe page wrote, in CSS pixels, and
#                            the screenshot's scale), the colours and the
#                            share of inked pixels in its part of the shot
#   pages PNG...             the same for each printed page
import json
import math
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, __file__.rsplit("/", 1)[0])
from check_png import decode  # noqa: E402

SVG = "{http://www.w3.org/2000/svg}"
NUMBER = r"-?\d+(?:\.\d+)?"


def petal(d):
    """Centre-free description of a wedge path: its four corners."""
    point = r"(%s),(%s)" % (NUMBER, NUMBER)
    arc = r"A%s,%s 0 0 [01] " % (NUMBER, NUMBER)
    found = re.fullmatch(r"M%s %s%s L%s %s%s Z" % (point, arc, point, point, arc, point), d)
    if not found:
        raise SystemExit("not a petal: " + d)
    v = list(map(float, found.groups()))
    return [(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])]


def inside_wedge(x, y, cx, cy, inner, outer, start, end):
    r = math.hypot(x - cx, y - cy)
    if r < inner - 0.01 or r > outer + 0.01:
        return False
    angle = math.degrees(math.atan2(x - cx, cy - y)) % 360
    span = (end - start) % 360
    return (angle - start) % 360 <= span + 1e-6


def label_box(text, x, y, size):
    # DejaVu Sans: digits and the point are about 0.64 and 0.32 em, the
    # percent sign 0.95 em, the space 0.32 em; the white halo adds 1.5.
    width = sum(0.32 if c in ". " else 0.95 if c == "%" else 0.64 for c in text) * size
    return (x - width / 2 - 1.5, y - 0.75 * size - 1.5, x + width / 2 + 1.5, y + 0.22 * size + 1.5)


def labels(path):
    text = open(path, encoding="utf-8").read()
    roses = labelled = touched = 0
    for piece in re.findall(r"<svg\b.*?</svg>", text, flags=re.S):
        root = ET.fromstring(piece)
        for group in root.iter(SVG + "g"):
            if group.get("class") != "rose":
                continue
            roses += 1
            centre = [c for c in group.iter(SVG + "circle") if c.get("fill") == "#ffffff"]
            cx, cy = float(centre[0].get("cx")), float(centre[0].get("cy"))
            wedges = []
            for p in group.iter(SVG + "path"):
                (ox1, oy1), (ox2, oy2), (ix2, iy2), (ix1, iy1) = petal(p.get("d"))
                outer = math.hypot(ox1 - cx, oy1 - cy)
                inner = math.hypot(ix1 - cx, iy1 - cy)
                start = math.degrees(math.atan2(ox1 - cx, cy - oy1)) % 360
                end = math.degrees(math.atan2(ox2 - cx, cy - oy2)) % 360
                wedges.append((inner, outer, start, end))
            for t in group.iter(SVG + "text"):
                if t.get("class") != "ring":
                    continue
                labelled += 1
                left, top, right, bottom = label_box(t.text, float(t.get("x")), float(t.get("y")),
                                                     float(t.get("font-size")))
                hit = False
                for i in range(21):
                    for j in range(9):
                        x = left + (right - left) * i / 20
                        y = top + (bottom - top) * j / 8
                        if any(inside_wedge(x, y, cx, cy, *w) for w in wedges):
                            hit = True
                # A petal's corner inside the box, for a petal thinner than the grid.
                for inner, outer, start, end in wedges:
                    for r in (inner, outer):
                        for a in (start, end):
                            x = cx + r * math.sin(math.radians(a))
                            y = cy - r * math.cos(math.radians(a))
                            hit = hit or (left <= x <= right and top <= y <= bottom)
                if hit:
                    touched += 1
                    print("touched %s at %s,%s" % (t.text, t.get("x"), t.get("y")))
    print("roses %d labels %d touched %d" % (roses, labelled, touched))


def ink(rows, x0, y0, x1, y1):
    colours = set()
    inked = samples = 0
    for y in range(max(0, y0), min(len(rows), y1), 2):
        row = rows[y]
        for x in range(max(0, x0), min(len(row) // 3, x1), 2):
            pixel = row[3 * x:3 * x + 3]
            colours.add(pixel)
            samples += 1
            inked += min(pixel) < 200
    return len(colours), inked / samples if samples else 0.0


def sections(shot, geometry):
    width, height, rows = decode(shot)
    boxes = json.load(open(geometry))
    scale = width / boxes["width"]
    print("size %dx%d scale %.3f" % (width, height, scale))
    for name, (left, top, w, h) in boxes["sections"].items():
        colours, inked = ink(rows, int(left * scale), int(top * scale), int((left + w) * scale),
                             int((top + h) * scale))
        print("section %s colours %d inked %.4f" % (name, colours, inked))


def pages(paths):
    for path in paths:
        width, height, rows = decode(path)
        colours, inked = ink(rows, 0, 0, width, height)
        print("page %s size %dx%d colours %d inked %.4f" % (path.rsplit("/", 1)[-1], width, height, colours, inked))


if sys.argv[1] == "labels":
    labels(sys.argv[2])
elif sys.argv[1] == "sections":
    sections(sys.argv[2], sys.argv[3])
elif sys.argv[1] == "pages":
    pages(sys.argv[2:])
else:
    raise SystemExit("labels, sections or pages")
