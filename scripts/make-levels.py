#!/usr/bin/env python3
"""Authors the game's levels: height grids, play-area values and weather packs.

Writes data/levels/Level{N}.json, data/levels/Level{N}.heights (levels with
ground), the radar picture data/levels/Level{N}-radar.png and the scene file
data/scenes/Level {N}.json. The game loads these files as they are;
run this again only to change the levels:  python3 scripts/make-levels.py

The height grid is built here, once, the way a level editor would bake it from
its four terrain tiles: each tile has X x X cells, the grid has 2X points per
row and 2X rows, point (c, r) at MinTerrainPos + (c, r) * TotTerrainRealSize / 2X.

Heights file: "SKYH", then little-endian uint32 version (1), columns, rows,
float32 lowest and highest height, then columns * rows uint16 samples, row
after row (rows along z, columns along x); a sample q stands for
lowest + q / 65535 * (highest - lowest).
"""
import json
import math
import os
import random
import struct

import pngfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
TILE_CELLS = 64            # X = Z: cells of one tile along each axis
N = 2 * TILE_CELLS         # grid points per row
HALF = 2500.0              # tiles of 2500 x 2500 from (-2500, 0, -2500)
CELL = 2 * HALF / N


class Noise:
    """Smooth value noise on a lattice, summed over octaves."""

    def __init__(self, seed):
        rnd = random.Random(seed)
        self.perm = list(range(256))
        rnd.shuffle(self.perm)
        self.perm += self.perm
        self.vals = [rnd.uniform(-1.0, 1.0) for _ in range(256)]

    def lattice(self, i, j):
        return self.vals[self.perm[(self.perm[i & 255] + j) & 255]]

    def value(self, x, y):
        i, j = math.floor(x), math.floor(y)
        fx, fy = x - i, y - j
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        a = self.lattice(i, j) + (self.lattice(i + 1, j) - self.lattice(i, j)) * sx
        b = self.lattice(i, j + 1) + (self.lattice(i + 1, j + 1) - self.lattice(i, j + 1)) * sx
        return a + (b - a) * sy

    def fbm(self, x, y, octaves=5, lacunarity=2.0, gain=0.5):
        total, amp, freq = 0.0, 1.0, 1.0
        for _ in range(octaves):
            total += amp * self.value(x * freq, y * freq)
            amp *= gain
            freq *= lacunarity
        return total

    def ridged(self, x, y, octaves=5):
        total, amp, freq = 0.0, 1.0, 1.0
        for _ in range(octaves):
            total += amp * (1.0 - abs(self.value(x * freq, y * freq)))
            amp *= 0.5
            freq *= 2.0
        return total


def bump(x, z, cx, cz, radius, height):
    d2 = ((x - cx) ** 2 + (z - cz) ** 2) / (radius * radius)
    return height * math.exp(-d2)


def smoothstep(a, b, v):
    t = min(1.0, max(0.0, (v - a) / (b - a)))
    return t * t * (3 - 2 * t)


def circle_guard(x, z, h, cap):
    """Keeps the ground low near the team circle (radius 2000), where teams start."""
    r = math.hypot(x, z)
    w = math.exp(-((r - 2000.0) / 260.0) ** 2)
    return h if h <= cap else h - (h - cap) * w


def edge_taper(x, z, h):
    """Sinks the ground below the sea along the map's edge, so the land ends at a coast."""
    d = HALF - max(abs(x), abs(z))
    t = smoothstep(40.0, 320.0, d)
    return h * t - 25.0 * (1 - t)


# ---- the six levels with ground --------------------------------------------

def level1(x, z, n):
    """Green hills cut by a river valley, the sea in the south-west corner."""
    h = 60 + 90 * n.fbm(x / 900, z / 900) + 40 * n.fbm(x / 300 + 7, z / 300)
    valley = math.exp(-((x * 0.8 + z * 0.35 - 150 * math.sin(z / 700)) / 220.0) ** 2)
    h -= 110 * valley
    h += bump(x, z, 900, 700, 500, 170) + bump(x, z, -700, 1100, 450, 140)
    coast = smoothstep(-1500, -2600, x + z * 0.9)
    return circle_guard(x, z, h * (1 - coast) - 60 * coast, 120)


