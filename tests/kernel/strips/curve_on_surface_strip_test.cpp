// Tests of KAM_CurveOnSurfaceStrip: iso-line cross partials, general frames, NURBS form, append, seams.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/line.h"
#include "kernel/fitting/profile_surface.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/curve_on_surface_strip.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/strips/revolution_surface.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/test_util.h"

namespace {

using query_geometry::MakeSurface;

// A rational bicubic with interior knots in both directions and domains other than [0, 1], so that
// knot breaks, weights and parametric speed all show in the cross partials.
KAM_NurbsSurface_ptr WavySurface() {
    return MakeSurface(
        3, 3, {0, 0, 0, 1, 2, 3, 3, 3}, {-1, -1, -1, 0, 0.5, 2, 2, 2},
        [](int i, int j) {
            return KAM_Point3d(1.1 * i + 0.2 * j, 0.9 * j - 0.1 * i * i, 0.5 * std::sin(1.3 * i) * std::cos(0.8 * j));
        },
        [](int i, int j) { return 1.0 + 0.2 * std::sin(1.7 * i + 0.6 * j); });
}

KAM_Point3d Partial(const KAM_SurfaceDerivatives& r, int i, int j) {
    KAM_SurfaceDerivatives copy = r;
    return i + j == 0 ? r.point : *copy.Partial(i, j);
}

KAM_CurveOnSurface_ptr IsoLine(int fixedDirection, double value, const KAM_Surface_ptr& surface, bool reversed) {
    KAM_CurveOnSurface_ptr c;
    c = new KAM_CurveOnSurface(fixedDirection, value, surface);
    if (reversed) {
        EXPECT_TRUE(c->Reverse());
    }
    return c;
}

double Scale(const KAM_Point3d& p) { return std::max(1.0, std::sqrt(DotProduct3d(p, p))); }

// Along an iso line the strip carries the surface's own cross partials: the k-th cross derivative
// is the k-th partial across the line, negated for odd k when the across direction runs against
// the surface parameter (across x along keeps the side of Su x Sv).
TEST(CurveOnSurfaceStrip, IsoLinesCarryTheSurfaceCrossPartials) {
    const KAM_NurbsSurface_ptr surface = WavySurface();
    const KAM_Surface_ptr s(surface);
    struct Case {
        const char* name;
        KAM_CurveOnSurface_ptr curve;
        int along;    // surface direction the line runs along
        double sign;  // across = sign x the other surface direction
    };
    const Case cases[] = {
        {"side 0", KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(0, s)), 0, -1.0},
        {"side 1", KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(1, s)), 1, 1.0},
        {"side 2", KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(2, s)), 0, -1.0},
        {"side 3", KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(3, s)), 1, 1.0},
        {"interior u line", IsoLine(0, 1.3, s, false), 1, 1.0},
        {"interior v line", IsoLine(1, 0.25, s, false), 0, -1.0},
        {"reversed u line", IsoLine(0, 1.6, s, true), 1, -1.0},
        {"reversed v line", IsoLine(1, 0.8, s, true), 0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnSurfaceStrip strip(c.curve);
        ASSERT_TRUE(strip.IsValid());
        EXPECT_EQ(strip.IsoDirection(), c.along);
        const KAM_Interval domain = strip.Domain();
        const int across = 1 - c.along;
        for (int i = 0; i <= 60; ++i) {
            const double t = domain.ParameterAt(i / 60.0);
            for (int side = 0; side <= 1; ++side) {
                const KAM_CurveDerivatives cross = strip.CrossDerivatives(t, 4, side);
                const KAM_SurfaceDerivatives own = strip.SurfaceDerivativesAt(t, 4, side);
                ASSERT_EQ(cross.order, 4);
                ASSERT_EQ(own.order, 4);
                EXPECT_NEAR3D(cross.point, own.point, 1e-12);
                const KAM_Point3d* d[4] = {&cross.d1, &cross.d2, &cross.d3, &cross.d4};
                for (int k = 1; k <= 4; ++k) {
                    const KAM_Point3d expected =
                        std::pow(c.sign, k) * Partial(own, across == 0 ? k : 0, across == 1 ? k : 0);
                    EXPECT_NEAR3D(*d[k - 1], expected, 1e-9 * Scale(expected)) << "t " << t << " order " << k;
                }
                // The frame's along partial is the curve's own derivative.
                const KAM_SurfaceDerivatives frame = strip.StripDerivativesAt(t, 1, side);
                const KAM_Point3d tangent = strip.DerivativeAt(t, side);
                EXPECT_NEAR3D(frame.sv, tangent, 1e-10 * Scale(tangent));
                EXPECT_GT(DotProduct3d(CrossProduct3d(frame.su, frame.sv), CrossProduct3d(own.su, own.sv)), 0.0);
            }
        }
    }
}

