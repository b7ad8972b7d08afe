#!/usr/bin/env python3
"""Writes pentagon_hole.json (pentagon_hole_fine.json, the same at an absolute tolerance of 1e-5, and triangle_hole.json, the same face with a three-sided hole): a wavy bicubic Bezier patch over [0, 10]^2 with a regular five-sided
hole cut out of its parameter plane ("holed"), and the same face with each side of the hole split at
its middle ("rim", hidden), whose half edges the Multi Blend patches are measured against.

The surface along a straight line of its parameter plane is a polynomial of degree 6, so every edge
is the exact Bezier curve of degree 6 through its trim: edges lie on their trims to rounding."""
import json
import math
from math import comb

# Control points of the bicubic, rows along u.
Z = [[0.0, 0.6, -0.4, 0.2], [0.5, 1.4, 0.9, -0.3], [-0.2, 1.1, 1.6, 0.4], [0.3, -0.5, 0.2, 0.8]]
P = [[(10.0 * i / 3.0, 10.0 * j / 3.0, Z[i][j]) for j in range(4)] for i in range(4)]


def poly_mul(a, b):
    out = [0.0] * (len(a) + len(b) - 1)
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            out[i + j] += x * y
    return out


def poly_pow(a, n):
    out = [1.0]
    for _ in range(n):
        out = poly_mul(out, a)
    return out


def bernstein_of_line(i, a, b):
    """B_i^3(a + b t) as a polynomial in t (power basis)."""
    u = [a, b]
    one_minus = [1.0 - a, -b]
    return [comb(3, i) * c for c in poly_mul(poly_pow(u, i), poly_pow(one_minus, 3 - i))]


def edge_curve(p, q):
    """The surface along the parameter-plane line p -> q, t in [0, 1], as a degree-6 Bezier curve."""
    coords = []
    for axis in range(3):
        total = [0.0] * 7
        for i in range(4):
            bu = bernstein_of_line(i, p[0], q[0] - p[0])
            for j in range(4):
                bv = bernstein_of_line(j, p[1], q[1] - p[1])
                term = poly_mul(bu, bv)
                for k, c in enumerate(term):
                    total[k] += c * P[i][j][axis]
        coords.append(total)
    n = 6
    points = []
    for j in range(n + 1):
        points.append([sum(comb(j, k) / comb(n, k) * coords[axis][k] for k in range(j + 1)) for axis in range(3)])
    return {"type": "nurbs_curve", "degree": 6, "knots": [0.0] * 6 + [1.0] * 6, "points": points}


def surface_point(u, v):
    bu = [comb(3, i) * u ** i * (1 - u) ** (3 - i) for i in range(4)]
    bv = [comb(3, j) * v ** j * (1 - v) ** (3 - j) for j in range(4)]
    return [sum(bu[i] * bv[j] * P[i][j][a] for i in range(4) for j in range(4)) for a in range(3)]


def surface():
    return {"type": "nurbs_surface", "degree": [3, 3], "knots": [[0, 0, 0, 1, 1, 1], [0, 0, 0, 1, 1, 1]],
            "points": [[list(P[i][j]) for j in range(4)] for i in range(4)]}


def line2d(p, q):
    return {"type": "line", "points": [[p[0], p[1]], [q[0], q[1]]]}


def brep(hole):
    """The face with its outer boundary and an inner loop through the hole's points (counter-clockwise
    as listed; the loop runs them clockwise)."""
    corners = [(0.0, 0.0), (1.0, 0.0), (1.0, 1.0), (0.0, 1.0)]
    vertices, curves3d, curves2d, edges, trims_outer, trims_inner = [], [], [], [], [], []
    for c in corners:
        vertices.append({"point": surface_point(*c)})
    for k in range(4):
        p, q = corners[k], corners[(k + 1) % 4]
        curves3d.append(edge_curve(p, q))
        edges.append({"vertices": [k, (k + 1) % 4], "curve": len(curves3d) - 1})
        curves2d.append(line2d(p, q))
        trims_outer.append({"edge": len(edges) - 1, "curve": len(curves2d) - 1})
    base = len(vertices)
    for h in hole:
        vertices.append({"point": surface_point(*h)})
    n = len(hole)
    order = list(range(n - 1, -1, -1))  # clockwise
    for m in range(n):
        a, b = order[m], order[(m + 1) % n]
        p, q = hole[a], hole[b]
        curves3d.append(edge_curve(p, q))
        edges.append({"vertices": [base + a, base + b], "curve": len(curves3d) - 1})
        curves2d.append(line2d(p, q))
        trims_inner.append({"edge": len(edges) - 1, "curve": len(curves2d) - 1})
    return {"type": "brep", "surfaces": [surface()], "curves3d": curves3d, "curves2d": curves2d,
            "vertices": vertices, "edges": edges,
            "faces": [{"surface": 0, "loops": [{"type": "outer", "trims": trims_outer},
                                               {"type": "inner", "trims": trims_inner}]}]}


def main():
    centre, radius = (0.5, 0.5), 0.25
    pentagon = [(centre[0] + radius * math.cos(math.pi / 2 + 2 * math.pi * k / 5),
                 centre[1] + radius * math.sin(math.pi / 2 + 2 * math.pi * k / 5)) for k in range(5)]
    split = []
    for k in range(5):
        p, q = pentagon[k], pentagon[(k + 1) % 5]
        split.append(p)
        split.append(((p[0] + q[0]) / 2, (p[1] + q[1]) / 2))
    scene = {"format": "kamscene", "version": 1, "tolerance": 0.001,
             "layers": [{"name": "Measure", "visible": False}],
             "objects": [{"id": "holed", "geometry": brep(pentagon)},
                         {"id": "rim", "layer": "Measure", "visible": False, "geometry": brep(split)}]}
    with open("pentagon_hole.json", "w") as out:
        json.dump(scene, out, indent=1)
        out.write("\n")
    # The same at an absolute tolerance of 1e-5: the star's patches meet the hole's sides closer than
    # 0.001 asks, but not as close as this.
    scene["tolerance"] = 1e-5
    with open("pentagon_hole_fine.json", "w") as out:
        json.dump(scene, out, indent=1)
        out.write("\n")
    # A three-sided hole of the same face, which the single three-sided patch cannot fill to
    # curvature within 2 %.
    triangle = [(centre[0] + radius * math.cos(math.pi / 2 + 2 * math.pi * k / 3),
                 centre[1] + radius * math.sin(math.pi / 2 + 2 * math.pi * k / 3)) for k in range(3)]
    scene = {"format": "kamscene", "version": 1, "tolerance": 0.001,
             "objects": [{"id": "holed", "geometry": brep(triangle)}]}
    with open("triangle_hole.json", "w") as out:
        json.dump(scene, out, indent=1)
        out.write("\n")


if __name__ == "__main__":
    main()
