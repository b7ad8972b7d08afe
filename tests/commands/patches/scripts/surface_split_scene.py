"""Writes surface_split_scene.json: a wavy bicubic over [0, 10]^2 (4 x 3 spans on [0, 1]^2), a
polyline lying on it across from the u-min to the u-max edge, and two crossing lines."""
import json
import math


def uniform(spans):
    return [0.0] * 3 + [i / spans for i in range(1, spans)] + [1.0] * 3


def greville(knots, count):
    full = [knots[0]] + knots + [knots[-1]]
    return [sum(full[i + 1:i + 4]) / 3.0 for i in range(count)]


def basis(knots, t, count):
    full = [knots[0]] + knots + [knots[-1]]
    p = 3
    span = p
    while span < count - 1 and t >= full[span + 1]:
        span += 1
    n = [0.0] * (p + 1)
    n[0] = 1.0
    left = [0.0] * (p + 1)
    right = [0.0] * (p + 1)
    for j in range(1, p + 1):
        left[j] = t - full[span + 1 - j]
        right[j] = full[span + j] - t
        saved = 0.0
        for r in range(j):
            tmp = n[r] / (right[r + 1] + left[j - r])
            n[r] = saved + right[r + 1] * tmp
            saved = left[j - r] * tmp
        n[j] = saved
    return span - p, n


def wave(x, y):
    return 0.8 * math.sin(0.7 * x) * math.cos(0.5 * y) + 0.05 * x


ku, kv = uniform(4), uniform(3)
cu, cv = 7, 6
gu, gv = greville(ku, cu), greville(kv, cv)
points = [[[10 * gu[i], 10 * gv[j], wave(10 * gu[i], 10 * gv[j])] for j in range(cv)] for i in range(cu)]


def at(u, v):
    iu, nu = basis(ku, u, cu)
    iv, nv = basis(kv, v, cv)
    out = [0.0, 0.0, 0.0]
    for a in range(4):
        for b in range(4):
            for k in range(3):
                out[k] += nu[a] * nv[b] * points[iu + a][iv + b][k]
    return out


cut = [at(k / 100.0, 0.45 + 0.04 * math.sin(2 * math.pi * k / 100.0)) for k in range(101)]
scene = {
    "format": "kamscene",
    "version": 1,
    "tolerance": 0.001,
    "objects": [
        {"id": "wavy", "geometry": {"type": "nurbs_surface", "degree": [3, 3], "knots": [ku, kv], "points": points}},
        {"id": "cut", "geometry": {"type": "polyline", "points": cut}},
        {"id": "line1", "geometry": {"type": "line", "points": [[12, 0, 0], [18, 6, 0]]}},
        {"id": "line2", "geometry": {"type": "line", "points": [[12, 6, 0], [18, 0, 0]]}},
    ],
}
with open("surface_split_scene.json", "w") as f:
    json.dump(scene, f)
    f.write("\n")