// An iso line on an interior knot line, where the third partial across it jumps: both one-sided
// records along the line take the across partials from the side the strip's across direction
// points into, so the two records at any parameter agree.
TEST(CurveOnSurfaceStrip, IsoLineOnAKnotLineTakesOneAcrossSide) {
    const KAM_Surface_ptr s(WavySurface());
    struct Case {
        const char* name;
        int fixedDirection;
        double value;  // an interior knot of that direction
        bool reversed;
        int acrossSide;  // side of the knot line that across points into
    };
    const Case cases[] = {
        {"v line along u", 1, 0.0, false, 0},
        {"reversed v line", 1, 0.0, true, 1},
        {"u line along v", 0, 1.0, false, 1},
        {"reversed u line", 0, 2.0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnSurfaceStrip strip(IsoLine(c.fixedDirection, c.value, s, c.reversed));
        ASSERT_TRUE(strip.IsValid());
        const KAM_Interval domain = strip.Domain();
        const int i3 = c.fixedDirection == 0 ? 3 : 0, j3 = 3 - i3;
        for (int i = 1; i < 10; ++i) {
            const double t = domain.ParameterAt(i / 10.0);
            const KAM_SurfaceDerivatives below = strip.SurfaceDerivativesAt(t, 4, 0);
            const KAM_SurfaceDerivatives above = strip.SurfaceDerivativesAt(t, 4, 1);
            ASSERT_EQ(below.order, 4);
            ASSERT_EQ(above.order, 4);
            const KAM_Point3d b3 = Partial(below, i3, j3), a3 = Partial(above, i3, j3);
            EXPECT_NEAR3D(b3, a3, 1e-12 * Scale(a3)) << "t " << t;
            const KAM_SurfaceDerivatives sb = strip.StripDerivativesAt(t, 4, 0);
            const KAM_SurfaceDerivatives sa = strip.StripDerivativesAt(t, 4, 1);
            EXPECT_NEAR3D(sb.suuu, sa.suuu, 1e-12 * Scale(sa.suuu)) << "t " << t;
        }
        // The surface itself differs across the line, and the strip took the expected side.
        const KAM_Point2d p = strip.CurveOnSurface()->Curve2d()->PointAt(domain.Mid(), 1);
        const int sideU = c.fixedDirection == 0 ? c.acrossSide : 1, sideV = c.fixedDirection == 1 ? c.acrossSide : 1;
        const KAM_SurfaceDerivatives expected = s->DerivativesAt(p.x, p.y, 4, sideU, sideV);
        const KAM_SurfaceDerivatives other = s->DerivativesAt(p.x, p.y, 4, c.fixedDirection == 0 ? 1 - sideU : sideU,
                                                              c.fixedDirection == 1 ? 1 - sideV : sideV);
        const KAM_Point3d e3 = Partial(expected, i3, j3), o3 = Partial(other, i3, j3);
        ASSERT_GT(std::sqrt((e3 - o3).SquaredLength()), 1e-3);
        for (int side = 0; side <= 1; ++side) {
            const KAM_Point3d got = Partial(strip.SurfaceDerivativesAt(domain.Mid(), 4, side), i3, j3);
            EXPECT_NEAR3D(got, e3, 1e-12 * Scale(e3));
        }
    }
}

// A helix surface with a NURBS profile has a NURBS form along the profile only; the sweep runs
// along a helix, so the strip there has neither a NURBS form nor knots of its own.
TEST(CurveOnSurfaceStrip, HelixSurfaceKnotsAndNurbsForm) {
    KAM_NurbsCurve3d_ptr profile;
    profile = new KAM_NurbsCurve3d(2, 4, false);
    const double knots[] = {0, 0, 1, 2, 2};
    ASSERT_TRUE(profile->Engine().Knots().SetKnots(knots, 5));
    const KAM_Point3d cvs[4] = {{1, 0, 0}, {1.5, 0, 0.5}, {1.2, 0, 1.2}, {2, 0, 2}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(profile->SetCV(i, cvs[i]));
    KAM_Surface_ptr helix;
    helix = new KAM_HelixSurface(KAM_Curve3d_ptr(profile), KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)), 0.3,
                                 0.0, 3.0);
    ASSERT_TRUE(helix->IsValid());
    // Along the profile (u = angle fixed): the profile's knots, and a NURBS form that traces it.
    KAM_CurveOnSurfaceStrip alongProfile(IsoLine(0, 1.0, helix, false));
    ASSERT_TRUE(alongProfile.IsValid());
    ASSERT_TRUE(alongProfile.HasNurbsForm());
    EXPECT_TRUE(alongProfile.GetKnotVector().IsEqual(profile->Engine().Knots(), 1e-12));
    const KAM_NurbsCurve3d_ptr nurbs = alongProfile.GetNurbsCurve();
    ASSERT_TRUE(nurbs);
    for (int i = 0; i <= 20; ++i) {
        const double t = alongProfile.Domain().ParameterAt(i / 20.0);
        EXPECT_NEAR3D(nurbs->PointAt(t, 1), alongProfile.PointAt(t, 1), 1e-12);
    }
    // Along the sweep: nothing.
    KAM_CurveOnSurfaceStrip alongSweep(IsoLine(1, 0.5, helix, false));
    ASSERT_TRUE(alongSweep.IsValid());
    EXPECT_FALSE(alongSweep.HasNurbsForm());
    EXPECT_EQ(alongSweep.GetKnotVector().Degree(), 0);
    EXPECT_FALSE(alongSweep.GetNurbsCurve());
    // A general curve's knots are raised to the sweep's degree 3.
    KAM_NurbsCurve2d_ptr line;
    line = new KAM_NurbsCurve2d(1, 2, false);
    ASSERT_TRUE(line->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    ASSERT_TRUE(line->SetCV(0, KAM_Point2d(0.2, 0.1)));
    ASSERT_TRUE(line->SetCV(1, KAM_Point2d(2.5, 1.9)));
    KAM_CurveOnSurface_ptr general;
    general = new KAM_CurveOnSurface(KAM_Curve2d_ptr(line), helix, false, false);
    KAM_CurveOnSurfaceStrip generalStrip(general);
    ASSERT_TRUE(generalStrip.IsValid());
    EXPECT_EQ(generalStrip.GetKnotVector().Degree(), 3);
}

// A profile surface has a NURBS form along its profile in the rigid frame modes, and along the rail
// only as a translation sweep; the knots are the profile's and the rail's.
TEST(CurveOnSurfaceStrip, ProfileSurfaceKnotsAndNurbsForm) {
    KAM_NurbsCurve3d_ptr profile, rail;
    profile = new KAM_NurbsCurve3d(2, 4, false);
    rail = new KAM_NurbsCurve3d(3, 5, false);
    const double profileKnots[] = {0, 0, 1, 2, 2};
    const double railKnots[] = {0, 0, 0, 1, 2, 2, 2};
    ASSERT_TRUE(profile->Engine().Knots().SetKnots(profileKnots, 5));
    ASSERT_TRUE(rail->Engine().Knots().SetKnots(railKnots, 7));
    const KAM_Point3d pcvs[4] = {{1, 0, 0}, {1.5, 0, 0.5}, {1.2, 0, 1.2}, {2, 0, 2}};
    const KAM_Point3d rcvs[5] = {{0, 0, 0}, {1, 2, 0.5}, {2, 0.5, 2}, {3, 1, 1}, {4, 3, 1.5}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(profile->SetCV(i, pcvs[i]));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(rail->SetCV(i, rcvs[i]));
    for (int mode : {KAM_ProfileSurface::kWorldFrame, KAM_ProfileSurface::kFrenetFrame}) {
        SCOPED_TRACE(mode);
        KAM_ProfileSurface_ptr sweep;
        sweep = new KAM_ProfileSurface;
        sweep->SetRail(KAM_Curve3d_ptr(rail));
        sweep->AddProfile(KAM_Curve3d_ptr(profile), 0.5);
        sweep->SetFrameMode(mode);
        const KAM_Surface_ptr surface(sweep);
        ASSERT_TRUE(surface->IsValid());
        struct Line {
            int fixed;
            double value;
            bool nurbs;
            const KAM_KnotVector* knots;
        };
        const Line lines[] = {{0, 1.3, true, &profile->Engine().Knots()},
                              {1, 0.7, mode == KAM_ProfileSurface::kWorldFrame, &rail->Engine().Knots()}};
        for (const Line& l : lines) {
            SCOPED_TRACE(l.fixed);
            KAM_CurveOnSurfaceStrip strip(IsoLine(l.fixed, l.value, surface, false));
            ASSERT_TRUE(strip.IsValid());
            ASSERT_EQ(strip.HasNurbsForm(), l.nurbs);
            if (!l.nurbs) {
                EXPECT_FALSE(strip.GetNurbsCurve());
                continue;
            }
            EXPECT_TRUE(strip.GetKnotVector().IsEqual(*l.knots, 1e-12));
            const KAM_NurbsCurve3d_ptr nurbs = strip.GetNurbsCurve();
            ASSERT_TRUE(nurbs);
            for (int i = 0; i <= 20; ++i) {
                const double t = strip.Domain().ParameterAt(i / 20.0);
                EXPECT_NEAR3D(nurbs->PointAt(t, 1), strip.PointAt(t, 1), 1e-12);
            }
        }
    }
}

// Without the iso shortcut the frame has unit partials: across = T x N, along = T.
TEST(CurveOnSurfaceStrip, GeneralFrameHasUnitAcrossAndAlongPartials) {
    const KAM_Surface_ptr plane(query_geometry::FlatPatch());
    KAM_NurbsCurve2d_ptr diagonal;
    diagonal = new KAM_NurbsCurve2d(1, 2, false);
    ASSERT_TRUE(diagonal->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    EXPECT_TRUE(diagonal->SetCV(0, KAM_Point2d(0.1, 0.1)));
    EXPECT_TRUE(diagonal->SetCV(1, KAM_Point2d(0.9, 0.9)));
    KAM_CurveOnSurface_ptr curve;
    curve = new KAM_CurveOnSurface(KAM_Curve2d_ptr(diagonal), plane, false, false);
    KAM_CurveOnSurfaceStrip strip(curve);
    ASSERT_TRUE(strip.IsValid());
    const double h = std::sqrt(0.5);
    const KAM_SurfaceDerivatives frame = strip.StripDerivativesAt(0.4, 2, 1);
    EXPECT_NEAR3D(frame.su, KAM_Point3d(h, -h, 0), 1e-12);
    EXPECT_NEAR3D(frame.sv, KAM_Point3d(h, h, 0), 1e-12);
    EXPECT_NEAR3D(strip.CrossDerivatives(0.4, 1, 1).d1, KAM_Point3d(h, -h, 0), 1e-12);

    // The same on a curved surface along an iso line with the flag set: unit, orthogonal partials
    // in the tangent plane, on the side of the surface normal.
    const KAM_Surface_ptr wavy(WavySurface());
    KAM_CurveOnSurfaceStrip general(IsoLine(0, 1.3, wavy, false));
    general.SetGeneralFrame(true);
    for (double t : {-1.0, -0.3, 0.5, 1.7, 2.0}) {
        SCOPED_TRACE(t);
        const KAM_SurfaceDerivatives f = general.StripDerivativesAt(t, 4, 1);
        KAM_SurfaceDerivatives own = general.SurfaceDerivativesAt(t, 4, 1);
        own.ComputeNormal();
        EXPECT_NEAR(DotProduct3d(f.su, f.su), 1.0, 1e-12);
        EXPECT_NEAR(DotProduct3d(f.sv, f.sv), 1.0, 1e-12);
        EXPECT_NEAR(DotProduct3d(f.su, f.sv), 0.0, 1e-12);
        EXPECT_NEAR(DotProduct3d(f.su, own.normal), 0.0, 1e-12);
        EXPECT_NEAR3D(CrossProduct3d(f.su, f.sv), own.normal, 1e-12);
        // The reparametrized second partial along the strip is the curve's normal-plane part.
        const KAM_CurveDerivatives c = general.DerivativesAt(t, 2, 1);
        const double speed = std::sqrt(DotProduct3d(c.d1, c.d1));
        const KAM_Point3d unitAcceleration = (1.0 / (speed * speed)) * c.d2;
        const KAM_Point3d curvature = unitAcceleration - DotProduct3d(unitAcceleration, f.sv) * f.sv;
        const KAM_Point3d svvNormal = f.svv - DotProduct3d(f.svv, f.sv) * f.sv;
        EXPECT_NEAR3D(svvNormal, curvature, 1e-9);
    }
}

TEST(CurveOnSurfaceStrip, NurbsFormTracesTheStrip) {
    const KAM_NurbsSurface_ptr surface =
        MakeSurface(3, 3, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 1, 1, 1},
                    [](int i, int j) { return KAM_Point3d(i, j, 0.3 * std::sin(i + 2.0 * j)); });
    const KAM_Surface_ptr s(surface);
    struct Case {
        const char* name;
        KAM_CurveOnSurface_ptr curve;
        KAM_Interval trim;  // unset: none
        int direction;      // of the surface knots the strip carries
    };
    const Case cases[] = {
        {"v-min side trimmed", KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(0, s)), KAM_Interval(0.5, 2.5), 0},
        {"u-max side", KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(1, s)), KAM_Interval(), 1},
        {"reversed interior line", IsoLine(1, 0.3, s, true), KAM_Interval(-2.5, -0.2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveOnSurfaceStrip strip(c.curve);
        if (c.trim.IsSet()) {
            ASSERT_TRUE(strip.Trim(c.trim, -1.0));
        }
        ASSERT_TRUE(strip.HasNurbsForm());
        const KAM_NurbsCurve3d_ptr nurbs = strip.GetNurbsCurve();
        ASSERT_TRUE(nurbs);
        EXPECT_EQ(nurbs->Domain(), strip.Domain());
        const KAM_KnotVector knots = strip.GetKnotVector();
        EXPECT_TRUE(knots.IsEqual(nurbs->Engine().Knots(), 1e-12));
        EXPECT_EQ(knots.Degree(), surface->Degree(c.direction));
        const KAM_NurbsSurface_ptr cut = strip.NurbsSurface();
        ASSERT_TRUE(cut);
        const KAM_Interval domain = strip.Domain();
        EXPECT_EQ(cut->Domain(c.direction), domain);
        const KAM_Point2d start = c.curve->Curve2d()->PointAt(c.curve->Domain().t0, 1);
        const double fixed = c.direction == 0 ? start.y : start.x;
        for (int i = 0; i <= 50; ++i) {
            const double t = domain.ParameterAt(i / 50.0);
            const KAM_Point3d p = strip.PointAt(t, 1);
            EXPECT_NEAR3D(nurbs->PointAt(t, 1), p, 1e-12);
            EXPECT_NEAR3D(c.direction == 0 ? cut->PointAt(t, fixed, 1, 1) : cut->PointAt(fixed, t, 1, 1), p, 1e-12);
        }
    }
    // The first case: the surface's u knots 0 0 0 1 2 3 3 3 cut to [0.5, 2.5].
    KAM_CurveOnSurfaceStrip trimmed(KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(0, s)));
    ASSERT_TRUE(trimmed.Trim(KAM_Interval(0.5, 2.5), -1.0));
    KAM_Array<double> knots;
    ASSERT_TRUE(trimmed.GetKnotVector().GetKnots(knots));
    const std::vector<double> expected = {0.5, 0.5, 0.5, 1, 2, 2.5, 2.5, 2.5};
    ASSERT_EQ(knots.GetCount(), int(expected.size()));
    for (int i = 0; i < knots.GetCount(); ++i) EXPECT_NEAR(knots[i], expected[size_t(i)], 1e-12);
}

// A strip along the angle of a surface of revolution has no NURBS form until it is moved onto the
// surface's rational form, which keeps its points.
TEST(CurveOnSurfaceStrip, ConvertToNurbsMovesAnAngleLineOntoTheRationalForm) {
    KAM_NurbsCurve3d_ptr profile;
    profile = new KAM_NurbsCurve3d(1, 2, false);
    ASSERT_TRUE(profile->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    ASSERT_TRUE(profile->SetCV(0, KAM_Point3d(1, 0, 0)));
    ASSERT_TRUE(profile->SetCV(1, KAM_Point3d(1.5, 0, 1)));
    KAM_Surface_ptr cone;
    cone = new KAM_RevolutionSurface(KAM_Curve3d_ptr(profile), KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)),
                                     0.0, 0.5 * KAM_PI);
    ASSERT_TRUE(cone->IsValid());
    KAM_NurbsCurve2d_ptr line;
    line = new KAM_NurbsCurve2d(1, 2, false);
    ASSERT_TRUE(line->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    ASSERT_TRUE(line->SetCV(0, KAM_Point2d(KAM_PI / 8.0, 0.4)));
    ASSERT_TRUE(line->SetCV(1, KAM_Point2d(0.5 * KAM_PI, 0.4)));
    KAM_CurveOnSurface_ptr curve;
    curve = new KAM_CurveOnSurface(KAM_Curve2d_ptr(line), cone, false, false);
    KAM_CurveOnSurfaceStrip strip(curve);
    ASSERT_TRUE(strip.IsValid());
    ASSERT_EQ(strip.IsoDirection(), 0);
    EXPECT_FALSE(strip.HasNurbsForm());
    const KAM_Point3d start = strip.PointAtStart(), end = strip.PointAtEnd();

    strip.ConvertCurveToNurbs();
    ASSERT_TRUE(strip.IsValid());
    ASSERT_TRUE(strip.HasNurbsForm());
    EXPECT_NEAR3D(strip.PointAtStart(), start, 1e-12);
    EXPECT_NEAR3D(strip.PointAtEnd(), end, 1e-12);
    // One arc piece of a quarter turn: half-angle h = pi / 4, and the start a quarter into it.
    const double h = 0.25 * KAM_PI, m = 0.25 * KAM_PI;
    EXPECT_NEAR(strip.Domain().t0, m + m * std::tan(-h / 4.0) / std::tan(h / 2.0), 1e-12);
    const KAM_NurbsCurve3d_ptr nurbs = strip.GetNurbsCurve();
    ASSERT_TRUE(nurbs);
    const KAM_Interval domain = strip.Domain();
    for (int i = 0; i <= 20; ++i) {
        const double t = domain.ParameterAt(i / 20.0);
        const KAM_Point3d p = strip.PointAt(t, 1);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.2, 1e-12);
        EXPECT_NEAR(p.z, 0.4, 1e-12);
        EXPECT_NEAR3D(nurbs->PointAt(t, 1), p, 1e-12);
    }
}

