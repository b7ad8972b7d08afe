// Surface Align fixtures: exact bicubic pieces of one polynomial height field z = F(x, y) (a frame of
// four neighbours around the square [0, 3]^2) and a centre patch that misses them in position and
// tangent plane, with the seam and boundary measures the tests read the results by.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/conversions/surface_conversions.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_surface_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/support/continuity_checker.h"

namespace surface_align_fixture {

// z = a x^2 + b y^2 + c x y + d x + e y + f (+ g x^2 y for a cubic term), exact in a bicubic.
struct Field {
    double a = 0.04, b = -0.03, c = 0.02, d = 0.05, e = -0.04, f = 0.0, g = 0.01;
    double operator()(double x, double y) const {
        return a * x * x + b * y * y + c * x * y + d * x + e * y + f + g * x * x * y;
    }
};

// Clamped cubic knots (openNURBS layout, count + 2 entries) over [t0, t1] in `spans` spans.
inline std::vector<double> CubicKnots(double t0, double t1, int spans) {
    std::vector<double> k(3, t0);
    for (int i = 1; i < spans; ++i) k.push_back(t0 + (t1 - t0) * i / spans);
    for (int i = 0; i < 3; ++i) k.push_back(t1);
    return k;
}

// The bicubic over [x0, x1] x [y0, y1] that is exactly x, y, F(x, y): control points from the
// blossoms of 1, t, t^2 over each point's three knots.
inline std::unique_ptr<ON_NurbsSurface> FieldSurface(const Field& F, double x0, double x1, double y0, double y1,
                                                     int spansU, int spansV) {
    const std::vector<double> ku = CubicKnots(x0, x1, spansU), kv = CubicKnots(y0, y1, spansV);
    const int nu = spansU + 3, nv = spansV + 3;
    auto s = std::make_unique<ON_NurbsSurface>(3, false, 4, 4, nu, nv);
    for (int i = 0; i < int(ku.size()); ++i) (void)s->SetKnot(0, i, ku[i]);
    for (int j = 0; j < int(kv.size()); ++j) (void)s->SetKnot(1, j, kv[j]);
    auto linear = [](const std::vector<double>& k, int i) { return (k[i] + k[i + 1] + k[i + 2]) / 3.0; };
    auto square = [](const std::vector<double>& k, int i) {
        return (k[i] * k[i + 1] + k[i] * k[i + 2] + k[i + 1] * k[i + 2]) / 3.0;
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double x = linear(ku, i), xx = square(ku, i), y = linear(kv, j), yy = square(kv, j);
            const double z = F.a * xx + F.b * yy + F.c * x * y + F.d * x + F.e * y + F.f + F.g * xx * y;
            (void)s->SetCV(i, j, ON_3dPoint(x, y, z));
        }
    EXPECT_TRUE(s->IsValid());
    return s;
}

// The centre patch over [0, 3]^2: the field lifted by `gap` and tilted, so that every side misses
// the frame in position and in its tangent plane.
inline std::unique_ptr<ON_NurbsSurface> CentrePatch(int spans, double gap = 0.02, double tilt = 0.12) {
    Field F;
    F.f += gap;
    F.d += tilt;
    F.e -= 0.5 * tilt;
    F.c += 0.05;
    return FieldSurface(F, 0, 3, 0, 3, spans, spans);
}

// The field over [0, 3]^2 in 8 x 8 spans with a dent in the middle of side 0: its boundary row and
// the row inside it lifted at the middle control points only, the corners left on the field.
inline std::unique_ptr<ON_NurbsSurface> DentedPatch() {
    auto s = FieldSurface(Field(), 0, 3, 0, 3, 8, 8);
    for (int i = 4; i <= 6; ++i)
        for (int j = 0; j < 2; ++j) {
            ON_3dPoint p;
            (void)s->GetCV(i, j, p);
            p.z += j == 0 ? 0.02 : 0.06;
            (void)s->SetCV(i, j, p);
        }
    return s;
}

// The frame's neighbour on side s of the centre (0 below, 1 right, 2 above, 3 left), reaching one
// unit beyond the square, and the side of it that lies on the square's side.
inline std::unique_ptr<ON_NurbsSurface> Neighbour(int s, int spans = 3) {
    const Field F;
    switch (s) {
        case 0: return FieldSurface(F, -1, 4, -1, 0, spans + 2, 1);
        case 1: return FieldSurface(F, 3, 4, -1, 4, 1, spans + 2);
        case 2: return FieldSurface(F, -1, 4, 3, 4, spans + 2, 1);
        default: return FieldSurface(F, -1, 0, -1, 4, 1, spans + 2);
    }
}
inline int NeighbourSide(int s) { return (s + 2) % 4; }

template <class T>
inline KAM_FeatureObj_ptr Wrap(std::unique_ptr<T> s) {
    KAM_FeatureObj_ptr f;
    f = CreateRhinoObjectFromONGeometry(s.release());
    return f;
}

// The edge feature of a surface wrapper on side `side`; empty when none is found.
inline KAM_FeatureObj_ptr EdgeOnSide(const KAM_FeatureObj_ptr& surface, int side) {
    KAM_FeatureObj_ptr out;
    auto* object = KAM_KindCast<KAM_Rhino_Surface_Object>(surface);
    if (!object) return out;
    KAM_Rhino_Curve_ObjectList edges;
    object->GetCurveObjects(edges);
    for (const KAM_Rhino_Curve_Object_ptr& e : edges) {
        const KAM_FeatureObj_ptr f(e);
        int s = -1;
        bool reversed = false;
        (void)GetEdgeSurface(f, s, reversed);
        if (s == side) out = f;
    }
    return out;
}

// A 2D line of a parameter plane.
inline std::unique_ptr<ON_Curve> Line2d(double u0, double v0, double u1, double v1) {
    auto c = std::make_unique<ON_LineCurve>(ON_3dPoint(u0, v0, 0), ON_3dPoint(u1, v1, 0));
    EXPECT_TRUE(c->ChangeDimension(2));
    return c;
}

// The parameter line of side s of a surface, restricted along the side to [from, to] of its parameter.
inline std::unique_ptr<ON_Curve> SideLine(const ON_Surface& surface, int side, double from, double to) {
    const ON_Interval du = surface.Domain(0), dv = surface.Domain(1);
    switch (side) {
        case 0: return Line2d(from, dv[0], to, dv[0]);
        case 1: return Line2d(du[1], from, du[1], to);
        case 2: return Line2d(from, dv[1], to, dv[1]);
        default: return Line2d(du[0], from, du[0], to);
    }
}

// The host form of a kernel result.
inline std::unique_ptr<ON_NurbsSurface> ToHost(const KAM_Geometry3d_ptr& g) {
    const auto* s = KAM_KindCast<KAM_NurbsSurface>(g);
    if (!s) return nullptr;
    auto out = std::make_unique<ON_NurbsSurface>();
    if (!ConvertNurbsSurfaceToONNurbsSurface(*s, *out)) return nullptr;
    return out;
}

// The seam of side s of the centre result against its neighbour over the square's side [0, 3].
inline continuity::SurfaceSeamReport SeamAgainstNeighbour(const ON_Surface& result, int s,
                                                          const ON_Surface& neighbour) {
    const ON_Interval d = result.Domain(s % 2 == 0 ? 0 : 1);
    const auto a = SideLine(result, s, d[0], d[1]);
    const auto b = SideLine(neighbour, NeighbourSide(s), 0.0, 3.0);
    return continuity::CheckSurfaceSeam({&result, a.get()}, {&neighbour, b.get()});
}

// Station parameters along a side: three per span of its knots, the ends excluded.
inline std::vector<double> Stations(const ON_NurbsSurface& s, int direction) {
    std::vector<double> out;
    const int order = s.Order(direction), count = s.CVCount(direction);
    for (int i = order - 2; i < count - 1; ++i) {
        const double a = s.Knot(direction, i), b = s.Knot(direction, i + 1);
        if (b <= a) continue;
        for (int k = 1; k <= 3; ++k) out.push_back(a + (b - a) * k / 4.0);
    }
    return out;
}

// The partial derivatives across side s up to `order` at station t along it, from the host's exact
// evaluation: entry k is d^k/dw^k of the surface, w the parameter across.
inline std::vector<ON_3dVector> CrossDerivatives(const ON_Surface& s, int side, double t, int order) {
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    const bool alongU = side % 2 == 0;
    const double u = alongU ? t : (side == 1 ? du[1] : du[0]);
    const double v = alongU ? (side == 0 ? dv[0] : dv[1]) : t;
    const int n = 4;
    std::vector<double> values(3 * (n + 1) * (n + 2) / 2, 0.0);
    EXPECT_TRUE(s.Evaluate(u, v, n, 3, values.data()));
    std::vector<ON_3dVector> out;
    for (int k = 0; k <= order; ++k) {
        // Partials are stored by total order m, then by the power of v: index m (m + 1) / 2 + j.
        const int j = alongU ? k : 0;
        const int index = k * (k + 1) / 2 + j;
        out.emplace_back(values[3 * index], values[3 * index + 1], values[3 * index + 2]);
    }
    return out;
}

// The seam measure at stations three per span of a's knots along its side sa, the ends excluded: at
// each, the closest point of b's side sb (a fine search along it), the gap, the angle between the
// normals and the relative difference of the normal curvatures across the edge, all from the host's
// exact second derivatives. Curvatures below floor count as zero in the relative difference.
struct StationSeam {
    int stations = 0;
    double gap = 0.0, angle = 0.0, curvature = 0.0;
};

struct SidePoint {
    ON_3dPoint point;
    ON_3dVector normal;
    double curvature = 0.0;  // normal curvature across the side
    bool ok = false;
};

inline void SideParameters(const ON_Surface& s, int side, double t, double& u, double& v) {
    const ON_Interval du = s.Domain(0), dv = s.Domain(1);
    const bool alongU = side % 2 == 0;
    u = alongU ? t : (side == 1 ? du[1] : du[0]);
    v = alongU ? (side == 0 ? dv[0] : dv[1]) : t;
}

inline SidePoint EvaluateSide(const ON_Surface& s, int side, double t) {
    SidePoint out;
    double u, v;
    SideParameters(s, side, t, u, v);
    ON_3dPoint p;
    ON_3dVector su, sv, suu, suv, svv;
    if (!s.Ev2Der(u, v, p, su, sv, suu, suv, svv)) return out;
    ON_3dVector n = ON_CrossProduct(su, sv);
    if (n.Length() <= 0) return out;
    n = n * (1.0 / n.Length());
    ON_3dVector tangent = side % 2 == 0 ? su : sv;
    tangent = tangent * (1.0 / tangent.Length());
    const ON_3dVector d = ON_CrossProduct(n, tangent);
    // d = alpha su + beta sv, from the first fundamental form.
    const double E = su * su, F = su * sv, G = sv * sv, a = d * su, b = d * sv, det = E * G - F * F;
    const double alpha = (a * G - b * F) / det, beta = (b * E - a * F) / det;
    const double L = suu * n, M = suv * n, N = svv * n;
    out.point = p;
    out.normal = n;
    out.curvature = (alpha * alpha * L + 2 * alpha * beta * M + beta * beta * N) /
                    (alpha * alpha * E + 2 * alpha * beta * F + beta * beta * G);
    out.ok = true;
    return out;
}

inline StationSeam MeasureAtStations(const ON_NurbsSurface& a, int sa, const ON_Surface& b, int sb,
                                     double floor = 1e-6) {
    StationSeam m;
    const ON_Interval along = b.Domain(sb % 2 == 0 ? 0 : 1);
    for (double t : Stations(a, sa % 2 == 0 ? 0 : 1)) {
        const SidePoint pa = EvaluateSide(a, sa, t);
        EXPECT_TRUE(pa.ok) << t;
        if (!pa.ok) continue;
        // The nearest point of b's side: a scan, then a golden-section refinement around the best.
        const int n = 400;
        double best = 1e300, tb = along[0];
        for (int i = 0; i <= n; ++i) {
            const double x = along.ParameterAt(double(i) / n);
            const double d = EvaluateSide(b, sb, x).point.DistanceTo(pa.point);
            if (d < best) best = d, tb = x;
        }
        double lo = std::max(along[0], tb - along.Length() / n), hi = std::min(along[1], tb + along.Length() / n);
        for (int it = 0; it < 80; ++it) {
            const double x1 = hi - 0.6180339887498949 * (hi - lo), x2 = lo + 0.6180339887498949 * (hi - lo);
            if (EvaluateSide(b, sb, x1).point.DistanceTo(pa.point) < EvaluateSide(b, sb, x2).point.DistanceTo(pa.point))
                hi = x2;
            else
                lo = x1;
        }
        SidePoint pb = EvaluateSide(b, sb, 0.5 * (lo + hi));
        EXPECT_TRUE(pb.ok) << t;
        if (!pb.ok) continue;
        if (pa.normal * pb.normal < 0) {
            pb.normal = -pb.normal;
            pb.curvature = -pb.curvature;
        }
        ++m.stations;
        m.gap = std::max(m.gap, pa.point.DistanceTo(pb.point));
        m.angle = std::max(m.angle, std::atan2(ON_CrossProduct(pa.normal, pb.normal).Length(), pa.normal * pb.normal));
        const double scale = std::max({std::fabs(pa.curvature), std::fabs(pb.curvature), floor});
        m.curvature = std::max(m.curvature, std::fabs(pa.curvature - pb.curvature) / scale);
    }
    return m;
}

}  // namespace surface_align_fixture
