// Fixtures of the face tests: planes, trims, polygon loops, a curve without a NURBS form, archive bytes.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "tests/support/nurbs_builders.h"

namespace face_fixtures {

// The flat bilinear patch over [u0, u1] x [v0, v1], z = 0, whose point at (u, v) is (u, v, 0).
inline KAM_Surface_ptr Plane(double u0, double u1, double v0, double v1) {
    KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(1, 1, 2, 2, false));
    const double ku[] = {u0, u1}, kv[] = {v0, v1};
    EXPECT_TRUE(s->Knots(0).SetKnots(ku, 2));
    EXPECT_TRUE(s->Knots(1).SetKnots(kv, 2));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(i ? u1 : u0, j ? v1 : v0, 0)));
    return KAM_Surface_ptr(s);
}

inline KAM_Curve2d_ptr Polyline(std::initializer_list<KAM_Point2d> points) {
    KAM_ObjectArray<KAM_Point2d> list;
    for (const KAM_Point2d& p : points) list.Append(p);
    return KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(list));
}

// A NURBS curve of the given degree with a clamped uniform knot vector over [t0, t1].
inline KAM_NurbsCurve2d_ptr Nurbs(int degree, std::initializer_list<KAM_Point2d> points, double t0, double t1,
                                  std::initializer_list<double> weights = {}) {
    const int n = int(points.size());
    std::vector<double> values;
    for (int i = 0; i < degree + n - 1; ++i) {
        const int k = std::clamp(i - degree + 1, 0, n - degree);
        values.push_back(t0 + (t1 - t0) * k / (n - degree));
    }
    const KAM_KnotVector knots = Knots(degree, values);
    KAM_Array<KAM_Point2d> cvs;
    for (const KAM_Point2d& p : points) cvs.Append(p);
    KAM_Array<double> w;
    for (double x : weights) w.Append(x);
    return KAM_NurbsCurve2d_ptr::Adopt(new KAM_NurbsCurve2d(knots, &cvs, weights.size() ? &w : nullptr));
}

// The exact quarter of the unit circle about c from angle a to a + pi/2, over [t0, t1].
inline KAM_NurbsCurve2d_ptr QuarterCircle(const KAM_Point2d& c, double a, double t0, double t1) {
    const double r = std::sqrt(2.0);
    const KAM_Point2d p0{c.x + std::cos(a), c.y + std::sin(a)};
    const KAM_Point2d p1{c.x + r * std::cos(a + KAM_PI / 4), c.y + r * std::sin(a + KAM_PI / 4)};
    const KAM_Point2d p2{c.x + std::cos(a + KAM_PI / 2), c.y + std::sin(a + KAM_PI / 2)};
    return Nurbs(2, {p0, p1, p2}, t0, t1, {1.0, std::sqrt(0.5), 1.0});
}

inline KAM_ObjectArray<KAM_FaceTrim_ptr> Trims(std::initializer_list<KAM_Curve2d_ptr> curves) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (const KAM_Curve2d_ptr& c : curves) trims.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(c)));
    return trims;
}

// The straight sides of a polygon, each its own trim.
inline KAM_ObjectArray<KAM_FaceTrim_ptr> PolygonTrims(const std::vector<KAM_Point2d>& corners) {
    KAM_ObjectArray<KAM_FaceTrim_ptr> trims;
    for (std::size_t i = 0; i < corners.size(); ++i)
        trims.Append(
            KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(Polyline({corners[i], corners[(i + 1) % corners.size()]}))));
    return trims;
}

inline double Distance(const KAM_Point2d& a, const KAM_Point2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Largest distance between consecutive trims' end and start, the last joined to the first.
inline double LargestJunctionGap(const KAM_FaceLoop& loop) {
    double gap = 0.0;
    const int n = loop.TrimCount();
    for (int i = 0; i < n; ++i)
        gap = std::max(gap, Distance(loop.Trim(i)->EndPoint(), loop.Trim((i + 1) % n)->StartPoint()));
    return gap;
}

// A plane curve kind without a NURBS form: the circle of radius r about c, angle = parameter.
class CircleCurve2d : public KAM_Curve2d {
    KAM_DECLARE_KIND(CircleCurve2d, "KAM_Curve2d", "KAM_Geometry2d", "KAM_Geometry", "KAM_Serializable")
public:
    CircleCurve2d(const KAM_Point2d& c, double r, const KAM_Interval& domain) : m_c(c), m_r(r), m_domain(domain) {}
    KAM_Geometry_ptr Duplicate() const override { return KAM_Geometry_ptr::Adopt(new CircleCurve2d(*this)); }
    bool GetBoundingBox(KAM_BoundingBox2d& box) const override {
        box = KAM_BoundingBox2d({m_c.x - m_r, m_c.y - m_r}, {m_c.x + m_r, m_c.y + m_r});
        return true;
    }
    bool Transform(const KAM_Matrix3x3&) override { return false; }
    KAM_Interval Domain() const override { return m_domain; }
    bool SetDomain(const KAM_Interval& d) override {
        m_domain = d;
        return true;
    }
    bool Evaluate(double t, double* v, int n, int) const override {
        const double a = m_sign * t;
        v[0] = m_c.x + m_r * std::cos(a);
        v[1] = m_c.y + m_r * std::sin(a);
        for (int k = 1; k <= n; ++k) {
            const double s = std::pow(m_sign, k) * m_r;
            const double phase = a + k * KAM_PI / 2;
            v[2 * k] = s * std::cos(phase);
            v[2 * k + 1] = s * std::sin(phase);
        }
        return true;
    }
    bool Reverse() override {
        m_sign = -m_sign;
        m_domain = KAM_Interval(-m_domain.t1, -m_domain.t0);
        return true;
    }
    bool Trim(const KAM_Interval& d, double) override {
        m_domain = KAM_Interval(d.Min(), d.Max());
        return true;
    }
    KAM_NurbsCurve2d_ptr ToNurbsCurve() const override { return KAM_NurbsCurve2d_ptr(); }

private:
    KAM_Point2d m_c;
    double m_r;
    KAM_Interval m_domain;
    double m_sign = 1.0;
};

}  // namespace face_fixtures
