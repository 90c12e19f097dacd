# Parses every SVG given with an XML parser; for an HTML page, each inline
# <svg> element. Prints per picture its root, petals (paths), rectangles and
# the text of elements with class "calm".
import re
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def report(name, root):
    if root.tag != SVG + "svg":
        raise SystemExit("%s: root is %s, not svg" % (name, root.tag))
    paths = len(root.findall(".//" + SVG + "path"))
    rects = len(root.findall(".//" + SVG + "rect"))
    calms = [t.text for t in root.iter(SVG + "text") if t.get("class") == "calm"]
    print("%s paths=%d rects=%d calm=%s" % (name, paths, rects, "|".join(calms)))


for path in sys.argv[1:]:
    text = open(path, encoding="utf-8").read()
    if path.endswith(".html"):
        pieces = re.findall(r"<svg\b.*?</svg>", text, flags=re.S)
        if not pieces:
            raise SystemExit(path + ": no svg")
        for i, piece in enumerate(pieces):
            report("%s#%d" % (path, i), ET.fromstring(piece))
    else:
        report(path, ET.parse(path).getroot())
