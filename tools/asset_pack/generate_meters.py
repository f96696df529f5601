#!/usr/bin/python3
"""Generates the HUD meter skin "default-metal": four nine-slice layers of a gauge.

Writes assets/ui/meters/default-metal/{track,fill,frame,overlay}.png under the repository root
(or under the directory given as the first argument). Each layer keeps its detail inside 5-pixel
margins on every side, so the meter renderer can stretch the middle and keep the corners. The
layers are near-white and grey so that the HUD's tints colour them: the track is a recessed
groove, the fill a glossy rounded bar, the frame a bevelled metal rim with an open centre, and the
overlay a glass sheen over the upper half.

Needs Debian's python3-pil and python3-numpy (apt-get install python3-pil python3-numpy).
The output is deterministic: running it twice writes identical files.
"""

import pathlib
import sys

import numpy as np
from PIL import Image

WIDTH = 48
HEIGHT = 18
SUPERSAMPLE = 4
CORNER = 5.0  # pixels; matches the skin's 5-pixel nine-slice margins


def grid():
    """Pixel-centre coordinates of the supersampled canvas, in output pixels."""
    ys, xs = np.mgrid[0:HEIGHT * SUPERSAMPLE, 0:WIDTH * SUPERSAMPLE].astype(np.float64)
    return (xs + 0.5) / SUPERSAMPLE, (ys + 0.5) / SUPERSAMPLE


def rounded_rect_distance(xs, ys, inset, radius):
    """Signed distance to a rounded rectangle inset from the canvas edges (negative inside)."""
    half_w = WIDTH / 2.0 - inset
    half_h = HEIGHT / 2.0 - inset
    qx = np.abs(xs - WIDTH / 2.0) - (half_w - radius)
    qy = np.abs(ys - HEIGHT / 2.0) - (half_h - radius)
    outside = np.hypot(np.maximum(qx, 0.0), np.maximum(qy, 0.0))
    inside = np.minimum(np.maximum(qx, qy), 0.0)
    return outside + inside - radius


def coverage(distance):
    """Antialiased coverage from a signed distance (one supersampled pixel of softness)."""
    return np.clip(0.5 - distance * SUPERSAMPLE, 0.0, 1.0)


def finish(grey, alpha):
    """Box-filters the supersampled layer down to the output size with premultiplied alpha."""
    grey = np.clip(grey, 0.0, 1.0)
    alpha = np.clip(alpha, 0.0, 1.0)
    rgb = grey[..., None] * np.ones(3)
    premultiplied = np.concatenate([rgb * alpha[..., None], alpha[..., None]], axis=-1)
    blocks = premultiplied.reshape(HEIGHT, SUPERSAMPLE, WIDTH, SUPERSAMPLE, 4).mean(axis=(1, 3))
    out_alpha = blocks[..., 3:4]
    out_rgb = np.where(out_alpha > 1e-6, blocks[..., :3] / np.maximum(out_alpha, 1e-6), 0.0)
    pixels = np.concatenate([out_rgb, out_alpha], axis=-1)
    return Image.fromarray(np.round(pixels * 255.0).astype(np.uint8), "RGBA")


def track():
    xs, ys = grid()
    body = coverage(rounded_rect_distance(xs, ys, 0.0, CORNER))
    v = ys / HEIGHT
    # A recessed groove: shaded under its top lip, lighter towards the bottom where light reaches.
    grey = 0.50 + 0.38 * v
    lip = np.exp(-((ys - 2.0) ** 2) / 2.0)
    grey = grey - 0.22 * lip
    # A faint lengthwise texture of brushed metal.
    grey = grey + 0.025 * np.sin(ys * 7.1 + xs * 0.3)
    return finish(grey, body)


def fill():
    xs, ys = grid()
    body = coverage(rounded_rect_distance(xs, ys, 0.5, CORNER - 0.5))
    v = ys / HEIGHT
    # A glossy bar: a bright band along the top, full colour in the middle, a darker base.
    grey = 0.80 + 0.20 * np.exp(-((v - 0.28) ** 2) / 0.02) - 0.22 * np.clip(v - 0.6, 0.0, 1.0) / 0.4
    # Softly brighter end caps so a short fill still reads as a rounded pill.
    edge = np.minimum(xs, WIDTH - xs)
    grey = grey + 0.08 * np.exp(-((edge - 2.0) ** 2) / 3.0)
    return finish(grey, body)


def frame():
    xs, ys = grid()
    outer = rounded_rect_distance(xs, ys, 0.0, CORNER)
    inner = rounded_rect_distance(xs, ys, 2.0, CORNER - 2.0)
    ring = coverage(outer) * (1.0 - coverage(inner))
    v = ys / HEIGHT
    # Bevel lit from above: the upper rim bright, the lower rim in shade.
    grey = 1.0 - 0.45 * v
    # A dark seam on the inside edge of the rim sets it off from the groove.
    seam = np.exp(-((inner + 0.4) ** 2) / 0.15)
    grey = grey - 0.45 * seam
    # A thin highlight line along the outer top edge.
    grey = grey + 0.15 * np.exp(-((outer + 0.5) ** 2) / 0.1) * (v < 0.5)
    return finish(grey, ring)


def overlay():
    xs, ys = grid()
    body = coverage(rounded_rect_distance(xs, ys, 1.5, CORNER - 1.5))
    v = ys / HEIGHT
    # Glass: a sheen over the upper half that fades out towards the middle.
    sheen = np.clip(0.55 * (1.0 - v / 0.5), 0.0, 0.55)
    return finish(np.ones_like(v), body * sheen)


def main():
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    out_dir = root / "assets" / "ui" / "meters" / "default-metal"
    out_dir.mkdir(parents=True, exist_ok=True)
    for name, make in (("track", track), ("fill", fill), ("frame", frame), ("overlay", overlay)):
        path = out_dir / f"{name}.png"
        make().save(path, optimize=True)
        print(path)


if __name__ == "__main__":
    main()
