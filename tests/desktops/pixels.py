#!/usr/bin/python3
# Looks at screenshots, through ImageMagick's raw output.
#   pixels.py find IMAGE RRGGBB X Y W H   box "X Y W H" of the pixels of that
#                                          colour inside the rectangle
#   pixels.py diff IMAGE1 IMAGE2 [X Y W H] box "X Y W H" of the pixels that differ
#                                          (inside the rectangle)
# Prints nothing and exits 1 when there are none.
import os
import subprocess
import sys


def load(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                          check=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return w, h, raw


def box(points):
    if not points:
        sys.exit(1)
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    print(min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)


def main():
    if sys.argv[1] == "find":
        w, h, raw = load(sys.argv[2])
        colour = bytes.fromhex(sys.argv[3])
        x0, y0, rw, rh = map(int, sys.argv[4:8])
        found = []
        for y in range(max(0, y0), min(h, y0 + rh)):
            row = raw[y * w * 3:(y + 1) * w * 3]
            for x in range(max(0, x0), min(w, x0 + rw)):
                if row[x * 3:x * 3 + 3] == colour:
                    found.append((x, y))
        box(found)
    elif sys.argv[1] == "diff":
        w, h, a = load(sys.argv[2])
        w2, h2, b = load(sys.argv[3])
        if (w, h) != (w2, h2):
            sys.exit(2)
        x0, y0, rw, rh = map(int, sys.argv[4:8]) if len(sys.argv) > 4 else (0, 0, w, h)
        x0, x1 = max(0, x0), min(w, x0 + rw)
        found = []
        for y in range(max(0, y0), min(h, y0 + rh)):
            ra = a[(y * w + x0) * 3:(y * w + x1) * 3]
            rb = b[(y * w + x0) * 3:(y * w + x1) * 3]
            if ra == rb:
                continue
            # The first and the last byte that differ, found in C.
            first = len(os.path.commonprefix([ra, rb]))
            last = len(ra) - len(os.path.commonprefix([ra[::-1], rb[::-1]])) - 1
            found += [(x0 + first // 3, y), (x0 + last // 3, y)]
        box(found)


main()
