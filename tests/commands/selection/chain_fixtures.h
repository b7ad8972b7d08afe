// Surface chains in a fresh active document: flat and twisted bilinear patches, cylinders and a
// quarter cylinder tangent to a plane, with the brute-force measures the chain tests check pairs by.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

namespace chain_fixtures {

constexpr double kPi = 3.14159265358979323846;

// Bilinear S(u, v) over [0, 1]^2 through the corners.
inline ON_NurbsSurface Patch(const ON_3dPoint& p00, const ON_3dPoint& p10, const ON_3dPoint& p01,
                             const ON_3dPoint& p11) {
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    (void)s.MakeClampedUniformKnotVector(0);
    (void)s.MakeClampedUniformKnotVector(1);
    (void)s.SetCV(0, 0, p00);
    (void)s.SetCV(1, 0, p10);
    (void)s.SetCV(0, 1, p01);
    (void)s.SetCV(1, 1, p11);
    return s;
}

// The square [x, x + a] x [y, y + a] at z = 0.
inline ON_NurbsSurface Square(double x, double y, double a = 1.0) {
    return Patch({x, y, 0}, {x + a, y, 0}, {x, y + a, 0}, {x + a, y + a, 0});
}

// The cylinder of radius r about the z axis, 0 <= z <= h, over the given number of quarter turns from
// the angle 0 (rational quadratic arcs); the seam of a full turn is the line x = r, y = 0.
inline ON_NurbsSurface Cylinder(double r, double h, int quarters) {
    const int n = 2 * quarters + 1;
    ON_NurbsSurface s(3, true, 3, 2, n, 2);
    // Knots 0, 0, 1/q, 1/q, ..., 1, 1.
    for (int k = 0; k < 2 * quarters + 2; ++k) (void)s.SetKnot(0, k, double(k / 2) / quarters);
    (void)s.MakeClampedUniformKnotVector(1, h);
    const double w = std::sqrt(0.5);
    for (int i = 0; i < n; ++i) {
        const double a = (i / 2) * kPi / 2;
        double x = r * std::cos(a), y = r * std::sin(a), wi = 1.0;
        if (i % 2 == 1) {
            x = r * (std::cos(a) + std::cos(a + kPi / 2));
            y = r * (std::sin(a) + std::sin(a + kPi / 2));
            wi = w;
        }
        for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_4dPoint(x * wi, y * wi, j * h * wi, wi));
    }
    return s;
}

// A quarter cylinder of radius r tangent to z = 0 along x = 0, 0 <= y <= 1, rising towards -x: the
// rational quadratic arc from (0, 0) to (-r, r) in x, z with its corner weighted by cos 45 degrees.
inline ON_NurbsSurface QuarterCylinder(double r) {
    ON_NurbsSurface s(3, true, 3, 2, 3, 2);
    (void)s.MakeClampedUniformKnotVector(0);
    (void)s.MakeClampedUniformKnotVector(1);
    const double w = std::sqrt(0.5);
    const double x[3] = {0, -r, -r}, z[3] = {0, 0, r}, ws[3] = {1, w, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_4dPoint(x[i] * ws[i], j * ws[i], z[i] * ws[i], ws[i]));
    return s;
}

// A fresh active document with the feature converter; wrappers of what the test adds.
class ChainDocument : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
    }
    void TearDown() override {
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureObj_ptr Add(const ON_Surface& s) {
        CRhinoObject* o = doc->AddSurfaceObject(s);
        EXPECT_NE(o, nullptr);
        KAM_FeatureObj_ptr f;
        f = CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false);
        return f;
    }
    CRhinoDoc* doc = nullptr;
};

// The largest distance from n samples of curve a to a dense polyline of curve b (brute force).
inline double MaxDistanceAlong(const ON_Curve& a, const ON_Curve& b, int n = 200, int dense = 4000) {
    std::vector<ON_3dPoint> pb;
    const ON_Interval db = b.Domain(), da = a.Domain();
    for (int k = 0; k <= dense; ++k) pb.push_back(b.PointAt(db.ParameterAt(double(k) / dense)));
    double worst = 0.0;
    for (int k = 0; k <= n; ++k) {
        const ON_3dPoint p = a.PointAt(da.ParameterAt(double(k) / n));
        double best = std::numeric_limits<double>::max();
        for (size_t j = 0; j + 1 < pb.size(); ++j) {
            const ON_3dVector e = pb[j + 1] - pb[j];
            const double l2 = ON_DotProduct(e, e);
            const double t = l2 > 0 ? std::clamp(ON_DotProduct(p - pb[j], e) / l2, 0.0, 1.0) : 0.0;
            best = std::min(best, p.DistanceTo(pb[j] + e * t));
        }
        worst = std::max(worst, best);
    }
    return worst;
}

}  // namespace chain_fixtures
