// Surfaces with closed-form sections for the plane-section tests: analytic cylinders, spheres, domes
// and saddles that count their point evaluations, and faces cut from them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface.h"
#include "kernel/strips/face.h"
#include "tests/support/face_fixtures.h"

namespace section_surfaces {

// d^k/dt^k of cos t and sin t.
inline double DCos(int k, double t) {
    switch (k % 4) {
        case 0: return std::cos(t);
        case 1: return -std::sin(t);
        case 2: return -std::cos(t);
        default: return std::sin(t);
    }
}
inline double DSin(int k, double t) { return DCos(k, t - KAM_PI / 2); }

// A surface given by its partials (a derivatives in u, b in v). Copies share one counter of point
// evaluations (the face holds a copy) and may refuse points where `refuse` says so.
class AnalyticSurface : public KAM_Surface {
    KAM_DECLARE_KIND(AnalyticSurface, "KAM_Surface", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    using Partial = std::function<KAM_Point3d(double u, double v, int a, int b)>;
    AnalyticSurface(Partial partial, KAM_Interval u, KAM_Interval v)
        : m_partial(std::move(partial)), m_domain{u, v}, m_points(std::make_shared<std::atomic<long>>(0)) {}

    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new AnalyticSurface(*this)); }
    bool GetBoundingBox(KAM_BoundingBox&) const override { return false; }
    bool Transform(const KAM_Xform&) override { return false; }
    bool IsClosed(int, double) const override { return false; }
    bool IsPeriodic(int) const override { return false; }
    KAM_Interval Domain(int d) const override { return m_domain[d ? 1 : 0]; }
    bool SetDomain(int, const KAM_Interval&) override { return false; }
    bool EvPoint(double u, double v, KAM_Point3d& s, int sideU, int sideV) const override {
        m_points->fetch_add(1);
        return KAM_Surface::EvPoint(u, v, s, sideU, sideV);
    }
    bool Evaluate(double u, double v, double* out, int n, int, int) const override {
        if (refuse && refuse(u, v)) return false;
        for (int k = 0; k <= n; ++k)
            for (int j = 0; j <= k; ++j) {
                const KAM_Point3d p = m_partial(u, v, k - j, j);
                double* o = out + 3 * (j + k * (k + 1) / 2);
                o[0] = p.x, o[1] = p.y, o[2] = p.z;
            }
        return true;
    }
    bool Reverse(int) override { return false; }
    bool Trim(int, const KAM_Interval&, double) override { return false; }
    bool Transpose() override { return false; }
    bool IsoCurve(int, double, KAM_Curve3d_ptr&) const override { return false; }

    long PointEvaluations() const { return m_points->load(); }
    void ResetCount() const { m_points->store(0); }

    std::function<bool(double, double)> refuse;

private:
    Partial m_partial;
    KAM_Interval m_domain[2];
    std::shared_ptr<std::atomic<long>> m_points;
};
KAM_DECLARE_PTR(AnalyticSurface);

inline AnalyticSurface_ptr Make(AnalyticSurface::Partial p, KAM_Interval u, KAM_Interval v) {
    return AnalyticSurface_ptr::Adopt(new AnalyticSurface(std::move(p), u, v));
}

// (r cos u, r sin u, v), u in [0, 2 pi], v in [v0, v1]: the seam is u = 0.
inline AnalyticSurface_ptr Cylinder(double r, double v0, double v1) {
    return Make(
        [r](double u, double v, int a, int b) {
            if (b > 1 || (b == 1 && a > 0)) return KAM_Point3d(0, 0, 0);
            if (b == 1) return KAM_Point3d(0, 0, 1);
            return KAM_Point3d(r * DCos(a, u), r * DSin(a, u), a == 0 ? v : 0.0);
        },
        {0, 2 * KAM_PI}, {v0, v1});
}

// (R cos v cos u, R cos v sin u, R sin v), u around the z axis from 0 to 2 pi, v from pole to pole.
inline AnalyticSurface_ptr Sphere(double R) {
    return Make(
        [R](double u, double v, int a, int b) {
            return KAM_Point3d(R * DCos(a, u) * DCos(b, v), R * DSin(a, u) * DCos(b, v), a == 0 ? R * DSin(b, v) : 0.0);
        },
        {0, 2 * KAM_PI}, {-KAM_PI / 2, KAM_PI / 2});
}

// (u, v, h + c ((u - u0)^2 + (v - v0)^2)) over [lo, hi]^2: c < 0 a dome, any c a paraboloid.
inline AnalyticSurface_ptr Paraboloid(double h, double c, double lo, double hi, double u0 = 0, double v0 = 0) {
    return Make(
        [=](double u, double v, int a, int b) {
            const double du = u - u0, dv = v - v0;
            if (a == 0 && b == 0) return KAM_Point3d(u, v, h + c * (du * du + dv * dv));
            if (a == 1 && b == 0) return KAM_Point3d(1, 0, 2 * c * du);
            if (a == 0 && b == 1) return KAM_Point3d(0, 1, 2 * c * dv);
            if ((a == 2 && b == 0) || (a == 0 && b == 2)) return KAM_Point3d(0, 0, 2 * c);
            return KAM_Point3d(0, 0, 0);
        },
        {lo, hi}, {lo, hi});
}

// (u, v, e (u - c)(v - c)) over [0, L]^2: z = 0 is the pair of lines u = c and v = c.
inline AnalyticSurface_ptr Saddle(double e, double c, double L) {
    return Make(
        [=](double u, double v, int a, int b) {
            if (a == 0 && b == 0) return KAM_Point3d(u, v, e * (u - c) * (v - c));
            if (a == 1 && b == 0) return KAM_Point3d(1, 0, e * (v - c));
            if (a == 0 && b == 1) return KAM_Point3d(0, 1, e * (u - c));
            if (a == 1 && b == 1) return KAM_Point3d(0, 0, e);
            return KAM_Point3d(0, 0, 0);
        },
        {0, L}, {0, L});
}

inline KAM_Face_ptr Untrimmed(const KAM_Surface_ptr& s) { return KAM_Face_ptr::Adopt(new KAM_Face(s, 1e-6)); }

// The face's own copy of its analytic surface, whose counter the test reads.
inline const AnalyticSurface* Carrier(const KAM_Face_ptr& face) {
    return KAM_KindCast<AnalyticSurface>(face->Surface());
}

// Axis-parallel rectangles of the parameter plane: corners counter-clockwise for an outer loop,
// clockwise for a hole.
inline std::vector<KAM_Point2d> Rectangle(double u0, double v0, double u1, double v1, bool hole) {
    if (hole) return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
}

// The face on the surface bounded by the outer rectangle (the natural boundary when empty) with the
// given rectangular holes.
inline KAM_Face_ptr Trimmed(const KAM_Surface_ptr& s, const std::vector<KAM_Point2d>& outer,
                            const std::vector<std::vector<KAM_Point2d>>& holes) {
    KAM_Face_ptr face = Untrimmed(s);
    if (!outer.empty()) EXPECT_TRUE(face->SetOuterLoop(face_fixtures::PolygonTrims(outer)));
    for (const auto& h : holes) EXPECT_TRUE(face->AddInnerLoop(face_fixtures::PolygonTrims(h)));
    EXPECT_TRUE(face->IsValid()) << face->ValidationFlags();
    return face;
}

}  // namespace section_surfaces
