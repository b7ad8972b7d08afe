"""Writes smoothing_scene.json: a noisy cubic curve and a noisy bicubic patch (fixed seed)."""
import json
import random

rng = random.Random(20261219)


def knots(degree, spans):
    # The scene's knot vectors lack the outer two knots.
    return [0] * (degree - 1) + list(range(spans + 1)) + [spans] * (degree - 1)


curve = [[float(i), round(rng.uniform(-0.3, 0.3), 6), round(rng.uniform(-0.3, 0.3), 6)] for i in range(11)]
surface = [[[float(i), float(j), round(0.05 * i * j + rng.uniform(-0.25, 0.25), 6)] for j in range(8)]
           for i in range(9)]
scene = {
    "format": "kamscene",
    "version": 1,
    "tolerance": 0.001,
    "layers": [{"name": "Shapes"}],
    "objects": [
        {"id": "wiggle", "layer": "Shapes",
         "geometry": {"type": "nurbs_curve", "degree": 3, "knots": knots(3, 8), "points": curve}},
        {"id": "bumpy", "layer": "Shapes",
         "geometry": {"type": "nurbs_surface", "degree": [3, 3], "knots": [knots(3, 6), knots(3, 5)],
                      "points": surface}},
    ],
}
with open("smoothing_scene.json", "w") as out:
    json.dump(scene, out, indent=1)
    out.write("\n")
