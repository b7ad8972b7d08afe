// Every kind of curve, surface, strip and face shared by eight threads released together onto a fresh
// object answers what a lone run on a twin answers, bit for bit: lazy tables, caches and scratch
// space of const calls must neither race nor change an answer.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/queries/curve_on_surface.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/strips/face.h"
#include "kernel/strips/face_closest_point.h"
#include "kernel/base/line.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/average_strip.h"
#include "kernel/strips/composite_strip.h"
#include "kernel/strips/curve_on_curve.h"
#include "kernel/strips/curve_on_strip.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/curve_over_surface.h"
#include "kernel/strips/curve_over_surface_strip.h"
#include "kernel/strips/curve_strip.h"
#include "kernel/strips/cylinder_strip.h"
#include "kernel/strips/face_loop.h"
#include "kernel/strips/face_trim.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/fitting/profile_surface.h"
#include "tests/support/face_fixtures.h"
#include "tests/support/nurbs_builders.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"
#include "tests/support/case_runner.h"
#include "tests/support/shared_object_threads.h"

namespace {

using query_test::MakeCurve1d;
using query_test::MakeCurve2d;
using query_test::MakeCurve3d;
using shared_threads::ExpectFreshObjectsMatchALoneRun;
using shared_threads::ExpectThreadsMatchALoneRun;
using shared_threads::Parameters;
using shared_threads::Push;
using shared_threads::Record;
using shared_threads::RecordCurve;
using shared_threads::RecordSurface;

// A space curve's answers and its closest points to a few points about it.
void RecordCurveAndProjections(const KAM_Curve3d_ptr& c, Record& out, int order = 4) {
    RecordCurve(*c, out, order);
    for (int i = 0; i < 5; ++i) {
        const KAM_Point3d p(1.3 * i - 1.0, 0.8 * std::sin(1.7 * i), 0.6 * i - 0.5);
        KAM_Point3d q;
        double at = 0.0, distance = 0.0;
        ClosestPointOnCurve(p, c, q, &at, &distance);
        Push(out, q);
        out.insert(out.end(), {at, distance});
    }
}

// A surface's answers and its closest points to a few points about it.
void RecordSurfaceAndProjections(const KAM_Surface_ptr& s, Record& out, int order = 3) {
    RecordSurface(*s, out, order);
    for (int i = 0; i < 4; ++i) {
        const KAM_Point3d p(0.9 * i - 0.4, 1.1 * std::cos(1.3 * i) + 0.5, 0.7 * i - 0.6);
        KAM_Point3d q;
        KAM_Point2d uv;
        double distance = 0.0;
        int flags[2] = {0, 0};
        ClosestPointOnSurface(p, s, q, &uv, &distance, flags, nullptr);
        Push(out, q);
        out.insert(out.end(), {uv.x, uv.y, distance, double(flags[0]), double(flags[1])});
    }
}

// A strip's answers: those of its curve, then its knots, discontinuities, frames, surface records,
// cross records of every order and the virtual surface's partials, at knots and between them.
void RecordStrip(const KAM_Strip& s, Record& out) {
    const KAM_Interval domain = s.Domain();
    std::vector<double> ts = Parameters(domain, 10);
    const KAM_KnotVector knots = s.GetKnotVector();
    out.push_back(knots.Degree());
    for (int i = 0; i < knots.KnotCount(); ++i) {
        out.push_back(knots.Knots()[i]);
        ts.push_back(knots.Knots()[i]);
    }
    // The cross functions first, before the curve is asked for anything.
    for (double t : ts)
        for (int side = 0; side < 2; ++side) {
            for (int n = -1; n <= 4; ++n) Push(out, s.CrossDerivatives(t, n, side));
            Push(out, s.SurfaceDerivatives(t, 4, side));
            Push(out, s.SurfaceDerivatives(t, 2, side));
            Push(out, s.SurfaceDerivativesAt(t, 2, side));
            Push(out, s.StripDerivativesAt(t, 4, side));
        }
    RecordCurve(s, out, 4, 8);
    out.push_back(s.ClosedContinuity());
    KAM_Array<double> breaks;
    for (int order = 0; order <= 2; ++order) {
        out.push_back(s.GetDiscontinuities(breaks, order, false, true));
        out.insert(out.end(), breaks.begin(), breaks.end());
        out.push_back(s.PreviousDiscontinuity(domain.IsSet() ? domain.ParameterAt(0.6) : 0.6, order, false, false));
        out.push_back(s.NextDiscontinuity(domain.IsSet() ? domain.ParameterAt(0.4) : 0.4, order, true, false));
    }
    out.push_back(s.HasNurbsForm());
    for (int k = 1; k <= 4; ++k) {
        const KAM_NurbsCurve2d_ptr f = s.CrossFunction(k);
        out.push_back(bool(f));
        if (f) RecordCurve(*f, out, 1, 4);
    }
}

// The wavy bicubic over [0, 3]^2, as a surface, and a rational twin of it with uneven weights.
KAM_Surface_ptr Wavy() { return KAM_Surface_ptr(query_geometry::WavyBicubic()); }
KAM_Surface_ptr RationalWavy() {
    const std::vector<double> k = ClampedKnots(3, 3);
    return KAM_Surface_ptr(query_geometry::MakeSurface(
        3, 3, k, k,
        [](int i, int j) { return KAM_Point3d(0.6 * i, 0.6 * j, 0.4 * std::sin(1.1 * i) * std::cos(0.7 * j)); },
        [](int i, int j) { return 1.0 + 0.4 * std::sin(1.3 * i + 0.7 * j); }));
}

KAM_Curve2d_ptr Path(const std::vector<KAM_Point2d>& points) {
    return KAM_Curve2d_ptr(MakeCurve2d(3, {0, 0, 0, 1, 1, 1}, points));
}

// A space cubic of two spans and a line segment.
KAM_Curve3d_ptr SpaceCubic() {
    return KAM_Curve3d_ptr(
        MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2}, {{0, 0, 0}, {1, 2, -1}, {2, -1, 1.5}, {3, 1, 0.5}, {4, 0.5, 2}}));
}
KAM_Curve3d_ptr Segment(const KAM_Point3d& a, const KAM_Point3d& b) {
    return KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {a, b}));
}

