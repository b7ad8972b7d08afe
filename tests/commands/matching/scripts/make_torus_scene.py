# Writes align_torus_scene.json: the centre patch of align_scene.json's tests (the height field lifted
# by 0.02 and tilted, bicubic over [0, 3]^2 in three spans) and below it a piece of a torus about the
# line y = 0, z = -4 (tube radius 2 about a circle of radius 2), whose side at y = 0 is a circle arc
# through (1.5, 0, 0): rational along the side, its cross curvature changing along it.
import json
import math


def cubic_knots(t0, t1, n):
    return [t0] * 3 + [t0 + (t1 - t0) * i / n for i in range(1, n)] + [t1] * 3


a, b, c, d, e, f, g = 0.04, -0.03, 0.02 + 0.05, 0.05 + 0.12, -0.04 - 0.06, 0.02, 0.01


def centre(spans):
    k = cubic_knots(0, 3, spans)
    lin = lambda i: (k[i] + k[i + 1] + k[i + 2]) / 3
    sq = lambda i: (k[i] * k[i + 1] + k[i] * k[i + 2] + k[i + 1] * k[i + 2]) / 3
    points = []
    for i in range(spans + 3):
        row = []
        for j in range(spans + 3):
            x, xx, y, yy = lin(i), sq(i), lin(j), sq(j)
            row.append([x, y, a * xx + b * yy + c * x * y + d * x + e * y + f + g * xx * y])
        points.append(row)
    return {"type": "nurbs_surface", "degree": [3, 3], "knots": [k, k], "points": points}


def torus(corners):
    # Meridian: the tube circle about (x 1.5, radius 2) of radius 2, two spans, from the foot of the
    # patch's corner (0, 0) to that of its corner (3, 0): the aligned side's ends, so that the seam
    # checked is the whole of both edges.
    z = lambda x: corners(x)
    b0, b1 = math.atan2(-1.5, z(0) + 2), math.atan2(1.5, z(3) + 2)
    h = 0.25 * (b1 - b0)
    meridian = []
    for j in range(5):
        a = b0 + h * j
        r = 2 / math.cos(h) if j % 2 else 2
        meridian.append((1.5 + r * math.sin(a), 2 + r * math.cos(a), math.cos(h) if j % 2 else 1.0))
    # Around the axis from -0.8 rad to 0, one span.
    half = 0.4
    points = []
    for (mx, mr, mw) in meridian:
        row = []
        for j in range(3):
            a = -0.8 + half * j
            r = 1 / math.cos(half) if j == 1 else 1
            w = math.cos(half) if j == 1 else 1.0
            row.append([mx, mr * math.sin(a) * r, mr * math.cos(a) * r - 4, w * mw])
        points.append(row)
    return {"type": "nurbs_surface", "degree": [2, 2], "knots": [[0, 0, 1, 1, 2, 2], [0, 0, 1, 1]],
            "points": points}


objects = [
    {"id": "centre", "layer": "Shapes", "geometry": centre(3)},
    {"id": "torus", "layer": "Shapes", "geometry": torus(lambda x: a * x * x + d * x + f)},
]
with open("align_torus_scene.json", "w") as out:
    json.dump({"format": "kamscene", "version": 1, "tolerance": 0.01, "layers": [{"name": "Shapes"}],
               "objects": objects}, out)
