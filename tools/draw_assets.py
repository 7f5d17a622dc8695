#!/usr/bin/env python3
"""Draws the program's embedded images into assets/ (run: tools/draw_assets.py).

Flat artwork in the program's blue palette, drawn with signed-distance shapes
and written as 8-bit RGBA PNG files with the standard library only. Each image
is designed at the size the window shows it and rasterised at the file's own
pixel size, so images that the window scales to another aspect ratio still
look right on screen.
"""

import math
import os
import struct
import sys
import zlib

BLUE = "#2563EB"
BLUE_DARK = "#1D4ED8"
BLUE_LIGHT = "#BFDBFE"
BLUE_PALE = "#DBEAFE"
SKY = "#38BDF8"
SKY_LIGHT = "#7DD3FC"
WHITE = "#FFFFFF"


def rgb(hex_colour):
    h = hex_colour.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# ---------------------------------------------------------------------------
# Signed distances (negative inside), in design units


def d_circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def d_ring(cx, cy, r, w):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - w / 2


def d_ellipse_ring(cx, cy, rx, ry, w):
    k = min(rx, ry)
    return lambda x, y: abs((math.hypot((x - cx) / rx, (y - cy) / ry) - 1.0) * k) - w / 2


def _box(x, y, x0, y0, x1, y1, r):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def d_rrect(x0, y0, x1, y1, r):
    return lambda x, y: _box(x, y, x0, y0, x1, y1, r)


def d_rrect_outline(x0, y0, x1, y1, r, w):
    """Stroke of width w lying inside the rectangle's edge."""
    h = w / 2
    return lambda x, y: abs(_box(x, y, x0 + h, y0 + h, x1 - h, y1 - h, max(r - h, 0.0))) - h


def _seg(x, y, ax, ay, bx, by):
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    dd = dx * dx + dy * dy
    t = 0.0 if dd == 0 else max(0.0, min(1.0, (px * dx + py * dy) / dd))
    return math.hypot(px - dx * t, py - dy * t)


def d_line(ax, ay, bx, by, w):
    return lambda x, y: _seg(x, y, ax, ay, bx, by) - w / 2


def d_polyline(points, w):
    segs = list(zip(points, points[1:]))
    return lambda x, y: min(_seg(x, y, a[0], a[1], b[0], b[1]) for a, b in segs) - w / 2


def d_capsule_outline(ax, ay, bx, by, r, w):
    return lambda x, y: abs(_seg(x, y, ax, ay, bx, by) - r) - w / 2


def d_polygon(points):
    n = len(points)

    def f(x, y):
        inside = False
        best = float("inf")
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            best = min(best, _seg(x, y, ax, ay, bx, by))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return -best if inside else best

    return f


def d_union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def d_subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


# ---------------------------------------------------------------------------
# Canvas


class Canvas:
    """Straight-alpha RGBA pixels; shapes are given in a design space of
    design_w x design_h units mapped onto the pixel grid."""

    def __init__(self, width, height, design_w, design_h):
        self.w, self.h = width, height
        self.sx, self.sy = design_w / width, design_h / height
        # Pixels per design unit, for anti-aliasing one pixel wide.
        self.k = min(width / design_w, height / design_h)
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, sdf, colour):
        r, g, b = rgb(colour)
        for py in range(self.h):
            v = (py + 0.5) * self.sy
            row = py * self.w
            for px in range(self.w):
                d = sdf((px + 0.5) * self.sx, v) * self.k
                if d >= 0.5:
                    continue
                a = 1.0 if d <= -0.5 else 0.5 - d
                p = self.px[row + px]
                da = p[3]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                p[0] = (r * a + p[0] * da * (1 - a)) / oa
                p[1] = (g * a + p[1] * da * (1 - a)) / oa
                p[2] = (b * a + p[2] * da * (1 - a)) / oa
                p[3] = oa

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                for c in self.px[y * self.w + x]:
                    raw.append(max(0, min(255, int(round(c * 255)))))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        ihdr = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ---------------------------------------------------------------------------
# Artwork