TEST(CurveOnSurfaceStrip, GeneralCurveKnotsTakeTheSurfaceDegree) {
    const KAM_Surface_ptr s(WavySurface());
    KAM_NurbsCurve2d_ptr arc;
    arc = new KAM_NurbsCurve2d(2, 4, false);
    ASSERT_TRUE(arc->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    const KAM_Point2d points[4] = {{0.2, -0.8}, {1.4, 0.1}, {1.9, 1.2}, {2.7, 1.9}};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(arc->SetCV(i, points[i]));
    KAM_CurveOnSurface_ptr curve;
    curve = new KAM_CurveOnSurface(KAM_Curve2d_ptr(arc), s, false, false);
    KAM_CurveOnSurfaceStrip strip(curve);
    ASSERT_TRUE(strip.IsValid());
    EXPECT_FALSE(strip.HasNurbsForm());
    EXPECT_FALSE(strip.GetNurbsCurve());
    EXPECT_FALSE(strip.NurbsSurface());
    KAM_KnotVector expected(arc->Engine().Knots());
    ASSERT_TRUE(expected.IncreaseDegree(3));
    EXPECT_TRUE(strip.GetKnotVector().Compare(expected));
}

// A surface whose v-min side is collapsed to one point: the boundary strip there has a vanishing
// tangent, yet its cross derivatives are the surface's own and stay finite.
TEST(CurveOnSurfaceStrip, CollapsedEdgeAndCurvesOffTheSurface) {
    const KAM_NurbsSurface_ptr apex = MakeSurface(3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, [](int i, int j) {
        return j == 0 ? KAM_Point3d(0, 0, 1) : KAM_Point3d(std::cos(0.5 * i), std::sin(0.5 * i), 1.0 - 0.5 * j);
    });
    KAM_CurveOnSurfaceStrip collapsed(0, KAM_Surface_ptr(apex));
    ASSERT_TRUE(collapsed.IsValid());
    for (double t : {0.0, 0.3, 1.0}) {
        SCOPED_TRACE(t);
        const KAM_SurfaceDerivatives frame = collapsed.StripDerivativesAt(t, 2, 1);
        EXPECT_NEAR3D(frame.sv, KAM_Point3d(0, 0, 0), 1e-12);
        const KAM_CurveDerivatives cross = collapsed.CrossDerivatives(t, 2, 1);
        ASSERT_EQ(cross.order, 2);
        const KAM_SurfaceDerivatives own = collapsed.SurfaceDerivativesAt(t, 2, 1);
        EXPECT_NEAR3D(cross.d1, -own.sv, 1e-12);
        EXPECT_NEAR3D(cross.d2, own.svv, 1e-12);
    }

    // A parameter curve that leaves the parameter box makes an invalid curve on surface; the strip
    // answers every question with its failure value.
    const KAM_Surface_ptr s(WavySurface());
    KAM_NurbsCurve2d_ptr outside;
    outside = new KAM_NurbsCurve2d(1, 2, false);
    ASSERT_TRUE(outside->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)));
    EXPECT_TRUE(outside->SetCV(0, KAM_Point2d(1.0, 0.0)));
    EXPECT_TRUE(outside->SetCV(1, KAM_Point2d(4.0, 0.0)));
    KAM_CurveOnSurface_ptr leaving;
    leaving = new KAM_CurveOnSurface(KAM_Curve2d_ptr(outside), s, false, false);
    for (KAM_CurveOnSurfaceStrip* strip :
         {new KAM_CurveOnSurfaceStrip(leaving), new KAM_CurveOnSurfaceStrip(KAM_CurveOnSurface_ptr()),
          new KAM_CurveOnSurfaceStrip(-1, s)}) {
        KAM_CurveOnSurfaceStrip_ptr held;
        held = strip;
        EXPECT_FALSE(held->IsValid());
        EXPECT_FALSE(held->Domain().IsSet());
        EXPECT_EQ(held->StripDerivativesAt(0.5, 2, 1).order, -1);
        EXPECT_EQ(held->SurfaceDerivativesAt(0.5, 2, 1).order, -1);
        EXPECT_EQ(held->DerivativesAt(0.5, 2, 1).order, -1);
        EXPECT_EQ(held->GetKnotVector().Count(), 0);
        EXPECT_FALSE(held->HasNurbsForm());
        EXPECT_FALSE(held->Trim(KAM_Interval(0.2, 0.4), -1.0));
        EXPECT_FALSE(held->Reverse());
        EXPECT_EQ(held->ClosedContinuity(), KAM_KnotVector::kNotPeriodic);
        EXPECT_EQ(held->BoundarySide(), KAM_CurveOnSurface::kNone);
        double values[6];
        EXPECT_FALSE(held->Evaluate(0.5, values, 1, 1));
    }
}

