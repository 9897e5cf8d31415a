#!/usr/bin/env python3
"""Converts a 24- or 32-bit uncompressed BMP (bottom-up or top-down) into an
RGB PNG with the standard library only (zlib): each row gets the PNG filter
that leaves it smallest.

    bmp2png.py IN.bmp OUT.png
"""
import struct
import sys
import zlib


def read_bmp(path):
    """The picture's width, height and R, G, B rows from the top."""
    with open(path, "rb") as f:
        data = f.read()
    if len(data) < 54 or data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bpp, compression = struct.unpack_from("<HI", data, 28)
    if bpp not in (24, 32) or compression not in (0, 3) or width <= 0 or height == 0:
        raise ValueError(f"{path}: {bpp} bits per pixel, compression {compression}: not supported")
    top_down = height < 0
    height = abs(height)
    step = bpp // 8
    stride = (width * step + 3) & ~3
    if offset + stride * height > len(data):
        raise ValueError(f"{path}: truncated")
    rows = []
    for y in range(height):
        src = y if top_down else height - 1 - y
        line = data[offset + src * stride: offset + src * stride + width * step]
        row = bytearray(width * 3)
        row[0::3] = line[2::step]
        row[1::3] = line[1::step]
        row[2::3] = line[0::step]
        rows.append(bytes(row))
    return width, height, rows


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filtered(row, prev, bpp=3):
    """The row under each of the five filters."""
    n = len(row)
    sub = bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 255 for i in range(n))
    up = bytes((row[i] - prev[i]) & 255 for i in range(n))
    avg = bytes((row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 255 for i in range(n))
    paeth = bytes((row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i], prev[i - bpp] if i >= bpp else 0)) & 255
                  for i in range(n))
    return [row, sub, up, avg, paeth]


def _cost(line):
    return sum(b if b < 128 else 256 - b for b in line)


def png_bytes(width, height, rows):
    raw = bytearray()
    prev = bytes(width * 3)
    for row in rows:
        choices = _filtered(row, prev)
        kind = min(range(5), key=lambda k: _cost(choices[k]))
        raw.append(kind)
        raw += choices[kind]
        prev = row

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def convert(bmp_path, png_path):
    width, height, rows = read_bmp(bmp_path)
    with open(png_path, "wb") as f:
        f.write(png_bytes(width, height, rows))
    return width, height


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: bmp2png.py IN.bmp OUT.png")
    try:
        convert(sys.argv[1], sys.argv[2])
    except (OSError, ValueError) as e:
        sys.exit(str(e))
