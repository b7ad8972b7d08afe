#!/usr/bin/env python3
"""Writes result_scene.json, the inputs of the Surface from Curves runs that miss or fold: a frame of
four cubics of 22 uniform spans each over the square [0, 10]^2, waving in z and meeting at the
corners ("s22", "e22", "n22", "w22"), and a plane frame whose south side bulges across its north
side ("fs", "fe", "fn", "fw"): the patch between them folds over."""
import json
import math

objects = []


def cubic(name, a, b, wave):
    # 25 control points from a to b, heights of two waves; the ends stay on a and b.
    n = 25
    pts = []
    for i in range(n):
        f = i / (n - 1)
        z = 0.0 if i in (0, n - 1) else wave * math.sin(3 * math.pi * f) + 0.3 * wave * math.sin(11 * math.pi * f)
        pts.append([round(a[0] + (b[0] - a[0]) * f, 12), round(a[1] + (b[1] - a[1]) * f, 12), round(a[2] + z, 12)])
    spans = n - 3
    knots = [0.0, 0.0] + [float(i) for i in range(spans + 1)] + [float(spans)] * 2
    objects.append({"id": name, "geometry": {"type": "nurbs_curve", "degree": 3, "knots": knots, "points": pts}})


cubic("s22", (0, 0, 0), (10, 0, 0), 1.0)
cubic("e22", (10, 0, 0), (10, 10, 0), 0.8)
cubic("n22", (10, 10, 0), (0, 10, 0), 1.2)
cubic("w22", (0, 10, 0), (0, 0, 0), 0.6)

# The folded frame, 20 units to the right: the south side climbs to y = 11.25 between its ends.
objects.append({"id": "fs", "geometry": {"type": "nurbs_curve", "degree": 3, "knots": [0, 0, 0, 1, 1, 1],
                                          "points": [[20, 0, 0], [23, 15, 0], [27, 15, 0], [30, 0, 0]]}})
objects.append({"id": "fe", "geometry": {"type": "line", "points": [[30, 0, 0], [30, 10, 0]]}})
objects.append({"id": "fn", "geometry": {"type": "line", "points": [[30, 10, 0], [20, 10, 0]]}})
objects.append({"id": "fw", "geometry": {"type": "line", "points": [[20, 10, 0], [20, 0, 0]]}})

scene = {"format": "kamscene", "version": 1, "tolerance": 0.001, "objects": objects}
with open("result_scene.json", "w") as f:
    json.dump(scene, f)
    f.write("\n")