def level2(x, z, n):
    """A coast: farmland and cliffs in the west, the sea over the east third."""
    shore = 900 + 250 * n.fbm(z / 800, 3.3)
    land = 62 + 60 * n.fbm(x / 700, z / 700) + bump(x, z, -1200, -600, 600, 180)
    land += bump(x, z, -300, 900, 350, 120)
    t = smoothstep(shore - 250, shore + 150, x)
    return circle_guard(x, z, land * (1 - t) - 70 * t, 110)


def level3(x, z, n):
    """A mountain range across the centre with passes, valleys either side."""
    ridge = math.exp(-((z - 0.3 * x - 200 * math.sin(x / 600)) / 520.0) ** 2)
    h = 30 + 40 * n.fbm(x / 800, z / 800) + ridge * (160 + 220 * n.ridged(x / 700, z / 700, 4) / 1.9)
    h -= 120 * math.exp(-((x - 300) / 260.0) ** 2) * ridge  # a pass
    lake = bump(x, z, -1300, -1300, 420, 1.0)
    return circle_guard(x, z, h * (1 - lake) - 30 * lake, 130)


def level4(x, z, n):
    """Desert: dunes, a dry river bed and flat-topped mesas."""
    dunes = 25 * math.sin((x * 0.8 + z * 0.6) / 90 + 3 * n.fbm(x / 600, z / 600)) + 20 * n.fbm(x / 250, z / 250)
    h = 40 + dunes
    for cx, cz, r in ((700, -500, 330), (-900, 400, 280), (200, 1200, 240), (-300, -1100, 260)):
        d = math.hypot(x - cx, z - cz) / r
        h = max(h, 40 + 180 * smoothstep(1.15, 0.85, d + 0.15 * n.value(x / 80, z / 80)))
    bed = math.exp(-((x - 400 * math.sin(z / 900)) / 140.0) ** 2)
    return circle_guard(x, z, h - 35 * bed, 110)


def level5(x, z, n):
    """An archipelago: islands with hills in a shallow sea."""
    h = -50 + 30 * n.fbm(x / 600, z / 600)
    for cx, cz, r, top in ((0, 0, 700, 260), (-1500, 900, 450, 160), (1400, -1000, 500, 190),
                           (1100, 1400, 350, 120), (-1100, -1500, 380, 140)):
        h = max(h, bump(x, z, cx, cz, r, top + 60) - 60 + 45 * n.fbm(x / 200, z / 200))
    return circle_guard(x, z, h, 60)


def level6(x, z, n):
    """Snowy mountains broken by a fjord that opens to the sea in the north."""
    h = 90 + 130 * n.ridged(x / 900, z / 900, 5) / 1.9 + 60 * n.fbm(x / 350, z / 350)
    fjord = math.exp(-((x - 300 * math.sin(z / 800) - 200) / 260.0) ** 2) * smoothstep(-1800, 0, z)
    h = h * (1 - fjord) - 80 * fjord
    h -= 200 * smoothstep(1800, 2500, z)
    h += bump(x, z, -900, -600, 500, 160)
    return circle_guard(x, z, h, 140)


