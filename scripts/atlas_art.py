"""The pictures of the interface atlas, as lists of painted layers.

Every entry is (name, width, height, border or None, layers); border is
[left, bottom, right, top] kept unstretched when the sprite is drawn sliced.
Families (weapons, league ranks, avatars) are built from the game's database
and dictionaries by make-ui-atlas; this file only knows how to draw a member.
"""
import math

from atlas_shapes import (L, box, circle, ring, segment, polyline, polygon, star, regular, sector, union,
                          cut, intersect, outline, rotate, move, everywhere, rgb, radial, vertical)

WHITE = (1, 1, 1, 1)
BLACK = (0, 0, 0, 1)
DARK = rgb("141a24", 0.92)
EDGE = rgb("8cbff2")
ALLY = rgb("59ccff")
ENEMY = rgb("ff4d40")
GOLD = rgb("ffd940")
GOLD_DARK = rgb("b3800f")
GREEN = rgb("40bf59")
ORANGE = rgb("ff9a2e")
PURPLE = rgb("a066ff")
STEEL = rgb("9aa4b1")
GREY = rgb("5c6066")
SHINE = (1, 1, 1, 0.14)
NONE = None

# Tiers of a weapon group, weakest first: plate colour, light colour.
TIERS = [(rgb("3d4652"), rgb("c9d2dc")), (rgb("1f5a33"), rgb("7ce08f")), (rgb("1d3f73"), rgb("73b5ff")),
         (rgb("4a2a73"), rgb("c49cff")), (rgb("6b4a0a"), rgb("ffd45c"))]


def shade(c, k):
    return (c[0] * k, c[1] * k, c[2] * k, c[3])


def mirrored(half):
    """A closed outline from its right half (x relative to the axis), top to bottom."""
    return half + [(-x, y) for x, y in reversed(half) if x != 0]


def at(pts, cx, cy, s=1.0):
    return [(cx + x * s, cy + y * s) for x, y in pts]


JET = mirrored([(0, -30), (4, -20), (5, -6), (28, 8), (28, 13), (5, 9), (4, 20), (12, 27), (12, 31), (0, 28)])


def jet(cx, cy, s=1.0, turn=0.0):
    return rotate(polygon(at(JET, cx, cy, s)), cx, cy, turn)


# ---------------------------------------------------------------- basics
def button(w, h, fill, edge, radius=12):
    cx, cy = w / 2, h / 2
    return [L(box(cx, cy, cx - 1, cy - 1, radius), edge),
            L(box(cx, cy, cx - 4, cy - 4, radius - 2), fill),
            L(box(cx, cy - h * 0.2, cx - 8, h * 0.17, radius / 2), SHINE)]


BUTTON_COLOURS = {
    "green": (rgb("33a04d"), rgb("1f5a29")),
    "black": (rgb("1f2129"), rgb("737f94")),
    "blue": (rgb("2e6bbf"), rgb("1a386b")),
    "red": (rgb("c73a33"), rgb("6b1f1a")),
    "yellow": (rgb("f2b82e"), rgb("8a5f0d")),
}


def button_family(prefix, w, h, border, radius):
    """Four states per colour: "<prefix> <colour>", " hover", " pressed", " disabled"."""
    out = []
    for colour, (fill, edge) in BUTTON_COLOURS.items():
        name = "%s %s" % (prefix, colour)
        out.append((name, w, h, border, button(w, h, fill, edge, radius)))
        out.append((name + " hover", w, h, border, button(w, h, shade(fill, 1.2), edge, radius)))
        out.append((name + " pressed", w, h, border, button(w, h, shade(fill, 0.72), shade(edge, 0.7), radius)))
        out.append((name + " disabled", w, h, border, button(w, h, rgb("666b70"), rgb("404245"), radius)))
    return out


def icon_missile_body(cx):
    return polygon([(cx, 6), (cx + 5, 16), (cx + 5, 50), (cx + 9, 58), (cx - 9, 58), (cx - 5, 50), (cx - 5, 16)])


