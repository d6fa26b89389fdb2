#!/usr/bin/python3
"""Draws the bundled sample pictures: simple flat scenes, one colour scheme each.

A developer tool, not part of the build: the pictures it writes are committed
beside it. Run it again after changing a scene:

    apt-get install python3-cairo python3-gi gir1.2-gdkpixbuf-2.0
    /usr/bin/python3 resources/images/tools/draw-pictures.py
"""
import math
import os
import random

import cairo
import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf, GLib  # noqa: E402

W, H = 320, 200
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def rgb(hex_colour):
    v = int(hex_colour.lstrip("#"), 16)
    return ((v >> 16) / 255, ((v >> 8) & 255) / 255, (v & 255) / 255)


def fill(cr, colour, alpha=1.0):
    cr.set_source_rgba(*rgb(colour), alpha)
    cr.fill()


def sky(cr, top, bottom, height=H):
    g = cairo.LinearGradient(0, 0, 0, height)
    g.add_color_stop_rgb(0, *rgb(top))
    g.add_color_stop_rgb(1, *rgb(bottom))
    cr.rectangle(0, 0, W, height)
    cr.set_source(g)
    cr.fill()


def box(cr, x, y, w, h, colour, radius=0, alpha=1.0):
    if radius:
        cr.new_sub_path()
        cr.arc(x + w - radius, y + radius, radius, -math.pi / 2, 0)
        cr.arc(x + w - radius, y + h - radius, radius, 0, math.pi / 2)
        cr.arc(x + radius, y + h - radius, radius, math.pi / 2, math.pi)
        cr.arc(x + radius, y + radius, radius, math.pi, 1.5 * math.pi)
        cr.close_path()
    else:
        cr.rectangle(x, y, w, h)
    fill(cr, colour, alpha)


def disc(cr, x, y, r, colour, alpha=1.0):
    cr.new_sub_path()
    cr.arc(x, y, r, 0, 2 * math.pi)
    fill(cr, colour, alpha)


def poly(cr, points, colour, alpha=1.0):
    cr.move_to(*points[0])
    for p in points[1:]:
        cr.line_to(*p)
    cr.close_path()
    fill(cr, colour, alpha)


def stroke(cr, points, colour, width, alpha=1.0):
    cr.set_line_width(width)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.move_to(*points[0])
    for p in points[1:]:
        cr.line_to(*p)
    cr.set_source_rgba(*rgb(colour), alpha)
    cr.stroke()


def heart(cr, x, y, s, colour, alpha=1.0):
    cr.move_to(x, y + s * 0.35)
    cr.curve_to(x - s * 1.1, y - s * 0.45, x - s * 0.45, y - s * 1.05, x, y - s * 0.45)
    cr.curve_to(x + s * 0.45, y - s * 1.05, x + s * 1.1, y - s * 0.45, x, y + s * 0.35)
    fill(cr, colour, alpha)


def person(cr, x, y, s, colour, left=(-0.5, 0.55), right=(0.5, 0.55), legs=(-0.25, 0.25)):
    """A figure standing on (x, y), s tall; arms end at the given offsets from the shoulders."""
    head, shoulder, hip = y - s * 0.88, y - s * 0.7, y - s * 0.38
    w = s * 0.13
    disc(cr, x, head, s * 0.11, colour)
    stroke(cr, [(x, shoulder), (x, hip)], colour, w * 1.6)
    for dx, dy in (left, right):
        stroke(cr, [(x, shoulder), (x + dx * s * 0.5, shoulder + dy * s * 0.5)], colour, w * 0.8)
    for dx in legs:
        stroke(cr, [(x, hip), (x + dx * s * 0.5, y)], colour, w)


def burst(cr, x, y, r, colour, rays=16, dots=True):
    for i in range(rays):
        a = 2 * math.pi * i / rays
        stroke(cr, [(x + math.cos(a) * r * 0.25, y + math.sin(a) * r * 0.25),
                    (x + math.cos(a) * r, y + math.sin(a) * r)], colour, 2.2, 0.9)
        if dots:
            disc(cr, x + math.cos(a) * r * 1.12, y + math.sin(a) * r * 1.12, 1.8, colour)