LEVELS = {
    1: dict(shape=level1, seed=11, music="Music/Level1", max_alt=800, min_alt=250,
            palette=dict(sand=[0.78, 0.72, 0.52], grass=[0.30, 0.50, 0.22], forest=[0.18, 0.34, 0.16],
                         rock=[0.46, 0.42, 0.36], snow=[0.93, 0.94, 0.96], snowline=400)),
    2: dict(shape=level2, seed=22, music="Music/Level2", max_alt=800, min_alt=250,
            palette=dict(sand=[0.80, 0.74, 0.55], grass=[0.42, 0.55, 0.25], forest=[0.28, 0.40, 0.18],
                         rock=[0.52, 0.48, 0.42], snow=[0.93, 0.94, 0.96], snowline=500)),
    3: dict(shape=level3, seed=33, music="Music/Level3", max_alt=900, min_alt=300,
            palette=dict(sand=[0.70, 0.66, 0.50], grass=[0.34, 0.48, 0.24], forest=[0.20, 0.32, 0.17],
                         rock=[0.44, 0.41, 0.38], snow=[0.95, 0.96, 0.98], snowline=300)),
    4: dict(shape=level4, seed=44, music="Music/Level4", max_alt=800, min_alt=250,
            palette=dict(sand=[0.86, 0.72, 0.48], grass=[0.78, 0.62, 0.40], forest=[0.70, 0.52, 0.34],
                         rock=[0.64, 0.42, 0.28], snow=[0.80, 0.56, 0.38], snowline=200)),
    5: dict(shape=level5, seed=55, music="Music/Level5", max_alt=750, min_alt=250,
            palette=dict(sand=[0.86, 0.80, 0.60], grass=[0.32, 0.56, 0.24], forest=[0.16, 0.40, 0.18],
                         rock=[0.48, 0.44, 0.38], snow=[0.93, 0.94, 0.96], snowline=600)),
    6: dict(shape=level6, seed=66, music="Music/Level6", max_alt=900, min_alt=320,
            palette=dict(sand=[0.60, 0.60, 0.58], grass=[0.36, 0.44, 0.30], forest=[0.20, 0.30, 0.22],
                         rock=[0.42, 0.42, 0.44], snow=[0.95, 0.96, 0.99], snowline=170)),
    7: dict(shape=None, seed=77, music="Music/Level7", max_alt=800, min_alt=250,
            palette=dict(sand=[0.86, 0.80, 0.60], grass=[0.32, 0.52, 0.24], forest=[0.18, 0.38, 0.18],
                         rock=[0.48, 0.44, 0.38], snow=[0.93, 0.94, 0.96], snowline=600)),
}


def weather_packs(level):
    """Sunny, rain and night for one level; small per-level differences in the light."""
    rnd = random.Random(level * 101)
    yaw = rnd.uniform(-60, 60)
    desert = level == 4
    haze = [0.80, 0.74, 0.62] if desert else [0.70, 0.80, 0.90]
    return [
        {
            "Weather": "Sunny", "LightMltplyr": 1.0,
            "PlayerLight": {"intensity": 1.15, "rotation": [35, yaw, 0], "color": [1.0, 0.96, 0.88]},
            "BeginPlayerLightIntensity": 1.3, "BeginPlayerLightLocalRot": [25, 145, 0],
            "LensDirtTex": "LensDirt/Sunny", "LensDirtIntensity": 0.8, "LensDirtRadius": 1.0,
            "BuildingLights": 0.0,
            "skyMain": {"top": [0.16, 0.36, 0.72], "horizon": haze, "bottom": haze, "sunSize": 0.045},
            "ambient": [0.40, 0.44, 0.52],
            "fogMode": "linear", "FogColor": haze, "FogDistance": [600, 4200],
            "SunFlare": {"brightness": 1.0, "color": [1.0, 0.95, 0.8]},
        },
        {
            "Weather": "Rain", "LightMltplyr": 1.6,
            "PlayerLight": {"intensity": 0.6, "rotation": [60, yaw + 20, 0], "color": [0.78, 0.82, 0.9]},
            "BeginPlayerLightIntensity": 0.8, "BeginPlayerLightLocalRot": [35, 150, 0],
            "LensDirtTex": "LensDirt/Rain", "LensDirtIntensity": 0.3, "LensDirtRadius": 0.6,
            "BuildingLights": 0.4,
            "skyMain": {"top": [0.30, 0.33, 0.38], "horizon": [0.50, 0.53, 0.56], "bottom": [0.50, 0.53, 0.56],
                        "sunSize": 0.0},
            "ambient": [0.36, 0.38, 0.42],
            "fogMode": "linear", "FogColor": [0.50, 0.53, 0.56], "FogDistance": [150, 1900],
            "SunFlare": None,
            "Rain": {"rate": 1800, "radius": 22},
        },
        {
            "Weather": "Night", "LightMltplyr": 3.0,
            "PlayerLight": {"intensity": 0.75, "rotation": [40, yaw + 160, 0], "color": [0.55, 0.62, 0.85]},
            "BeginPlayerLightIntensity": 0.7, "BeginPlayerLightLocalRot": [20, 140, 0],
            "LensDirtTex": "LensDirt/Night", "LensDirtIntensity": 0.5, "LensDirtRadius": 0.8,
            "BuildingLights": 1.0,
            "skyMain": {"top": [0.01, 0.02, 0.06], "horizon": [0.06, 0.08, 0.14], "bottom": [0.06, 0.08, 0.14],
                        "sunSize": 0.02},
            "ambient": [0.16, 0.19, 0.30],
            "fogMode": "linear", "FogColor": [0.06, 0.08, 0.14], "FogDistance": [300, 3000],
            "SunFlare": {"brightness": 0.35, "color": [0.7, 0.78, 1.0]},
        },
    ]