def basics():
    plus = union(box(32, 32, 16, 5, 2), box(32, 32, 5, 16, 2))
    corners = union(*[segment(ax, ay, bx, by, 4) for ax, ay, bx, by in
                      [(4, 4, 20, 4), (4, 4, 4, 20), (60, 4, 44, 4), (60, 4, 60, 20),
                       (4, 60, 20, 60), (4, 60, 4, 44), (60, 60, 44, 60), (60, 60, 60, 44)]])
    return [
        ("white", 8, 8, None, [L(everywhere, WHITE)]),
        ("empty sprite", 8, 8, None, []),
        ("none", 8, 8, None, []),
        ("panel", 64, 64, [20, 20, 20, 20], [L(box(32, 32, 31.5, 31.5, 16), EDGE), L(box(32, 32, 29, 29, 14), DARK)]),
        ("panel light", 64, 64, [20, 20, 20, 20], [L(box(32, 32, 31.5, 31.5, 16), rgb("e6edf7", 0.95))]),
        ("panel red", 64, 64, [20, 20, 20, 20], [L(box(32, 32, 31.5, 31.5, 16), ENEMY),
                                                 L(box(32, 32, 29, 29, 14), rgb("2a0d0d", 0.92))]),
        ("btn main green", 128, 48, [20, 20, 20, 20], button(128, 48, *BUTTON_COLOURS["green"])),
        ("btn main green hover", 128, 48, [20, 20, 20, 20], button(128, 48, rgb("47b861"), rgb("1f5a29"))),
        ("btn main green pressed", 128, 48, [20, 20, 20, 20], button(128, 48, rgb("217333"), rgb("14401a"))),
        ("btn main disabled", 128, 48, [20, 20, 20, 20], button(128, 48, rgb("666b70"), rgb("404245"))),
        ("btn main black", 128, 48, [20, 20, 20, 20], button(128, 48, *BUTTON_COLOURS["black"])),
        ("btn main blue", 128, 48, [20, 20, 20, 20], button(128, 48, *BUTTON_COLOURS["blue"])),
        ("btn main blue pressed", 128, 48, [20, 20, 20, 20], button(128, 48, rgb("1f4d8f"), rgb("0f244d"))),
        ("bar bg", 64, 16, [8, 6, 8, 6], [L(box(32, 8, 31.5, 7.5, 7), (0, 0, 0, 0.6))]),
        ("bar fill", 64, 16, [8, 6, 8, 6], [L(box(32, 8, 30, 6, 6), rgb("59ccff"))]),
        ("slider thumb", 32, 32, None, [L(circle(16, 16, 15), EDGE), L(circle(16, 16, 11), WHITE)]),
        ("ring", 64, 64, None, [L(ring(32, 32, 28, 5), WHITE)]),
        ("ring thin", 64, 64, None, [L(ring(32, 32, 30, 2), WHITE)]),
        ("disc", 64, 64, None, [L(circle(32, 32, 31), WHITE)]),
        ("icnDot", 16, 16, None, [L(circle(8, 8, 6), WHITE)]),
        ("icnNoLocked", 64, 64, None, [L(corners, WHITE)]),
        ("icnLocked", 64, 64, None, [L(outline(box(32, 32, 28, 28, 4), 5), WHITE)]),
        ("icnReticle1", 64, 64, None, [L(union(ring(32, 32, 20, 3), segment(32, 2, 32, 14, 3), segment(32, 50, 32, 62, 3),
                                               segment(2, 32, 14, 32, 3), segment(50, 32, 62, 32, 3)), WHITE)]),
        ("icnReticleTurret", 64, 64, None, [L(union(ring(32, 32, 10, 3), circle(32, 32, 2)), WHITE)]),
        ("icnReticleHit", 64, 64, None, [L(union(segment(12, 12, 24, 24, 4), segment(52, 12, 40, 24, 4),
                                                 segment(12, 52, 24, 40, 4), segment(52, 52, 40, 40, 4)), WHITE)]),
        ("marker arrow", 64, 64, None, [L(polygon([(32, 4), (58, 56), (32, 44), (6, 56)]), WHITE)]),
        ("icon Turret", 64, 64, None, [L(union(box(32, 36, 8, 22, 3), circle(32, 14, 8)), WHITE)]),
        ("icon Missile", 64, 64, None, [L(icon_missile_body(32), WHITE)]),
        ("icon Missile 4", 64, 64, None, [L(icon_missile_body(cx), WHITE) for cx in (14, 26, 38, 50)]),
        ("icon Star 2", 64, 64, None, [L(star(32, 33, 30, 12), GOLD)]),
        ("icon support on", 64, 64, None, [L(circle(32, 32, 28), GREEN), L(plus, WHITE)]),
        ("icon support off", 64, 64, None, [L(circle(32, 32, 28), rgb("595e66")), L(plus, rgb("b3b3b3"))]),
        ("icon Bot Support", 32, 32, None, [L(polygon([(16, 2), (30, 28), (16, 22), (2, 28)]), ALLY)]),
        ("icon Bot Enemy", 32, 32, None, [L(polygon([(16, 2), (30, 28), (16, 22), (2, 28)]), ENEMY)]),
        ("icon ground Ally", 32, 32, None, [L(box(16, 16, 11, 11, 2), ALLY)]),
        ("icon ground Enemy", 32, 32, None, [L(box(16, 16, 11, 11, 2), ENEMY)]),
        ("icon Mission Dot Yellow", 32, 32, None, [L(circle(16, 16, 14), rgb("4d3300")),
                                                   L(circle(16, 16, 11), rgb("ffd933"))]),
        ("icon Mission Dot Red", 32, 32, None, [L(circle(16, 16, 14), rgb("4d0000")), L(circle(16, 16, 11), rgb("f23333"))]),
        ("icon lock", 64, 64, None, [L(ring(32, 24, 13, 6), WHITE), L(box(32, 42, 20, 16, 4), WHITE),
                                     L(union(circle(32, 39, 4), box(32, 46, 2, 6)), rgb("141a24"))]),
        ("icon unlock", 64, 64, None, [L(cut(ring(44, 20, 12, 6), box(44, 30, 14, 6)), WHITE),
                                       L(box(26, 42, 20, 16, 4), WHITE),
                                       L(union(circle(26, 39, 4), box(26, 46, 2, 6)), rgb("141a24"))]),
        ("icon back", 64, 64, None, [L(union(segment(40, 12, 20, 32, 7), segment(20, 32, 40, 52, 7)), WHITE)]),
        ("icon next", 64, 64, None, [L(union(segment(24, 12, 44, 32, 7), segment(44, 32, 24, 52, 7)), WHITE)]),
        ("icon close", 64, 64, None, [L(union(segment(16, 16, 48, 48, 7), segment(48, 16, 16, 48, 7)), WHITE)]),
        ("icon check", 64, 64, None, [L(polyline([(14, 34), (27, 47), (51, 19)], 8), WHITE)]),
        ("icon gold", 64, 64, None, [L(circle(32, 32, 26), rgb("bf8c1a")), L(circle(32, 32, 20), rgb("ffd140")),
                                     L(star(32, 33, 12, 5), rgb("cc991f"))]),
        ("icon spinner", 64, 64, None, [L(intersect(ring(32, 32, 24, 6), sector(32, 32, 0, 40, -2.7, 2.0)), WHITE)]),
    ]


