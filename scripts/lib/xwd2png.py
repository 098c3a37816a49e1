#!/usr/bin/env python3
"""Converts an X window dump (xwd, 24/32-bit TrueColor) into a PNG: xwd2png.py IN OUT [X Y W H]."""
import struct
import sys
import zlib

data = open(sys.argv[1], 'rb').read()
header = struct.unpack('>25I', data[:100])
header_size, width, height = header[0], header[4], header[5]
bytes_per_line, colour_count = header[12], header[19]
start = header_size + colour_count * 12
x0, y0, w, h = 0, 0, width, height
if len(sys.argv) == 7:
    x0, y0, w, h = (int(v) for v in sys.argv[3:7])
rows = []
for y in range(y0, y0 + h):
    line = data[start + y * bytes_per_line + x0 * 4:start + y * bytes_per_line + (x0 + w) * 4]
    pixels = bytearray(w * 3)
    pixels[0::3] = line[2::4]
    pixels[1::3] = line[1::4]
    pixels[2::3] = line[0::4]
    rows.append(b'\x00' + bytes(pixels))


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)


png = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
       chunk(b'IDAT', zlib.compress(b''.join(rows), 9)) + chunk(b'IEND', b''))
open(sys.argv[2], 'wb').write(png)