// A strip whose order a join with a lower-order strip has lowered.
struct LoweredStrip : KAM_CurveOnSurfaceStrip {
    LoweredStrip(const KAM_CurveOnSurface_ptr& curve, int order) : KAM_CurveOnSurfaceStrip(curve) {
        LowerOrderForJoin(order);
    }
};

KAM_NurbsCurve2d_ptr Segment2d(const KAM_Point2d& a, const KAM_Point2d& b, const KAM_Interval& domain) {
    KAM_NurbsCurve2d_ptr c;
    c = new KAM_NurbsCurve2d(1, 2, false);
    EXPECT_TRUE(c->Engine().Knots().SetUniformKnots(domain));
    EXPECT_TRUE(c->SetCV(0, a));
    EXPECT_TRUE(c->SetCV(1, b));
    return c;
}

TEST(CurveOnSurfaceStrip, AppendTakesOverTheOtherStripsSamplesOnItsNewDomain) {
    const KAM_Surface_ptr s(WavySurface());
    KAM_CurveOnSurfaceStrip_ptr first, second;
    first = new KAM_CurveOnSurfaceStrip(KAM_CurveOnSurface_ptr::Adopt(
        new KAM_CurveOnSurface(KAM_Curve2d_ptr(Segment2d({0.2, 0.1}, {1.2, 0.3}, {0, 1})), s, false, false)));
    second = new LoweredStrip(KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(
                                  KAM_Curve2d_ptr(Segment2d({1.2, 0.3}, {2.5, 1.1}, {0, 1})), s, false, false)),
                              2);
    ASSERT_TRUE(first->IsValid());
    ASSERT_TRUE(second->IsValid());
    const KAM_Point3d pointOfSecond = second->PointAt(0.5, 1);
    second->AddCrossDerivatives(second->CrossDerivatives(0.5, 2, 1), 0.5);
    ASSERT_EQ(second->SampleCount(), 1);

    ASSERT_TRUE(first->Append(KAM_Strip_ptr(second), false, 1e-6));
    EXPECT_EQ(first->Domain(), KAM_Interval(0, 2));
    EXPECT_EQ(second->Domain(), KAM_Interval(1, 2));
    ASSERT_EQ(first->SampleCount(), 1);
    EXPECT_NEAR(first->SampleParameters()[0], 1.5, 1e-12);
    EXPECT_NEAR3D(first->PointAt(1.5, 1), pointOfSecond, 1e-12);
    EXPECT_EQ(first->Order(), 2);
    EXPECT_EQ(first->ActiveOrder(), 2);

    KAM_CurveOnSurfaceStrip_ptr elsewhere;
    elsewhere = new KAM_CurveOnSurfaceStrip(3, s);
    EXPECT_FALSE(first->Append(KAM_Strip_ptr(elsewhere), false, 1e-6));
    EXPECT_EQ(first->Domain(), KAM_Interval(0, 2));
}