def magnifier_mark(c, cx, cy, s, lens_colour, node_colour):
    """The program's mark: a lens over a small site tree, with its handle."""
    c.fill(d_line(cx + 0.30 * s, cy + 0.30 * s, cx + 0.62 * s, cy + 0.62 * s, 0.19 * s), WHITE)
    c.fill(d_circle(cx, cy, 0.36 * s), lens_colour)
    c.fill(d_ring(cx, cy, 0.40 * s, 0.13 * s), WHITE)
    top = (cx, cy - 0.15 * s)
    left = (cx - 0.16 * s, cy + 0.14 * s)
    right = (cx + 0.16 * s, cy + 0.14 * s)
    c.fill(d_polyline([left, (left[0], cy), (right[0], cy), right], 0.045 * s), WHITE)
    c.fill(d_line(top[0], top[1], cx, cy, 0.045 * s), WHITE)
    c.fill(d_circle(top[0], top[1], 0.075 * s), node_colour)
    c.fill(d_circle(left[0], left[1], 0.065 * s), WHITE)
    c.fill(d_circle(right[0], right[1], 0.065 * s), WHITE)


def window_icon():
    c = Canvas(256, 256, 256, 256)
    c.fill(d_rrect(8, 8, 248, 248, 56), BLUE_DARK)
    c.fill(d_rrect(8, 8, 248, 232, 56), BLUE)
    magnifier_mark(c, 112, 112, 150, BLUE_DARK, SKY_LIGHT)
    return c


def logo():
    c = Canvas(217, 218, 148, 148)
    c.fill(d_circle(74, 74, 72), BLUE_DARK)
    c.fill(d_circle(74, 74, 66), BLUE)
    c.fill(d_ring(74, 74, 66, 2.5), SKY)
    magnifier_mark(c, 68, 68, 80, BLUE_DARK, SKY_LIGHT)
    return c


def metric(width, height, accent, glyph):
    """Overview KPI icon, shown at 34 x 34: a tile in the card's accent."""
    c = Canvas(width, height, 34, 34)
    c.fill(d_rrect(1, 1, 33, 33, 9), accent)
    glyph(c)
    return c


def g_globe(c):
    c.fill(d_ring(17, 17, 9.5, 2.2), WHITE)
    c.fill(d_ellipse_ring(17, 17, 4.2, 9.5, 2.0), WHITE)
    c.fill(d_line(8, 17, 26, 17, 2.0), WHITE)


def g_check(c):
    c.fill(d_polyline([(9.5, 17.5), (15, 23), (24.5, 11.5)], 3.4), WHITE)


def g_broken(c):
    c.fill(d_capsule_outline(8.5, 22, 13, 17.5, 4.0, 2.4), WHITE)
    c.fill(d_capsule_outline(21, 16.5, 25.5, 12, 4.0, 2.4), WHITE)
    c.fill(d_line(16, 9, 17, 12, 1.8), WHITE)
    c.fill(d_line(22, 23, 25, 24, 1.8), WHITE)


def g_redirect(c):
    c.fill(d_line(8, 13, 24, 13, 2.6), WHITE)
    c.fill(d_polygon([(22, 8.5), (28, 13), (22, 17.5)]), WHITE)
    c.fill(d_line(26, 22, 10, 22, 2.6), WHITE)
    c.fill(d_polygon([(12, 17.5), (6, 22), (12, 26.5)]), WHITE)


def g_title(c):
    c.fill(d_line(9.5, 10, 24.5, 10, 3.2), WHITE)
    c.fill(d_line(17, 10, 17, 24.5, 3.2), WHITE)
    c.fill(d_line(21.5, 25, 26, 25, 2.2), WHITE)


def g_onpage(c):
    c.fill(d_rrect_outline(9, 7, 25, 27, 2.5, 2.2), WHITE)
    c.fill(d_line(12.5, 12.5, 21.5, 12.5, 2.0), WHITE)
    c.fill(d_line(12.5, 17, 21.5, 17, 2.0), WHITE)
    c.fill(d_line(12.5, 21.5, 18, 21.5, 2.0), WHITE)


