#!/usr/bin/env python3
"""Pictures of the real window for the window tests: reads X window dumps
(xwd) and the program's PNG snapshots, and answers questions about them.

  screen_pixels.py size PICTURE
      prints WIDTHxHEIGHT
  screen_pixels.py box AFTER BEFORE...
      prints LEFT TOP RIGHT BOTTOM of the pixels of AFTER that differ from
      every BEFORE picture (of the same size): the box a dialog took, with a
      caret that blinked between the BEFORE pictures left out; or "none"
  screen_pixels.py sharpness PICTURE ZOOM LEFT TOP RIGHT BOTTOM
      prints the share (0..1) of ZOOM x ZOOM squares of the area, on the grid
      of the logical pixels, whose raster pixels are not all one colour
      among the squares that are not plain background: 0 for a picture whose
      every logical pixel was made a square, well above 0 for text drawn at
      the raster's resolution
  screen_pixels.py layout SMALL LARGE ZOOM
      prints the share of logical pixels of SMALL (a picture at scale 1) whose
      square in LARGE has that pixel's colour in its top-left raster pixel
  screen_pixels.py same A B
      prints the share of pixels that are equal in two pictures of one size
"""

import struct
import sys
import zlib


class Picture:
    def __init__(self, width, height, rows):
        self.width = width
        self.height = height
        self.rows = rows  # rows[y][x] = 0xRRGGBB

    def at(self, x, y):
        return self.rows[y][x]


def read_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, _version, _format, _depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolours = fields[19]
    if bits_per_pixel != 32:
        raise SystemExit("xwd: %d bits a pixel is not handled" % bits_per_pixel)
    start = header_size + ncolours * 12
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * 4]
        words = struct.unpack(order + "%dI" % width, line)
        rows.append([(((w & red_mask) >> rs) << 16) | (((w & green_mask) >> gs) << 8) |
                     ((w & blue_mask) >> bs) for w in words])
    return Picture(width, height, rows)


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour != 2:
                raise SystemExit("only 8-bit RGB pictures are handled")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 3
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([(line[x * 3] << 16) | (line[x * 3 + 1] << 8) | line[x * 3 + 2]
                     for x in range(width)])
        previous = line
    return Picture(width, height, rows)


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    return read_png(data) if data[:4] == b"\x89PNG" else read_xwd(data)


def main(argv):
    what = argv[1]
    if what == "size":
        p = read(argv[2])
        print("%dx%d" % (p.width, p.height))
    elif what == "box":
        after, befores = read(argv[2]), [read(path) for path in argv[3:]]
        if any((b.width, b.height) != (after.width, after.height) for b in befores):
            raise SystemExit("the pictures differ in size")
        box = None
        for y in range(after.height):
            row = after.rows[y]
            if any(b.rows[y] == row for b in befores):
                continue
            xs = [x for x in range(after.width) if all(b.rows[y][x] != row[x] for b in befores)]
            if not xs:
                continue
            l, r = xs[0], xs[-1] + 1
            box = [l, y, r, y + 1] if box is None else [
                min(box[0], l), box[1], max(box[2], r), y + 1]
        print("none" if box is None else "%d %d %d %d" % tuple(box))
    elif what == "sharpness":
        p, z = read(argv[2]), int(argv[3])
        left, top, right, bottom = (int(v) for v in argv[4:8])
        mixed = inked = 0
        background = p.at(left, top)
        for y in range(top - top % z, bottom - z + 1, z):
            for x in range(left - left % z, right - z + 1, z):
                square = {p.rows[y + j][x + i] for j in range(z) for i in range(z)}
                if square == {background}:
                    continue
                inked += 1
                mixed += len(square) > 1
        print("%.3f" % (mixed / inked if inked else 0.0))
    elif what == "layout":
        small, large, z = read(argv[2]), read(argv[3]), int(argv[4])
        equal = total = 0
        for y in range(min(small.height, large.height // z)):
            for x in range(min(small.width, large.width // z)):
                total += 1
                equal += small.rows[y][x] == large.rows[y * z][x * z]
        print("%.3f" % (equal / total if total else 0.0))
    elif what == "same":
        a, b = read(argv[2]), read(argv[3])
        if (a.width, a.height) != (b.width, b.height):
            print("0.000")
            return
        equal = sum(1 for y in range(a.height) for x in range(a.width)
                    if a.rows[y][x] == b.rows[y][x])
        print("%.3f" % (equal / (a.width * a.height)))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