def skyline(cr, colour, seed, base=H, low=30, high=80):
    rnd = random.Random(seed)
    x = -5
    while x < W:
        w = rnd.randint(18, 36)
        h = rnd.randint(low, high)
        cr.rectangle(x, base - h, w, h)
        x += w + rnd.randint(0, 4)
    fill(cr, colour)


def lights(cr, y, colours, sag=10):
    cr.move_to(0, y)
    cr.curve_to(W / 3, y + sag, 2 * W / 3, y + sag, W, y)
    cr.set_source_rgb(*rgb("#3b3b3b"))
    cr.set_line_width(1)
    cr.stroke()
    for i in range(1, 16):
        t = i / 16
        by = y + sag * 4 * t * (1 - t) * 0.75
        disc(cr, t * W, by + 3, 3, colours[i % len(colours)])


def cup(cr, x, y, w, h, body, liquid):
    """A tea cup sitting on y, centred on x, on a saucer."""
    box(cr, x - w * 0.75, y - 6, w * 1.5, 8, body, radius=4)
    cr.move_to(x - w / 2, y - h)
    cr.line_to(x + w / 2, y - h)
    cr.curve_to(x + w / 2, y - h * 0.2, x + w * 0.3, y - 6, x, y - 6)
    cr.curve_to(x - w * 0.3, y - 6, x - w / 2, y - h * 0.2, x - w / 2, y - h)
    fill(cr, body)
    cr.new_sub_path()
    cr.arc(x + w / 2, y - h * 0.6, h * 0.22, -math.pi / 2, math.pi / 2)
    cr.set_line_width(5)
    cr.set_source_rgb(*rgb(body))
    cr.stroke()
    cr.save()
    cr.translate(x, y - h)
    cr.scale(w / 2, 5)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    fill(cr, liquid)


def steam(cr, x, y, colour):
    for dx in (-12, 0, 12):
        cr.move_to(x + dx, y)
        cr.curve_to(x + dx - 8, y - 12, x + dx + 8, y - 20, x + dx, y - 32)
        cr.set_source_rgba(*rgb(colour), 0.7)
        cr.set_line_width(3)
        cr.stroke()


def easel(cr, x, y, w, h, wood):
    stroke(cr, [(x + w / 2, y - 10), (x + 6, H - 8)], wood, 5)
    stroke(cr, [(x + w / 2, y - 10), (x + w - 6, H - 8)], wood, 5)
    stroke(cr, [(x + w / 2, y), (x + w / 2, H - 16)], wood, 4)
    box(cr, x - 6, y + h, w + 12, 7, wood, radius=2)


# ---- scenes ---------------------------------------------------------------

def truck(cr, x, y, body, stripes):
    box(cr, x, y, 120, 62, body, radius=8)
    box(cr, x + 90, y + 14, 44, 48, body, radius=8)
    box(cr, x + 104, y + 20, 24, 18, "#cfe8f5", radius=3)
    box(cr, x + 14, y + 16, 64, 28, "#2d2d2d", radius=3)
    for i in range(8):
        poly(cr, [(x + 6 + i * 9, y + 8), (x + 15 + i * 9, y + 8), (x + 17 + i * 9, y + 24), (x + 4 + i * 9, y + 24)],
             stripes[i % 2])
    for wx in (x + 24, x + 110):
        disc(cr, wx, y + 64, 11, "#262626")
        disc(cr, wx, y + 64, 4, "#9e9e9e")


def foodtrucks(cr):
    sky(cr, "#7cc6f2", "#d9f1fb")
    box(cr, 0, 150, W, 50, "#9c9c9c")
    lights(cr, 22, ["#ffd23f", "#ff6b6b", "#5cd68c"])
    truck(cr, 14, 88, "#f4a13a", ["#e8483f", "#fdf3e1"])
    truck(cr, 176, 84, "#3aa7a3", ["#ffd23f", "#fdf3e1"])
    for i, c in enumerate(["#4b3f72", "#b5446e", "#2f6690"]):
        person(cr, 150 + i * 12, 186, 46, c)