def quick_action(width, height, accent, glyph):
    """Overview quick-action art, shown at 64 x 50: a blue badge with a light
    plate behind it and the tab's glyph."""
    c = Canvas(width, height, 64, 50)
    c.fill(d_circle(9, 38, 4), BLUE_PALE)
    c.fill(d_circle(56, 12, 3), BLUE_PALE)
    c.fill(d_rrect(17, 7, 55, 47, 10), BLUE_LIGHT)
    c.fill(d_rrect(12, 3, 50, 43, 10), BLUE)
    glyph(c, 31, 23, accent)
    return c


def q_broken(c, x, y, accent):
    c.fill(d_capsule_outline(x - 9, y + 6, x - 4, y + 1, 4.5, 2.6), WHITE)
    c.fill(d_capsule_outline(x + 4, y - 1, x + 9, y - 6, 4.5, 2.6), WHITE)
    c.fill(d_line(x - 2, y - 8, x - 1, y - 4.5, 2.2), accent)
    c.fill(d_line(x + 2, y + 8, x + 1, y + 4.5, 2.2), accent)


def q_redirects(c, x, y, accent):
    c.fill(d_line(x - 11, y - 5, x + 6, y - 5, 2.8), WHITE)
    c.fill(d_polygon([(x + 5, y - 10), (x + 12, y - 5), (x + 5, y)]), accent)
    c.fill(d_line(x + 11, y + 6, x - 6, y + 6, 2.8), WHITE)
    c.fill(d_polygon([(x - 5, y + 1), (x - 12, y + 6), (x - 5, y + 11)]), WHITE)


def q_title(c, x, y, accent):
    c.fill(d_rrect_outline(x - 10, y - 13, x + 10, y + 13, 3, 2.6), WHITE)
    c.fill(d_line(x - 5.5, y - 6.5, x + 5.5, y - 6.5, 3.0), accent)
    c.fill(d_line(x - 5.5, y - 0.5, x + 5.5, y - 0.5, 2.2), WHITE)
    c.fill(d_line(x - 5.5, y + 4.5, x + 5.5, y + 4.5, 2.2), WHITE)
    c.fill(d_line(x - 5.5, y + 9, x + 1.5, y + 9, 2.2), WHITE)


def q_onpage(c, x, y, accent):
    c.fill(d_ring(x, y, 11, 2.8), WHITE)
    c.fill(d_ring(x, y, 6, 2.4), WHITE)
    c.fill(d_circle(x, y, 2.8), accent)


def q_speed(c, x, y, accent):
    shield = [(x, y - 13), (x + 11, y - 8.5), (x + 10, y + 3), (x, y + 13), (x - 10, y + 3),
              (x - 11, y - 8.5)]
    c.fill(d_subtract(d_polygon(shield), d_polygon(
        [(x, y - 10), (x + 8.2, y - 6.6), (x + 7.4, y + 2), (x, y + 9.8), (x - 7.4, y + 2),
         (x - 8.2, y - 6.6)])), WHITE)
    c.fill(d_polygon([(x + 2, y - 8), (x - 5, y + 1.5), (x - 0.5, y + 1.5), (x - 2, y + 8),
                      (x + 5, y - 1.5), (x + 0.5, y - 1.5)]), accent)


def q_images(c, x, y, accent):
    c.fill(d_rrect_outline(x - 13, y - 10, x + 13, y + 10, 3, 2.6), WHITE)
    c.fill(d_circle(x - 5.5, y - 3.5, 2.6), "#FACC15")
    c.fill(d_polygon([(x - 10, y + 7.5), (x - 2, y - 1), (x + 3, y + 4), (x + 6, y + 1),
                      (x + 10.5, y + 7.5)]), accent)


def q_wordpress(c, x, y, accent):
    c.fill(d_ring(x, y, 12, 2.6), WHITE)
    c.fill(d_polyline([(x - 7.5, y - 5), (x - 4, y + 6), (x, y - 2.5), (x + 4, y + 6),
                       (x + 7.5, y - 5)], 2.6), accent)