// A curve strip on the wavy bicubic with samples at both ends that leave it at an angle and bend.
KAM_Strip_ptr SampledStripOnSurface(const KAM_Surface_ptr& surface) {
    KAM_CurveOnSurfaceStrip_ptr strip =
        KAM_CurveOnSurfaceStrip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(KAM_CurveOnSurface_ptr::Adopt(
            new KAM_CurveOnSurface(Path({{0.3, 0.4}, {1.2, 2.4}, {1.9, 0.5}, {2.6, 2.5}}), surface, false, false))));
    const KAM_Interval d = strip->Domain();
    for (int e = 0; e < 2; ++e) {
        const double t = e == 0 ? d.Min() : d.Max();
        const KAM_CurveDerivatives along = strip->DerivativesAt(t, 4, 1 - e);
        KAM_CurveDerivatives cross = strip->StripDerivativesAt(t, 1, 1 - e).su.IsSet()
                                         ? KAM_CurveDerivatives(along.point, strip->StripDerivativesAt(t, 1, 1 - e).su)
                                         : KAM_CurveDerivatives(along.point, KAM_Point3d(0, 0, 1));
        cross.order = 4;
        cross.d1 = cross.d1 + (e == 0 ? 0.4 : -0.3) * along.d1;
        cross.d2 = KAM_Point3d(0.2, -0.1, 0.3 + 0.2 * e);
        cross.d3 = KAM_Point3d(-0.1, 0.4, 0.1);
        cross.d4 = KAM_Point3d(0.3, 0.1, -0.2);
        strip->AddCrossDerivatives(cross, t);
    }
    return KAM_Strip_ptr(strip);
}

}  // namespace