def buildings(level, heights):
    """A few small towns on dry, fairly flat ground away from the team circle."""
    if heights is None:
        return []
    rnd = random.Random(level * 7 + 3)
    out = []
    tries = 0
    while len(out) < 3 and tries < 400:
        tries += 1
        x, z = rnd.uniform(-1500, 1500), rnd.uniform(-1500, 1500)
        if abs(math.hypot(x, z) - 2000) < 300:
            continue
        c, r = int((x + HALF) / CELL), int((z + HALF) / CELL)
        h = [heights[(r + dr) * N + c + dc] for dr in (0, 1) for dc in (0, 1)]
        if min(h) < 8 or max(h) - min(h) > 12:
            continue
        out.append({"position": [round(x, 1), round(min(h), 1), round(z, 1)], "count": rnd.randint(6, 12),
                    "seed": rnd.randint(1, 1 << 30)})
    return out


def write_heights(path, heights):
    lo, hi = min(heights), max(heights)
    span = hi - lo if hi > lo else 1.0
    with open(path, "wb") as f:
        f.write(b"SKYH")
        f.write(struct.pack("<IIIff", 1, N, N, lo, hi))
        f.write(struct.pack("<%dH" % len(heights), *[int(round((h - lo) / span * 65535)) for h in heights]))


def write_radar_png(path, heights, size=128):
    """The radar's map of the 5000 x 5000 square: sea, shore, land by height; north (+z) up."""
    rows = []
    for py in range(size):
        r = N - 1 - int(py * N / size)
        row = bytearray()
        for px in range(size):
            h = heights[r * N + int(px * N / size)] if heights else -10.0
            if h < 0:
                d = min(1.0, -h / 60.0)
                c = (int(20 + 10 * (1 - d)), int(60 + 40 * (1 - d)), int(110 + 40 * (1 - d)))
            elif h < 6:
                c = (170, 160, 110)
            else:
                t = min(1.0, h / 300.0)
                c = (int(60 + 120 * t), int(110 + 70 * t), int(50 + 120 * t))
            row += bytes(c)
        rows.append(bytes(row))
    pngfile.write_png(path, size, size, b"".join(rows), channels=3)


def main():
    for level, info in LEVELS.items():
        name = "Level%d" % level
        heights = None
        if info["shape"]:
            noise = Noise(info["seed"])
            heights = [edge_taper(-HALF + c * CELL, -HALF + r * CELL, info["shape"](-HALF + c * CELL, -HALF + r * CELL, noise))
                       for r in range(N) for c in range(N)]
            write_heights(os.path.join(ROOT, "data", "levels", name + ".heights"), heights)
        write_radar_png(os.path.join(ROOT, "data", "levels", name + "-radar.png"), heights)
        doc = {
            "LevelNo": level,
            "RadarMap": name + "-radar.png",
            "TerrainSize": 2500,
            "MaxAltitude": info["max_alt"],
            "MinAltitude": info["min_alt"],
            "BackgroundMusicClip": info["music"],
            "HeightsFile": name + ".heights" if heights else "",
            "TileCells": TILE_CELLS,
            "MinTerrainPos": [-HALF, 0, -HALF],
            "TotTerrainRealSize": [2 * HALF, 0, 2 * HALF],
            "Sea": True,
            "Palette": info["palette"],
            "Towns": buildings(level, heights),
            "Islands": [[-600, 500, 160, 14], [700, -300, 220, 18], [150, 1100, 120, 10]] if level == 7 else [],
            "WeatherPacks": weather_packs(level),
        }
        with open(os.path.join(ROOT, "data", "levels", name + ".json"), "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")
        scene = {"objects": [{"name": "LevelManager",
                              "components": [{"type": "LevelManager", "fields": {"LevelFile": name}}]}]}
        with open(os.path.join(ROOT, "data", "scenes", "Level %d.json" % level), "w") as f:
            json.dump(scene, f, indent=1)
            f.write("\n")
        if heights:
            print("%s: heights %.0f .. %.0f" % (name, min(heights), max(heights)))
        else:
            print("%s: flat sea" % name)


if __name__ == "__main__":
    main()
