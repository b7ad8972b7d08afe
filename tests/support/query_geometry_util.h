// Surfaces with closed forms and uniform sample tables for the query tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/matrix.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "tests/support/query_test_util.h"

// Surfaces with known closed forms and plain uniform sample tables for the seeded queries.
namespace query_geometry {

// Tensor-product surface of the given degrees and knots; net(i, j) gives each control point and,
// for rational surfaces, weight(i, j) its weight.
inline KAM_NurbsSurface_ptr MakeSurface(int du, int dv, const std::vector<double>& ku, const std::vector<double>& kv,
                                        const std::function<KAM_Point3d(int, int)>& net,
                                        const std::function<double(int, int)>& weight = nullptr) {
    const int cu = int(ku.size()) - du + 1, cv = int(kv.size()) - dv + 1;
    KAM_NurbsSurface_ptr s;
    s = new KAM_NurbsSurface(du, dv, cu, cv, bool(weight));
    EXPECT_TRUE(s->Knots(0).SetKnots(ku.data(), int(ku.size())));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv.data(), int(kv.size())));
    for (int i = 0; i < cu; ++i)
        for (int j = 0; j < cv; ++j) {
            EXPECT_TRUE(s->SetCV(i, j, net(i, j)));
            if (weight) {
                EXPECT_TRUE(s->SetWeight(i, j, weight(i, j)));
            }
        }
    EXPECT_TRUE(s->IsValid());
    return s;
}

// The flat patch [0, 1]^2 of the plane z = 0, parametrized by (x, y).
inline KAM_NurbsSurface_ptr FlatPatch() {
    return MakeSurface(1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(i, j, 0); });
}

// A wavy bicubic surface over [0, 3]^2 with interior knots, z = a smooth bump of x and y.
inline KAM_NurbsSurface_ptr WavyBicubic(int spans = 3) {
    const std::vector<double> k = ClampedKnots(3, spans);
    const int n = spans + 3;
    const double scale = double(spans) / (n - 1);
    return MakeSurface(3, 3, k, k, [=](int i, int j) {
        return KAM_Point3d(i * scale, j * scale, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j));
    });
}

// The part of the unit sphere between latitudes -45 and 45 degrees and longitudes 0 and 90
// degrees, exact as a rational biquadratic patch: u runs along the meridian, v around the axis.
inline KAM_NurbsSurface_ptr SpherePatch() {
    const double h = std::sqrt(0.5);
    const double r[3] = {h, std::sqrt(2.0), h}, z[3] = {-h, 0.0, h}, wm[3] = {1.0, h, 1.0};
    const double wr[3] = {1.0, h, 1.0};
    return MakeSurface(
        2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
        [=](int i, int j) {
            const double x = j == 2 ? 0.0 : r[i], y = j == 0 ? 0.0 : r[i];
            return KAM_Point3d(x, y, z[i]);
        },
        [=](int i, int j) { return wm[i] * wr[j]; });
}

inline KAM_Array<double> Uniform(const KAM_Interval& d, int n) {
    KAM_Array<double> p;
    for (int i = 0; i < n; ++i) p.Append(i + 1 == n ? d.Max() : d.Min() + (d.Max() - d.Min()) * i / (n - 1));
    return p;
}

struct CurveSamples {
    KAM_Array<double> parameters;
    KAM_ObjectArray<KAM_Point3d> points;
};

inline CurveSamples SampleCurve(const KAM_Curve3d_ptr& c, int n = 31) {
    CurveSamples s;
    s.parameters = Uniform(c->Domain(), n);
    for (int i = 0; i < n; ++i) s.points.Append(c->PointAt(s.parameters[i], 0));
    return s;
}

struct GridSamples {
    KAM_Array<double> us, vs;
    KAM_Matrix<KAM_Point3d> grid;
};

inline GridSamples SampleGrid(const KAM_Surface_ptr& s, int nu = 30, int nv = 30) {
    GridSamples g;
    g.us = Uniform(s->Domain(0), nu);
    g.vs = Uniform(s->Domain(1), nv);
    EXPECT_TRUE(g.grid.SetSize(nu, nv));
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) g.grid(i, j) = s->PointAt(g.us[i], g.vs[j], 0, 0);
    return g;
}

inline KAM_ObjectArray<KAM_Point3d> Points(const std::vector<KAM_Point3d>& v) {
    KAM_ObjectArray<KAM_Point3d> a;
    for (const KAM_Point3d& p : v) a.Append(p);
    return a;
}

inline KAM_Point3d Unset3d() { return {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE}; }

}  // namespace query_geometry
