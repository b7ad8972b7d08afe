#!/usr/bin/env python3
"""Writes result_scene.json, the inputs of the approximation runs that miss what was asked: a cubic
of 60 uniform spans whose control points lie on a helix of radius 5 and pitch 4 over three turns
("helix60"), a polyline of 501 points on a wave of two frequencies ("polyline501"), and a bicubic
over [0, 10]^2 with 8 x 8 spans of bumps ("bumpy")."""
import json
import math

objects = []

# The helix piece: 63 control points, a clamped uniform knot vector of 60 spans.
n = 63
points = []
for i in range(n):
    a = 6 * math.pi * i / (n - 1)
    points.append([round(5 * math.cos(a), 12), round(5 * math.sin(a), 12), round(4 * a / (2 * math.pi), 12)])
spans = n - 3
knots = [0.0, 0.0] + [float(i) for i in range(spans + 1)] + [float(spans)] * 2
objects.append({"id": "helix60", "layer": "Curves",
                "geometry": {"type": "nurbs_curve", "degree": 3, "knots": knots, "points": points}})

# 501 points along x from 0 to 50.
poly = []
for i in range(501):
    x = 0.1 * i
    poly.append([round(x, 12), round(20 + 1.5 * math.sin(0.9 * x) + 0.4 * math.sin(3.7 * x), 12), 0.0])
objects.append({"id": "polyline501", "layer": "Curves", "geometry": {"type": "polyline", "points": poly}})

# Bumps: heights of a bicubic with 8 x 8 spans over [0, 10]^2 at x = 20..30.
m = 11
grid = []
for i in range(m):
    row = []
    for j in range(m):
        z = 0.6 * math.sin(1.3 * i) * math.cos(1.1 * j) + (0.5 if (i + j) % 3 == 0 else 0.0)
        row.append([round(20 + 10.0 * i / (m - 1), 12), round(40 + 10.0 * j / (m - 1), 12), round(z, 12)])
    grid.append(row)
sk = [0.0, 0.0] + [float(i) for i in range(m - 2)] + [float(m - 3)] * 2
objects.append({"id": "bumpy", "layer": "Curves",
                "geometry": {"type": "nurbs_surface", "degree": [3, 3], "knots": [sk, sk], "points": grid}})

scene = {"format": "kamscene", "version": 1, "tolerance": 0.001, "layers": [{"name": "Curves"}], "objects": objects}
with open("result_scene.json", "w") as f:
    json.dump(scene, f)
    f.write("\n")
