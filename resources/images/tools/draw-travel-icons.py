#!/usr/bin/python3
"""Draws the directions screen's travel-mode icons in resources/images:

    blue walk icon.png        orange walk icon.png
    blue bike icon.png        orange bike icon.png
    blue rounded trolley.png  orange rounded trolley.png
    blue car icon.png         orange car icon.png

Blue is a mode at rest, orange the chosen one. The chosen one also sits on a
soft disc of its colour, so that the choice does not rest on colour alone.
Both colours keep a contrast of at least 3:1 with the light and the dark
window backgrounds. Drawn at twice their shown size (40 logical pixels) for
sharp high-density screens.

A developer tool, not part of the build: the pictures it writes are
committed beside it. Run it again after changing an icon:

    apt-get install python3-cairo
    /usr/bin/python3 resources/images/tools/draw-travel-icons.py
"""
import math
import os

import cairo

SIZE = 80  # pixels: 40 logical pixels at twice the density
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
COLOURS = {"blue": (0x35, 0x84, 0xE4), "orange": (0xE6, 0x61, 0x00)}
LINE = 5.0


def rgb(colour):
    return tuple(c / 255 for c in colour)


def rounded_rect(cr, x, y, w, h, r):
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    cr.close_path()


def lines(cr, *points):
    cr.move_to(*points[0])
    for p in points[1:]:
        cr.line_to(*p)
    cr.stroke()


def walker(cr):
    cr.arc(43, 15, 6, 0, 2 * math.pi)
    cr.fill()
    lines(cr, (41, 25), (36, 44))          # body
    lines(cr, (36, 44), (44, 55), (42, 66))  # front leg
    lines(cr, (36, 44), (31, 56), (24, 64))  # back leg
    lines(cr, (40, 28), (48, 37), (55, 40))  # front arm
    lines(cr, (40, 28), (31, 33), (27, 42))  # back arm


def bike(cr):
    cr.arc(21, 50, 12, 0, 2 * math.pi)
    cr.stroke()
    cr.arc(59, 50, 12, 0, 2 * math.pi)
    cr.stroke()
    lines(cr, (21, 50), (33, 30), (52, 30), (59, 50))  # seat stay, top tube, fork
    lines(cr, (33, 30), (40, 50), (52, 30))            # seat tube, down tube
    lines(cr, (21, 50), (40, 50))                      # chain stay
    lines(cr, (28, 24), (37, 24))                      # saddle
    lines(cr, (52, 30), (49, 20), (56, 20))            # handlebar


def trolley(cr):
    lines(cr, (40, 8), (40, 17))        # the pole to the wire
    lines(cr, (30, 8), (50, 8))         # the wire
    rounded_rect(cr, 14, 17, 52, 44, 12)
    cr.stroke()
    # Windows, rounded like the car.
    for x in (21, 35, 49):
        rounded_rect(cr, x, 25, 10, 12, 3)
        cr.fill()
    lines(cr, (14, 46), (66, 46))
    cr.arc(26, 66, 5, 0, 2 * math.pi)
    cr.fill()
    cr.arc(54, 66, 5, 0, 2 * math.pi)
    cr.fill()


def car(cr):
    # Drawn in a group of its own, so that clearing the wheel arches
    # leaves the chosen mode's disc behind them.
    colour = cr.get_source()
    cr.push_group()
    cr.set_source(colour)
    cr.move_to(8, 54)
    cr.line_to(8, 44)
    cr.curve_to(8, 40, 10, 38, 14, 37)
    cr.line_to(22, 35)
    cr.line_to(30, 24)
    cr.curve_to(31, 23, 33, 22, 35, 22)
    cr.line_to(53, 22)
    cr.curve_to(55, 22, 57, 23, 58, 25)
    cr.line_to(64, 35)
    cr.line_to(68, 36)
    cr.curve_to(71, 37, 72, 39, 72, 42)
    cr.line_to(72, 54)
    cr.close_path()
    cr.stroke()
    lines(cr, (26, 35), (33, 27), (44, 27), (44, 35), (26, 35))  # front window
    lines(cr, (49, 35), (49, 27), (54, 27), (59, 35), (49, 35))  # back window
    cr.set_operator(cairo.OPERATOR_CLEAR)
    for x in (22, 58):
        cr.arc(x, 56, 10, 0, 2 * math.pi)
        cr.fill()
    cr.pop_group_to_source()
    cr.paint()
    cr.set_source(colour)
    for x in (22, 58):
        cr.arc(x, 56, 6, 0, 2 * math.pi)
        cr.fill()


def draw(picture, colour, chosen):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, SIZE, SIZE)
    cr = cairo.Context(surface)
    r, g, b = rgb(colour)
    if chosen:
        cr.arc(SIZE / 2, SIZE / 2, SIZE / 2, 0, 2 * math.pi)
        cr.set_source_rgba(r, g, b, 0.18)
        cr.fill()
    cr.set_source_rgb(r, g, b)
    cr.set_line_width(LINE)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    picture(cr)
    return surface


def main():
    pictures = {
        "walk icon": walker,
        "bike icon": bike,
        "rounded trolley": trolley,
        "car icon": car,
    }
    for name, picture in pictures.items():
        for colour_name, colour in COLOURS.items():
            surface = draw(picture, colour, chosen=colour_name == "orange")
            surface.write_to_png(os.path.join(OUT, f"{colour_name} {name}.png"))


if __name__ == "__main__":
    main()