TEST(CurveOnSurfaceStrip, ChangeSeamCarriesTheSamplesRound) {
    // A closed quadratic loop in the parameter plane of a flat patch.
    KAM_Array<double> breaks;
    for (double b : {0.0, 0.25, 0.5, 0.75, 1.0}) breaks.Append(b);
    KAM_NurbsCurve2d_ptr loop;
    loop = new KAM_NurbsCurve2d(KAM_KnotVector(2, breaks, true));
    const KAM_Point2d points[4] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(loop->SetCV(i, points[i % 4]));
    KAM_CurveOnSurface_ptr curve;
    curve = new KAM_CurveOnSurface(KAM_Curve2d_ptr(loop), KAM_Surface_ptr(query_geometry::FlatPatch()), false, false);
    KAM_CurveOnSurfaceStrip strip(curve);
    ASSERT_TRUE(strip.IsValid());
    ASSERT_TRUE(strip.IsClosed(1e-12));
    for (double t : {0.1, 0.5}) strip.AddCrossDerivatives(strip.CrossDerivatives(t, 1, 1), t);
    ASSERT_EQ(strip.SampleCount(), 2);
    const KAM_Point3d at01 = strip.PointAt(0.1, 1), at05 = strip.PointAt(0.5, 1);

    ASSERT_TRUE(strip.ChangeSeam(0.25, false, 0.01));
    EXPECT_NEAR(strip.Domain().t0, 0.25, 1e-12);
    EXPECT_NEAR(strip.Domain().t1, 1.25, 1e-12);
    ASSERT_EQ(strip.SampleCount(), 2);
    EXPECT_NEAR(strip.SampleParameters()[0], 0.5, 1e-12);
    EXPECT_NEAR(strip.SampleParameters()[1], 1.1, 1e-12);
    EXPECT_NEAR3D(strip.PointAt(0.5, 1), at05, 1e-12);
    EXPECT_NEAR3D(strip.PointAt(1.1, 1), at01, 1e-12);
}