def burrito(cr):
    box(cr, 0, 0, W, H, "#8a5a36")
    for y in range(0, H, 22):
        stroke(cr, [(0, y + 6), (W, y + 2)], "#7a4d2c", 2)
    disc(cr, 160, 104, 84, "#f5f1e6")
    disc(cr, 160, 104, 70, "#e9e3d3")
    cr.save()
    cr.translate(160, 104)
    cr.rotate(-0.35)
    box(cr, -86, -30, 172, 60, "#e8c27c", radius=30)
    cr.new_sub_path()
    cr.arc(86 - 30, 0, 28, 0, 2 * math.pi)
    fill(cr, "#d9a95a")
    rnd = random.Random(3)
    for c in ["#d63c2f", "#4e9a3a", "#f2d24b", "#6b3e26"] * 4:
        disc(cr, 56 + rnd.uniform(-18, 18), rnd.uniform(-18, 18), 5, c)
    stroke(cr, [(-60, -22), (-40, 20)], "#d9a95a", 3)
    stroke(cr, [(-20, -26), (0, 24)], "#d9a95a", 3)
    cr.restore()
    disc(cr, 60, 168, 16, "#7ec850")
    disc(cr, 270, 40, 14, "#d63c2f")


def bubble_tea(cr):
    sky(cr, "#ffd3e0", "#ffeef3")
    disc(cr, 60, 50, 30, "#ffffff", 0.5)
    disc(cr, 270, 150, 40, "#ffffff", 0.5)
    poly(cr, [(118, 52), (202, 52), (190, 186), (130, 186)], "#f3e3cf")
    poly(cr, [(122, 80), (198, 80), (190, 186), (130, 186)], "#c99a6e")
    rnd = random.Random(7)
    for _ in range(26):
        disc(cr, rnd.uniform(138, 182), rnd.uniform(150, 180), 5.5, "#3b2417")
    box(cr, 112, 44, 96, 12, "#ff8fab", radius=5)
    stroke(cr, [(168, 160), (186, 12)], "#5c7cfa", 9)


def stage(cr, colour):
    poly(cr, [(30, 120), (290, 120), (310, 150), (10, 150)], colour)
    box(cr, 10, 150, 300, 12, "#111111")


def concert(cr):
    sky(cr, "#1b1035", "#3c1a5b")
    for x, c in ((60, "#ff5fa2"), (160, "#5ff2ff"), (260, "#ffe45f")):
        poly(cr, [(x - 6, 14), (x + 6, 14), (x + 60, 130), (x - 60, 130)], c, 0.22)
        disc(cr, x, 14, 7, c)
    box(cr, 0, 8, W, 6, "#2b2b2b")
    stage(cr, "#2a2140")
    for x in (110, 160, 210):
        person(cr, x, 120, 50, "#0d0d0d", left=(-0.4, -0.2), right=(0.3, 0.6))
    rnd = random.Random(11)
    for i in range(16):
        x = 8 + i * 20 + rnd.uniform(-4, 4)
        person(cr, x, H + 18, 64, "#07040f", left=(-0.3, -1.0) if i % 3 == 0 else (-0.5, 0.55),
               right=(0.3, -1.0) if i % 2 == 0 else (0.5, 0.55))


def concertlight(cr):
    box(cr, 0, 0, W, H, "#06070f")
    rnd = random.Random(5)
    for c in ["#ff3c78", "#3cc8ff", "#b85cff", "#ffcf3c"] * 4:
        disc(cr, rnd.uniform(0, W), rnd.uniform(0, H), rnd.uniform(8, 26), c, 0.35)
    for x0, c in ((0, "#3cc8ff"), (W, "#ff3c78"), (W / 2, "#ffffff")):
        poly(cr, [(x0, 0), (x0 + 16, 0), (160 + (x0 - 160) * 0.1 + 40, H), (160 + (x0 - 160) * 0.1 - 40, H)], c, 0.25)


def corvessa(cr):
    sky(cr, "#7a0f56", "#2a0520")
    poly(cr, [(150, 0), (170, 0), (250, H), (70, H)], "#ffe3f4", 0.25)
    disc(cr, 160, 186, 70, "#ffe3f4", 0.12)
    person(cr, 160, 196, 140, "#12030c", left=(0.22, -0.3), right=(0.55, 0.45), legs=(-0.15, 0.15))
    stroke(cr, [(188, 78), (196, 66)], "#bdbdbd", 4)
    disc(cr, 197, 64, 5, "#e0e0e0")
    for x, y in ((50, 40), (270, 60), (240, 150), (70, 140)):
        heart(cr, x, y, 12, "#ff7ac4", 0.8)


