#!/usr/bin/env python3
"""Draws the game's UI pictures into assets/sprites/: the three promotion tiles, the loading-screen backdrop,
the coin, the enemy-kind icons, the missile icon, the hit marker and the damage vignette.

Every picture is built from distance-field shapes (circles, rounded boxes, capsules, triangles), so
edges are smooth and anyone can change a shape and run this again:

    python3 tools/make_sprites.py [OUTPUT_DIR]
"""
import math
import os
import random
import struct
import sys
import zlib


def hexc(h, a=1.0):
    h = h.lstrip('#')
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, c, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        a = c[3] * min(cover, 1.0)
        p = self.px[y * self.w + x]
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (c[i] * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def shade(self, fn, box=None):
        """fn(x, y) -> (color, cover) per pixel centre, over the box (x0, y0, x1, y1)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                r = fn(x + 0.5, y + 0.5)
                if r:
                    self.blend(x, y, r[0], r[1])

    def sdf(self, dist, box, color, soft=1.0):
        def f(x, y):
            d = dist(x, y)
            return (color(x, y) if callable(color) else color, 0.5 - d / soft)
        self.shade(f, (box[0] - soft - 1, box[1] - soft - 1, box[2] + soft + 1, box[3] + soft + 1))

    def circle(self, cx, cy, r, color, soft=1.0):
        self.sdf(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r), color, soft)

    def ring(self, cx, cy, r, width, color, soft=1.0):
        self.sdf(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2,
                 (cx - r - width, cy - r - width, cx + r + width, cy + r + width), color, soft)

    def box(self, x0, y0, x1, y1, color, radius=0.0, soft=1.0, angle=0.0):
        cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
        ca, sa = math.cos(angle), math.sin(angle)

        def d(x, y):
            lx, ly = x - cx, y - cy
            lx, ly = lx * ca + ly * sa, -lx * sa + ly * ca
            qx, qy = abs(lx) - hx + radius, abs(ly) - hy + radius
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        reach = math.hypot(hx, hy)
        self.sdf(d, (cx - reach, cy - reach, cx + reach, cy + reach), color, soft)

    def line(self, ax, ay, bx, by, width, color, soft=1.0):
        def d(x, y):
            px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / max(vx * vx + vy * vy, 1e-9)))
            return math.hypot(px - vx * t, py - vy * t) - width / 2
        self.sdf(d, (min(ax, bx) - width, min(ay, by) - width, max(ax, bx) + width, max(ay, by) + width),
                 color, soft)

    def poly(self, pts, color, soft=1.0):
        def d(x, y):
            best, inside = 1e9, False
            n = len(pts)
            for i in range(n):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % n]
                px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
                t = max(0.0, min(1.0, (px * vx + py * vy) / max(vx * vx + vy * vy, 1e-9)))
                best = min(best, math.hypot(px - vx * t, py - vy * t))
                if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                    inside = not inside
            return -best if inside else best
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.sdf(d, (min(xs), min(ys), max(xs), max(ys)), color, soft)

    def vgradient(self, top, bottom, y0=0, y1=None):
        y1 = self.h if y1 is None else y1
        self.shade(lambda x, y: (mix(top, bottom, max(0, min(1, (y - y0) / max(y1 - y0, 1)))), 1.0),
                   (0, y0, self.w, y1))

    def glow(self, cx, cy, r, color):
        self.shade(lambda x, y: (color, color[3] * max(0.0, 1 - math.hypot(x - cx, y - cy) / r) ** 2),
                   (cx - r, cy - r, cx + r, cy + r))

    def save(self, path):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw.extend(int(max(0, min(1, v)) * 255 + 0.5) for v in p)

        def chunk(kind, data):
            return (struct.pack('>I', len(data)) + kind + data +
                    struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
        png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b'')
        with open(path, 'wb') as f:
            f.write(png)


# The palette of the game's art direction.
STEEL, BLUE, CYAN = hexc('#E8ECF2'), hexc('#2F7BFF'), hexc('#5CF2FF')
GUNMETAL, ORANGE, RED, GOLD = hexc('#3A3F4B'), hexc('#FF7A1A'), hexc('#FF3040'), hexc('#E0B040')
HORIZON, ZENITH = hexc('#F2B27A'), hexc('#2C3E73')
PANEL, COIN = hexc('#141A26'), hexc('#F5C542')


def skyline(c, base_y, seed, count, hmin, hmax, color, windows=None):
    rnd = random.Random(seed)
    x = -10
    while x < c.w:
        w = rnd.uniform(c.w / count * 0.6, c.w / count * 1.4)
        h = rnd.uniform(hmin, hmax)
        c.box(x, base_y - h, x + w - 2, base_y + 2, color, soft=0.8)
        if windows:
            for wy in range(int(base_y - h + 6), int(base_y - 6), 9):
                for wx in range(int(x + 4), int(x + w - 8), 8):
                    if rnd.random() < 0.35:
                        c.box(wx, wy, wx + 4, wy + 5, windows, soft=0.6)
        x += w


def promo_drone_harbor(path):
    c = Canvas(256, 256)
    c.vgradient(ZENITH, HORIZON, 0, 150)
    c.glow(180, 140, 90, (1, 0.8, 0.5, 0.5))
    c.circle(180, 138, 16, (1, 0.92, 0.7, 1))
    skyline(c, 150, 3, 9, 12, 48, hexc('#3B3550'), (1, 0.8, 0.45, 0.9))
    c.box(30, 70, 36, 150, hexc('#2A2840'))  # a crane
    c.line(33, 72, 110, 72, 5, hexc('#2A2840'))
    c.line(100, 72, 100, 110, 1.5, hexc('#2A2840'))
    c.vgradient(hexc('#2E4A78'), hexc('#10182C'), 150, 256)
    rnd = random.Random(5)
    for _ in range(60):  # the sun's glitter on the water
        x, y = rnd.uniform(140, 220), rnd.uniform(155, 250)
        c.box(x, y, x + rnd.uniform(4, 14), y + 1.5, (1, 0.8, 0.5, 0.6 * (1 - (y - 150) / 110)), soft=0.7)
    # the drone: a disc with four rotor rings and a cyan ring light
    cx, cy = 100, 175
    for dx, dy in ((-34, -12), (34, -12), (-24, 8), (24, 8)):
        c.ring(cx + dx, cy + dy, 14, 3, STEEL)
        c.line(cx, cy, cx + dx, cy + dy, 4, hexc('#C8CED8'))
    c.glow(cx, cy + 8, 50, (0.36, 0.95, 1, 0.55))
    c.box(cx - 26, cy - 10, cx + 26, cy + 6, STEEL, radius=8)
    c.box(cx - 20, cy + 3, cx + 20, cy + 8, CYAN, radius=3)
    c.box(cx - 10, cy - 6, cx + 10, cy - 1, BLUE, radius=2)
    c.box(0, 214, 256, 256, (0.04, 0.06, 0.1, 0.55))
    c.save(path)


def promo_gate_runner(path):
    c = Canvas(256, 256)
    c.vgradient(hexc('#0B1024'), hexc('#2A1446'))
    rnd = random.Random(9)
    for _ in range(50):
        c.circle(rnd.uniform(0, 256), rnd.uniform(0, 140), rnd.uniform(0.4, 1.2), (1, 1, 1, rnd.uniform(0.3, 0.9)))
    # a floor grid running to the horizon
    for i in range(-8, 9):
        c.line(128 + i * 6, 140, 128 + i * 60, 256, 1.5, (0.36, 0.95, 1, 0.5))
    for k in range(8):
        y = 140 + (k / 8) ** 2 * 116
        c.line(0, y, 256, y, 1.2, (0.36, 0.95, 1, 0.35 + k * 0.05))
    # gates shrinking into the distance, the nearest lit orange
    for i, s in enumerate((1.0, 0.62, 0.4, 0.26)):
        w, h = 170 * s, 120 * s
        cx, cy = 128 + (i - 1) * 14 * s, 150 - h * 0.55
        col = ORANGE if i == 0 else CYAN
        c.glow(cx, cy, w * 0.75, (col[0], col[1], col[2], 0.25))
        c.box(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, col, radius=10 * s, soft=1.0)
        c.box(cx - w / 2 + 6 * s, cy - h / 2 + 6 * s, cx + w / 2 - 6 * s, cy + h / 2 - 6 * s,
              (0.08, 0.05, 0.16, 0.9), radius=6 * s)
    # the racer: a small flyer with a cyan trail
    c.line(60, 230, 122, 175, 6, (0.36, 0.95, 1, 0.5))
    c.circle(126, 172, 9, STEEL)
    c.circle(126, 172, 4, BLUE)
    c.save(path)


def promo_mech_orchard(path):
    c = Canvas(256, 256)
    c.vgradient(hexc('#6FA8DC'), hexc('#F6D7A7'), 0, 150)
    c.circle(60, 60, 22, (1, 0.97, 0.85, 1))
    c.glow(60, 60, 60, (1, 0.95, 0.7, 0.35))
    c.circle(40, 260, 140, hexc('#5B9A58'))
    c.circle(230, 280, 160, hexc('#4C8A4E'))
    c.box(0, 190, 256, 256, hexc('#3E7D4A'))
    rnd = random.Random(4)
    for tx, ty, s in ((30, 170, 1.0), (90, 150, 0.8), (200, 160, 0.9), (240, 190, 1.1), (150, 140, 0.6)):
        c.box(tx - 4 * s, ty, tx + 4 * s, ty + 40 * s, hexc('#6B4A2E'))
        c.circle(tx, ty - 6 * s, 26 * s, hexc('#2F6B3A'))
        c.circle(tx - 10 * s, ty + 2 * s, 18 * s, hexc('#3A7D44'))
        for _ in range(6):
            c.circle(tx + rnd.uniform(-20, 20) * s, ty + rnd.uniform(-24, 10) * s, 3.5 * s, ORANGE)
    # the mech: a friendly walker carrying a basket
    mx, my = 130, 200
    c.box(mx - 16, my - 6, mx - 6, my + 40, hexc('#B9C1CC'), radius=3)
    c.box(mx + 6, my - 6, mx + 16, my + 40, hexc('#B9C1CC'), radius=3)
    c.box(mx - 30, my - 50, mx + 30, my, STEEL, radius=8)
    c.box(mx - 14, my - 70, mx + 14, my - 50, STEEL, radius=5)
    c.box(mx - 10, my - 64, mx + 10, my - 57, CYAN, radius=3)
    c.box(mx + 28, my - 40, mx + 56, my - 30, hexc('#C8CED8'), radius=4)
    c.box(mx + 46, my - 46, mx + 70, my - 24, hexc('#8A5A30'), radius=3)
    for k in range(3):
        c.circle(mx + 52 + k * 7, my - 47, 4, ORANGE)
    c.box(mx - 22, my - 40, mx + 22, my - 34, BLUE, radius=2)
    c.save(path)


def menu_backdrop(path):
    c = Canvas(640, 360)
    c.vgradient(ZENITH, HORIZON, 0, 250)
    c.glow(470, 235, 200, (1, 0.75, 0.45, 0.5))
    c.circle(470, 232, 26, (1, 0.9, 0.68, 1))
    skyline(c, 262, 11, 14, 30, 120, hexc('#4A4560'), (1, 0.8, 0.45, 0.85))
    skyline(c, 272, 12, 10, 20, 80, hexc('#2E2B40'), (1, 0.7, 0.35, 0.9))
    c.vgradient(hexc('#2B2E35'), hexc('#141A26'), 270, 360)
    for k in range(9):  # road markings running toward the viewer
        y = 280 + k * 10
        c.box(310 - k * 4, y, 330 + k * 4, y + 3 + k * 0.6, (0.95, 0.75, 0.3, 0.55))
    # an enemy robot in silhouette on the left, the player's robot on the right
    ex, ey = 150, 300
    c.glow(ex, ey - 70, 70, (1, 0.2, 0.25, 0.25))
    c.box(ex - 28, ey - 100, ex + 28, ey - 40, GUNMETAL, radius=6)
    c.box(ex - 14, ey - 124, ex + 14, ey - 100, GUNMETAL, radius=4)
    c.box(ex - 8, ey - 116, ex + 8, ey - 110, RED, radius=2)
    c.box(ex - 24, ey - 40, ex - 8, ey, GUNMETAL, radius=3)
    c.box(ex + 8, ey - 40, ex + 24, ey, GUNMETAL, radius=3)
    c.box(ex - 30, ey - 70, ex + 30, ey - 64, ORANGE, radius=2)
    px, py = 490, 320
    c.glow(px, py - 90, 90, (0.36, 0.95, 1, 0.25))
    c.box(px - 38, py - 130, px + 38, py - 56, STEEL, radius=8)
    c.box(px - 18, py - 160, px + 18, py - 130, STEEL, radius=6)
    c.box(px - 13, py - 151, px + 13, py - 142, CYAN, radius=3)
    c.box(px - 60, py - 126, px - 38, py - 96, hexc('#C8CED8'), radius=5)
    c.box(px + 38, py - 126, px + 64, py - 96, hexc('#C8CED8'), radius=5)
    c.box(px + 48, py - 100, px + 62, py - 50, BLUE, radius=4)
    for k in range(3):
        c.circle(px + 55 + (k - 1) * 4, py - 48 + (k % 2) * 4, 2.5, CYAN)
    c.box(px - 32, py - 56, px - 10, py, hexc('#C8CED8'), radius=4)
    c.box(px + 10, py - 56, px + 32, py, hexc('#C8CED8'), radius=4)
    c.box(px - 38, py - 100, px + 38, py - 92, BLUE, radius=2)
    c.vgradient((0.08, 0.1, 0.15, 0.0), (0.08, 0.1, 0.15, 0.55), 0, 360)  # room for the menu's text
    c.save(path)


def coin(path):
    c = Canvas(64, 64)
    c.circle(32, 33, 28, hexc('#B8861E'))
    c.circle(32, 31, 28, COIN)
    c.ring(32, 31, 21, 3, hexc('#D9A62E'))
    star = [(32 + math.cos(a) * (12 if i % 2 == 0 else 5), 31 + math.sin(a) * (12 if i % 2 == 0 else 5))
            for i, a in enumerate(-math.pi / 2 + k * math.pi / 5 for k in range(10))]
    c.poly(star, hexc('#FFF0B0'))
    c.save(path)


def icon_machine(c):
    c.box(10, 40, 54, 54, GUNMETAL, radius=7)
    for x in (16, 26, 38, 48):
        c.circle(x, 47, 3.5, hexc('#6A7080'))
    c.box(18, 24, 44, 40, GUNMETAL, radius=3)
    c.box(40, 28, 60, 33, ORANGE, radius=2)
    c.box(24, 29, 32, 34, RED, radius=2)


def icon_normal(c):
    c.box(20, 8, 44, 28, GUNMETAL, radius=5)
    c.box(26, 15, 38, 21, ORANGE, radius=3)
    c.box(14, 30, 50, 56, GUNMETAL, radius=6)
    c.box(14, 38, 50, 42, ORANGE, radius=1)


def icon_boss(c):
    c.box(8, 24, 56, 58, GUNMETAL, radius=6)
    c.box(20, 6, 44, 24, GUNMETAL, radius=4)
    c.box(25, 12, 39, 18, RED, radius=3)
    c.box(2, 20, 16, 30, GOLD, radius=3)
    c.box(48, 20, 62, 30, GOLD, radius=3)
    c.circle(32, 41, 7, RED)
    c.ring(32, 41, 10, 2.5, GOLD)


def icon_zindle(c):
    for a in range(8):
        t = a * math.pi / 4
        c.poly([(32 + math.cos(t - 0.25) * 16, 34 + math.sin(t - 0.25) * 8),
                (32 + math.cos(t) * 29, 34 + math.sin(t) * 15),
                (32 + math.cos(t + 0.25) * 16, 34 + math.sin(t + 0.25) * 8)], GUNMETAL)
    c.box(12, 26, 52, 40, GUNMETAL, radius=7)
    c.box(18, 36, 46, 41, RED, radius=2)
    c.circle(32, 30, 4, ORANGE)


def icon_heli(c):
    c.line(4, 14, 60, 14, 3, hexc('#9096A0'))
    c.box(30, 14, 34, 22, GUNMETAL)
    c.box(12, 20, 42, 42, GUNMETAL, radius=10)
    c.line(40, 30, 60, 26, 5, GUNMETAL)
    c.circle(59, 26, 6, (0.55, 0.57, 0.62, 0.8))
    c.box(16, 25, 28, 33, ORANGE, radius=3)
    c.line(14, 48, 42, 48, 3, GUNMETAL)


def kind_icon(draw, path):
    c = Canvas(64, 64)
    c.circle(32, 32, 31, (0.08, 0.1, 0.15, 0.0))
    draw(c)
    c.save(path)


def missile_icon(path):
    c = Canvas(64, 64)
    c.poly([(14, 50), (40, 24), (46, 30), (20, 56)], STEEL)
    c.poly([(40, 24), (54, 10), (46, 30)], ORANGE)
    c.poly([(40, 24), (54, 10), (46, 30)], ORANGE)
    c.poly([(14, 42), (22, 48), (16, 56), (8, 50)], BLUE)
    c.glow(14, 52, 12, (1, 0.6, 0.2, 0.8))
    c.save(path)


def hit_marker(path):
    c = Canvas(64, 64)
    for (ax, ay, bx, by) in ((10, 10, 24, 24), (54, 10, 40, 24), (10, 54, 24, 40), (54, 54, 40, 40)):
        c.line(ax, ay, bx, by, 7, (0, 0, 0, 0.5), soft=2)
        c.line(ax, ay, bx, by, 4, (1, 1, 1, 1))
    c.save(path)


def damage_vignette(path):
    c = Canvas(256, 144)

    def f(x, y):
        dx, dy = (x - 128) / 128, (y - 72) / 72
        d = max(0.0, math.hypot(dx * 0.9, dy) - 0.55) / 0.7
        return ((1, 0.12, 0.1, 1), min(1.0, d) ** 1.6)
    c.shade(f)
    c.save(path)


def health_frame(path):
    c = Canvas(128, 32)
    c.box(0, 0, 128, 32, (0.04, 0.05, 0.08, 0.92), radius=8)
    c.box(3, 3, 125, 29, (0.12, 0.14, 0.2, 0.95), radius=6)
    c.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', 'assets', 'sprites')
    os.makedirs(out, exist_ok=True)
    jobs = [
        (promo_drone_harbor, 'promo_drone_harbor.png'),
        (promo_gate_runner, 'promo_gate_runner.png'),
        (promo_mech_orchard, 'promo_mech_orchard.png'),
        (menu_backdrop, 'menu_backdrop.png'),
        (coin, 'coin.png'),
        (missile_icon, 'icon_missile.png'),
        (hit_marker, 'hit_marker.png'),
        (damage_vignette, 'damage_vignette.png'),
        (health_frame, 'health_frame.png'),
    ]
    for fn, name in jobs:
        fn(os.path.join(out, name))
    for draw, name in ((icon_machine, 'icon_machine.png'), (icon_normal, 'icon_normal.png'),
                       (icon_boss, 'icon_boss.png'), (icon_zindle, 'icon_zindle.png'),
                       (icon_heli, 'icon_heli.png')):
        kind_icon(draw, os.path.join(out, name))
    print('sprites written to', os.path.abspath(out))


if __name__ == '__main__':
    main()
