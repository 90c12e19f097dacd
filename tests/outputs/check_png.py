# Decodes a PNG screenshot with the standard library alone and prints its
# size, how many colours it holds and the share of pixels that are not
# near-white: a blank page has one colour and no such pixels.
import struct
import sys
import zlib


def decode(path):
    """The width, height and rows (RGB bytes, 3 a pixel) of an 8-bit PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG")
    at = 8
    idat = b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or colour not in (2, 6):
        raise SystemExit("unexpected PNG kind %d/%d" % (depth, colour))
    channels = 3 if colour == 2 else 4
    stride = width * channels
    raw = zlib.decompress(idat)
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, row = line[0], bytearray(line[1:])
        if kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, previous))
        elif kind != 0:
            for i in range(stride):
                left = row[i - channels] if i >= channels else 0
                up = previous[i]
                corner = previous[i - channels] if i >= channels else 0
                if kind == 1:
                    row[i] = (row[i] + left) & 255
                elif kind == 3:
                    row[i] = (row[i] + (left + up) // 2) & 255
                elif kind == 4:
                    p = left + up - corner
                    pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                    row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        previous = row
        if channels == 4:
            rows.append(bytes(b for i, b in enumerate(row) if i % 4 != 3))
        else:
            rows.append(bytes(row))
    return width, height, rows


if __name__ == "__main__":
    width, height, rows = decode(sys.argv[1])
    colours = set()
    inked = 0
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 2):
            pixel = row[3 * x:3 * x + 3]
            colours.add(pixel)
            if min(pixel) < 200:
                inked += 1
    samples = ((height + 3) // 4) * ((width + 1) // 2)
    print("size %dx%d colours %d inked %.4f" % (width, height, len(colours), inked / samples))
