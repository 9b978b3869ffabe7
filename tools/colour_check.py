#!/usr/bin/env python3
"""Counts the colours of a PNG screenshot: how many distinct colours it holds and the share of the
most common one. Exits non-zero when it holds fewer than --min-colours or one colour covers more
than --max-share of the picture.

    python3 tools/colour_check.py docs/screenshots/level0_fight.png --min-colours 8000 --max-share 0.30
"""
import argparse
import struct
import sys
import zlib
from collections import Counter


def read_png(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError(path + ' is not a PNG file')
    pos, idat, width, height, channels = 8, b'', 0, 0, 0
    while pos < len(data):
        size, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b'IHDR':
            width, height, depth, ctype, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or interlace != 0 or ctype not in (2, 6):
                raise ValueError(path + ': only 8-bit RGB or RGBA, not interlaced')
            channels = 3 if ctype == 2 else 4
        elif kind == b'IDAT':
            idat += body
        pos += 12 + size
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('png')
    ap.add_argument('--min-colours', type=int, default=8000)
    ap.add_argument('--max-share', type=float, default=0.30)
    args = ap.parse_args()
    try:
        width, height, channels, rows = read_png(args.png)
    except (OSError, ValueError, zlib.error) as e:
        print('colour check: ' + str(e), file=sys.stderr)
        return 2
    counts = Counter()
    for line in rows:
        counts.update(line[i:i + 3] for i in range(0, len(line), channels))
    total = width * height
    colour, top = counts.most_common(1)[0]
    share = top / total
    ok = len(counts) >= args.min_colours and share <= args.max_share
    print('%s: %dx%d, %d distinct colours, most common #%02X%02X%02X covers %.1f %% -> %s' %
          (args.png, width, height, len(counts), colour[0], colour[1], colour[2], share * 100,
           'pass' if ok else 'FAIL (want at least %d colours and at most %.0f %%)' %
           (args.min_colours, args.max_share * 100)))
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