// Curves: NURBS in space (polynomial with a kink, and rational asked for nine derivatives, beyond the
// stack's room), planar and scalar, ellipses, polylines, composites, curves on curves and on
// surfaces, and projections onto surfaces along a direction and along the normal.
TEST(SharedObjectThreads, EveryCurveKindFromItsFirstCall) {
    struct Case {
        const char* name;
        KAM_Curve3d_ptr (*make)();
        int order;
    };
    const Case cases[] = {
        {"polynomial quintic with a kink",
         [] {
             std::vector<KAM_Point3d> p;
             for (int i = 0; i < 13; ++i) p.push_back({double(i), std::sin(0.8 * i), 0.4 * std::cos(1.1 * i)});
             return KAM_Curve3d_ptr(MakeCurve3d(5, {0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 3, 4, 4, 4, 4, 4}, p));
         },
         6},
        {"rational degree 7, nine derivatives",
         [] {
             std::vector<KAM_Point3d> p;
             std::vector<double> w;
             for (int i = 0; i < 11; ++i) {
                 p.push_back({double(i), std::sin(0.9 * i), 0.5 * std::cos(1.3 * i)});
                 w.push_back(1.2 + 0.7 * std::sin(2.1 * i));
             }
             return KAM_Curve3d_ptr(MakeCurve3d(7, {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4}, p, &w));
         },
         9},
        {"polyline of degree 1",
         [] {
             return KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1, 2, 3}, {{0, 0, 0}, {1, 0.5, 0}, {2, 0.2, 1}, {3, 1, 1}}));
         },
         2},
        {"ellipse",
         [] {
             return KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(KAM_Point3d(1, 2, 0), KAM_Point3d(3, 0, 0.5),
                                                             KAM_Point3d(0, 1.5, 0), KAM_Interval(0.2, 4.5),
                                                             KAM_Interval(0, 2)));
         },
         4},
        {"polyline",
         [] {
             KAM_ObjectArray<KAM_Point3d> p;
             for (int i = 0; i < 9; ++i) p.Append(KAM_Point3d(i, std::sin(1.4 * i), 0.3 * i * i));
             return KAM_Curve3d_ptr::Adopt(new KAM_PolylineCurve3d(p));
         },
         2},
        {"composite of a cubic, a segment and an arc",
         [] {
             KAM_ObjectArray<KAM_Curve3d_ptr> parts;
             const KAM_Curve3d_ptr cubic = SpaceCubic();
             const KAM_Point3d end = cubic->PointAtEnd();
             parts.Append(cubic);
             parts.Append(Segment(end, end + KAM_Point3d(1, 1, 0)));
             const KAM_Point3d corner = end + KAM_Point3d(1, 1, 0);
             parts.Append(KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(corner - KAM_Point3d(0, 0, 1), KAM_Point3d(0, 0, 1),
                                                                   KAM_Point3d(1, 0, 0), KAM_Interval(0, 2),
                                                                   KAM_Interval(0, 1))));
             return KAM_Curve3d_ptr::Adopt(new KAM_CompositeCurve3d(parts));
         },
         4},
        {"curve on a curve",
         [] {
             return KAM_Curve3d_ptr::Adopt(
                 new KAM_CurveOnCurve3d(KAM_Curve1d_ptr(MakeCurve1d(2, {0, 0, 1, 1}, {0.1, 0.6, 1.8})), SpaceCubic()));
         },
         4},
        {"curve on a rational surface",
         [] {
             return KAM_Curve3d_ptr::Adopt(new KAM_CurveOnSurface(
                 Path({{0.2, 0.3}, {1.0, 2.6}, {2.0, 0.4}, {2.8, 2.7}}), RationalWavy(), false, false));
         },
         4},
        {"iso-curve of a surface", [] { return KAM_Curve3d_ptr::Adopt(new KAM_CurveOnSurface(1, 1.3, Wavy())); }, 4},
        {"curve over a surface along a direction",
         [] {
             return KAM_Curve3d_ptr::Adopt(new KAM_CurveOverSurface(
                 KAM_Curve3d_ptr(
                     MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{0.2, 0.3, 2}, {1, 2.5, 1}, {2, 0.3, 1.5}, {2.8, 2.6, 2}})),
                 Wavy(), KAM_Point3d(0.1, 0, -1), nullptr, KAM_UNSET_VALUE, 10.0));
         },
         3},
        {"curve over a surface along the normal",
         [] {
             return KAM_Curve3d_ptr::Adopt(new KAM_CurveOverSurface(
                 KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 1, 1},
                                             {{0.2, 0.3, 0.5}, {1, 2.5, 0.2}, {2, 0.3, 0.6}, {2.8, 2.6, 0.4}})),
                 RationalWavy(), KAM_UNSET_POINT, nullptr, KAM_UNSET_VALUE, 10.0));
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make()->IsValid());
        const int order = c.order;
        ExpectFreshObjectsMatchALoneRun(
            c.make, [order](KAM_Curve3d_ptr& curve, Record& out) { RecordCurveAndProjections(curve, out, order); });
    }
}

