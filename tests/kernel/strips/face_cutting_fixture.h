// Faces and cutting curves of the loop crossing and face cutting tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kernel/base/matrix3x3.h"
#include "kernel/strips/face.h"
#include "tests/support/face_fixtures.h"

namespace face_cutting_fixture {

using namespace face_fixtures;

// The straight cutting curve from a to b over [t0, t1].
inline KAM_NurbsCurve2d_ptr Line(const KAM_Point2d& a, const KAM_Point2d& b, double t0 = 0, double t1 = 1) {
    return Nurbs(1, {a, b}, t0, t1);
}

// The circle of radius r about c as one closed rational curve (nine points), counter-clockwise
// from angle 0, over [0, 4].
inline KAM_NurbsCurve2d_ptr Circle(const KAM_Point2d& c, double r) {
    const double w = std::sqrt(0.5);
    std::vector<double> knots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
    const KAM_KnotVector kv = Knots(2, knots);
    KAM_Array<KAM_Point2d> cvs;
    const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    KAM_Array<double> weights;
    for (int i = 0; i < 9; ++i) {
        cvs.Append({c.x + r * xs[i], c.y + r * ys[i]});
        weights.Append(i % 2 ? w : 1.0);
    }
    return KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(kv, &cvs, &weights));
}

// The circle as four quarter trims, counter-clockwise, or clockwise when reversed is set.
inline KAM_ObjectArray<KAM_FaceTrim_ptr> CircleTrims(const KAM_Point2d& c, double r, bool clockwise) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (int k = 0; k < 4; ++k) {
        KAM_NurbsCurve2d_ptr quarter = QuarterCircle({0, 0}, k * KAM_PI / 2, 0, 1);
        KAM_Matrix3x3 map;
        map.a[0][0] = r, map.a[0][2] = c.x;
        map.a[1][1] = r, map.a[1][2] = c.y;
        map.a[2][2] = 1;
        EXPECT_TRUE(quarter->Transform(map));
        if (clockwise) {
            EXPECT_TRUE(quarter->Reverse());
        }
        trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(quarter))));
    }
    if (clockwise) {
        KAM_ObjectArray<KAM_FaceTrim_ptr> backwards;
        for (int i = trims.GetCount() - 1; i >= 0; --i) backwards.Append(trims[i]);
        return backwards;
    }
    return trims;
}

// The clockwise square hole [x0, x1] x [y0, y1].
inline KAM_ObjectArray<KAM_FaceTrim_ptr> SquareHole(double x0, double x1, double y0, double y1) {
    return PolygonTrims({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}

// The face over the plane [0, 4] x [0, 4] with its natural boundary and the given square holes.
inline KAM_Face SquareFace(const std::vector<std::vector<double>>& holes = {}) {
    KAM_Face face(Plane(0, 4, 0, 4), 1e-6);
    EXPECT_TRUE(face.SetOuterLoop(PolygonTrims({{0, 0}, {4, 0}, {4, 4}, {0, 4}})));
    for (const std::vector<double>& h : holes) EXPECT_TRUE(face.AddInnerLoop(SquareHole(h[0], h[1], h[2], h[3])));
    EXPECT_TRUE(face.IsValid());
    return face;
}

}  // namespace face_cutting_fixture
