#!/usr/bin/python3
"""Generates the sprite part of the asset pack under assets/sprites/:

- projectile_atlas.png: 32-pixel cells, one row per bullet kind (orb, arrowhead, tiny orb, large orb,
  hazard barnacle) and eight columns of variants (a bullet's emitter id modulo 8). Bullets are drawn
  near-white with pastel rims and a soft glow, because the game multiplies each texel with the
  bullet's faction tint.
- expanded-atlas-2026-04-07-equipment-icons/atlas.png and atlas.json: the option-sprite sheet and its
  manifest: equipment icons, pickups, the option bubble, the garbage emitter orb, the barnacle hazard,
  the area mark and the three primary-shot icons; animated sprites are strips of frames side by side.

Every shape is a signed-distance function sampled 6 x 6 times per pixel and averaged, so edges are
smooth and the output is the same on every run. Needs Debian's /usr/bin/python3 with python3-pil and
python3-numpy (apt-get install python3-pil python3-numpy).
"""

import json
import math
import os
import sys

try:
    import numpy as np
    from PIL import Image
except ImportError:
    sys.exit("generate_sprites.py needs python3-pil and python3-numpy: apt-get install python3-pil python3-numpy")

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SPRITES = os.path.join(ROOT, "assets", "sprites")
OPTION_DIR = os.path.join(SPRITES, "expanded-atlas-2026-04-07-equipment-icons")
SUPERSAMPLE = 6
TILE = 32


# ---- Drawing on a supersampled canvas ----------------------------------------------------------