# ---------------------------------------------------------------- weapons ("Missile {SprNo}")
def bullet(cx, top, hw, length):
    return union(box(cx, top + hw + (length - hw) / 2, hw, (length - hw) / 2, 1.5), circle(cx, top + hw, hw),
                 box(cx, top + length - 2, hw + 1.5, 3, 1))


def missile_shape(cx, top, length, hw, fins):
    body = union(box(cx, top + length * 0.55, hw, length * 0.45, hw * 0.4),
                 polygon([(cx, top), (cx + hw, top + length * 0.2), (cx - hw, top + length * 0.2)]))
    tail = top + length
    parts = [body, polygon([(cx + hw, tail - length * 0.28), (cx + hw + fins, tail), (cx + hw, tail)]),
             polygon([(cx - hw, tail - length * 0.28), (cx - hw - fins, tail), (cx - hw, tail)])]
    if fins > 6:  # canards on the bigger ones
        parts += [polygon([(cx + hw, top + length * 0.3), (cx + hw + fins * 0.5, top + length * 0.42),
                           (cx + hw, top + length * 0.42)]),
                  polygon([(cx - hw, top + length * 0.3), (cx - hw - fins * 0.5, top + length * 0.42),
                           (cx - hw, top + length * 0.42)])]
    return union(*parts)


def weapon_art(group, tier):
    """A 96 x 96 weapon icon: a rounded plate in the tier's colour, the weapon
    drawn light on it, and one pip per tier along the bottom."""
    plate, light = TIERS[tier % len(TIERS)]
    layers = [L(box(48, 48, 46, 46, 16), shade(plate, 0.7)), L(box(48, 48, 42, 42, 13), plate),
              L(box(48, 30, 36, 14, 10), SHINE)]
    if group == "gun":
        spans = [[48], [38, 58], [32, 48, 64], [48], [48]][tier % 5]
        hw = [6, 6, 5, 10, 8][tier % 5]
        shapes = [bullet(x, 16, hw, 56) for x in spans]
        if tier % 5 == 2:
            shapes.append(box(48, 62, 22, 3, 1))
        if tier % 5 == 4:
            shapes += [ring(48, 38, 16, 3), ring(48, 38, 22, 2)]
        layers.append(L(union(*shapes), light))
    elif group == "missile":
        m = missile_shape(48, 10, 66, 6 + tier % 5 * 0.6, 5 + tier % 5 * 2)
        layers.append(L(rotate(m, 48, 46, 45), light))
        layers.append(L(rotate(box(48, 34, 7, 2.5), 48, 46, 45), shade(plate, 0.8)))
    elif group == "salvo":
        for dx, dy in ((-13, -5), (13, -5), (-13, 9), (13, 9)):
            layers.append(L(rotate(missile_shape(48 + dx, 18 + dy, 44, 4.5, 4 + tier % 5), 48, 46, 30), light))
    elif group == "flare":
        layers.append(L(star(48, 44, 30, 9, 8), ORANGE))
        layers.append(L(circle(48, 44, 9), rgb("fff2b3")))
        layers += [L(circle(48 + 32 * math.cos(a), 44 + 32 * math.sin(a), 3.5), GOLD) for a in (0.4, 2.6, 4.3)]
    elif group == "support":
        layers.append(L(jet(44, 50, 1.1), light))
        layers.append(L(circle(70, 26, 13), GREEN))
        layers.append(L(union(box(70, 26, 8, 2.5, 1), box(70, 26, 2.5, 8, 1)), WHITE))
    else:
        layers.append(L(regular(48, 44, 24, 6), light))
    n = tier % 5 + 1
    for i in range(n):
        layers.append(L(circle(48 + (i - (n - 1) / 2) * 11, 82, 3.5), light))
    return layers


# ---------------------------------------------------------------- league ranks (rank_icon)
RANK_METALS = [(rgb("8a5a2e"), rgb("e0a36b")), (rgb("6b7480"), rgb("e6edf2")), (rgb("8c6a0f"), rgb("ffe066")),
               (rgb("4a2a80"), rgb("d9bfff"))]


def chevron(cy, w=26, h=12, t=7):
    return polyline([(48 - w, cy), (48, cy + h), (48 + w, cy)], t)


