# Writes align_scene.json: four exact bicubic pieces of one height field around [0, 3]^2 and a centre
# patch that misses them by a lift of 0.02 and a crease.
import json


class Field:
    def __init__(self, **k):
        self.a, self.b, self.c, self.d, self.e, self.f, self.g = 0.04, -0.03, 0.02, 0.05, -0.04, 0.0, 0.01
        for key, value in k.items():
            setattr(self, key, value)


def knots(t0, t1, n):
    return [t0] * 3 + [t0 + (t1 - t0) * i / n for i in range(1, n)] + [t1] * 3


# Control points from the blossoms of 1, t and t^2 over each point's three knots: exactly x, y, F.
def surface(F, x0, x1, y0, y1, nu, nv):
    ku, kv = knots(x0, x1, nu), knots(y0, y1, nv)
    lin = lambda k, i: (k[i] + k[i + 1] + k[i + 2]) / 3
    sq = lambda k, i: (k[i] * k[i + 1] + k[i] * k[i + 2] + k[i + 1] * k[i + 2]) / 3
    points = []
    for i in range(nu + 3):
        row = []
        for j in range(nv + 3):
            x, xx, y, yy = lin(ku, i), sq(ku, i), lin(kv, j), sq(kv, j)
            row.append([x, y, F.a * xx + F.b * yy + F.c * x * y + F.d * x + F.e * y + F.f + F.g * xx * y])
        points.append(row)
    return {"type": "nurbs_surface", "degree": [3, 3], "knots": [ku, kv], "points": points}


base = Field()
# The centre is the field plus 0.02 + 0.05 (x (3 - x) + y (3 - y)): lifted, and creased at every side.
alpha = 0.05
centre = Field(a=base.a - alpha, b=base.b - alpha, d=base.d + 3 * alpha, e=base.e + 3 * alpha, f=0.02)
objects = [
    {"id": "centre", "layer": "Shapes", "geometry": surface(centre, 0, 3, 0, 3, 3, 3)},
    {"id": "below", "layer": "Shapes", "geometry": surface(base, 0, 3, -1, 0, 3, 1)},
    {"id": "right", "layer": "Shapes", "geometry": surface(base, 3, 4, 0, 3, 1, 3)},
    {"id": "above", "layer": "Shapes", "geometry": surface(base, 0, 3, 3, 4, 3, 1)},
    {"id": "left", "layer": "Shapes", "geometry": surface(base, -1, 0, 0, 3, 1, 3)},
]
with open("align_scene.json", "w") as out:
    json.dump({"format": "kamscene", "version": 1, "tolerance": 0.01, "layers": [{"name": "Shapes"}],
               "objects": objects}, out)