// Planar curves (a rational NURBS curve and a polyline) and a scalar law.
TEST(SharedObjectThreads, PlanarCurvesAndLawsFromTheirFirstCall) {
    auto rational = [] {
        const KAM_Array<KAM_Point2d> p =
            List(std::vector<KAM_Point2d>{{0, 0}, {1, 2}, {2, -1}, {3, 1}, {4, 0.5}, {5, 2}});
        const KAM_Array<double> w = List(std::vector<double>{1.0, 0.6, 1.8, 0.9, 1.3, 1.0});
        return KAM_Curve2d_ptr::Adopt(new KAM_NurbsCurve2d(Knots(3, {0, 0, 0, 1, 2, 3, 3, 3}), &p, &w));
    };
    auto polyline = [] {
        KAM_ObjectArray<KAM_Point2d> p;
        for (int i = 0; i < 7; ++i) p.Append(KAM_Point2d(i, std::cos(1.2 * i)));
        return KAM_Curve2d_ptr::Adopt(new KAM_PolylineCurve2d(p));
    };
    for (auto make : {+rational, +polyline})
        ExpectFreshObjectsMatchALoneRun(make, [](KAM_Curve2d_ptr& curve, Record& out) {
            RecordCurve(*curve, out, 4);
            for (int i = 0; i < 5; ++i) {
                KAM_Point2d q;
                double at = 0.0, distance = 0.0;
                ClosestPointOnCurve2d(KAM_Point2d(1.1 * i, 0.5 - 0.3 * i), curve, q, &at, &distance);
                Push(out, q);
                out.insert(out.end(), {at, distance});
            }
        });
    ExpectFreshObjectsMatchALoneRun(
        [] {
            return KAM_Curve1d_ptr(MakeCurve1d(3, {0, 0, 0, 1, 2, 2, 2}, {0.0, 0.4, 1.3, 0.7, 2.0}));
        },
        [](KAM_Curve1d_ptr& f, Record& out) {
            for (double t : Parameters(f->Domain(), 16))
                for (int side = 0; side < 2; ++side) {
                    double v[5] = {};
                    Push(out, f->Evaluate(t, v, 4, side), v, 5);
                }
        });
}