def rank_art(category):
    """A 96 x 96 shield insignia: bronze chevrons (0-2), silver stars (3-5),
    gold stars with laurels (6-8), a winged purple star (9), pips beyond."""
    metal = RANK_METALS[min(category // 3, 3)]
    dark, light = metal
    shield = polygon([(48, 90), (12, 66), (10, 12), (48, 4), (86, 12), (84, 66)])
    inner = polygon([(48, 83), (17, 62), (16, 16), (48, 10), (80, 16), (79, 62)])
    layers = [L(shield, light), L(inner, shade(dark, 0.8)), L(polygon([(48, 10), (80, 16), (79, 40), (17, 40), (16, 16)]),
                                                             (1, 1, 1, 0.08))]
    if category < 3:
        layers += [L(chevron(26 + i * 16), light) for i in range(category + 1)]
    elif category < 6:
        n = category - 2
        layers += [L(star(48 + (i - (n - 1) / 2) * 21, 44, 11, 4.5), light) for i in range(n)]
        layers.append(L(box(48, 66, 22, 3, 1), light))
    elif category < 9:
        n = category - 5
        layers.append(L(union(sector(48, 46, 24, 29, -2.4, -0.5), sector(48, 46, 24, 29, 0.5, 2.4)), light))
        if n == 1:
            layers.append(L(star(48, 44, 17, 7), light))
        else:
            layers += [L(star(48 + (i - (n - 1) / 2) * 18, 44, 10, 4), light) for i in range(n)]
    elif category == 9:
        layers.append(L(union(polygon([(44, 40), (18, 26), (22, 36), (14, 38), (24, 46), (44, 50)]),
                              polygon([(52, 40), (78, 26), (74, 36), (82, 38), (72, 46), (52, 50)])), light))
        layers.append(L(star(48, 44, 15, 6), GOLD))
    else:
        n = min(category - 9, 6)
        layers += [L(circle(48 + (i - (n - 1) / 2) * 10, 44, 4), light) for i in range(n)]
    return layers


# ---------------------------------------------------------------- pilots (pilot_av) and portraits
SKIN = [rgb("f2c7a0"), rgb("d9a074"), rgb("a8714a"), rgb("7a4f33")]
BACKS = ["2e6bbf", "33a04d", "c73a33", "f2b82e", "7a4fbf", "1f8f8f", "bf5a1f", "4d5966", "bf3a80", "2e9ebf", "6b8f2e",
         "8f2e2e"]
HELMETS = ["e6edf2", "4d5966", "2e6bbf", "33593d", "e6edf2", "c73a33", "141a24", "f2b82e"]
VISORS = ["ffb833", "59ccff", "40bf59", "c49cff", "ff6b5c", "2a2f38"]


def pilot(back, helmet, visor, skin, mask=False, stripe=None, hair=None):
    """A 128 x 128 pilot bust in a round frame."""
    layers = [L(circle(64, 64, 62), shade(back, 0.6)), L(circle(64, 64, 57), back),
              L(intersect(circle(64, 64, 57), polygon([(20, 128), (28, 104), (50, 94), (78, 94), (100, 104), (108, 128)])),
                shade(helmet, 0.55))]
    if hair:
        layers.append(L(union(circle(64, 56, 34), box(64, 80, 34, 22, 10)), hair))
    layers.append(L(box(64, 70, 21, 26, 18), skin))
    layers.append(L(union(circle(64, 50, 31), box(64, 66, 31, 10, 6)), helmet))
    if stripe:
        layers.append(L(intersect(circle(64, 50, 31), box(64, 40, 5, 30)), stripe))
    layers.append(L(box(64, 62, 24, 9, 8), visor))
    layers.append(L(box(58, 59, 12, 2.5, 2), (1, 1, 1, 0.45)))
    if mask:
        layers.append(L(box(64, 86, 12, 9, 7), rgb("3d4652")))
        layers.append(L(segment(58, 95, 46, 112, 5), rgb("2a2f38")))
    else:
        layers.append(L(box(64, 84, 8, 1.8, 1.5), shade(skin, 0.6)))
    return layers


def avatar_art(i):
    return pilot(rgb(BACKS[i % len(BACKS)]), rgb(HELMETS[i * 5 % len(HELMETS)]), rgb(VISORS[i * 7 % len(VISORS)]),
                 SKIN[i * 3 % len(SKIN)], mask=(i % 3 == 1), stripe=rgb(BACKS[(i + 4) % len(BACKS)]) if i % 2 else None,
                 hair=rgb(["3b2414", "c9a04d", "141414", "8a3b1f"][i % 4]) if i % 4 == 3 else None)


def portraits():
    blank = [L(circle(64, 64, 62), rgb("3d4652")), L(circle(64, 64, 57), rgb("59616b")),
             L(union(circle(64, 50, 24), intersect(circle(64, 64, 57), circle(64, 124, 46))), rgb("8a929c"))]
    admiral = pilot(rgb("1d3f73"), rgb("f2f2f2"), rgb("f2c7a0"), SKIN[0])
    admiral = [l for l in admiral[:4]] + [
        L(box(64, 66, 22, 26, 18), SKIN[0]),
        L(union(box(64, 40, 36, 10, 8), box(64, 30, 28, 12, 10)), rgb("f2f2f2")),
        L(box(64, 50, 37, 4, 2), rgb("141a24")), L(polygon([(30, 52), (98, 52), (86, 60), (42, 60)]), rgb("141a24")),
        L(star(64, 36, 7, 3), GOLD), L(box(64, 72, 14, 2, 1.5), rgb("7a5a45")),
        L(box(54, 64, 3, 2.5, 1), rgb("2a2f38")), L(box(74, 64, 3, 2.5, 1), rgb("2a2f38")),
        L(polygon([(44, 100), (84, 100), (64, 118)]), GOLD)]
    ground = pilot(rgb("33593d"), rgb("2a2f38"), rgb("40bf59"), SKIN[1]) + [
        L(ring(64, 52, 36, 5), rgb("141a24")), L(box(28, 62, 6, 10, 3), rgb("141a24")),
        L(polyline([(30, 72), (36, 88), (52, 92)], 3), rgb("141a24"))]
    return [
        ("portrait Blank", 128, 128, None, blank),
        ("portrait Girl", 128, 128, None, pilot(rgb("bf3a80"), rgb("e6edf2"), rgb("c49cff"), SKIN[0],
                                                stripe=rgb("bf3a80"), hair=rgb("8a3b1f"))),
        ("portrait Pilot", 128, 128, None, pilot(rgb("2e6bbf"), rgb("e6edf2"), rgb("ffb833"), SKIN[1], mask=True,
                                                 stripe=rgb("2e6bbf"))),
        ("portrait Ground", 128, 128, None, ground),
        ("portrait Enemy", 128, 128, None, pilot(rgb("8f2e2e"), rgb("2a2f38"), rgb("ff4d40"), SKIN[2], mask=True,
                                                 stripe=rgb("ff4d40"))),
        ("portrait Admiral", 128, 128, None, admiral),
    ]


# ---------------------------------------------------------------- fighting HUD
def crack(seed, size):
    """Deterministic cracked-glass lines from an impact point."""
    c = size / 2
    lines = []
    for k in range(9 + seed * 2):
        a = (k * 2.399 + seed * 0.7) % (2 * math.pi)
        r0, pts = 6.0, []
        x, y = c + r0 * math.cos(a), c + r0 * math.sin(a)
        pts.append((x, y))
        for step in range(4):
            a += ((k * 7 + step * 3 + seed) % 5 - 2) * 0.12
            r0 += size * (0.09 + ((k + step + seed) % 3) * 0.03)
            pts.append((c + r0 * math.cos(a), c + r0 * math.sin(a)))
        lines.append(polyline(pts, 2.2))
    rings = [outline(regular(c, c, size * f, 7 + seed, seed * 0.3), 1.6) for f in (0.16, 0.3)]
    return [L(circle(c, c, size * 0.08), (1, 1, 1, 0.55)), L(union(*lines), (1, 1, 1, 0.85)),
            L(intersect(union(*rings), circle(c, c, size * 0.36)), (1, 1, 1, 0.6))]


def oil(seed):
    blobs = [circle(32 + 14 * math.cos(k * 2.1 + seed), 32 + 12 * math.sin(k * 2.1 + seed), 9 + (k + seed) % 3 * 3)
             for k in range(4)]
    return [L(union(circle(32, 32, 14), *blobs), rgb("1f1a0d", 0.7)), L(circle(27, 27, 4), (1, 1, 1, 0.18))]


def hud():
    alert_tri = polygon([(64, 10), (120, 110), (8, 110)])
    alert_in = polygon([(64, 24), (108, 102), (20, 102)])
    tick_ring = union(*[rotate(box(32, 5, 1.5, 5), 32, 32, k * 30) for k in range(12)])
    dfc_inner = polygon([(16, 2), (30, 28), (16, 20), (2, 28)])
    return [
        ("lock line", 32, 8, [4, 0, 4, 0], [L(box(16, 4, 16, 1.5), WHITE)]),
        ("lock ring", 128, 128, None, [L(ring(64, 64, 56, 4), WHITE),
                                       L(union(*[rotate(box(64, 6, 2, 6), 64, 64, k * 45) for k in range(8)]), WHITE)]),
        ("enemy lock ring", 128, 128, None, [L(union(*[sector(64, 64, 50, 60, k * math.pi / 2 + 0.25, (k + 1) * math.pi / 2 - 0.25)
                                                       for k in range(4)]), ENEMY),
                                             L(polygon([(64, 20), (72, 6), (56, 6)]), ENEMY)]),
        ("icnGrads", 64, 64, None, [L(tick_ring, WHITE)]),
        ("health bar bg", 64, 8, [3, 3, 3, 3], [L(box(32, 4, 31.5, 3.5, 2), (0, 0, 0, 0.55))]),
        ("health bar fill", 64, 8, [3, 3, 3, 3], [L(box(32, 4, 30.5, 2.5, 1.5), WHITE)]),
        ("dfc center", 64, 64, None, [L(union(ring(32, 32, 12, 3), circle(32, 32, 3)), WHITE)]),
        ("dfc inner", 32, 32, None, [L(dfc_inner, WHITE)]),
        ("dfc outer", 64, 64, None, [L(union(polyline([(6, 22), (6, 6), (22, 6)], 4), polyline([(42, 6), (58, 6), (58, 22)], 4),
                                             polyline([(6, 42), (6, 58), (22, 58)], 4), polyline([(42, 58), (58, 58), (58, 42)], 4),
                                             polygon([(32, 12), (37, 20), (27, 20)])), WHITE)]),
        ("alert missile", 128, 128, None, [L(alert_tri, ENEMY), L(alert_in, rgb("2a0d0d")),
                                           L(rotate(missile_shape(64, 44, 50, 5, 7), 64, 70, 90), ENEMY)]),
        ("alert low altitude", 128, 128, None, [L(alert_tri, ORANGE), L(alert_in, rgb("2a1a05")),
                                                L(union(polygon([(64, 84), (82, 62), (46, 62)]), box(64, 52, 6, 12)), ORANGE),
                                                L(box(64, 94, 30, 3), ORANGE)]),
        ("alert outside", 128, 128, None, [L(alert_tri, GOLD), L(alert_in, rgb("2a2205")),
                                           L(union(box(64, 66, 4, 24), box(64, 66, 24, 4)), GOLD),
                                           L(outline(box(64, 66, 18, 18), 4), GOLD)]),
        ("alert enemy on tail", 128, 64, None, [L(box(64, 32, 62, 30, 12), ENEMY), L(box(64, 32, 58, 26, 10), rgb("2a0d0d")),
                                                L(jet(40, 32, 0.8), ENEMY), L(jet(86, 32, 0.8), WHITE)]),
        ("afterburner glow", 64, 64, None, [L(circle(32, 32, 32), radial(32, 32, 32, (1, 0.85, 0.6, 1), (1, 0.4, 0.1, 0), 0.8))]),
        ("goal arrow", 64, 64, None, [L(polygon([(32, 4), (60, 44), (42, 38), (42, 60), (22, 60), (22, 38), (4, 44)]), GOLD),
                                      L(outline(polygon([(32, 4), (60, 44), (42, 38), (42, 60), (22, 60), (22, 38), (4, 44)]), 2),
                                        rgb("4d3300"))]),
        ("broken glass 1", 192, 192, None, crack(1, 192)),
        ("broken glass 2", 192, 192, None, crack(2, 192)),
        ("broken glass 3", 192, 192, None, crack(3, 192)),
        ("blood fade", 64, 64, None, [L(everywhere, radial(32, 32, 45, (0.6, 0, 0, 0), (0.6, 0, 0, 0.9), 2.2))]),
        ("oil 1", 64, 64, None, oil(1)),
        ("oil 2", 64, 64, None, oil(2)),
        ("oil 3", 64, 64, None, oil(3)),
        ("salvo ready", 64, 64, None, [L(ring(32, 32, 26, 4), GREEN), L(icon_missile_body(32), GREEN)]),
    ]


# ---------------------------------------------------------------- radar
def radar():
    grid = union(ring(96, 96, 90, 3), ring(96, 96, 60, 1.5), ring(96, 96, 30, 1.5), box(96, 96, 88, 0.75), box(96, 96, 0.75, 88))
    return [
        ("radar frame", 192, 192, None, [L(circle(96, 96, 92), rgb("0a1f14", 0.75)), L(grid, rgb("40bf59", 0.8))]),
        ("radar sweep", 96, 96, None, [L(sector(48, 48, 0, 47, 0, 1.2),
                                         lambda x, y: (0.3, 1, 0.45, 0.8 * max(0.0, 1 - abs(math.atan2(x - 48, 48 - y)) / 1.2)))]),
        ("radar player", 32, 32, None, [L(jet(16, 16, 0.45), WHITE)]),
        ("radar waypoint", 32, 32, None, [L(polygon([(16, 2), (29, 16), (16, 30), (3, 16)]), GOLD),
                                          L(polygon([(16, 9), (22, 16), (16, 23), (10, 16)]), rgb("4d3300"))]),
        ("radar dot", 16, 16, None, [L(circle(8, 8, 5), WHITE)]),
    ]


# ---------------------------------------------------------------- strike screens
def strike():
    wing = polygon([(126, 60), (70, 20), (8, 6), (30, 22), (10, 26), (36, 38), (18, 44), (56, 54), (40, 62), (126, 72)])
    wings = union(wing, lambda x, y: wing(252 - x, y))
    return [
        ("btn weapon", 96, 96, None, [L(circle(48, 48, 46), rgb("141a24", 0.6)), L(ring(48, 48, 43, 4), EDGE)]),
        ("btn weapon hover", 96, 96, None, [L(circle(48, 48, 46), rgb("1d3f73", 0.7)), L(ring(48, 48, 43, 4), WHITE)]),
        ("btn weapon pressed", 96, 96, None, [L(circle(48, 48, 46), rgb("59ccff", 0.5)), L(ring(48, 48, 43, 5), WHITE)]),
        ("btn weapon disabled", 96, 96, None, [L(circle(48, 48, 46), rgb("141a24", 0.35)), L(ring(48, 48, 43, 3), GREY)]),
        ("cockpit align", 128, 128, None, [L(union(ring(64, 64, 40, 3), box(64, 64, 60, 1.5), box(64, 64, 1.5, 10),
                                                   segment(24, 64, 44, 76, 3), segment(104, 64, 84, 76, 3)), rgb("7ce08f", 0.9))]),
        ("feed row", 64, 32, [16, 8, 16, 8], [L(box(32, 16, 31.5, 15.5, 8), (0, 0, 0, 0.45))]),
        ("banner glow", 128, 32, [48, 0, 48, 0], [L(box(64, 16, 64, 16), lambda x, y: (1, 0.9, 0.5, 0.7 * (1 - abs(y - 16) / 16) *
                                                                                     min(1.0, (64 - abs(x - 64)) / 40)))]),
        ("online row ally", 64, 32, [16, 8, 16, 8], [L(box(32, 16, 31.5, 15.5, 6), rgb("1d3f73", 0.75)), L(box(3, 16, 3, 15.5, 1), ALLY)]),
        ("online row enemy", 64, 32, [16, 8, 16, 8], [L(box(32, 16, 31.5, 15.5, 6), rgb("6b1f1a", 0.75)),
                                                     L(box(61, 16, 3, 15.5, 1), ENEMY)]),
        ("icon versus", 96, 96, None, [L(regular(48, 48, 44, 6, math.pi / 6), ORANGE), L(regular(48, 48, 38, 6, math.pi / 6), rgb("2a1a05")),
                                       L(union(polyline([(22, 30), (32, 62), (42, 30)], 7),
                                               polyline([(72, 32), (56, 32), (56, 46), (72, 46), (72, 62), (54, 62)], 7)), WHITE)]),
        ("ticket bar ally", 64, 16, [8, 4, 8, 4], [L(box(32, 8, 31.5, 7.5, 4), ALLY)]),
        ("ticket bar enemy", 64, 16, [8, 4, 8, 4], [L(box(32, 8, 31.5, 7.5, 4), ENEMY)]),
        ("result wings", 252, 96, None, [L(wings, GOLD), L(star(126, 58, 30, 13), rgb("fff2b3")), L(outline(star(126, 58, 30, 13), 3), GOLD_DARK)]),
        ("result glow", 128, 128, None, [L(circle(64, 64, 64), radial(64, 64, 64, (1, 0.95, 0.7, 0.9), (1, 0.8, 0.3, 0), 1.0)),
                                         L(union(*[rotate(polygon([(64, 64), (60, 0), (68, 0)]), 64, 64, k * 30) for k in range(12)]),
                                           (1, 1, 0.8, 0.35))]),
    ]


# ---------------------------------------------------------------- menus
def menus():
    bolt = polygon([(36, 4), (14, 36), (30, 36), (24, 60), (50, 24), (34, 24), (42, 4)])
    box_body = box(48, 60, 34, 24, 4)
    lid = box(48, 32, 38, 9, 4)
    # One tenth of the wheel; its tip (the wheel's centre) lies 28 px below the sprite.
    wheel_sec = sector(40, 128, 34, 124, -math.pi / 10 + 0.01, math.pi / 10 - 0.01)
    return [
        ("badge", 32, 32, None, [L(circle(16, 16, 15), rgb("7a1a14")), L(circle(16, 16, 13), ENEMY)]),
        ("badge green", 32, 32, None, [L(circle(16, 16, 15), rgb("1f5a29")), L(circle(16, 16, 13), GREEN)]),
        ("badge new", 64, 32, None, [L(box(32, 16, 31, 15, 14), rgb("7a1a14")), L(box(32, 16, 29, 13, 12), ENEMY),
                                     L(star(14, 16, 8, 3.5), WHITE)]),
        ("energy bar bg", 64, 16, [8, 6, 8, 6], [L(box(32, 8, 31.5, 7.5, 7), rgb("0d1a26", 0.8)), L(outline(box(32, 8, 30, 6, 6), 1.5), ALLY)]),
        ("energy bar fill", 64, 16, [8, 6, 8, 6], [L(box(32, 8, 28, 4.5, 4.5), vertical(3, 13, rgb("b3f0ff"), rgb("1f8fcc")))]),
        ("energy glow", 64, 64, None, [L(circle(32, 32, 32), radial(32, 32, 32, (0.5, 0.9, 1, 0.8), (0.2, 0.6, 1, 0), 1.2))]),
        ("icon energy", 64, 64, None, [L(bolt, GOLD), L(outline(bolt, 2), GOLD_DARK)]),
        ("daily box", 96, 96, None, [L(box_body, rgb("c73a33")), L(lid, rgb("e0524a")), L(box(48, 56, 7, 28), GOLD),
                                     L(union(ring(38, 16, 9, 5), ring(58, 16, 9, 5)), GOLD)]),
        ("daily box open", 96, 96, None, [L(circle(48, 40, 40), radial(48, 40, 40, (1, 0.95, 0.6, 0.9), (1, 0.8, 0.2, 0), 1.0)),
                                          L(box_body, rgb("c73a33")), L(box(48, 40, 30, 4), rgb("5a1410")),
                                          L(rotate(lid, 48, 32, -25), rgb("e0524a")), L(box(48, 60, 7, 24), GOLD)]),
        ("daily box taken", 96, 96, None, [L(box_body, rgb("5c6066")), L(lid, rgb("737880")), L(box(48, 56, 7, 28), rgb("9aa4b1")),
                                           L(polyline([(30, 60), (44, 74), (70, 44)], 9), GREEN)]),
        ("wheel section", 80, 100, None, [L(wheel_sec, WHITE)]),
        ("wheel frame", 256, 256, None, [L(ring(128, 128, 124, 7), GOLD),
                                         L(union(*[circle(128 + 124 * math.sin(k * math.pi / 5), 128 - 124 * math.cos(k * math.pi / 5), 5)
                                                   for k in range(10)]), rgb("fff2b3"))]),
        ("wheel hub", 64, 64, None, [L(circle(32, 32, 30), GOLD_DARK), L(circle(32, 32, 25), GOLD), L(star(32, 33, 14, 6), rgb("fff2b3"))]),
        ("wheel arrow", 64, 64, None, [L(polygon([(32, 60), (6, 14), (32, 4), (58, 14)]), ENEMY),
                                       L(circle(32, 18, 6), WHITE)]),
        ("icon trophy", 64, 64, None, [L(union(polygon([(14, 8), (50, 8), (46, 30), (32, 40), (18, 30)]), box(32, 44, 4, 6),
                                               box(32, 54, 14, 4, 2), ring(14, 18, 8, 4), ring(50, 18, 8, 4)), GOLD)]),
        ("icon xp", 64, 64, None, [L(regular(32, 32, 29, 6), ALLY), L(regular(32, 32, 23, 6), rgb("1d3f73")),
                                   L(star(32, 33, 14, 6), WHITE)]),
        ("icon coupon", 64, 64, None, [L(cut(box(32, 32, 28, 18, 4), union(circle(4, 32, 7), circle(60, 32, 7))), PURPLE),
                                       L(polyline([(22, 16), (22, 48)], 2), (1, 1, 1, 0.6)), L(star(40, 32, 10, 4), WHITE)]),
        ("icon video", 64, 64, None, [L(box(32, 32, 28, 20, 6), ENEMY), L(polygon([(25, 20), (45, 32), (25, 44)]), WHITE)]),
        ("icon settings", 64, 64, None, [L(cut(union(circle(32, 32, 20), *[rotate(box(32, 8, 6, 8, 2), 32, 32, k * 45) for k in range(8)]),
                                               circle(32, 32, 9)), WHITE)]),
        ("icon anti missile", 64, 64, None, [L(star(32, 32, 28, 9, 8), ORANGE), L(circle(32, 32, 9), rgb("fff2b3"))]),
        ("icon support", 64, 64, None, [L(jet(28, 34, 0.8), WHITE), L(circle(48, 16, 10), GREEN),
                                        L(union(box(48, 16, 6, 2, 1), box(48, 16, 2, 6, 1)), WHITE)]),
        ("icon gamepad", 96, 96, None, [L(union(box(48, 50, 38, 20, 18), circle(24, 62, 14), circle(72, 62, 14)), rgb("c9d2dc")),
                                        L(union(box(26, 50, 10, 3), box(26, 50, 3, 10)), rgb("2a2f38")),
                                        L(union(circle(68, 44, 4), circle(76, 52, 4), circle(60, 52, 4), circle(68, 60, 4)), rgb("2a2f38"))]),
        ("icon joystick", 96, 96, None, [L(ring(48, 48, 40, 5), rgb("c9d2dc")), L(circle(48, 48, 18), rgb("c9d2dc")),
                                         L(union(*[rotate(polygon([(48, 14), (54, 22), (42, 22)]), 48, 48, k * 90) for k in range(4)]),
                                           rgb("c9d2dc"))]),
        ("icon touch look", 96, 96, None, [L(union(box(46, 60, 12, 24, 10), box(46, 40, 5, 24, 5)), rgb("c9d2dc")),
                                           L(union(ring(46, 22, 14, 3), ring(46, 22, 24, 2)), rgb("c9d2dc", 0.7))]),
        ("icon accelerometer", 96, 96, None, [L(rotate(outline(box(48, 48, 18, 32, 5), 5), 48, 48, -20), rgb("c9d2dc")),
                                              L(union(sector(48, 48, 38, 42, -1.6, -0.9), sector(48, 48, 38, 42, 0.9, 1.6)), rgb("c9d2dc"))]),
        ("rank glow", 192, 192, None, [L(circle(96, 96, 96), radial(96, 96, 96, (1, 0.95, 0.7, 0.85), (1, 0.8, 0.3, 0), 1.1)),
                                       L(union(*[rotate(polygon([(96, 96), (90, 0), (102, 0)]), 96, 96, k * 24) for k in range(15)]),
                                         (1, 1, 0.85, 0.3))]),
        ("logo game", 256, 128, None, [L(jet(128, 60, 1.7), WHITE),
                                       L(union(polygon([(100, 70), (20, 96), (60, 76)]), polygon([(156, 70), (236, 96), (196, 76)])), ALLY),
                                       L(box(128, 112, 70, 4, 2), ALLY)]),
        ("logo studio", 128, 128, None, [L(regular(64, 64, 60, 6), rgb("f2b82e")), L(regular(64, 64, 50, 6), rgb("141a24")),
                                         L(union(box(64, 40, 26, 6, 2), box(64, 72, 6, 30, 2)), rgb("f2b82e"))]),
    ]


def fixed():
    """Every sprite with a fixed name, menus and HUD."""
    return basics() + extra_buttons() + hud() + radar() + strike() + menus() + portraits()


def extra_buttons():
    """Four states for every main button colour (the names already in basics() stay as they are)."""
    have = {e[0] for e in basics()}
    return [e for e in button_family("btn main", 128, 48, [20, 20, 20, 20], 12) if e[0] not in have] + \
        button_family("btn round", 64, 64, None, 30)