def plaza(cr, top, bottom, floor):
    sky(cr, top, bottom, 130)
    box(cr, 0, 130, W, 70, floor)
    for x in range(-200, W + 200, 40):
        stroke(cr, [(160 + (x - 160) * 0.4, 130), (x, H)], "#000000", 1, 0.15)


def flashmob(cr):
    plaza(cr, "#ff9a5a", "#ffd29a", "#c9b79c")
    skyline(cr, "#b8643e", 2, base=130, low=20, high=60)
    rnd = random.Random(9)
    colours = ["#2d3047", "#e84855", "#1b998b", "#3d348b", "#f9dc5c"]
    for row, (y, s) in enumerate(((150, 34), (172, 42), (198, 52))):
        for i in range(7 - row):
            x = 30 + i * (W - 60) / (6 - row)
            up = rnd.random() < 0.6
            person(cr, x + rnd.uniform(-6, 6), y, s, colours[(i + row) % len(colours)],
                   left=(-0.5, -0.8) if up else (-0.7, 0.1), right=(0.5, -0.8) if up else (0.7, 0.1),
                   legs=(-0.35, 0.2) if i % 2 else (-0.2, 0.35))


def flashmobdancers(cr):
    sky(cr, "#12a3a0", "#a6f0d8")
    disc(cr, 160, 230, 150, "#0e7c7a", 0.5)
    poses = [((-0.6, -0.9), (0.7, 0.0), (-0.4, 0.2)), ((-0.6, -1.0), (0.6, -1.0), (-0.3, 0.3)),
             ((-0.7, 0.0), (0.6, -0.9), (-0.2, 0.4))]
    for x, (l, r, legs) in zip((80, 160, 240), poses):
        person(cr, x, 190, 120, "#0b2e33", left=l, right=r, legs=legs)


def teaceremony(cr):
    box(cr, 0, 0, W, H, "#e8dcc0")
    for x in range(0, W, 64):
        box(cr, x, 0, 3, 120, "#b59b6d")
    box(cr, 0, 120, W, 80, "#a9b87a")
    for x in range(0, W, 80):
        stroke(cr, [(x, 120), (x, H)], "#8d9c60", 2)
    box(cr, 60, 124, 200, 14, "#5a3322", radius=4)
    box(cr, 76, 138, 10, 30, "#5a3322")
    box(cr, 234, 138, 10, 30, "#5a3322")
    disc(cr, 130, 106, 22, "#7b5e57")
    box(cr, 108, 104, 44, 18, "#7b5e57", radius=6)
    stroke(cr, [(152, 106), (170, 94)], "#7b5e57", 6)
    box(cr, 124, 80, 12, 6, "#7b5e57", radius=2)
    for x in (196, 226):
        cup(cr, x, 124, 22, 18, "#f2efe6", "#8bbf5a")
    box(cr, 20, 20, 26, 40, "#d2453a", radius=10)
    stroke(cr, [(33, 0), (33, 20)], "#3a2a20", 2)


def looseleaftea(cr):
    box(cr, 0, 0, W, H, "#3e2c23")
    for y in range(10, H, 26):
        stroke(cr, [(0, y), (W, y + 6)], "#4a362b", 3)
    cr.save()
    cr.translate(160, 104)
    cr.scale(1.0, 0.62)
    disc(cr, 0, 0, 110, "#d8c3a5")
    disc(cr, 0, 0, 94, "#c4ab86")
    cr.restore()
    rnd = random.Random(4)
    for _ in range(70):
        a = rnd.uniform(0, 2 * math.pi)
        r = rnd.uniform(0, 82)
        x, y = 160 + math.cos(a) * r, 104 + math.sin(a) * r * 0.55
        cr.save()
        cr.translate(x, y)
        cr.rotate(rnd.uniform(0, math.pi))
        cr.scale(7, 2.6)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
        fill(cr, rnd.choice(["#3f5a24", "#556b2f", "#2e4220", "#6b8e23"]))
    cr.save()
    cr.translate(262, 170)
    cr.rotate(-0.5)
    box(cr, -70, -4, 80, 8, "#a07850", radius=4)
    cr.restore()