// Surfaces: NURBS (rational, degree 7 both ways, beyond the specialised kernels), sum, revolution
// and helix surfaces.
TEST(SharedObjectThreads, SurfaceKindsFromTheirFirstCall) {
    struct Case {
        const char* name;
        KAM_Surface_ptr (*make)();
        int order;
    };
    const Case cases[] = {
        {"rational bicubic", [] { return RationalWavy(); }, 4},
        {"rational degree 7",
         [] {
             KAM_NurbsSurface_ptr s = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(7, 7, 9, 9, true));
             EXPECT_TRUE(s->Knots(0).SetUniformKnots(KAM_Interval(0, 1)));
             EXPECT_TRUE(s->Knots(1).SetUniformKnots(KAM_Interval(0, 1)));
             for (int i = 0; i < 9; ++i)
                 for (int j = 0; j < 9; ++j) {
                     EXPECT_TRUE(s->SetCV(i, j, KAM_Point3d(i, j, 0.5 * std::sin(1.7 * i + 0.4 * j))));
                     EXPECT_TRUE(s->SetWeight(i, j, 1.0 + 0.5 * std::cos(0.9 * i - 1.1 * j)));
                 }
             return KAM_Surface_ptr(s);
         },
         6},
        {"sum of a cubic and an arc",
         [] {
             KAM_SumSurface_ptr s = KAM_SumSurface_ptr::Adopt(new KAM_SumSurface);
             s->SetCurve1(SpaceCubic());
             s->SetCurve2(KAM_Curve3d_ptr::Adopt(new KAM_Ellipse3d(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 2),
                                                                   KAM_Point3d(0, 2, 0), KAM_Interval(0, 1.5),
                                                                   KAM_Interval(0, 1))));
             s->m_basePoint = KAM_Point3d(0, 0, 0);
             return KAM_Surface_ptr(s);
         },
         4},
        {"revolution of a rational cubic",
         [] {
             const std::vector<double> w = {1.0, 0.7, 1.4, 1.0};
             return KAM_Surface_ptr::Adopt(new KAM_RevolutionSurface(
                 KAM_Curve3d_ptr(
                     MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {2, 0, 1}, {1.5, 0, 2}, {2.5, 0, 3}}, &w)),
                 KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0.1, 1)), 0.3, 4.0));
         },
         4},
        {"helix of a cubic",
         [] {
             return KAM_Surface_ptr::Adopt(
                 new KAM_HelixSurface(KAM_Curve3d_ptr(MakeCurve3d(
                                          3, {0, 0, 0, 1, 1, 1}, {{1, 0, 0}, {2, 0, 0.5}, {1.5, 0, 1}, {2.5, 0, 1.5}})),
                                      KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)), 0.4, 0.5, 6.0));
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make()->IsValid());
        const int order = c.order;
        ExpectFreshObjectsMatchALoneRun(
            c.make, [order](KAM_Surface_ptr& s, Record& out) { RecordSurfaceAndProjections(s, out, order); });
    }
}

namespace {

// Profile surfaces in the frame modes with caches of their own: one profile, several (a skin), a
// reference surface, a guide followed, turned to, touched and slid to.
KAM_Curve3d_ptr Rail() { return SpaceCubic(); }
KAM_Curve3d_ptr Bar(double z) {
    return KAM_Curve3d_ptr(MakeCurve3d(2, {0, 0, 1, 1}, {{0.3, 0, z}, {0.8, 0.1, z + 0.4}, {1.2, 0, z + 0.1}}));
}

KAM_ProfileSurface_ptr Profiled(int mode, int profiles) {
    KAM_ProfileSurface_ptr s = KAM_ProfileSurface_ptr::Adopt(new KAM_ProfileSurface);
    s->SetRail(Rail());
    for (int i = 0; i < profiles; ++i) s->AddProfile(Bar(0.1 * i), 2.0 * i / std::max(profiles - 1, 1));
    s->SetUpVector(KAM_Point3d(0, 0, 1));
    s->SetFixedDirection(KAM_Point3d(0.2, 0.3, 1.0));
    s->SetFrameMode(mode);
    return s;
}

// A straight rail up the z axis with a radial segment, turned or scaled to a winding guide.
KAM_ProfileSurface_ptr Tracking(int mode) {
    std::vector<KAM_Point3d> winding;
    for (int i = 0; i < 9; ++i) {
        const double a = 0.35 * i;
        winding.push_back({1.0 * std::cos(a), 1.0 * std::sin(a), -0.3 + 0.6 * i});
    }
    KAM_ProfileSurface_ptr s = KAM_ProfileSurface_ptr::Adopt(new KAM_ProfileSurface);
    s->SetRail(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 4}, {{0, 0, 0}, {0, 0, 4}})));
    s->AddProfile(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0.5, 0, 0}, {1.5, 0, 0}})), 0.0);
    s->SetFixedDirection(KAM_Point3d(0, 0, 1));
    s->SetUpVector(KAM_Point3d(1, 0, 0));
    s->SetGuide(KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6}, winding)));
    s->SetTrackingParameter(0.6);
    s->SetFrameMode(mode);
    return s;
}

