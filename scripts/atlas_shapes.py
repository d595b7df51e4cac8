"""Flat vector-like drawing for the interface atlas: shapes are signed
distance functions in the pixels of one sprite cell (negative inside, y down),
painted in layers and anti-aliased from the distance at each pixel centre.
Pure Python (zlib only) and deterministic: the same input gives the same bytes.
"""
import math

import pngfile


# ---- shapes: each returns a function (x, y) -> signed distance ----
def box(cx, cy, hw, hh, r=0.0):
    r = max(0.0, min(r, hw, hh))

    def d(px, py):
        qx, qy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) - r


def ring(cx, cy, r, t):
    return lambda px, py: abs(math.hypot(px - cx, py - cy) - r) - t / 2


def segment(ax, ay, bx, by, t):
    dx, dy = bx - ax, by - ay
    ll = dx * dx + dy * dy or 1e-9

    def d(px, py):
        h = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / ll))
        return math.hypot(px - ax - dx * h, py - ay - dy * h) - t / 2
    return d


def polyline(pts, t):
    return union(*[segment(*pts[i], *pts[i + 1], t) for i in range(len(pts) - 1)])


def polygon(pts):
    pts = list(pts)
    n = len(pts)
    edges = [(pts[i], pts[(i + 1) % n]) for i in range(n)]

    def d(px, py):
        best = 1e9
        inside = False
        for (xi, yi), (xj, yj) in edges:
            dx, dy = xj - xi, yj - yi
            ll = dx * dx + dy * dy or 1e-9
            h = max(0.0, min(1.0, ((px - xi) * dx + (py - yi) * dy) / ll))
            best = min(best, math.hypot(px - xi - dx * h, py - yi - dy * h))
            if (yi > py) != (yj > py) and px < dx * (py - yi) / dy + xi:
                inside = not inside
        return -best if inside else best
    return d


def star_points(cx, cy, r1, r2, n=5, turn=0.0):
    pts = []
    for i in range(n * 2):
        a = math.pi * i / n - math.pi / 2 + turn
        r = r1 if i % 2 == 0 else r2
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(cx, cy, r1, r2, n=5, turn=0.0):
    return polygon(star_points(cx, cy, r1, r2, n, turn))


def regular(cx, cy, r, n, turn=0.0):
    return polygon([(cx + r * math.cos(2 * math.pi * i / n - math.pi / 2 + turn),
                     cy + r * math.sin(2 * math.pi * i / n - math.pi / 2 + turn)) for i in range(n)])


def sector(cx, cy, r_in, r_out, a0, a1):
    """An annulus piece between angles a0 < a1 (radians, clockwise from up)."""
    mid, half = (a0 + a1) / 2, (a1 - a0) / 2

    def d(px, py):
        dx, dy = px - cx, py - cy
        rr = math.hypot(dx, dy)
        a = math.atan2(dx, -dy) - mid
        a = (a + math.pi) % (2 * math.pi) - math.pi
        radial = max(r_in - rr, rr - r_out)
        angular = (abs(a) - half) * max(rr, 1.0)
        return max(radial, angular)
    return d


# ---- combinations and transforms ----
def union(*fs):
    return lambda px, py: min(f(px, py) for f in fs)


def cut(a, b):
    return lambda px, py: max(a(px, py), -b(px, py))


def intersect(a, b):
    return lambda px, py: max(a(px, py), b(px, py))


def outline(f, t):
    return lambda px, py: abs(f(px, py)) - t / 2


def rotate(f, cx, cy, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def d(px, py):
        dx, dy = px - cx, py - cy
        return f(cx + dx * c + dy * s, cy - dx * s + dy * c)
    return d


def move(f, dx, dy):
    return lambda px, py: f(px - dx, py - dy)


def mirror_x(f, cx):
    return lambda px, py: f(cx - abs(px - cx), py)


def everywhere(px, py):
    return -1e9


# ---- colours ----
def rgb(hexcode, a=1.0):
    h = hexcode.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, a)


def radial(cx, cy, r, inner, outer, power=1.0):
    """A colour that fades from inner at the centre to outer at radius r."""
    def c(px, py):
        t = min(1.0, math.hypot(px - cx, py - cy) / r) ** power
        return tuple(inner[k] + (outer[k] - inner[k]) * t for k in range(4))
    return c


def vertical(y0, y1, top, bottom):
    def c(px, py):
        t = max(0.0, min(1.0, (py - y0) / (y1 - y0)))
        return tuple(top[k] + (bottom[k] - top[k]) * t for k in range(4))
    return c


class Layer:
    """A shape in a colour (an RGBA tuple or a function of the position);
    later layers are painted over earlier ones."""

    def __init__(self, dist, color):
        self.dist, self.color = dist, color


def L(dist, color):
    return Layer(dist, color)


def render(canvas, stride, x0, y0, w, h, layers):
    """Paints the layers into the w x h cell at (x0, y0) of an RGBA byte list."""
    for y in range(h):
        py = y + 0.5
        for x in range(w):
            px = x + 0.5
            pr = pg = pb = pa = 0.0  # premultiplied
            for layer in layers:
                d = layer.dist(px, py)
                if d >= 0.5:
                    continue
                cov = 1.0 if d <= -0.5 else 0.5 - d
                col = layer.color(px, py) if callable(layer.color) else layer.color
                a = col[3] * cov
                if a <= 0:
                    continue
                k = 1 - a
                pr, pg, pb, pa = col[0] * a + pr * k, col[1] * a + pg * k, col[2] * a + pb * k, a + pa * k
            i = ((y0 + y) * stride + x0 + x) * 4
            if pa > 1 / 512:
                canvas[i:i + 4] = [round(min(1.0, pr / pa) * 255), round(min(1.0, pg / pa) * 255),
                                   round(min(1.0, pb / pa) * 255), round(min(1.0, pa) * 255)]


def bleed(canvas, stride, x0, y0, w, h):
    """Gives fully transparent pixels next to painted ones the painted colour,
    so filtering at an edge does not pull in a light fringe."""
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            i = (y * stride + x) * 4
            if canvas[i + 3]:
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if x0 <= nx < x0 + w and y0 <= ny < y0 + h:
                    j = (ny * stride + nx) * 4
                    if canvas[j + 3]:
                        canvas[i:i + 3] = canvas[j:j + 3]
                        break


def write_png(path, w, h, rgba):
    pngfile.write_png(path, w, h, rgba, channels=4)
