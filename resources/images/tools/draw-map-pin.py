#!/usr/bin/python3
"""Draws the map's marker pin: "map pin.png" in resources/images.

The pin is drawn in white and greys so that the map view can tint it with any
colour by multiplying. Its tip is the middle of the bottom edge: markers are
centred on their coordinate, so the map view pads the pin below by its own
height to bring the tip to the centre. Drawn at twice its shown size for
sharp high-density screens.

A developer tool, not part of the build: the picture it writes is committed
beside it. Run it again after changing the pin:

    apt-get install python3-cairo
    /usr/bin/python3 resources/images/tools/draw-map-pin.py
"""
import math
import os

import cairo

SCALE = 2
W, PIN_H = 30, 40  # the pin as shown, in logical pixels
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "map pin.png")


def pin_path(cr, cx, cy, r, tip_y):
    # A circle whose two tangents meet at the tip.
    d = tip_y - cy
    a = math.asin(r / d)
    cr.move_to(cx, tip_y)
    cr.arc(cx, cy, r, math.pi / 2 + a, math.pi / 2 - a + 2 * math.pi)
    cr.close_path()


def main():
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, W * SCALE, PIN_H * SCALE)
    cr = cairo.Context(surface)
    cr.scale(SCALE, SCALE)
    cx, cy, r, tip = W / 2, 13.5, 12.5, PIN_H - 1.0

    # Body: white at the top, light grey below, so a tint keeps some shading.
    pin_path(cr, cx, cy, r, tip)
    g = cairo.LinearGradient(0, cy - r, 0, tip)
    g.add_color_stop_rgb(0, 1, 1, 1)
    g.add_color_stop_rgb(1, 0.78, 0.78, 0.78)
    cr.set_source(g)
    cr.fill_preserve()
    # Outline: a dark edge that reads on light and dark map tiles alike.
    cr.set_source_rgba(0.15, 0.15, 0.15, 0.9)
    cr.set_line_width(1.5)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke()

    # The centre: a dark disc, a deeper shade of the colour once tinted.
    cr.arc(cx, cy, 4.5, 0, 2 * math.pi)
    cr.set_source_rgb(0.3, 0.3, 0.3)
    cr.fill()

    surface.write_to_png(OUT)


if __name__ == "__main__":
    main()