// A bump on the ground slid along a segment on it to a guide beside it.
KAM_ProfileSurface_ptr Sliding(int mode) {
    KAM_ProfileSurface_ptr s = KAM_ProfileSurface_ptr::Adopt(new KAM_ProfileSurface);
    s->SetRail(Segment({0, -2, 0}, {0, 2, 0}));
    s->AddProfile(KAM_Curve3d_ptr(MakeCurve3d(2, {0, 0, 1, 1}, {{-0.5, -2, 0.1}, {0, -2, 1.4}, {0.5, -2, 0.1}})), 0.0);
    KAM_ObjectArray<KAM_Surface_ptr> references;
    references.Append(KAM_Surface_ptr(query_geometry::MakeSurface(
        1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(-6.0 + 12.0 * i, -6.0 + 12.0 * j, 0); })));
    s->SetReferenceSurfaces(references);
    s->SetFixedDirection(KAM_Point3d(0.1, 1, 0));
    std::vector<KAM_Point3d> p;
    const double height = mode % 2 == 1 ? 1.6 : 0.5;
    for (int i = 0; i < 7; ++i) p.push_back({1.2 + 0.25 * std::sin(1.7 * i), -2.6 + 5.2 * i / 6.0, height});
    s->SetGuide(KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 4, 4}, p)));
    s->SetTrackingParameter(0.9);
    s->SetFrameMode(mode);
    return s;
}

struct ProfileCase {
    const char* entry;
    const char* name;
    KAM_ProfileSurface_ptr (*make)();
};
const ProfileCase kProfileCases[] = {
    {"world_axes", "world axes", [] { return Profiled(KAM_ProfileSurface::kWorldFrame, 1); }},
    {"Frenet_frame", "Frenet frame", [] { return Profiled(KAM_ProfileSurface::kFrenetFrame, 1); }},
    {"skin_of_three_profiles", "skin of three profiles",
     [] { return Profiled(KAM_ProfileSurface::kUpVectorFrame, 3); }},
    {"reference_surface", "reference surface", [] { return Sliding(KAM_ProfileSurface::kReferenceSurfaceFrame); }},
    {"towards_the_guide", "towards the guide", [] { return Sliding(KAM_ProfileSurface::kGuideFrame); }},
    {"turned_to_the_guide", "turned to the guide",
     [] { return Tracking(KAM_ProfileSurface::kTrackAboutFixedDirection); }},
    {"scaled_to_the_guide", "scaled to the guide", [] { return Tracking(KAM_ProfileSurface::kTrackPointAlongRail); }},
    {"touching_the_guide", "touching the guide",
     [] { return Tracking(KAM_ProfileSurface::kContactAboutFixedDirection); }},
    {"slid_to_the_guide", "slid to the guide", [] { return Sliding(KAM_ProfileSurface::kSlideAlongRail); }},
    {"slid_to_touch_the_guide", "slid to touch the guide",
     [] { return Sliding(KAM_ProfileSurface::kSlideContactAlongRail); }},
};

}  // namespace

// An entry per frame kind.
class SharedProfileSurfaceThreads : public ::testing::TestWithParam<int> {};