class Canvas:
    """Premultiplied RGBA layers composited 'over' at sub-pixel resolution."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        sub = (np.arange(width * SUPERSAMPLE) + 0.5) / SUPERSAMPLE
        sub_y = (np.arange(height * SUPERSAMPLE) + 0.5) / SUPERSAMPLE
        self.x, self.y = np.meshgrid(sub, sub_y)
        self.rgb = np.zeros(self.x.shape + (3,))
        self.alpha = np.zeros(self.x.shape)

    def paint(self, coverage, colour, opacity=1.0):
        """Lays `colour` (RGB 0..1, or an array of them) over the canvas where `coverage` (0..1) says."""
        cover = np.clip(coverage, 0.0, 1.0) * opacity
        colour = np.asarray(colour, dtype=float)
        self.rgb = colour * cover[..., None] + self.rgb * (1.0 - cover[..., None])
        self.alpha = cover + self.alpha * (1.0 - cover)

    def fill(self, sdf, colour, opacity=1.0):
        self.paint((sdf <= 0.0).astype(float), colour, opacity)

    def glow(self, sdf, colour, spread, opacity=1.0):
        """A soft halo outside a shape, fading with the distance from its edge."""
        outside = np.maximum(sdf, 0.0)
        self.paint(np.exp(-(outside / spread) ** 2) * (sdf > 0.0), colour, opacity)

    def outline(self, sdf, width, colour, opacity=1.0):
        self.fill(np.abs(sdf) - width / 2.0, colour, opacity)

    def pixels(self):
        """Averages the sub-samples and returns straight-alpha 8-bit RGBA."""
        shape = (self.height, SUPERSAMPLE, self.width, SUPERSAMPLE)
        alpha = self.alpha.reshape(shape).mean(axis=(1, 3))
        rgb = self.rgb.reshape(shape + (3,)).mean(axis=(1, 3))
        straight = np.where(alpha[..., None] > 1e-6, rgb / np.maximum(alpha[..., None], 1e-6), 0.0)
        out = np.concatenate([straight, alpha[..., None]], axis=-1)
        return (np.clip(out, 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8)


def rgb(hex_colour):
    hex_colour = hex_colour.lstrip("#")
    return np.array([int(hex_colour[i:i + 2], 16) / 255.0 for i in (0, 2, 4)])


def mix(a, b, t):
    t = np.clip(t, 0.0, 1.0)
    if np.ndim(t) > 0:
        t = t[..., None]
    return np.asarray(a) * (1.0 - t) + np.asarray(b) * t


# ---- Signed distances (negative inside) --------------------------------------------------------

def circle(c, cx, cy, r):
    return np.hypot(c.x - cx, c.y - cy) - r


def ring(c, cx, cy, r, width):
    return np.abs(circle(c, cx, cy, r)) - width / 2.0


def box(c, cx, cy, hw, hh, radius=0.0, angle=0.0):
    dx, dy = c.x - cx, c.y - cy
    if angle:
        ca, sa = math.cos(angle), math.sin(angle)
        dx, dy = dx * ca + dy * sa, -dx * sa + dy * ca
    qx = np.abs(dx) - (hw - radius)
    qy = np.abs(dy) - (hh - radius)
    return np.hypot(np.maximum(qx, 0), np.maximum(qy, 0)) + np.minimum(np.maximum(qx, qy), 0) - radius


def segment(c, ax, ay, bx, by, width):
    px, py = c.x - ax, c.y - ay
    vx, vy = bx - ax, by - ay
    t = np.clip((px * vx + py * vy) / max(vx * vx + vy * vy, 1e-9), 0.0, 1.0)
    return np.hypot(px - vx * t, py - vy * t) - width / 2.0


def polygon(c, points):
    """Convex or concave polygon by the even-odd rule; distance to the nearest edge."""
    distance = np.full(c.x.shape, np.inf)
    inside = np.zeros(c.x.shape, dtype=bool)
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        distance = np.minimum(distance, segment(c, ax, ay, bx, by, 0.0))
        crosses = ((ay > c.y) != (by > c.y)) & (c.x < (bx - ax) * (c.y - ay) / ((by - ay) or 1e-9) + ax)
        inside ^= crosses
    return np.where(inside, -distance, distance)


def union(*sdfs):
    return np.minimum.reduce(sdfs)


def subtract(a, b):
    return np.maximum(a, -b)


def arc_path(c, cx, cy, r, start, end, width, steps=24):
    """A stroked circular arc from angle `start` to `end` (radians)."""
    d = np.full(c.x.shape, np.inf)
    previous = None
    for k in range(steps + 1):
        a = start + (end - start) * k / steps
        point = (cx + r * math.cos(a), cy + r * math.sin(a))
        if previous is not None:
            d = np.minimum(d, segment(c, previous[0], previous[1], point[0], point[1], width))
        previous = point
    return d


# ---- The projectile atlas ----------------------------------------------------------------------

# Rim colours of the eight variants: light enough that a faction tint multiplied in still glows.
VARIANT_RIMS = [rgb(h) for h in ("#ffa8c8", "#ffc890", "#fff080", "#98ffb8", "#90d8ff", "#c0a8ff", "#ff9c9c", "#80fff0")]
WHITE = np.array([1.0, 1.0, 1.0])


def orb_cell(c, rim, variant, core, glow_reach):
    cx = cy = TILE / 2
    body = circle(c, cx, cy, core)
    c.glow(body, rim, glow_reach, 0.85)
    d = np.hypot(c.x - cx, c.y - cy)
    c.fill(body, mix(WHITE, rim, np.clip((d / core - 0.45) / 0.55, 0.0, 1.0) ** 1.4))
    # Each variant carries its own mark, so neighbouring emitters read apart.
    mark = variant % 4
    if mark == 1:
        c.fill(ring(c, cx, cy, core * 0.62, max(core * 0.16, 0.9)), rim * 0.78)
    elif mark == 2:
        star = union(box(c, cx, cy, core * 0.62, core * 0.12), box(c, cx, cy, core * 0.12, core * 0.62))
        c.fill(star, rim * 0.8)
    elif mark == 3:
        c.fill(ring(c, cx, cy, core + 1.6, 0.9), rim, 0.9)
    c.outline(body, 0.9, rim * 0.9, 0.9)
    # A small highlight toward the upper left, on the plain orbs only.
    if mark == 0:
        c.fill(circle(c, cx - core * 0.35, cy - core * 0.35, core * 0.22), WHITE, 0.9)


def arrowhead_cell(c, rim, variant):
    # Drawn pointing left: the renderer turns it by the flight angle plus half a turn.
    cx = cy = TILE / 2
    swept = 3.0 + (variant % 3)
    dart = polygon(c, [(cx - 13, cy), (cx + 9, cy - 8 - (variant % 2)), (cx + 9 - swept, cy), (cx + 9, cy + 8 + (variant % 2))])
    c.glow(dart, rim, 3.4, 0.85)
    c.fill(dart, mix(rim, WHITE, 0.35))
    c.fill(polygon(c, [(cx - 10, cy), (cx + 4, cy - 2.6), (cx + 4, cy + 2.6)]), WHITE)
    c.outline(dart, 0.9, rim * 0.85)


def barnacle_cell(c, variant):
    cx = cy = TILE / 2
    spikes = []
    count = 9
    for k in range(count * 2):
        a = math.pi * k / count + variant * 0.2
        r = 13.5 if k % 2 == 0 else 10.5
        spikes.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    shell = polygon(c, spikes)
    c.glow(shell, rgb("#ff8a70"), 2.0, 0.6)
    c.fill(shell, rgb("#70303a"))
    c.fill(ring(c, cx, cy, 8.6, 3.4), rgb("#ffc8aa"), 0.8)
    c.fill(circle(c, cx, cy, 5.0), rgb("#2c1218"))
    c.fill(circle(c, cx, cy, 2.0), rgb("#ff6a50"))


def projectile_atlas():
    image = np.zeros((5 * TILE, 8 * TILE, 4), dtype=np.uint8)
    for variant in range(8):
        rim = VARIANT_RIMS[variant]
        cells = [
            lambda c: orb_cell(c, rim, variant, 8.0, 3.6),
            lambda c: arrowhead_cell(c, rim, variant),
            lambda c: orb_cell(c, rim, variant, 5.0, 3.4),
            lambda c: orb_cell(c, rim, variant, 12.0, 2.4),
            lambda c: barnacle_cell(c, variant),
        ]
        for row, draw in enumerate(cells):
            canvas = Canvas(TILE, TILE)
            draw(canvas)
            image[row * TILE:(row + 1) * TILE, variant * TILE:(variant + 1) * TILE] = canvas.pixels()
    return image


# ---- The option sheet --------------------------------------------------------------------------

INK = rgb("#0b1220")


def sword(c, s):
    blade = polygon(c, [(s * 0.86, s * 0.10), (s * 0.84, s * 0.26), (s * 0.42, s * 0.70), (s * 0.30, s * 0.58),
                        (s * 0.72, s * 0.14)])
    c.glow(blade, rgb("#9fe8ff"), s * 0.06, 0.7)
    c.fill(blade, mix(rgb("#ffffff"), rgb("#a8dcff"), (c.x - c.y) / s + 0.4))
    c.outline(blade, s * 0.03, INK)
    guard = segment(c, s * 0.24, s * 0.52, s * 0.48, s * 0.76, s * 0.09)
    c.fill(guard, rgb("#ffc54a"))
    c.outline(guard, s * 0.03, INK)
    grip = segment(c, s * 0.30, s * 0.70, s * 0.18, s * 0.82, s * 0.08)
    c.fill(grip, rgb("#8a5230"))
    c.fill(circle(c, s * 0.15, s * 0.85, s * 0.07), rgb("#ffc54a"))


def bomb(c, s):
    body = circle(c, s * 0.45, s * 0.58, s * 0.30)
    c.fill(body, mix(rgb("#5a6a88"), rgb("#1a2030"), (c.x + c.y) / (1.4 * s)))
    c.outline(body, s * 0.03, INK)
    c.fill(circle(c, s * 0.36, s * 0.48, s * 0.08), rgb("#c8d8f0"), 0.8)
    c.fill(box(c, s * 0.62, s * 0.30, s * 0.07, s * 0.06, angle=0.75), rgb("#8090a8"))
    c.fill(arc_path(c, s * 0.80, s * 0.30, s * 0.12, math.pi, 1.6 * math.pi, s * 0.04), rgb("#d0a060"))
    spark = circle(c, s * 0.82, s * 0.15, s * 0.07)
    c.glow(spark, rgb("#ffb040"), s * 0.08)
    c.fill(spark, rgb("#fff2a0"))


def boot(c, s):
    shape = polygon(c, [(s * 0.30, s * 0.18), (s * 0.55, s * 0.18), (s * 0.56, s * 0.58), (s * 0.84, s * 0.66),
                        (s * 0.86, s * 0.82), (s * 0.24, s * 0.82), (s * 0.26, s * 0.50)])
    c.fill(shape, mix(rgb("#7ad0ff"), rgb("#2f74c8"), (c.y / s - 0.2) * 1.4))
    c.outline(shape, s * 0.035, INK)
    c.fill(box(c, s * 0.55, s * 0.82, s * 0.31, s * 0.04), rgb("#e8f4ff"))
    # A small wing: the dodge roll's quickness.
    for k, length in enumerate((0.22, 0.17, 0.12)):
        y = s * (0.26 + 0.09 * k)
        c.fill(segment(c, s * 0.28, y, s * (0.28 - length), y - s * 0.05, s * 0.06), rgb("#ffffff"))


def up_arrow(c, s):
    arrow = polygon(c, [(s * 0.5, s * 0.12), (s * 0.84, s * 0.48), (s * 0.63, s * 0.48), (s * 0.63, s * 0.86),
                        (s * 0.37, s * 0.86), (s * 0.37, s * 0.48), (s * 0.16, s * 0.48)])
    c.glow(arrow, rgb("#7dffb0"), s * 0.06, 0.7)
    c.fill(arrow, mix(rgb("#d8ffe4"), rgb("#2cc870"), c.y / s))
    c.outline(arrow, s * 0.035, INK)


def magic_orb(c, s, phase=0.0):
    cx = cy = s * 0.5
    body = circle(c, cx, cy, s * 0.30)
    c.glow(body, rgb("#c070ff"), s * 0.10, 0.9)
    d = np.hypot(c.x - cx, c.y - cy) / (s * 0.30)
    c.fill(body, mix(rgb("#fbe8ff"), rgb("#7a2ad0"), d ** 1.5))
    # Two swirling arms turning with the phase.
    for arm in range(2):
        a0 = phase + arm * math.pi
        c.fill(arc_path(c, cx, cy, s * 0.19, a0, a0 + 2.2, s * 0.05, 16), rgb("#ffffff"), 0.75)
    c.fill(circle(c, cx, cy, s * 0.07), rgb("#ffffff"))
    c.outline(body, s * 0.025, rgb("#3a1060"))


def boundary_gap(c, s):
    for x0 in (0.18, 0.70):
        wall = box(c, s * (x0 + 0.06), s * 0.5, s * 0.06, s * 0.36, s * 0.02)
        c.fill(wall, rgb("#ffb860"))
        c.outline(wall, s * 0.03, INK)
    for direction in (-1, 1):
        tip = s * (0.5 + direction * 0.16)
        c.fill(segment(c, s * 0.5, s * 0.5, tip, s * 0.5, s * 0.06), rgb("#fff0c0"))
        c.fill(polygon(c, [(tip + direction * s * 0.06, s * 0.5), (tip - direction * s * 0.04, s * 0.40),
                           (tip - direction * s * 0.04, s * 0.60)]), rgb("#fff0c0"))


def attack_boost(c, s):
    flame = polygon(c, [(s * 0.5, s * 0.08), (s * 0.70, s * 0.36), (s * 0.78, s * 0.62), (s * 0.64, s * 0.86),
                        (s * 0.36, s * 0.86), (s * 0.22, s * 0.62), (s * 0.30, s * 0.36)])
    c.glow(flame, rgb("#ff6030"), s * 0.08, 0.8)
    c.fill(flame, mix(rgb("#ffe070"), rgb("#ff4a20"), 1.0 - c.y / s))
    c.outline(flame, s * 0.03, INK)
    for k in range(2):
        y = s * (0.62 - 0.16 * k)
        c.fill(union(segment(c, s * 0.36, y + s * 0.08, s * 0.5, y - s * 0.04, s * 0.07),
                     segment(c, s * 0.5, y - s * 0.04, s * 0.64, y + s * 0.08, s * 0.07)), rgb("#ffffff"))


def send_garbage(c, s):
    crate = box(c, s * 0.40, s * 0.60, s * 0.24, s * 0.24, s * 0.03)
    c.fill(crate, rgb("#8a6a4a"))
    c.fill(union(segment(c, s * 0.18, s * 0.38, s * 0.62, s * 0.82, s * 0.06),
                 segment(c, s * 0.62, s * 0.38, s * 0.18, s * 0.82, s * 0.06)), rgb("#5a4028"))
    c.outline(crate, s * 0.035, INK)
    arrow = union(segment(c, s * 0.52, s * 0.46, s * 0.80, s * 0.18, s * 0.08),
                  polygon(c, [(s * 0.90, s * 0.08), (s * 0.88, s * 0.34), (s * 0.64, s * 0.10)]))
    c.glow(arrow, rgb("#ff5aa0"), s * 0.06, 0.8)
    c.fill(arrow, rgb("#ff8cc0"))
    c.outline(arrow, s * 0.03, INK)


def bubble(c, s, phase):
    cx = cy = s * 0.5
    shell = circle(c, cx, cy, s * 0.46)
    d = np.hypot(c.x - cx, c.y - cy) / (s * 0.46)
    c.paint((shell <= 0) * (0.22 + 0.7 * d ** 4), rgb("#8edcff"))
    c.outline(shell, s * 0.05, rgb("#e8f8ff"), 0.95)
    # A highlight that travels around the rim, and a small shimmer opposite it.
    a = phase
    c.fill(arc_path(c, cx, cy, s * 0.35, a - 0.6, a + 0.6, s * 0.08, 12), rgb("#ffffff"), 0.95)
    c.fill(circle(c, cx + s * 0.30 * math.cos(a + math.pi), cy + s * 0.30 * math.sin(a + math.pi), s * 0.04),
           rgb("#ffffff"), 0.7)


def burger(c, s, bob):
    y = bob
    bun_top = np.maximum(circle(c, s * 0.5, s * (0.50 + y), s * 0.34), c.y - s * (0.44 + y))
    c.glow(box(c, s * 0.5, s * (0.55 + y), s * 0.36, s * 0.24, s * 0.1), rgb("#ffd060"), s * 0.06, 0.7)
    c.fill(bun_top, mix(rgb("#ffcf70"), rgb("#d07a28"), (c.y / s - 0.2) * 2.5))
    c.outline(bun_top, s * 0.03, INK)
    for k, (sx, sy) in enumerate(((0.40, 0.28), (0.56, 0.24), (0.62, 0.34), (0.46, 0.36))):
        c.fill(box(c, s * sx, s * (sy + y), s * 0.03, s * 0.015, angle=0.5 * k), rgb("#fff4d0"))
    c.fill(box(c, s * 0.5, s * (0.50 + y), s * 0.36, s * 0.04, s * 0.03), rgb("#58d048"))
    c.fill(box(c, s * 0.5, s * (0.58 + y), s * 0.34, s * 0.06, s * 0.04), rgb("#7a3a20"))
    c.fill(box(c, s * 0.5, s * (0.65 + y), s * 0.35, s * 0.025), rgb("#ffd030"))
    bun_bottom = box(c, s * 0.5, s * (0.74 + y), s * 0.33, s * 0.07, s * 0.05)
    c.fill(bun_bottom, rgb("#e09040"))
    c.outline(bun_bottom, s * 0.03, INK)


def lightning(c, s, flicker):
    bolt = polygon(c, [(s * 0.58, s * 0.06), (s * 0.24, s * 0.54), (s * 0.46, s * 0.54), (s * 0.38, s * 0.94),
                       (s * 0.76, s * 0.40), (s * 0.54, s * 0.40), (s * 0.66, s * 0.06)])
    c.glow(bolt, rgb("#60f0ff"), s * (0.06 + 0.05 * flicker), 0.6 + 0.4 * flicker)
    c.fill(bolt, mix(rgb("#ffffff"), rgb("#7ef4e0"), c.y / s * (1.0 - 0.5 * flicker)))
    c.outline(bolt, s * 0.03, rgb("#0b3040"))


def barnacle_hazard(c, s, pulse):
    cx = cy = s * 0.5
    spikes = []
    count = 10
    for k in range(count * 2):
        a = math.pi * k / count + pulse * 0.15
        r = s * (0.48 if k % 2 == 0 else 0.38)
        spikes.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    shell = polygon(c, spikes)
    c.glow(shell, rgb("#ff6a50"), s * (0.03 + 0.03 * pulse), 0.7)
    c.fill(shell, mix(rgb("#a04850"), rgb("#501c26"), np.hypot(c.x - cx, c.y - cy) / (s * 0.48)))
    c.outline(shell, s * 0.02, rgb("#2c1218"))
    c.fill(ring(c, cx, cy, s * 0.26, s * 0.09), rgb("#ffc8aa"), 0.85)
    c.fill(circle(c, cx, cy, s * 0.15), rgb("#2c1218"))
    eye = circle(c, cx, cy, s * (0.05 + 0.03 * pulse))
    c.glow(eye, rgb("#ff4030"), s * 0.05)
    c.fill(eye, rgb("#ffb080"))


def bomb_area(c, s, phase):
    # Pale, so that the area marks' warm tints colour it; the dashes turn with the phase.
    cx = cy = s * 0.5
    d = np.hypot(c.x - cx, c.y - cy)
    edge = s * 0.47
    c.paint((d <= edge) * (0.10 + 0.30 * (d / edge) ** 3), rgb("#fff4e8"))
    c.fill(ring(c, cx, cy, edge - s * 0.02, s * 0.025), rgb("#ffffff"))
    angle = np.arctan2(c.y - cy, c.x - cx)
    dashes = (np.sin(12 * (angle - phase)) > 0.2).astype(float)
    c.paint(dashes * (np.abs(d - s * 0.40) < s * 0.015), rgb("#ffffff"), 0.9)
    c.glow(circle(c, cx, cy, edge), rgb("#fff0e0"), s * 0.02, 0.5)


def primary_straight(c, s):
    for x in (0.30, 0.5, 0.70):
        shot = segment(c, s * x, s * 0.22, s * x, s * 0.62, s * 0.10)
        c.glow(shot, rgb("#6dcff6"), s * 0.05, 0.8)
        c.fill(shot, mix(rgb("#ffffff"), rgb("#6dcff6"), (c.y / s - 0.2) * 2))
    c.fill(polygon(c, [(s * 0.5, s * 0.68), (s * 0.72, s * 0.90), (s * 0.28, s * 0.90)]), rgb("#e6ecf7"))


def primary_homing(c, s):
    target = ring(c, s * 0.76, s * 0.22, s * 0.13, s * 0.05)
    c.fill(target, rgb("#ff8585"))
    c.fill(circle(c, s * 0.76, s * 0.22, s * 0.045), rgb("#ff8585"))
    # Two shots leave the ship upward and bend toward the target.
    for centre_x, radius in ((0.86, 0.50), (1.02, 0.62)):
        trail = arc_path(c, s * centre_x, s * 0.74, s * radius, math.pi * 1.02, math.pi * 1.38, s * 0.08, 20)
        c.glow(trail, rgb("#91fff4"), s * 0.05, 0.8)
        c.fill(trail, mix(rgb("#ffffff"), rgb("#6de8d8"), 1.0 - c.y / s))
    c.fill(polygon(c, [(s * 0.36, s * 0.70), (s * 0.54, s * 0.92), (s * 0.18, s * 0.92)]), rgb("#e6ecf7"))


def primary_wide(c, s):
    for k in range(5):
        a = -math.pi / 2 + (k - 2) * 0.38
        x0, y0 = s * 0.5, s * 0.78
        x1, y1 = x0 + math.cos(a) * s * 0.50, y0 + math.sin(a) * s * 0.56
        shot = segment(c, x0 + math.cos(a) * s * 0.22, y0 + math.sin(a) * s * 0.22, x1, y1, s * 0.08)
        c.glow(shot, rgb("#ffd060"), s * 0.04, 0.8)
        c.fill(shot, rgb("#fff0b0"))
    c.fill(polygon(c, [(s * 0.5, s * 0.70), (s * 0.66, s * 0.92), (s * 0.34, s * 0.92)]), rgb("#e6ecf7"))


# name: (frame size, frame count, draw(canvas, size, frame))
OPTION_SPRITES = [
    ("bubble", 32, 8, lambda c, s, f: bubble(c, s, 2 * math.pi * f / 8)),
    ("sword", 32, 1, lambda c, s, f: sword(c, s)),
    ("bomb", 32, 1, lambda c, s, f: bomb(c, s)),
    ("boot", 32, 1, lambda c, s, f: boot(c, s)),
    ("up_arrow", 32, 1, lambda c, s, f: up_arrow(c, s)),
    ("magic_orb", 48, 6, lambda c, s, f: magic_orb(c, s, 2 * math.pi * f / 6)),
    ("boundary_gap", 32, 1, lambda c, s, f: boundary_gap(c, s)),
    ("attack_boost", 32, 1, lambda c, s, f: attack_boost(c, s)),
    ("send_garbage", 32, 1, lambda c, s, f: send_garbage(c, s)),
    ("barnacle_hazard", 48, 4, lambda c, s, f: barnacle_hazard(c, s, 0.5 - 0.5 * math.cos(2 * math.pi * f / 4))),
    ("burger", 32, 4, lambda c, s, f: burger(c, s, -0.03 * math.sin(2 * math.pi * f / 4))),
    ("lightning", 32, 4, lambda c, s, f: lightning(c, s, (0.0, 1.0, 0.4, 0.8)[f])),
    ("bomb_area", 128, 6, lambda c, s, f: bomb_area(c, s, 2 * math.pi * f / 6 / 12)),
    ("primary_straight", 32, 1, lambda c, s, f: primary_straight(c, s)),
    ("primary_homing", 32, 1, lambda c, s, f: primary_homing(c, s)),
    ("primary_wide", 32, 1, lambda c, s, f: primary_wide(c, s)),
]

SHEET_WIDTH = 768


def option_sheet():
    """Packs each sprite's strip left to right in shelves; returns the image and the manifest."""
    placements = []
    x = y = shelf = 0
    for name, size, frames, _ in OPTION_SPRITES:
        width = size * frames
        if x + width > SHEET_WIDTH:
            x, y, shelf = 0, y + shelf, 0
        placements.append((x, y))
        x += width
        shelf = max(shelf, size)
    height = y + shelf
    sheet = np.zeros((height, SHEET_WIDTH, 4), dtype=np.uint8)
    entries = {}
    for (name, size, frames, draw), (px, py) in zip(OPTION_SPRITES, placements):
        for frame in range(frames):
            canvas = Canvas(size, size)
            draw(canvas, float(size), frame)
            sheet[py:py + size, px + frame * size:px + (frame + 1) * size] = canvas.pixels()
        entries[name] = {"x": px, "y": py, "width": size * frames, "height": size, "frame_count": frames,
                         "frame_width": size, "frame_height": size, "frames_direction": "horizontal"}
    return sheet, {"image": "atlas.png", "generator": "tools/asset_pack/generate_sprites.py", "entries": entries}


def main():
    os.makedirs(OPTION_DIR, exist_ok=True)
    Image.fromarray(projectile_atlas(), "RGBA").save(os.path.join(SPRITES, "projectile_atlas.png"), optimize=True)
    sheet, manifest = option_sheet()
    Image.fromarray(sheet, "RGBA").save(os.path.join(OPTION_DIR, "atlas.png"), optimize=True)
    with open(os.path.join(OPTION_DIR, "atlas.json"), "w") as out:
        json.dump(manifest, out, indent=2)
        out.write("\n")
    print("sprites written to", os.path.relpath(SPRITES, ROOT))


if __name__ == "__main__":
    main()