def greentea(cr):
    box(cr, 0, 0, W, H, "#f3efe2")
    box(cr, 0, 150, W, 50, "#d9cdb0")
    cup(cr, 150, 170, 90, 74, "#ffffff", "#9cc95a")
    steam(cr, 150, 86, "#b9c7a5")
    cr.save()
    cr.translate(258, 150)
    cr.rotate(-0.6)
    cr.scale(30, 12)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()
    fill(cr, "#5f9e3a")
    stroke(cr, [(236, 166), (282, 134)], "#3f7a22", 2)


def night(cr, top, bottom):
    sky(cr, top, bottom)
    rnd = random.Random(len(top))
    for _ in range(40):
        disc(cr, rnd.uniform(0, W), rnd.uniform(0, 110), rnd.uniform(0.5, 1.3), "#ffffff", 0.7)


def fireworks(cr):
    night(cr, "#050a24", "#1e2a5a")
    burst(cr, 80, 60, 40, "#ff4f6d", 18)
    burst(cr, 210, 44, 32, "#ffd84f", 14)
    burst(cr, 260, 100, 26, "#5fe0ff", 12)
    burst(cr, 140, 104, 22, "#a0ff7a", 12)
    skyline(cr, "#070a18", 1, low=25, high=70)
    for x in range(10, W, 23):
        disc(cr, x, 170 + (x * 7) % 20, 1.6, "#ffd84f", 0.9)


def couplesfireworks(cr):
    night(cr, "#240b36", "#c31432")
    burst(cr, 110, 58, 38, "#ffd1dc", 20)
    heart(cr, 216, 70, 34, "#ff6f91", 0.9)
    burst(cr, 216, 62, 52, "#ffb3c6", 24, dots=False)
    cr.move_to(0, H)
    cr.curve_to(80, 130, 240, 130, W, 170)
    cr.line_to(W, H)
    fill(cr, "#12040f")
    person(cr, 146, 150, 44, "#12040f", left=(0.3, 0.6), right=(0.6, 0.2), legs=(0.4, 0.5))
    person(cr, 172, 150, 40, "#12040f", left=(-0.6, 0.2), right=(0.3, 0.6), legs=(0.4, 0.5))
    heart(cr, 159, 96, 9, "#ff6f91")


def fireworks2(cr):
    night(cr, "#2b0a3d", "#5b2a86")
    box(cr, 0, 140, W, 60, "#16062a")
    for x, c, r in ((70, "#ffc93c", 44), (180, "#ff8ac5", 34), (270, "#9df7ff", 28)):
        for i in range(14):
            a = math.pi * (0.1 + 0.8 * i / 13) + math.pi
            cr.move_to(x, 70)
            cr.curve_to(x + math.cos(a) * r, 70 + math.sin(a) * r, x + math.cos(a) * r * 1.4, 70 + math.sin(a) * r * 0.2,
                        x + math.cos(a) * r * 1.5, 70 + r * 0.9)
            cr.set_source_rgba(*rgb(c), 0.85)
            cr.set_line_width(1.8)
            cr.stroke()
        disc(cr, x, 70, 4, "#ffffff")
        for i in range(5):
            box(cr, x - r * 0.5 + i * 4, 150 + i * 9, r - i * 8, 2, c, alpha=0.5)


def art(cr):
    box(cr, 0, 0, W, H, "#ece4d8")
    box(cr, 0, 160, W, 40, "#8b6b4a")
    for x, w, h, c in ((24, 70, 50, "#3d5a80"), (110, 50, 64, "#ee6c4d"), (176, 60, 40, "#98c1d9")):
        box(cr, x - 5, 24, w + 10, h + 10, "#6b4f2a")
        box(cr, x, 29, w, h, c)
        disc(cr, x + w * 0.6, 29 + h * 0.4, min(w, h) * 0.22, "#f7e27c")
    easel(cr, 240, 60, 64, 70, "#7a5230")
    box(cr, 244, 64, 56, 62, "#ffffff")
    poly(cr, [(244, 126), (266, 92), (284, 112), (300, 96), (300, 126)], "#52b788")
    disc(cr, 288, 78, 7, "#f4a261")
    person(cr, 206, 190, 74, "#293241", left=(0.5, 0.1), right=(0.6, 0.3))