TEST_P(SharedProfileSurfaceThreads, FromTheirFirstCall) {
    // The case its own pair of surfaces and its own threads.
    const ProfileCase& c = kProfileCases[GetParam()];
    SCOPED_TRACE(c.name);
    KAM_ProfileSurface_ptr twin = c.make(), shared = c.make();
    // The twin's validity is asked only after its lone run: the run's calls come first.
    ExpectThreadsMatchALoneRun(twin, shared, shared_threads::kThreads, [](KAM_ProfileSurface_ptr& s, Record& out) {
        // The knot and skin queries first, then the surface's evaluations.
        for (int d = 0; d < 2; ++d) {
            const KAM_KnotVector k = s->KnotVector(d);
            out.insert(out.end(), k.Knots(), k.Knots() + k.KnotCount());
        }
        out.push_back(s->IsRational());
        const KAM_Interval du = s->Domain(0);
        for (int i = 0; i <= 4; ++i) {
            const double u = du.ParameterAt(i / 4.0);
            const KAM_NurbsCurve3d_ptr section = s->IsoCurve(u, 0);
            out.push_back(bool(section));
            if (section) RecordCurve(*section, out, 1, 3);
            const KAM_Frame f = s->FrameAt(u, 0);
            Push(out, f.origin);
            Push(out, f.xAxis);
            Push(out, f.yAxis);
        }
        RecordSurface(*s, out, 2, 4);
    });
    EXPECT_TRUE(twin->IsValid());
    EXPECT_TRUE(shared->IsValid());
}

INSTANTIATE_TEST_SUITE_P(Frames, SharedProfileSurfaceThreads, ::testing::Range(0, int(std::size(kProfileCases))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kProfileCases[info.param].entry);
                         });

// Every strip kind: plain and cylinder strips, strips on and over surfaces (with samples), a strip
// read through a parameter map, an average of two strips and a composite of several kinds.
TEST(SharedObjectThreads, EveryStripKindFromItsFirstCall) {
    struct Case {
        const char* name;
        KAM_Strip_ptr (*make)();
    };
    const Case cases[] = {
        {"plain curve", [] { return KAM_Strip_ptr::Adopt(new KAM_CurveStrip(SpaceCubic())); }},
        {"cylinder",
         [] { return KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(SpaceCubic(), KAM_Point3d(0.2, 0.3, 1))); }},
        {"surface side", [] { return KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(2, RationalWavy())); }},
        {"on a surface with samples", [] { return SampledStripOnSurface(Wavy()); }},
        {"over a surface",
         [] {
             return KAM_Strip_ptr::Adopt(new KAM_CurveOverSurfaceStrip(
                 KAM_Curve3d_ptr(
                     MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2},
                                 {{0.2, 0.3, 0.5}, {1, 2.5, 0.2}, {1.5, 1, 0.3}, {2, 0.3, 0.6}, {2.8, 2.6, 0.4}})),
                 Wavy(), nullptr, KAM_UNSET_VALUE, 10.0));
         }},
        {"through a parameter map",
         [] {
             return KAM_Strip_ptr::Adopt(new KAM_CurveOnStrip(
                 KAM_Curve1d_ptr(MakeCurve1d(2, {0, 0, 1, 1}, {0.1, 0.3, 0.9})), SampledStripOnSurface(Wavy())));
         }},
        {"average of two",
         [] {
             return KAM_Strip_ptr::Adopt(
                 new KAM_AverageStrip(KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(0, Wavy())),
                                      KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(0, RationalWavy())), 0, true));
         }},
        {"composite of a surface strip and a cylinder",
         [] {
             const KAM_Strip_ptr first = KAM_Strip_ptr::Adopt(new KAM_CurveOnSurfaceStrip(0, Wavy()));
             KAM_CompositeStrip_ptr chain = KAM_CompositeStrip_ptr::Adopt(new KAM_CompositeStrip(first));
             const KAM_Point3d end = first->PointAtEnd();
             EXPECT_TRUE(chain->AddStrips(KAM_Strip_ptr::Adopt(new KAM_CylinderStrip(
                                              Segment(end, end + KAM_Point3d(1.5, 0.2, 0.1)), KAM_Point3d(0, 0, 1))),
                                          false, 1e-6));
             return KAM_Strip_ptr(chain);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.make()->IsValid());
        ExpectFreshObjectsMatchALoneRun(c.make, [](KAM_Strip_ptr& s, Record& out) { RecordStrip(*s, out); });
    }
}