// Strips have no binary form: their body is empty and an element of one reads back as nothing.
TEST(CurveOnSurfaceStrip, HasNoBinaryForm) {
    KAM_CurveOnSurfaceStrip_ptr strip;
    strip = new KAM_CurveOnSurfaceStrip(1, KAM_Surface_ptr(WavySurface()));
    std::ostringstream bytes;
    KAM_BinaryWriter writer(bytes);
    EXPECT_EQ(strip->Write(writer), 0);
    EXPECT_EQ(strip->GetClassId(), KAM_UnsetSerialValue);
    EXPECT_EQ(strip->GetVersion(), KAM_UnsetSerialValue);
    strip->WriteElement(writer);
    std::istringstream in(bytes.str());
    KAM_BinaryReader reader(in);
    KAM_Strip_ptr back;
    EXPECT_LT(reader.ReadElement(back), 0);
    EXPECT_FALSE(back);
}

TEST(CurveOnSurfaceStrip, CopiesAreIndependentAndReversalFlipsTheCrossSide) {
    const KAM_Surface_ptr s(WavySurface());
    KAM_CurveOnSurfaceStrip original(KAM_CurveOnSurface_ptr::Adopt(new KAM_CurveOnSurface(1, s)));
    const KAM_CurveOnSurfaceStrip_ptr copy(original.Duplicate());
    ASSERT_TRUE(copy);
    ASSERT_TRUE(copy->Reverse());
    EXPECT_EQ(original.Domain(), KAM_Interval(-1, 2));
    EXPECT_EQ(copy->Domain(), KAM_Interval(-2, 1));
    for (double t : {-1.0, -0.4, 0.0, 0.5, 1.3, 2.0}) {
        SCOPED_TRACE(t);
        const KAM_CurveDerivatives a = original.CrossDerivatives(t, 4, 1);
        const KAM_CurveDerivatives b = copy->CrossDerivatives(-t, 4, 0);
        EXPECT_NEAR3D(b.point, a.point, 1e-12);
        EXPECT_NEAR3D(b.d1, -a.d1, 1e-10 * Scale(a.d1));
        EXPECT_NEAR3D(b.d2, a.d2, 1e-10 * Scale(a.d2));
        EXPECT_NEAR3D(b.d3, -a.d3, 1e-10 * Scale(a.d3));
        EXPECT_NEAR3D(b.d4, a.d4, 1e-10 * Scale(a.d4));
    }
}

}  // namespace
