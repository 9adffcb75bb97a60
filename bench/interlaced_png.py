#!/usr/bin/python3
"""A 16384 x 16384 PNG of 16-bit RGBA samples, Adam7-interlaced, for the fit's memory bound: libpng
must hold every pass of it at its own depth (2 GiB), so fix refuses it by name, before taking the
memory. Each row is a pattern of 256 pixels, the same on every row, so zlib's window finds it and
the file stays small (10.4 MiB).

Usage: bench/interlaced_png.py OUT.png
"""
import struct
import sys
import zlib

WIDTH = HEIGHT = 16384
# Adam7: each pass's first column and row, and its steps across and down.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
          (0, 1, 1, 2)]


def chunk(tag, data):
    return (struct.pack(">I", len(data)) + tag + data +
            struct.pack(">I", zlib.crc32(tag + data) & 0xffffffff))


def pixel(x):
    v = (x % 256) * 257
    return struct.pack(">HHHH", v, 65535 - v, (v * 7) & 0xffff, 65535)


def main():
    full = b"".join(pixel(x) for x in range(WIDTH))
    deflate = zlib.compressobj(6)
    idat = []
    for x0, y0, dx, dy in PASSES:
        row = b"\x00" + b"".join(full[8 * x:8 * x + 8] for x in range(x0, WIDTH, dx))
        for _ in range(len(range(y0, HEIGHT, dy))):
            idat.append(deflate.compress(row))
    idat.append(deflate.flush())
    data = b"".join(idat)
    with open(sys.argv[1], "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 16, 6, 0, 0, 1)))
        for at in range(0, len(data), 1 << 20):
            out.write(chunk(b"IDAT", data[at:at + (1 << 20)]))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