def q_sitemap(c, x, y, accent):
    c.fill(d_rrect(x - 4.5, y - 13, x + 4.5, y - 6, 1.5), WHITE)
    c.fill(d_line(x, y - 6, x, y - 1, 2.2), WHITE)
    c.fill(d_polyline([(x - 9, y + 5), (x - 9, y - 1), (x + 9, y - 1), (x + 9, y + 5)], 2.2), WHITE)
    c.fill(d_rrect(x - 13.5, y + 4, x - 4.5, y + 11, 1.5), accent)
    c.fill(d_rrect(x + 4.5, y + 4, x + 13.5, y + 11, 1.5), accent)


def checkmark():
    c = Canvas(93, 99, 16, 16)
    c.fill(d_circle(8, 8, 7.8), "#16A34A")
    c.fill(d_polyline([(4.4, 8.3), (6.9, 10.8), (11.6, 5.4)], 1.9), WHITE)
    return c


def document():
    c = Canvas(79, 93, 60, 60)
    page = [(12, 4), (38, 4), (48, 14), (48, 56), (12, 56)]
    inner = [(14.5, 6.5), (37, 6.5), (45.5, 15), (45.5, 53.5), (14.5, 53.5)]
    c.fill(d_polygon(page), WHITE)
    c.fill(d_subtract(d_polygon(page), d_polygon(inner)), BLUE)
    c.fill(d_polygon([(36.5, 4), (48, 15.5), (36.5, 15.5)]), BLUE_LIGHT)
    c.fill(d_polyline([(37, 4.5), (37, 15), (47.5, 15)], 2.0), BLUE)
    for i, w in enumerate((18, 18, 12)):
        yy = 26 + i * 7
        c.fill(d_line(19, yy, 19 + w, yy, 2.6), "#93C5FD")
    c.fill(d_circle(44, 50, 9), BLUE)
    c.fill(d_polyline([(40, 50.3), (43, 53.2), (48.3, 47)], 2.3), WHITE)
    return c


def images():
    return [
        ("00_Orvane_Window_Icon.png", window_icon),
        ("01_Orvane_SEO_Logo.png", logo),
        ("05_Metric_URLs_Checked.png", lambda: metric(80, 80, BLUE, g_globe)),
        ("06_Metric_Healthy_Pages.png", lambda: metric(77, 74, "#16A34A", g_check)),
        ("07_Metric_Broken_Links.png", lambda: metric(75, 82, "#DC2626", g_broken)),
        ("08_Metric_Redirects.png", lambda: metric(76, 75, "#7C3AED", g_redirect)),
        ("09_Metric_Title_Meta_Issues.png", lambda: metric(77, 82, "#15803D", g_title)),
        ("10_Metric_On_Page_Issues.png", lambda: metric(79, 82, "#D97706", g_onpage)),
        ("11_QuickAction_Broken_Links.png", lambda: quick_action(144, 75, "#F87171", q_broken)),
        ("12_QuickAction_Redirects.png", lambda: quick_action(139, 75, "#FB923C", q_redirects)),
        ("13_QuickAction_Title_Meta_Audit.png", lambda: quick_action(140, 74, "#34D399", q_title)),
        ("14_QuickAction_OnPage_Rules.png", lambda: quick_action(140, 75, "#C084FC", q_onpage)),
        ("15_QuickAction_Speed_Security.png", lambda: quick_action(137, 73, "#FACC15", q_speed)),
        ("16_QuickAction_Images.png", lambda: quick_action(127, 75, "#F472B6", q_images)),
        ("17_QuickAction_WordPress.png", lambda: quick_action(117, 75, SKY_LIGHT, q_wordpress)),
        ("18_QuickAction_Sitemap.png", lambda: quick_action(132, 74, "#2DD4BF", q_sitemap)),
        ("26_Icon_Checkmark.png", checkmark),
        ("31_Icon_Document.png", document),
    ]


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    os.makedirs(out_dir, exist_ok=True)
    only = set(sys.argv[2:])
    for name, draw in images():
        if only and name not in only:
            continue
        data = draw().png()
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