def rainypainting(cr):
    box(cr, 0, 0, W, H, "#dfe3e8")
    box(cr, 0, 170, W, 30, "#6c757d")
    easel(cr, 80, 24, 160, 116, "#5c4033")
    box(cr, 80, 24, 160, 116, "#5c6f85")
    cr.save()
    cr.rectangle(80, 24, 160, 116)
    cr.clip()
    sky(cr, "#7d8fa6", "#566a82")
    skyline(cr, "#38485b", 8, base=140, low=20, high=60)
    for i in range(60):
        x = 80 + (i * 37) % 170
        y = 24 + (i * 53) % 120
        stroke(cr, [(x, y), (x - 4, y + 10)], "#d6e4f0", 1.2, 0.8)
    cr.arc(150, 118, 22, math.pi, 2 * math.pi)
    fill(cr, "#e63946")
    stroke(cr, [(150, 118), (150, 138)], "#1d1d1d", 2)
    cr.restore()


def modernart(cr):
    box(cr, 0, 0, W, H, "#fafafa")
    box(cr, 0, 176, W, 24, "#bdbdbd")
    box(cr, 60, 20, 200, 140, "#222222")
    box(cr, 66, 26, 188, 128, "#ffffff")
    box(cr, 66, 26, 80, 70, "#e63946")
    box(cr, 150, 100, 104, 54, "#1d3557")
    box(cr, 196, 26, 58, 34, "#ffb703")
    disc(cr, 190, 74, 20, "#2a9d8f")
    poly(cr, [(80, 150), (120, 104), (140, 150)], "#111111")
    stroke(cr, [(146, 26), (146, 154)], "#111111", 4)
    stroke(cr, [(66, 96), (254, 96)], "#111111", 4)


def freehugs(cr):
    sky(cr, "#ffafcc", "#ffe5ec")
    for x, y, s in ((50, 40, 18), (270, 36, 22), (240, 120, 12), (40, 130, 14), (160, 30, 16)):
        heart(cr, x, y, s, "#ff4d8d", 0.85)
    person(cr, 140, 190, 130, "#c9184a", left=(0.45, 0.0), right=(0.45, 0.15))
    person(cr, 180, 190, 124, "#590d22", left=(-0.45, 0.0), right=(-0.45, 0.15))


def girlshugs(cr):
    sky(cr, "#ffd166", "#fff3c4")
    disc(cr, 270, 40, 26, "#ffffff", 0.7)
    box(cr, 0, 168, W, 32, "#06d6a0")
    for i, c in enumerate(["#ef476f", "#118ab2", "#073b4c", "#ef476f"]):
        x = 92 + i * 46
        person(cr, x, 180, 110, c, left=(-0.9, -0.15), right=(0.9, -0.15), legs=(-0.2, 0.2))
        poly(cr, [(x - 14, 150), (x + 14, 150), (x + 8, 120), (x - 8, 120)], c)


def hugging(cr):
    box(cr, 0, 0, W, H, "#f8edeb")
    heart(cr, 160, 116, 120, "#e5989b")
    person(cr, 148, 176, 110, "#6d2e46", left=(0.4, 0.05), right=(0.4, 0.2))
    person(cr, 174, 176, 100, "#a26769", left=(-0.4, 0.05), right=(-0.4, 0.2))


def dance_floor(cr, top, bottom, floor):
    sky(cr, top, bottom, 140)
    box(cr, 0, 140, W, 60, floor)
    for x in range(0, W + 40, 30):
        stroke(cr, [(x, 140), (x - 40, H)], "#000000", 1, 0.15)


def swingdance(cr):
    dance_floor(cr, "#3d1f0f", "#8c4a1f", "#b9783f")
    lights(cr, 16, ["#ffe08a", "#ffd166", "#fff3c4"], sag=24)
    lights(cr, 48, ["#ffe08a", "#ffd166"], sag=18)
    person(cr, 130, 186, 110, "#1b0d05", left=(0.65, -0.55), right=(-0.5, 0.4), legs=(-0.4, 0.2))
    person(cr, 196, 186, 104, "#1b0d05", left=(-0.55, -0.7), right=(0.7, -0.2), legs=(-0.1, 0.5))
    poly(cr, [(182, 138), (210, 138), (226, 170), (168, 170)], "#c1121f")


