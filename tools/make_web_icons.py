#!/usr/bin/env python3
"""Draws the web app's icons into web/site/: the robot's head with its visor lit, on the night-blue
tile of the menu, at the sizes a phone asks for when the game is added to its home screen. The
shapes keep to the middle 80 %, so a launcher that cuts the tile to a circle keeps all of them.

    python3 tools/make_web_icons.py [OUTPUT_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sprites import BLUE, CYAN, GUNMETAL, ORANGE, STEEL, ZENITH, Canvas, hexc  # noqa: E402

SIZES = (192, 512)


def icon(size, path):
    c = Canvas(size, size)
    s = size / 512
    c.vgradient(ZENITH, hexc('#0B1020'))
    c.glow(256 * s, 250 * s, 230 * s, (0.36, 0.95, 1, 0.35))
    # The antenna and its orange tip.
    c.line(256 * s, 150 * s, 256 * s, 96 * s, 14 * s, STEEL)
    c.circle(256 * s, 90 * s, 20 * s, ORANGE)
    # Ears, then the head.
    for side in (-1, 1):
        x = 256 + side * 150
        c.box((x - 26) * s, 220 * s, (x + 26) * s, 330 * s, GUNMETAL, radius=14 * s)
    c.box(120 * s, 150 * s, 392 * s, 400 * s, STEEL, radius=56 * s)
    c.box(120 * s, 330 * s, 392 * s, 400 * s, hexc('#C8CED8'), radius=40 * s)
    # The visor, lit across.
    c.box(150 * s, 205 * s, 362 * s, 300 * s, hexc('#141A26'), radius=36 * s)
    c.glow(256 * s, 252 * s, 120 * s, (0.36, 0.95, 1, 0.5))
    c.box(175 * s, 238 * s, 337 * s, 266 * s, CYAN, radius=14 * s)
    # The mouth grille.
    for i in range(4):
        x = 196 + i * 40
        c.box(x * s, 350 * s, (x + 22) * s, 372 * s, BLUE, radius=6 * s)
    c.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'web', 'site')
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        icon(size, os.path.join(out, 'icon-%d.png' % size))


if __name__ == '__main__':
    main()