// A trimmed face with a hole: its box, point tests and classification, its loops' polygons and
// curves, its trims, and the closest points of the face.
TEST(SharedObjectThreads, FaceLoopsAndTrimsFromTheirFirstCall) {
    auto make = [] {
        KAM_Face face(Wavy(), 1e-6);
        EXPECT_TRUE(face.SetOuterLoop(face_fixtures::PolygonTrims({{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}})));
        KAM_ObjectArray<KAM_FaceTrim_ptr> hole;
        for (int k = 0; k < 4; ++k) {
            KAM_NurbsCurve2d_ptr quarter = face_fixtures::QuarterCircle({0, 0}, k * KAM_PI / 2, 0, 1);
            KAM_Matrix3x3 map;
            map.a[0][0] = 0.4, map.a[0][2] = 1.5;
            map.a[1][1] = 0.4, map.a[1][2] = 1.5;
            EXPECT_TRUE(quarter->Transform(map));
            hole.Append(KAM_FaceTrim_ptr::Adopt(new KAM_FaceTrim(KAM_Curve2d_ptr(quarter))));
        }
        EXPECT_TRUE(face.AddInnerLoop(hole));
        return face;
    };
    ASSERT_TRUE(make().IsValid());
    ExpectFreshObjectsMatchALoneRun(make, [](KAM_Face& face, Record& out) {
        KAM_ObjectArray<KAM_Point2d> points;
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) points.Append(KAM_Point2d(0.25 * i, 0.25 * j));
        for (const KAM_Point2d& p : points) out.push_back(face.IsPointInside(p, 1e-6));
        KAM_Array<int> codes;
        KAM_Array<unsigned char> flags;
        out.push_back(face.ClassifyPoints(points, codes, flags, 1e-6));
        out.insert(out.end(), codes.begin(), codes.end());
        out.insert(out.end(), flags.begin(), flags.end());
        KAM_BoundingBox box;
        out.push_back(face.GetBoundingBox(box));
        Push(out, box.m_min);
        Push(out, box.m_max);
        for (int l = 0; l < face.LoopCount(); ++l) {
            const KAM_FaceLoop_ptr loop = face.Loop(l);
            KAM_PolylineCurve2d polygon;
            out.push_back(loop->ToPolyline(polygon, nullptr));
            RecordCurve(polygon, out, 1, 8);
            const KAM_NurbsCurve2d_ptr whole = loop->ToNurbsCurve();
            out.push_back(bool(whole));
            if (whole) RecordCurve(*whole, out, 2, 8);
            for (int t = 0; t < loop->TrimCount(); ++t) {
                const KAM_FaceTrim_ptr trim = loop->Trim(t);
                Push(out, trim->StartPoint());
                Push(out, trim->EndPoint());
                out.push_back(trim->IsoFlags());
                RecordCurve(*trim->Curve(), out, 2, 4);
            }
        }
        for (int i = 0; i < 6; ++i) {
            KAM_Point3d q;
            KAM_Point2d uv;
            double distance = 0.0;
            ClosestPointOnFace(KAM_Point3d(0.55 * i, 3.0 - 0.5 * i, 0.4 - 0.2 * i), face, q, &uv, &distance, nullptr);
            Push(out, q);
            out.insert(out.end(), {uv.x, uv.y, distance});
        }
    });
}