def learningdance(cr):
    dance_floor(cr, "#caf0f8", "#90e0ef", "#e9c46a")
    for i, (x, y) in enumerate(((60, 180), (90, 168), (120, 184), (150, 170), (180, 186), (210, 172))):
        cr.save()
        cr.translate(x, y)
        cr.scale(5, 8)
        cr.arc(0, 0, 1, 0, 2 * math.pi)
        cr.restore()
        fill(cr, "#264653" if i % 2 else "#e76f51", 0.7)
    person(cr, 110, 160, 100, "#264653", left=(0.6, -0.1), right=(-0.5, 0.5))
    person(cr, 180, 160, 64, "#e76f51", left=(-0.6, -0.2), right=(0.5, -0.6))
    person(cr, 250, 160, 96, "#2a9d8f", left=(-0.4, -0.9), right=(0.5, 0.5), legs=(-0.4, 0.1))


def coupledancing(cr):
    sky(cr, "#ff7e5f", "#feb47b")
    disc(cr, 160, 150, 56, "#ffe29a")
    box(cr, 0, 150, W, 50, "#3b1c32")
    person(cr, 142, 170, 120, "#1a0b16", left=(0.5, -0.6), right=(0.45, 0.1), legs=(-0.3, 0.15))
    person(cr, 182, 170, 112, "#1a0b16", left=(-0.35, -0.9), right=(-0.45, 0.1), legs=(-0.15, 0.35))
    poly(cr, [(170, 120), (194, 120), (214, 168), (150, 168)], "#1a0b16")


def placeholder(cr):
    box(cr, 0, 0, W, H, "#deddda")
    box(cr, 110, 60, 100, 80, "#9a9996", radius=10)
    box(cr, 116, 66, 88, 68, "#deddda", radius=6)
    poly(cr, [(116, 134), (146, 96), (166, 118), (180, 104), (204, 134)], "#9a9996")
    disc(cr, 184, 84, 8, "#9a9996")


def question_mark(cr):
    sky(cr, "#62a0ea", "#1c71d8")
    disc(cr, 160, 100, 70, "#ffffff", 0.18)
    cr.select_font_face("DejaVu Sans", cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(120)
    ext = cr.text_extents("?")
    cr.move_to(160 - ext.x_bearing - ext.width / 2, 100 - ext.y_bearing - ext.height / 2)
    cr.text_path("?")
    fill(cr, "#ffffff")


PICTURES = {
    "foodtrucks.jpg": foodtrucks, "burrito.jpg": burrito, "bubble tea.jpg": bubble_tea,
    "concert.jpg": concert, "concertlight.jpg": concertlight, "corvessa.jpg": corvessa,
    "flashmob.jpg": flashmob, "flashmobdancers.jpg": flashmobdancers,
    "teaceremony.jpg": teaceremony, "looseleaftea.jpg": looseleaftea, "greentea.jpg": greentea,
    "fireworks.jpg": fireworks, "couplesfireworks.jpg": couplesfireworks, "fireworks2.jpg": fireworks2,
    "art.jpg": art, "rainypainting.jpg": rainypainting, "modernart.jpg": modernart,
    "freehugs.jpg": freehugs, "girlshugs.jpg": girlshugs, "hugging.jpg": hugging,
    "swingdance.jpg": swingdance, "learningdance.jpg": learningdance, "coupledancing.jpg": coupledancing,
    "image placeholder.png": placeholder, "question_mark.png": question_mark,
}


def main():
    for name, draw in PICTURES.items():
        surface = cairo.ImageSurface(cairo.FORMAT_RGB24, W, H)
        cr = cairo.Context(surface)
        cr.set_antialias(cairo.ANTIALIAS_BEST)
        draw(cr)
        path = os.path.join(OUT, name)
        if name.endswith(".png"):
            surface.write_to_png(path)
            continue
        # cairo writes no JPEG: hand its pixels (BGRx in memory) to gdk-pixbuf as RGB.
        surface.flush()
        data, stride = surface.get_data(), surface.get_stride()
        rows = bytearray()
        for y in range(H):
            row = data[y * stride:y * stride + W * 4]
            for x in range(W):
                b, g, r = row[x * 4], row[x * 4 + 1], row[x * 4 + 2]
                rows += bytes((r, g, b))
        pixbuf = GdkPixbuf.Pixbuf.new_from_bytes(
            GLib.Bytes.new(bytes(rows)), GdkPixbuf.Colorspace.RGB, False, 8, W, H, W * 3)
        pixbuf.savev(path, "jpeg", ["quality"], ["80"])


if __name__ == "__main__":
    main()
