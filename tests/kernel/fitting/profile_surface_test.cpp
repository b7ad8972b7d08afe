// Tests of KAM_ProfileSurface: construction and setters, derivatives against finite differences,
// closed forms of translation and rotation sweeps, frames, iso curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/base/frame.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/query_conventions.h"
#include "kernel/fitting/profile_surface.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"
#include "tests/support/test_util.h"

namespace {

using query_test::MakeCurve3d;

double Length(const KAM_Point3d& p) { return std::sqrt(p.SquaredLength()); }

// A quarter of the circle of radius 2 about the z axis in the plane z = 0, exact and rational.
KAM_Curve3d_ptr CircleRail() {
    const std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
    return KAM_Curve3d_ptr(MakeCurve3d(2, {0, 0, 1, 1}, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, &w));
}
KAM_Curve3d_ptr StraightRail() { return KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {4, 1, 2}})); }
// A twisted cubic of two spans, so that a station and evaluations may fall on either.
KAM_Curve3d_ptr SpatialRail() {
    return KAM_Curve3d_ptr(
        MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2}, {{0, 0, 0}, {1, 2, 0.5}, {2, 0.5, 2}, {3, 1, 1}, {4, 3, 1.5}}));
}
// A planar profile in the plane y = 0 and a spatial one.
KAM_Curve3d_ptr PlanarProfile() {
    return KAM_Curve3d_ptr(MakeCurve3d(2, {0, 0, 1, 1}, {{2.5, 0, 0}, {3, 0, 1}, {2.5, 0, 2}}));
}
KAM_Curve3d_ptr SpatialProfile() {
    return KAM_Curve3d_ptr(
        MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{2.5, 0.2, 0}, {3, 0.5, 0.5}, {3.2, -0.3, 1}, {2.8, 0.1, 1.5}}));
}

KAM_ProfileSurface_ptr Sweep(const KAM_Curve3d_ptr& rail, const KAM_Curve3d_ptr& profile, double station, int mode,
                             const KAM_Point3d& up = KAM_Point3d(0, 0, 1)) {
    KAM_ProfileSurface_ptr s;
    s = new KAM_ProfileSurface;
    s->SetRail(rail);
    s->AddProfile(profile, station);
    s->SetUpVector(up);
    s->SetFixedDirection(KAM_Point3d(0.2, 0.3, 1.0));
    s->SetFrameMode(mode);
    return s;
}

int PartialIndex(int total, int k) { return 3 * (total * (total + 1) / 2 + k); }
KAM_Point3d Partial(const std::vector<double>& v, int i, int k) {
    const int at = PartialIndex(i + k, k);
    return KAM_Point3d(v[size_t(at)], v[size_t(at) + 1], v[size_t(at) + 2]);
}

struct SweepCase {
    const char* name;
    KAM_Curve3d_ptr rail;
    KAM_Curve3d_ptr profile;
    double station;
    int mode;
};

std::vector<SweepCase> SweepCases() {
    return {
        {"world axes, straight rail", StraightRail(), SpatialProfile(), 0.4, KAM_ProfileSurface::kWorldFrame},
        {"world axes, spatial rail", SpatialRail(), PlanarProfile(), 1.1, KAM_ProfileSurface::kWorldFrame},
        {"up vector, straight rail", StraightRail(), PlanarProfile(), 0.0, KAM_ProfileSurface::kUpVectorFrame},
        {"up vector, circle", CircleRail(), SpatialProfile(), 0.3, KAM_ProfileSurface::kUpVectorFrame},
        {"up vector, spatial rail", SpatialRail(), SpatialProfile(), 0.7, KAM_ProfileSurface::kUpVectorFrame},
        {"Frenet, circle", CircleRail(), PlanarProfile(), 0.5, KAM_ProfileSurface::kFrenetFrame},
        {"Frenet, spatial rail", SpatialRail(), SpatialProfile(), 1.3, KAM_ProfileSurface::kFrenetFrame},
        {"fixed direction, spatial rail", SpatialRail(), PlanarProfile(), 0.2,
         KAM_ProfileSurface::kFixedDirectionFrenetFrame},
    };
}

// Every partial of s to total order 4 against the central difference of the partial one order
// lower, at seeded points of the domain, a quarter of them at the station (unless it is a knot).
void ExpectPartialsMatchDifferences(const KAM_ProfileSurface& s, double station, std::mt19937& rng, int trials = 200) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int kOrder = 4;
    const size_t size = size_t(3 * (kOrder + 1) * (kOrder + 2) / 2);
    ASSERT_TRUE(s.IsValid());
    const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
    const double hu = 1e-3 * du.Length(), hv = 1e-3 * dv.Length();
    std::vector<double> at(size), a(size), b(size);
    // The rail's knots and, with several profiles, the skin's.
    const KAM_KnotVector knots = s.KnotVector(0);
    for (int trial = 0; trial < trials; ++trial) {
        const double su = unit(rng);
        const double sv = unit(rng);
        const double u = trial % 4 == 0 ? station : du.ParameterAt(0.01 + 0.98 * su);
        const double v = dv.ParameterAt(0.01 + 0.98 * sv);
        if (u - hu < du.Min() || u + hu > du.Max()) continue;
        // A difference across a knot does not approximate a derivative.
        bool nearKnot = false;
        for (int k = 0; k < knots.KnotCount(); ++k) nearKnot = nearKnot || std::fabs(knots.Knots()[k] - u) < 2 * hu;
        if (nearKnot) continue;
        ASSERT_TRUE(s.Evaluate(u, v, at.data(), kOrder, 0, 0)) << "u " << u << " v " << v;
        EXPECT_NEAR3D(Partial(at, 0, 0), s.PointAt(u, v, 0, 0), 0.0);
        for (int total = 1; total <= kOrder; ++total)
            for (int k = 0; k <= total; ++k) {
                const int i = total - k;
                const bool alongU = i > 0;
                const double h = alongU ? hu : hv;
                const int li = alongU ? i - 1 : i, lk = alongU ? k : k - 1;
                // Central differences at h and h / 2, extrapolated to fourth order.
                KAM_Point3d central[2];
                for (int r = 0; r < 2; ++r) {
                    const double step = r == 0 ? h : 0.5 * h;
                    ASSERT_TRUE(s.Evaluate(alongU ? u + step : u, alongU ? v : v + step, a.data(), kOrder - 1, 0, 0));
                    ASSERT_TRUE(s.Evaluate(alongU ? u - step : u, alongU ? v : v - step, b.data(), kOrder - 1, 0, 0));
                    central[r] = (Partial(a, li, lk) - Partial(b, li, lk)) * (0.5 / step);
                }
                const KAM_Point3d fd = (4.0 * central[1] - central[0]) * (1.0 / 3.0);
                const KAM_Point3d exact = Partial(at, i, k);
                EXPECT_LE(Length(fd - exact), 2e-5 * (1.0 + Length(exact)))
                    << "u " << u << " v " << v << " partial u^" << i << " v^" << k;
            }
    }
}

}  // namespace

// Every partial to total order 4 against the central difference of the partial one order lower.
TEST(ProfileSurface, DerivativesMatchFiniteDifferences) {
    std::mt19937 rng(4131);
    for (const SweepCase& c : SweepCases()) {
        SCOPED_TRACE(c.name);
        const KAM_ProfileSurface_ptr s = Sweep(c.rail, c.profile, c.station, c.mode);
        ExpectPartialsMatchDifferences(*s, c.station, rng);
    }
}

// With the world axes the surface is the translation sweep P(v) + R(u) - R(t0); with the up
// vector or the Frenet frame on a circle about z it is the profile turned about z with the rail.
TEST(ProfileSurface, ClosedFormsOfTranslationAndRotation) {
    struct Case {
        const char* name;
        KAM_Curve3d_ptr rail;
        int mode;
        bool rotation;
    };
    const Case cases[] = {
        {"translation along a line", StraightRail(), KAM_ProfileSurface::kWorldFrame, false},
        {"translation along a twisted cubic", SpatialRail(), KAM_ProfileSurface::kWorldFrame, false},
        {"up vector on a circle", CircleRail(), KAM_ProfileSurface::kUpVectorFrame, true},
        {"Frenet frame on a circle", CircleRail(), KAM_ProfileSurface::kFrenetFrame, true},
    };
    std::mt19937 rng(4130);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double station = 0.35;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr profile = SpatialProfile();
        const KAM_ProfileSurface_ptr s = Sweep(c.rail, profile, station, c.mode);
        ASSERT_TRUE(s->IsValid());
        const KAM_Point3d r0 = c.rail->PointAt(station, 0);
        for (int i = 0; i < 500; ++i) {
            const double u = s->Domain(0).ParameterAt(unit(rng));
            const double v = s->Domain(1).ParameterAt(unit(rng));
            const KAM_Point3d p = profile->PointAt(v, 0), r = c.rail->PointAt(u, 0);
            KAM_Point3d expected = p + (r - r0);
            if (c.rotation) {
                KAM_Xform turn;
                turn.Rotation(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1),
                              std::atan2(r.y, r.x) - std::atan2(r0.y, r0.x));
                expected = turn.TransformPoint(p);
            }
            EXPECT_NEAR3D(s->PointAt(u, v, 0, 0), expected, 1e-12) << "u " << u << " v " << v;
        }
        // At the station the surface is the profile itself.
        EXPECT_NEAR3D(s->PointAt(station, 0.4, 0, 0), profile->PointAt(0.4, 0), 1e-12);
    }
}

// The moving frames are orthonormal and right-handed, with Z the rail tangent (the fixed direction
// in modes 5 and 12) and, for the Frenet frame, X the unit curvature vector.
TEST(ProfileSurface, FramesAreOrthonormal) {
    std::mt19937 rng(4132);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const KAM_Curve3d_ptr rail = SpatialRail();
    const int modes[] = {KAM_ProfileSurface::kUpVectorFrame, KAM_ProfileSurface::kFrenetFrame,
                         KAM_ProfileSurface::kFixedDirectionFrenetFrame, KAM_ProfileSurface::kTrackAlongRail,
                         KAM_ProfileSurface::kTrackAboutFixedDirection};
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        const KAM_ProfileSurface_ptr s = Sweep(rail, PlanarProfile(), 1.0, mode);
        for (int i = 0; i < 300; ++i) {
            const double u = rail->Domain().ParameterAt(unit(rng));
            const KAM_Frame f = s->FrameAt(u, 0);
            const KAM_Point3d axes[3] = {f.xAxis, f.yAxis, f.zAxis};
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) EXPECT_NEAR(DotProduct3d(axes[a], axes[b]), a == b ? 1.0 : 0.0, 1e-12);
            EXPECT_NEAR(DotProduct3d(CrossProduct3d(f.xAxis, f.yAxis), f.zAxis), 1.0, 1e-12);
            EXPECT_NEAR3D(f.origin, rail->PointAt(u, 0), 1e-14);
            const KAM_Point3d t = rail->TangentAt(u, 0);
            if (mode == KAM_ProfileSurface::kFixedDirectionFrenetFrame ||
                mode == KAM_ProfileSurface::kTrackAboutFixedDirection) {
                const KAM_Point3d d(0.2, 0.3, 1.0);
                EXPECT_NEAR3D(f.zAxis, d * (1.0 / Length(d)), 1e-12);
            } else {
                EXPECT_NEAR3D(f.zAxis, t, 1e-12);
            }
            if (mode == KAM_ProfileSurface::kFrenetFrame) {
                const KAM_Point3d k = rail->CurvatureVectorAt(u, 0);
                EXPECT_NEAR3D(f.xAxis, k * (1.0 / Length(k)), 1e-12);
            }
        }
    }
}

// Iso curves are NURBS curves that evaluate as the surface does.
TEST(ProfileSurface, IsoCurvesFollowEvaluation) {
    std::mt19937 rng(4133);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const SweepCase& c : SweepCases()) {
        SCOPED_TRACE(c.name);
        const KAM_ProfileSurface_ptr s = Sweep(c.rail, c.profile, c.station, c.mode);
        for (int i = 0; i < 20; ++i) {
            const double u = i == 0 ? c.station : s->Domain(0).ParameterAt(unit(rng));
            KAM_Curve3d_ptr iso;
            ASSERT_TRUE(s->IsoCurve(0, u, iso));
            ASSERT_TRUE(KAM_KindCast<KAM_NurbsCurve3d>(iso.Get()));
            for (int j = 0; j <= 10; ++j) {
                const double v = s->Domain(1).ParameterAt(j / 10.0);
                EXPECT_NEAR3D(iso->PointAt(v, 0), s->PointAt(u, v, 0, 0), 1e-12);
            }
        }
        KAM_Curve3d_ptr along;
        const bool translation = c.mode == KAM_ProfileSurface::kWorldFrame;
        EXPECT_EQ(s->IsoCurve(1, 0.5, along), translation);
        if (translation) {
            for (int j = 0; j <= 10; ++j) {
                const double u = s->Domain(0).ParameterAt(j / 10.0);
                EXPECT_NEAR3D(along->PointAt(u, 0), s->PointAt(u, 0.5, 0, 0), 1e-12);
            }
        }
        // The knot vectors are the rail's and the profile's.
        const KAM_KnotVector ku = s->KnotVector(0), kv = s->KnotVector(1);
        const KAM_KnotVector& railKnots = KAM_KindCast<KAM_NurbsCurve3d>(c.rail.Get())->Engine().Knots();
        ASSERT_EQ(ku.KnotCount(), railKnots.KnotCount());
        for (int k = 0; k < ku.KnotCount(); ++k) EXPECT_EQ(ku.Knots()[k], railKnots.Knots()[k]);
        EXPECT_EQ(kv.Degree(), KAM_KindCast<KAM_NurbsCurve3d>(c.profile.Get())->Engine().Knots().Degree());
    }
}

// Stations: replaced within 1e-4 of the rail's length, inserted in order otherwise, refused for a
// profile of another rounded domain length unless it replaces the only station.
TEST(ProfileSurface, AddProfileKeepsStationsAscending) {
    const KAM_Curve3d_ptr rail(MakeCurve3d(1, {0, 10}, {{0, 0, 0}, {10, 0, 0}}));
    const KAM_Curve3d_ptr p1 = PlanarProfile();
    const KAM_Curve3d_ptr longer(MakeCurve3d(1, {0, 2}, {{0, 0, 0}, {0, 0, 1}}));
    struct Step {
        KAM_Curve3d_ptr profile;
        double t;
        std::vector<double> stations;
        int replacedAt;  // the station now holding this profile, -1 for none
    };
    const Step steps[] = {
        {p1, 4.0, {4.0}, 0},
        {longer, 4.0005, {4.0}, 0},  // replaces the only station whatever its length
        {p1, 4.0, {4.0}, 0},
        {p1, 2.0, {2.0, 4.0}, 0},
        {p1, 8.0, {2.0, 4.0, 8.0}, 2},
        {longer, 6.0, {2.0, 4.0, 8.0}, -1},       // another length
        {longer, 2.0, {2.0, 4.0, 8.0}, -1},       // nor as a replacement among several
        {p1, 10.0005, {2.0, 4.0, 8.0, 10.0}, 3},  // just past the end: clamped
        {p1, 10.1, {2.0, 4.0, 8.0, 10.0}, -1},    // too far past the end
        {p1, KAM_UNSET_VALUE, {2.0, 4.0, 8.0, 10.0}, -1},
        {p1, std::nan(""), {2.0, 4.0, 8.0, 10.0}, -1},
    };
    KAM_ProfileSurface s;
    s.SetRail(rail);
    int i = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(i++);
        s.AddProfile(step.profile, step.t);
        ASSERT_EQ(s.StationParameters().GetCount(), int(step.stations.size()));
        for (int k = 0; k < int(step.stations.size()); ++k)
            EXPECT_EQ(s.StationParameters()[k], step.stations[size_t(k)]);
        if (step.replacedAt >= 0) {
            EXPECT_EQ(s.Profile(step.replacedAt).Get(), step.profile.Get());
        }
    }
}

// On a closed rail a profile at the domain end replaces the one at its start.
TEST(ProfileSurface, ClosedRailJoinsItsEnds) {
    const std::vector<double> w = {1, std::sqrt(0.5), 1, std::sqrt(0.5), 1, std::sqrt(0.5), 1, std::sqrt(0.5), 1};
    const KAM_Curve3d_ptr circle(MakeCurve3d(
        2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4},
        {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, {-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}}, &w));
    KAM_ProfileSurface s;
    s.SetRail(circle);
    s.AddProfile(PlanarProfile(), 0.0);
    s.AddProfile(PlanarProfile(), 2.0);
    const KAM_Curve3d_ptr last = SpatialProfile();
    s.AddProfile(last, 4.0);
    ASSERT_EQ(s.StationParameters().GetCount(), 2);
    EXPECT_EQ(s.Profile(0).Get(), last.Get());
    EXPECT_TRUE(s.IsClosed(0, 1e-9));
}

// Reversing and re-domaining move the stations with the rail; a copy evaluates as its source.
TEST(ProfileSurface, DomainEditsKeepTheSurface) {
    const KAM_Curve3d_ptr rail(
        MakeCurve3d(3, {0, 0, 0, 5, 10, 10, 10}, {{0, 0, 0}, {3, 2, 0}, {5, -1, 1}, {8, 1, 2}, {10, 0, 1}}));
    {
        SCOPED_TRACE("reverse twice");
        const KAM_ProfileSurface_ptr s =
            Sweep(KAM_Curve3d_ptr(rail->Duplicate()), PlanarProfile(), 2.0, KAM_ProfileSurface::kUpVectorFrame);
        const KAM_Point3d before = s->PointAt(6.0, 0.3, 0, 0);
        ASSERT_TRUE(s->Reverse(0));
        EXPECT_EQ(s->Domain(0), KAM_Interval(-10, 0));
        EXPECT_EQ(s->StationParameters()[0], -2.0);
        EXPECT_NEAR3D(s->PointAt(-6.0, 0.3, 0, 0), before, 1e-12);
        ASSERT_TRUE(s->Reverse(0));
        EXPECT_EQ(s->Domain(0), KAM_Interval(0, 10));
        EXPECT_EQ(s->StationParameters()[0], 2.0);
        EXPECT_NEAR3D(s->PointAt(6.0, 0.3, 0, 0), before, 1e-12);
    }
    {
        SCOPED_TRACE("new u domain");
        KAM_ProfileSurface s;
        s.SetRail(KAM_Curve3d_ptr(rail->Duplicate()));
        s.AddProfile(PlanarProfile(), 2.0);
        s.AddProfile(PlanarProfile(), 4.0);
        ASSERT_TRUE(s.SetDomain(0, KAM_Interval(0, 1)));
        EXPECT_NEAR(s.StationParameters()[0], 0.2, 1e-15);
        EXPECT_NEAR(s.StationParameters()[1], 0.4, 1e-15);
        EXPECT_EQ(s.Rail()->Domain(), KAM_Interval(0, 1));
        EXPECT_EQ(s.Domain(0), KAM_Interval(0, 1));
    }
    {
        SCOPED_TRACE("copy and trim");
        const KAM_ProfileSurface_ptr s = Sweep(rail, SpatialProfile(), 5.0, KAM_ProfileSurface::kFrenetFrame);
        ASSERT_TRUE(s->IsValid());
        KAM_ProfileSurface_ptr copy(s->Duplicate());
        ASSERT_TRUE(copy && copy->IsValid());
        for (double u : {0.5, 5.0, 7.25}) EXPECT_NEAR3D(copy->PointAt(u, 0.6, 0, 0), s->PointAt(u, 0.6, 0, 0), 0.0);
        EXPECT_TRUE(copy->Trim(0, KAM_Interval(2, 8), 0.0));
        EXPECT_EQ(copy->Domain(0), KAM_Interval(2, 8));
        EXPECT_FALSE(copy->Trim(0, KAM_Interval(1, 8), 0.0));
        double out[3];
        EXPECT_FALSE(copy->Evaluate(1.0, 0.5, out, 0, 0, 0));
        EXPECT_NEAR3D(copy->PointAt(7.0, 0.5, 0, 0), s->PointAt(7.0, 0.5, 0, 0), 0.0);
        EXPECT_EQ(copy->KnotVector(0).Knots()[0], 2.0);
    }
}

// Surfaces that cannot be evaluated say so.
TEST(ProfileSurface, BadInput) {
    double out[9];
    {
        SCOPED_TRACE("no rail");
        KAM_ProfileSurface s;
        s.AddProfile(PlanarProfile(), 0.0);
        EXPECT_FALSE(s.IsValid());
        EXPECT_FALSE(s.Evaluate(0, 0, out, 0, 0, 0));
        EXPECT_EQ(s.ProfileCount(), 0);
        EXPECT_FALSE(s.IsoCurve(0.0, 0));
    }
    {
        SCOPED_TRACE("tangent along the up vector at the station");
        const KAM_Curve3d_ptr upright(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {0, 0, 3}}));
        const KAM_ProfileSurface_ptr s = Sweep(upright, PlanarProfile(), 0.5, KAM_ProfileSurface::kUpVectorFrame);
        EXPECT_FALSE(s->IsValid());
        EXPECT_FALSE(s->Evaluate(0.5, 0.5, out, 0, 0, 0));
    }
    {
        SCOPED_TRACE("Frenet frame of a straight rail");
        const KAM_ProfileSurface_ptr s = Sweep(StraightRail(), PlanarProfile(), 0.5, KAM_ProfileSurface::kFrenetFrame);
        EXPECT_FALSE(s->IsValid());
    }
    {
        SCOPED_TRACE("outside the domains, NaN");
        const KAM_ProfileSurface_ptr s = Sweep(CircleRail(), PlanarProfile(), 0.5, KAM_ProfileSurface::kUpVectorFrame);
        ASSERT_TRUE(s->IsValid());
        EXPECT_FALSE(s->Evaluate(1.5, 0.5, out, 0, 0, 0));
        EXPECT_FALSE(s->Evaluate(0.5, -0.1, out, 0, 0, 0));
        EXPECT_FALSE(s->Evaluate(std::nan(""), 0.5, out, 0, 0, 0));
        EXPECT_FALSE(s->Evaluate(0.5, KAM_UNSET_VALUE, out, 0, 0, 0));
    }
    {
        SCOPED_TRACE("a guide that never meets the turning profile");
        KAM_ProfileSurface s;
        s.SetRail(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 4}, {{0, 0, 0}, {0, 0, 4}})));
        s.AddProfile(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0.5, 0, 0}, {1.5, 0, 0}})), 0.0);
        s.SetFixedDirection(KAM_Point3d(0, 0, 1));
        s.SetGuide(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{5, 0, 0}, {5, 0, 4}})));
        s.SetFrameMode(KAM_ProfileSurface::kTrackAboutFixedDirection);
        EXPECT_FALSE(s.Evaluate(1.0, 0.5, out, 1, 0, 0));
        EXPECT_FALSE(s.IsoCurve(1.0, 0));
    }
    {
        SCOPED_TRACE("a rail of zero length keeps the world axes");
        const KAM_ProfileSurface_ptr s = Sweep(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{1, 1, 1}, {1, 1, 1}})),
                                               PlanarProfile(), 0.5, KAM_ProfileSurface::kUpVectorFrame);
        if (s->Evaluate(0.25, 0.5, out, 1, 0, 0)) {
            for (double x : out) EXPECT_TRUE(std::isfinite(x));
        }
    }
    {
        SCOPED_TRACE("modes without their data");
        for (int mode : {4, 7, 9, 13, 16, 23, 24, -1}) {
            const KAM_ProfileSurface_ptr s = Sweep(CircleRail(), PlanarProfile(), 0.5, mode);
            EXPECT_FALSE(s->Evaluate(0.5, 0.5, out, 0, 0, 0)) << mode;
        }
    }
}

// Sampling follows the rail along u and the profile's knots along v, and the grid lies on the
// surface; the smooth span along u is the rail's, between its kinks.
TEST(ProfileSurface, SamplingAndSpansFollowRailAndProfile) {
    const KAM_Curve3d_ptr rail(
        MakeCurve3d(2, {0, 0, 1, 1, 2, 2}, {{0, 0, 0}, {1, 1, 0.5}, {2, 0.5, 1}, {3, 0, 2}, {4, 1, 1}}));
    const KAM_ProfileSurface_ptr s = Sweep(rail, SpatialProfile(), 0.7, KAM_ProfileSurface::kUpVectorFrame);
    KAM_Array<double> us, vs, railParameters;
    KAM_Matrix<KAM_Point3d> grid;
    SampleSurface(KAM_Surface_ptr(s), us, vs, grid, nullptr, nullptr, 7, 5, 2, 2, 0, 0);
    GetCurve3dSampleParameters(rail, railParameters, nullptr, 7, 2, 0);
    ASSERT_EQ(us.GetCount(), railParameters.GetCount());
    for (int i = 0; i < us.GetCount(); ++i) EXPECT_EQ(us[i], railParameters[i]);
    ASSERT_GE(vs.GetCount(), 5);
    ASSERT_EQ(grid.Rows(), us.GetCount());
    ASSERT_EQ(grid.Columns(), vs.GetCount());
    for (int i = 0; i < us.GetCount(); ++i)
        for (int j = 0; j < vs.GetCount(); ++j) EXPECT_NEAR3D(grid(i, j), s->PointAt(us[i], vs[j], 0, 0), 1e-12);
    KAM_Interval box[2];
    SurfaceSpanAtParameter(KAM_Surface_ptr(s), 0.5, 0.5, box);
    EXPECT_EQ(box[0], KAM_Interval(0, 1));
    EXPECT_EQ(box[1], KAM_Interval(0, 1));
    SurfaceSpanAtParameter(KAM_Surface_ptr(s), 1.5, 0.5, box);
    EXPECT_EQ(box[0], KAM_Interval(1, 2));
}

namespace {

// A guide winding once round the z axis at radii between 0.8 and 1.2 while rising from z = -0.2 to
// z = 4.2, so that every plane z = c with c in [0, 4] meets it once.
KAM_Curve3d_ptr WindingGuide() {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 8; ++i) {
        const double a = 0.9 * i, r = 1.0 + 0.2 * std::sin(1.3 * i);
        points.push_back({r * std::cos(a), r * std::sin(a), -0.2 + 4.4 * i / 7.0});
    }
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 5, 5, 5}, points));
}

// The guide parameter where its height is z, by bisection (the height rises along the guide).
double GuideAtHeight(const KAM_Curve3d& guide, double z) {
    double lo = guide.Domain().Min(), hi = guide.Domain().Max();
    for (int i = 0; i < 200; ++i) {
        const double mid = 0.5 * (lo + hi);
        (guide.PointAt(mid, 0).z < z ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

// Turning the profile about the fixed direction to meet the guide: along a straight rail up the z
// axis the section at height u is the radial segment turned to the guide's point at that height,
// so the guide point is on the surface at the profile parameter of its radius. Along a circle the
// tracked section passes through the guide. Su and the v partials against finite differences.
TEST(ProfileSurface, GuideTrackingMeetsTheGuide) {
    const KAM_Curve3d_ptr guide = WindingGuide();
    // The radial segment from radius 0.5 to 1.5 at height 0 along x.
    const KAM_Curve3d_ptr segment(MakeCurve3d(1, {0, 1}, {{0.5, 0, 0}, {1.5, 0, 0}}));
    KAM_ProfileSurface_ptr s;
    s = new KAM_ProfileSurface;
    s->SetRail(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 4}, {{0, 0, 0}, {0, 0, 4}})));
    s->AddProfile(segment, 0.0);
    s->SetFixedDirection(KAM_Point3d(0, 0, 1));
    s->SetUpVector(KAM_Point3d(1, 0, 0));
    s->SetGuide(guide);
    s->SetFrameMode(KAM_ProfileSurface::kTrackAboutFixedDirection);
    ASSERT_TRUE(s->IsValid());
    for (int i = 0; i <= 10; ++i) {
        const double u = 4.0 * i / 10;
        const KAM_Point3d g = guide->PointAt(GuideAtHeight(*guide, u), 0);
        const double v = std::hypot(g.x, g.y) - 0.5;
        EXPECT_NEAR3D(s->PointAt(u, v, 0, 0), g, 1e-6) << "u " << u;
        const KAM_NurbsCurve3d_ptr section = s->IsoCurve(u, 0);
        ASSERT_TRUE(section);
        EXPECT_NEAR3D(section->PointAt(v, 0), g, 1e-6);
    }
    // The same profile carried round a circle of radius 3 about z, turning about the tangent: the
    // guide, now a ring of radius 3 tilted up and down, meets every section.
    std::vector<KAM_Point3d> ring;
    for (int i = 0; i < 9; ++i) {
        const double a = KAM_PI / 2 * i / 8;
        ring.push_back(
            {3.0 * std::cos(a) + 0.8 * std::cos(a), 3.0 * std::sin(a) + 0.8 * std::sin(a), 0.6 * std::sin(3 * a)});
    }
    const KAM_Curve3d_ptr aroundGuide(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 5, 6, 6, 6}, ring));
    const std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
    const KAM_Curve3d_ptr circle(MakeCurve3d(2, {0, 0, 1, 1}, {{3, 0, 0}, {3, 3, 0}, {0, 3, 0}}, &w));
    KAM_ProfileSurface_ptr t;
    t = new KAM_ProfileSurface;
    t->SetRail(circle);
    t->AddProfile(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{3.2, 0, 0}, {4.2, 0, 0}})), 0.05);
    t->SetGuide(aroundGuide);
    t->SetFrameMode(KAM_ProfileSurface::kTrackAlongRail);
    ASSERT_TRUE(t->IsValid());
    std::mt19937 rng(41320);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const KAM_ProfileSurface_ptr& surface : {s, t}) {
        const KAM_Interval du = surface->Domain(0), dv = surface->Domain(1);
        for (int i = 0; i < 10; ++i) {
            const double u = du.ParameterAt(0.05 + 0.9 * unit(rng));
            const double v = dv.ParameterAt(0.05 + 0.9 * unit(rng));
            KAM_Curve3d_ptr section;
            ASSERT_TRUE(surface->IsoCurve(0, u, section));
            // The section (a straight segment) meets the guide: from the nearest of dense guide
            // samples, alternate projections between segment and guide close the gap.
            const KAM_Curve3d_ptr& g = surface.Get() == s.Get() ? guide : aroundGuide;
            const KAM_Point3d e0 = section->PointAt(0, 0), e1 = section->PointAt(1, 0);
            auto onSegment = [&](const KAM_Point3d& p) {
                const double f = std::clamp(DotProduct3d(p - e0, e1 - e0) / (e1 - e0).SquaredLength(), 0.0, 1.0);
                return e0 + f * (e1 - e0);
            };
            double wBest = g->Domain().Min(), gap = 1e9;
            for (int j = 0; j <= 1000; ++j) {
                const double wj = g->Domain().ParameterAt(j / 1000.0);
                const KAM_Point3d p = g->PointAt(wj, 0);
                const double d = Length(p - onSegment(p));
                if (d < gap) gap = d, wBest = wj;
            }
            for (int j = 0; j < 20; ++j) {
                KAM_Interval window;
                KAM_Point3d q;
                double next = wBest, d = 0;
                int end;
                RefineClosestPointOnCurve(onSegment(g->PointAt(wBest, 0)), g, wBest, window, q, &next, &d, &end);
                wBest = next;
            }
            gap = Length(g->PointAt(wBest, 0) - onSegment(g->PointAt(wBest, 0)));
            EXPECT_LT(gap, 1e-6) << "u " << u;
            double at[3 * 15], a[3 * 15], b[3 * 15];
            ASSERT_TRUE(surface->Evaluate(u, v, at, 4, 0, 0));
            // Su against a central difference; the tracking solve's precision (its meeting point
            // to about 1e-10) bounds how small h may be and how close the two agree.
            const double h = 1e-5;
            ASSERT_TRUE(surface->Evaluate(u + h, v, a, 0, 0, 0));
            ASSERT_TRUE(surface->Evaluate(u - h, v, b, 0, 0, 0));
            const KAM_Point3d su(at[3], at[4], at[5]);
            const KAM_Point3d fd = (KAM_Point3d(a[0], a[1], a[2]) - KAM_Point3d(b[0], b[1], b[2])) * (0.5 / h);
            EXPECT_LE(Length(fd - su), 1e-4 * (1 + Length(su))) << "u " << u << " v " << v;
            for (int k = 1; k <= 4; ++k) {
                ASSERT_TRUE(surface->Evaluate(u, v + h, a, k - 1, 0, 0));
                ASSERT_TRUE(surface->Evaluate(u, v - h, b, k - 1, 0, 0));
                const int hi = 3 * (k * (k + 1) / 2 + k), lo = 3 * ((k - 1) * k / 2 + k - 1);
                const KAM_Point3d exact(at[hi], at[hi + 1], at[hi + 2]);
                const KAM_Point3d diff =
                    (KAM_Point3d(a[lo], a[lo + 1], a[lo + 2]) - KAM_Point3d(b[lo], b[lo + 1], b[lo + 2])) * (0.5 / h);
                EXPECT_LE(Length(diff - exact), 1e-5 * (1 + Length(exact))) << "v^" << k;
            }
        }
    }
}

// The reference-surface frame: along a rail lying on a curved patch, X is the patch normal crossed
// with the tangent, so Y is that normal; the first partials match finite differences. Along a fixed
// direction (mode 6) likewise.
TEST(ProfileSurface, ReferenceSurfaceFrameFollowsTheNormal) {
    const KAM_Surface_ptr patch(query_geometry::MakeSurface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, [](int i, int j) {
        return KAM_Point3d(2.0 * i, 2.0 * j, 0.6 * ((i == 1) + (j == 1)) - 0.3 * (i * j));
    }));
    KAM_NurbsCurve3d_ptr onPatch;
    ASSERT_TRUE(patch->IsoCurveAsNurbs(1, 0.4, onPatch));
    for (int mode : {KAM_ProfileSurface::kReferenceSurfaceFrame, KAM_ProfileSurface::kFixedReferenceSurfaceFrame}) {
        SCOPED_TRACE(mode);
        KAM_ProfileSurface s;
        s.SetRail(KAM_Curve3d_ptr(onPatch));
        s.AddProfile(SpatialProfile(), 0.5);
        KAM_ObjectArray<KAM_Surface_ptr> references;
        references.Append(patch);
        s.SetReferenceSurfaces(references);
        ASSERT_EQ(s.FrameMode(), KAM_ProfileSurface::kReferenceSurfaceFrame);
        if (mode != KAM_ProfileSurface::kReferenceSurfaceFrame) {
            s.SetFixedDirection(KAM_Point3d(1, 0.2, 0.1));
            s.SetFrameMode(mode);
        }
        ASSERT_TRUE(s.IsValid());
        for (int i = 1; i < 10; ++i) {
            const double u = i / 10.0;
            const KAM_Frame f = s.FrameAt(u, 0);
            const KAM_Point3d n = patch->NormalAt(u, 0.4, 0, 0);
            EXPECT_NEAR(std::fabs(DotProduct3d(f.xAxis, n)), 0.0, 1e-9);
            EXPECT_NEAR(DotProduct3d(f.xAxis, f.xAxis), 1.0, 1e-12);
            if (mode == KAM_ProfileSurface::kReferenceSurfaceFrame) {
                EXPECT_NEAR(std::fabs(DotProduct3d(f.yAxis, n)), 1.0, 1e-9);
            }
            double at[9], a[3], b[3];
            const double h = 1e-6;
            ASSERT_TRUE(s.Evaluate(u, 0.4, at, 1, 0, 0));
            ASSERT_TRUE(s.Evaluate(u + h, 0.4, a, 0, 0, 0));
            ASSERT_TRUE(s.Evaluate(u - h, 0.4, b, 0, 0, 0));
            const KAM_Point3d su(at[3], at[4], at[5]);
            const KAM_Point3d fd = (KAM_Point3d(a[0], a[1], a[2]) - KAM_Point3d(b[0], b[1], b[2])) * (0.5 / h);
            EXPECT_LE(Length(fd - su), 1e-6 * (1 + Length(su))) << "u " << u;
        }
    }
}

// Two reference patches meeting along the rail's path with opposite normals: the second one's
// normal is reversed so that the frame does not flip where the nearest patch changes.
TEST(ProfileSurface, ReferenceNormalsAgreeAcrossSurfaces) {
    // z = 0 over [0, 2] x [0, 2] with normal +z, and over [2, 4] x [0, 2] with u and v exchanged
    // (normal -z).
    const KAM_Surface_ptr first(query_geometry::MakeSurface(
        1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(2.0 * i, 2.0 * j, 0); }));
    const KAM_Surface_ptr second(query_geometry::MakeSurface(
        1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(2.0 + 2.0 * j, 2.0 * i, 0); }));
    ASSERT_LT(first->NormalAt(0.5, 0.5, 0, 0).z * second->NormalAt(0.5, 0.5, 0, 0).z, 0.0);
    KAM_ProfileSurface s;
    s.SetRail(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0.1, 1, 0}, {3.9, 1, 0}})));
    s.AddProfile(PlanarProfile(), 0.0);
    KAM_ObjectArray<KAM_Surface_ptr> references;
    references.Append(first);
    references.Append(second);
    s.SetReferenceSurfaces(references);
    ASSERT_TRUE(s.IsValid());
    const double up = s.FrameAt(0.05, 0).yAxis.z;
    EXPECT_NEAR(std::fabs(up), 1.0, 1e-12);
    for (int i = 1; i < 20; ++i) EXPECT_NEAR(s.FrameAt(i / 20.0, 0).yAxis.z, up, 1e-12) << i;
}

// Scaling the profile along its tracked point's direction and turning it so that the tracked
// point lies on the guide: a radial segment tracked at its outer end (the plane case) has the
// closed form ((0.5 + v) m) (G / |G|) at height u, m = |G| / 1.5; a segment rising from the axis
// tracked at its end (the cone case) puts that end on the guide. Su and Sv against differences.
TEST(ProfileSurface, TrackedPointLiesOnTheGuide) {
    const KAM_Curve3d_ptr guide = WindingGuide();
    struct Case {
        const char* name;
        KAM_Curve3d_ptr profile;
        bool flat;
    };
    const Case cases[] = {
        {"plane", KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0.5, 0, 0}, {1.5, 0, 0}})), true},
        {"cone", KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0.2, 0, 0}, {1.2, 0, 0.4}})), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ProfileSurface s;
        s.SetRail(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 4}, {{0, 0, -0.5}, {0, 0, 3.5}})));
        s.AddProfile(c.profile, 0.5);  // where the rail passes the origin
        s.SetFixedDirection(KAM_Point3d(0, 0, 1));
        s.SetUpVector(KAM_Point3d(1, 0, 0));
        s.SetGuide(guide);
        s.SetTrackingParameter(1.0);
        s.SetFrameMode(KAM_ProfileSurface::kTrackPointAboutFixedDirection);
        ASSERT_TRUE(s.IsValid());
        for (int i = 1; i < 10; ++i) {
            const double u = 0.4 * i;
            const KAM_Point3d tracked = s.PointAt(u, 1.0, 0, 0);
            KAM_Point3d q;
            ClosestPointOnCurve(tracked, guide, q, nullptr, nullptr);
            EXPECT_LT(Length(tracked - q), 1e-6) << "u " << u;
            if (c.flat) {
                const double height = u - 0.5;
                const KAM_Point3d g = guide->PointAt(GuideAtHeight(*guide, height), 0);
                const double r = std::hypot(g.x, g.y), m = r / 1.5;
                for (double v : {0.0, 0.3, 0.7}) {
                    const KAM_Point3d expected((0.5 + v) * m * g.x / r, (0.5 + v) * m * g.y / r, height);
                    EXPECT_NEAR3D(s.PointAt(u, v, 0, 0), expected, 1e-6) << "u " << u << " v " << v;
                }
            }
            for (double v : {0.1, 0.6}) {
                double at[9], a[3], b[3];
                ASSERT_TRUE(s.Evaluate(u, v, at, 1, 0, 0));
                const double h = 1e-5;
                for (int d = 0; d < 2; ++d) {
                    ASSERT_TRUE(s.Evaluate(d == 0 ? u + h : u, d == 0 ? v : v + h, a, 0, 0, 0));
                    ASSERT_TRUE(s.Evaluate(d == 0 ? u - h : u, d == 0 ? v : v - h, b, 0, 0, 0));
                    const KAM_Point3d exact(at[3 + 3 * d], at[4 + 3 * d], at[5 + 3 * d]);
                    const KAM_Point3d fd = (KAM_Point3d(a[0], a[1], a[2]) - KAM_Point3d(b[0], b[1], b[2])) * (0.5 / h);
                    EXPECT_LE(Length(fd - exact), 1e-4 * (1 + Length(exact))) << "u " << u << " v " << v << " d " << d;
                }
            }
        }
    }
}

namespace {

// Sections for a skin: one family of cubic profiles of one knot vector, and one with an extra knot
// and one rational arc, so that the common v knots and the weighted fit are needed.
KAM_Curve3d_ptr Section(double r, double lift) {
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 1, 1},
                                       {{r, 0, 0}, {r + 0.4, lift, 0.6}, {r + 0.1, -lift, 1.2}, {r - 0.2, 0, 1.8}}));
}
KAM_Curve3d_ptr KnottedSection(double r) {
    return KAM_Curve3d_ptr(
        MakeCurve3d(3, {0, 0, 0, 0.4, 1, 1, 1},
                    {{r, 0, 0}, {r + 0.3, 0.2, 0.4}, {r + 0.5, 0, 0.9}, {r, -0.1, 1.4}, {r - 0.3, 0, 1.8}}));
}
KAM_Curve3d_ptr ArcSection(double r) {
    const std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
    return KAM_Curve3d_ptr(MakeCurve3d(2, {0, 0, 1, 1}, {{r, 0, 0}, {r + 1, 0, 0}, {r + 1, 0, 1}}, &w));
}

// The full circle of radius 2 about the z axis, four rational quarters: closed with smooth ends.
KAM_Curve3d_ptr FullCircleRail() {
    const std::vector<double> w = {1, std::sqrt(0.5), 1, std::sqrt(0.5), 1, std::sqrt(0.5), 1, std::sqrt(0.5), 1};
    return KAM_Curve3d_ptr(MakeCurve3d(
        2, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4},
        {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, {-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}}, &w));
}

struct SkinCase {
    const char* name;
    KAM_Curve3d_ptr rail;
    std::vector<std::pair<KAM_Curve3d_ptr, double>> stations;
    int mode;
};

std::vector<SkinCase> SkinCases() {
    return {
        {"world axes, two profiles at the ends",
         StraightRail(),
         {{Section(2.0, 0.2), 0.0}, {Section(3.0, 0.5), 1.0}},
         KAM_ProfileSurface::kWorldFrame},
        {"world axes, three inner profiles",
         SpatialRail(),
         {{Section(2.0, 0.2), 0.3}, {Section(2.5, -0.3), 1.1}, {Section(1.5, 0.4), 1.7}},
         KAM_ProfileSurface::kWorldFrame},
        {"up vector, circle, other knots",
         CircleRail(),
         {{Section(0.5, 0.2), 0.0}, {KnottedSection(0.8), 0.5}, {Section(0.3, 0.1), 1.0}},
         KAM_ProfileSurface::kUpVectorFrame},
        {"Frenet, circle, rational arcs",
         CircleRail(),
         {{ArcSection(0.5), 0.2}, {ArcSection(0.9), 0.6}, {ArcSection(0.4), 0.9}},
         KAM_ProfileSurface::kFrenetFrame},
        {"up vector, spatial rail",
         SpatialRail(),
         {{Section(0.5, 0.2), 0.0}, {Section(0.9, 0.4), 0.9}, {KnottedSection(0.6), 1.4}, {Section(0.4, 0.1), 2.0}},
         KAM_ProfileSurface::kUpVectorFrame},
        {"up vector, closed rail",
         FullCircleRail(),
         {{Section(0.5, 0.2), 0.0}, {Section(0.9, 0.4), 1.3}, {KnottedSection(0.6), 2.6}},
         KAM_ProfileSurface::kUpVectorFrame},
        {"fixed direction, spatial rail",
         SpatialRail(),
         {{Section(0.5, 0.2), 0.2}, {Section(0.8, -0.2), 1.6}},
         KAM_ProfileSurface::kFixedDirectionFrenetFrame},
    };
}

// The sections are given in the coordinates of their station frames and placed there, so that
// they run alike and the end matching keeps them; the placed profiles are returned.
KAM_ProfileSurface_ptr Skin(const SkinCase& c, std::vector<KAM_Curve3d_ptr>& placed) {
    KAM_ProfileSurface_ptr s;
    s = new KAM_ProfileSurface;
    s->SetRail(c.rail);
    s->SetFixedDirection(KAM_Point3d(0.2, 0.3, 1.0));
    s->SetFrameMode(c.mode);
    placed.clear();
    for (const auto& [section, t] : c.stations) {
        KAM_Curve3d_ptr profile(section->Duplicate());
        KAM_Xform toWorld;
        toWorld.ChangeOfFrame(s->FrameAt(t, 0), KAM_Frame());
        EXPECT_TRUE(profile->Transform(toWorld));
        s->AddProfile(profile, t);
        placed.push_back(profile);
    }
    return s;
}

}  // namespace

// The skin holds every profile at its station, and the surface's partials, iso curves and knots
// agree with its points.
TEST(ProfileSurface, SkinThroughProfiles) {
    std::mt19937 rng(4137);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    constexpr int kOrder = 3;
    const size_t size = size_t(3 * (kOrder + 1) * (kOrder + 2) / 2);
    for (const SkinCase& c : SkinCases()) {
        SCOPED_TRACE(c.name);
        std::vector<KAM_Curve3d_ptr> placed;
        const KAM_ProfileSurface_ptr s = Skin(c, placed);
        ASSERT_EQ(s->ProfileCount(), int(c.stations.size()));
        ASSERT_TRUE(s->IsValid());
        const KAM_NurbsSurface_ptr skin = s->SkinSurface();
        ASSERT_TRUE(skin);
        const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
        ASSERT_TRUE(dv.IsSet());
        for (size_t i = 0; i < placed.size(); ++i)
            for (int j = 0; j <= 20; ++j) {
                const double t = c.stations[i].second, v = dv.ParameterAt(j / 20.0);
                EXPECT_NEAR3D(s->PointAt(t, v, 0, 0), placed[i]->PointAt(v, 0), 1e-9) << "station " << t;
            }
        // Two stations at the rail's ends make a skin of degree 1 in u; inner ones are completed
        // by copies at the ends.
        const bool atEnds = c.stations.front().second == du.Min() && c.stations.back().second == du.Max();
        EXPECT_EQ(skin->Knots(0).Degree() == 1, c.stations.size() == 2 && atEnds);
        // A rail closed with smooth ends gives a skin periodic in u.
        if (c.rail->IsClosed(0.01)) {
            EXPECT_GE(skin->Knots(0).PeriodicContinuity(), 1);
            for (int j = 0; j <= 10; ++j)
                EXPECT_NEAR3D(s->PointAt(du.Min(), dv.ParameterAt(j / 10.0), 0, 0),
                              s->PointAt(du.Max(), dv.ParameterAt(j / 10.0), 0, 0), 1e-12);
        }
        // Partials against central differences, away from the knots of rail and skin along u.
        std::vector<double> knotsU;
        const KAM_KnotVector& railKnots = KAM_KindCast<KAM_NurbsCurve3d>(c.rail.Get())->Engine().Knots();
        for (int k = 0; k < railKnots.KnotCount(); ++k) knotsU.push_back(railKnots.Knots()[k]);
        for (int k = 0; k < skin->Knots(0).KnotCount(); ++k) knotsU.push_back(skin->Knots(0).Knots()[k]);
        const KAM_KnotVector& knotsV = skin->Knots(1);
        const double hu = 1e-3 * du.Length(), hv = 1e-3 * dv.Length();
        std::vector<double> at(size), a(size), b(size);
        for (int trial = 0; trial < 150; ++trial) {
            const double su = unit(rng);
            const double sv = unit(rng);
            const double u = du.ParameterAt(0.01 + 0.98 * su);
            const double v = dv.ParameterAt(0.01 + 0.98 * sv);
            bool nearKnot = false;
            for (double k : knotsU) nearKnot = nearKnot || std::fabs(k - u) < 2 * hu;
            for (int k = 0; k < knotsV.KnotCount(); ++k)
                nearKnot = nearKnot || std::fabs(knotsV.Knots()[k] - v) < 2 * hv;
            if (nearKnot) continue;
            ASSERT_TRUE(s->Evaluate(u, v, at.data(), kOrder, 0, 0));
            EXPECT_NEAR3D(Partial(at, 0, 0), s->PointAt(u, v, 0, 0), 0.0);
            for (int total = 1; total <= kOrder; ++total)
                for (int k = 0; k <= total; ++k) {
                    const int i = total - k;
                    const bool alongU = i > 0;
                    const double h = alongU ? hu : hv;
                    const int li = alongU ? i - 1 : i, lk = alongU ? k : k - 1;
                    KAM_Point3d central[2];
                    for (int r = 0; r < 2; ++r) {
                        const double step = r == 0 ? h : 0.5 * h;
                        ASSERT_TRUE(
                            s->Evaluate(alongU ? u + step : u, alongU ? v : v + step, a.data(), kOrder - 1, 0, 0));
                        ASSERT_TRUE(
                            s->Evaluate(alongU ? u - step : u, alongU ? v : v - step, b.data(), kOrder - 1, 0, 0));
                        central[r] = (Partial(a, li, lk) - Partial(b, li, lk)) * (0.5 / step);
                    }
                    const KAM_Point3d fd = (4.0 * central[1] - central[0]) * (1.0 / 3.0);
                    const KAM_Point3d exact = Partial(at, i, k);
                    EXPECT_LE(Length(fd - exact), 2e-5 * (1.0 + Length(exact)))
                        << "u " << u << " v " << v << " partial u^" << i << " v^" << k;
                }
        }
        // Iso curves of constant u are the surface's sections.
        for (int i = 0; i <= 12; ++i) {
            const double u = i < 12 ? du.ParameterAt(i / 11.0) : c.stations[1].second;
            KAM_Curve3d_ptr iso;
            ASSERT_TRUE(s->IsoCurve(0, u, iso));
            for (int j = 0; j <= 10; ++j) {
                const double v = dv.ParameterAt(j / 10.0);
                EXPECT_NEAR3D(iso->PointAt(v, 0), s->PointAt(u, v, 0, 0), 1e-10);
            }
        }
        KAM_Curve3d_ptr along;
        EXPECT_FALSE(s->IsoCurve(1, dv.ParameterAt(0.5), along));
        // The u knots hold the rail's and the skin's; the v knots are the skin's.
        const KAM_KnotVector ku = s->KnotVector(0), kv = s->KnotVector(1);
        ASSERT_TRUE(ku.IsValid(false));
        for (double k : knotsU) {
            if (k < du.Min() || k > du.Max()) continue;  // periodic knots wrap beyond the domain
            double nearest = 1e300;
            for (int j = 0; j < ku.KnotCount(); ++j) nearest = std::min(nearest, std::fabs(ku.Knots()[j] - k));
            EXPECT_LE(nearest, 1e-3 * du.Length()) << "u knot " << k;
        }
        ASSERT_EQ(kv.KnotCount(), knotsV.KnotCount());
        for (int j = 0; j < kv.KnotCount(); ++j) EXPECT_EQ(kv.Knots()[j], knotsV.Knots()[j]);
        EXPECT_EQ(s->IsRational(), skin->IsRational());
        // A copy rebuilds the same skin.
        KAM_ProfileSurface_ptr copy(s->Duplicate());
        ASSERT_TRUE(copy && copy->IsValid());
        EXPECT_NEAR3D(copy->PointAt(du.ParameterAt(0.37), dv.ParameterAt(0.61), 0, 0),
                      s->PointAt(du.ParameterAt(0.37), dv.ParameterAt(0.61), 0, 0), 0.0);
    }
}

// Two profiles at the ends of a straight rail in world axes: the skin is the straight blend of the
// profiles, S = (1 - w) P0(v) + w P1(v) with w the rail parameter's share.
TEST(ProfileSurface, SkinOfTwoProfilesIsTheirBlend) {
    const KAM_Curve3d_ptr rail(MakeCurve3d(1, {0, 2}, {{0, 0, 0}, {3, 1, -1}}));
    const KAM_Curve3d_ptr p0 = Section(2.0, 0.2);
    const KAM_Curve3d_ptr p1 =
        KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 1, 1}, {{4, 1, -1}, {4.2, 1.5, 0}, {4.1, 0.4, 0.8}, {3.5, 1, 1}}));
    KAM_ProfileSurface s;
    s.SetRail(rail);
    s.AddProfile(p0, 0.0);
    s.AddProfile(p1, 2.0);
    ASSERT_TRUE(s.IsValid());
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double u = 0.25 * i, v = j / 8.0, w = u / 2.0;
            const KAM_Point3d expected = (1 - w) * p0->PointAt(v, 0) + w * p1->PointAt(v, 0);
            EXPECT_NEAR3D(s.PointAt(u, v, 0, 0), expected, 1e-12);
        }
}

// Tracked sections start from the meetings stored at the rail samples: at every u, on a sample or
// between two, the section still passes through the guide's point at that height.
TEST(ProfileSurface, SeededTrackingMeetsTheGuideEverywhere) {
    const KAM_Curve3d_ptr guide = WindingGuide();
    KAM_ProfileSurface s;
    s.SetRail(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 4}, {{0, 0, 0}, {0, 0, 4}})));
    s.AddProfile(KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0.5, 0, 0}, {1.5, 0, 0}})), 0.0);
    s.SetFixedDirection(KAM_Point3d(0, 0, 1));
    s.SetUpVector(KAM_Point3d(1, 0, 0));
    s.SetGuide(guide);
    s.SetFrameMode(KAM_ProfileSurface::kTrackAboutFixedDirection);
    ASSERT_TRUE(s.IsValid());
    std::mt19937 rng(4132);
    std::uniform_real_distribution<double> unit(0.0, 4.0);
    const KAM_Array<double>& samples = s.RailSampleParameters();
    for (int i = 0; i < 600; ++i) {
        const double u = i < samples.GetCount() ? samples[i] : unit(rng);
        const KAM_Point3d g = guide->PointAt(GuideAtHeight(*guide, u), 0);
        const double v = std::hypot(g.x, g.y) - 0.5;
        EXPECT_NEAR3D(s.PointAt(u, v, 0, 0), g, 1e-6) << "u " << u;
    }
}

namespace {

// A guide winding up round the z axis outside the barrel of ContactBarrel, from below its rail's
// start to above its end.
KAM_Curve3d_ptr OuterGuide() {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 10; ++i) {
        const double a = 0.8 * i, r = 1.6 + 0.15 * std::sin(1.3 * i);
        points.push_back({r * std::cos(a), r * std::sin(a), -1.0 + 6.0 * i / 9.0});
    }
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 7}, points));
}
// The guide round a quarter circle of radius 3 about z, about 1.5 from the circle and turning about it.
KAM_Curve3d_ptr TubeGuide() {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 11; ++i) {
        const double t = -0.15 + (KAM_PI / 2 + 0.3) * i / 10, phi = 2.0 * t, r = 1.5 + 0.1 * std::cos(3 * t);
        const double radial = 3.0 + r * std::cos(phi);
        points.push_back({radial * std::cos(t), radial * std::sin(t), r * std::sin(phi)});
    }
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8}, points));
}
// A convex arc bulging away from its axis, largest radius 1.15 at v = 0.5.
KAM_Curve3d_ptr ContactBarrel(const KAM_Point3d& centre, const KAM_Point3d& out, const KAM_Point3d& along) {
    return KAM_Curve3d_ptr(
        MakeCurve3d(2, {0, 0, 1, 1}, {centre + out - 0.6 * along, centre + 1.3 * out, centre + out + 0.6 * along}));
}

}  // namespace

// The contact modes turn the profile until it comes nearest the guide. At hundreds of u the pair
// of contact points is checked independently: the gap is perpendicular to the guide, to the
// section and to the section's turning about the frame's z axis, and no pair of a dense search
// over guide, profile and turn angle comes closer. Su and the v partials to order 4 match
// central differences.
TEST(ProfileSurface, ContactModesTouchTheGuide) {
    const std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
    struct Case {
        const char* name;
        int mode;
        KAM_Curve3d_ptr rail, guide, profile;
    };
    const KAM_Curve3d_ptr straight(MakeCurve3d(1, {0, 4}, {{0, 0, 0}, {0, 0, 4}}));
    const KAM_Curve3d_ptr circle(MakeCurve3d(2, {0, 0, 1, 1}, {{3, 0, 0}, {3, 3, 0}, {0, 3, 0}}, &w));
    const KAM_Curve3d_ptr upright = ContactBarrel({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
    const Case cases[] = {
        {"along a straight rail", KAM_ProfileSurface::kContactAlongRail, straight, OuterGuide(), upright},
        {"about the fixed direction", KAM_ProfileSurface::kContactAboutFixedDirection, straight, OuterGuide(), upright},
        {"along a circle", KAM_ProfileSurface::kContactAlongRailToo, circle, TubeGuide(),
         ContactBarrel({3, 0, 0}, {1, 0, 0}, {0, 1, 0})},
        {"about the fixed direction, again", KAM_ProfileSurface::kContactAboutFixedDirectionToo, straight, OuterGuide(),
         upright},
    };
    std::mt19937 rng(41321);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ProfileSurface s;
        s.SetRail(c.rail);
        s.AddProfile(c.profile, 0.0);
        s.SetFixedDirection(KAM_Point3d(0, 0, 1));
        s.SetUpVector(KAM_Point3d(0, 0, 1));
        s.SetGuide(c.guide);
        s.SetFrameMode(c.mode);
        ASSERT_TRUE(s.IsValid());
        const KAM_Interval du = s.Domain(0), dv = s.Domain(1);
        // The profile in its station's frame, for the dense search.
        const KAM_Frame station = s.FrameAt(0.0, 0);
        std::vector<KAM_Point3d> local;
        for (int j = 0; j <= 120; ++j) {
            const KAM_Point3d p = c.profile->PointAt(j / 120.0, 0) - station.origin;
            local.push_back(
                {DotProduct3d(p, station.xAxis), DotProduct3d(p, station.yAxis), DotProduct3d(p, station.zAxis)});
        }
        const KAM_Interval dg = c.guide->Domain();
        for (int i = 0; i < 200; ++i) {
            const double u = du.ParameterAt(i < 2 ? double(i) : unit(rng));
            const KAM_Frame f = s.FrameAt(u, 0);
            KAM_Xform placement;
            int index;
            KAM_Point2d pairs[2];
            ASSERT_TRUE(s.TrackGuideContactAt(u, f, placement, &index, pairs)) << "u " << u;
            EXPECT_EQ(index, 0);
            const double wc = pairs[0].x, vc = pairs[0].y, distance = pairs[1].y;
            double at[3 * 3];
            ASSERT_TRUE(s.Evaluate(u, vc, at, 1, 0, 0));
            const KAM_Point3d p(at[0], at[1], at[2]), sv(at[6], at[7], at[8]);
            KAM_Point3d g, dg1;
            ASSERT_TRUE(c.guide->Ev1Der(wc, g, dg1, 0));
            const KAM_Point3d gap = g - p;
            EXPECT_NEAR(Length(gap), distance, 1e-9);
            const KAM_Point3d turning = CrossProduct3d(f.zAxis, p - f.origin);
            EXPECT_LT(std::fabs(DotProduct3d(gap, dg1)) / Length(dg1), 1e-7) << "u " << u;
            EXPECT_LT(std::fabs(DotProduct3d(gap, sv)) / Length(sv), 1e-7) << "u " << u;
            EXPECT_LT(std::fabs(DotProduct3d(gap, turning)) / Length(turning), 1e-7) << "u " << u;
            // The dense search: a point's distance from the turning profile is its distance in the
            // half-plane through the frame's axis from the profile's (radius, height).
            if (i % 10 == 0) {
                double best = 1e9;
                for (int k = 0; k <= 400; ++k) {
                    const KAM_Point3d q = c.guide->PointAt(dg.ParameterAt(k / 400.0), 0) - f.origin;
                    const double qz = DotProduct3d(q, f.zAxis);
                    const double qr = std::hypot(DotProduct3d(q, f.xAxis), DotProduct3d(q, f.yAxis));
                    for (const KAM_Point3d& l : local)
                        best = std::min(best, std::hypot(qr - std::hypot(l.x, l.y), qz - l.z));
                }
                EXPECT_LE(distance, best + 1e-9) << "u " << u;
                EXPECT_GE(distance, best - 2e-3) << "u " << u;
            }
            // The section is the placed profile.
            if (i % 20 == 0) {
                const KAM_NurbsCurve3d_ptr section = s.IsoCurve(u, 0);
                ASSERT_TRUE(section);
                EXPECT_NEAR3D(section->PointAt(vc, 0), p, 1e-9);
            }
            if (i % 4 != 0 || u <= du.Min() + 1e-4 || u >= du.Max() - 1e-4) continue;
            const double v = dv.ParameterAt(0.05 + 0.9 * unit(rng));
            double all[3 * 15], a[3 * 15], b[3 * 15];
            ASSERT_TRUE(s.Evaluate(u, v, all, 4, 0, 0));
            const double h = 1e-5;
            ASSERT_TRUE(s.Evaluate(u + h, v, a, 0, 0, 0));
            ASSERT_TRUE(s.Evaluate(u - h, v, b, 0, 0, 0));
            const KAM_Point3d su(all[3], all[4], all[5]);
            const KAM_Point3d fd = (KAM_Point3d(a[0], a[1], a[2]) - KAM_Point3d(b[0], b[1], b[2])) * (0.5 / h);
            EXPECT_LE(Length(fd - su), 1e-5 * (1 + Length(su))) << "u " << u << " v " << v;
            for (int k = 1; k <= 4; ++k) {
                ASSERT_TRUE(s.Evaluate(u, v + h, a, k - 1, 0, 0));
                ASSERT_TRUE(s.Evaluate(u, v - h, b, k - 1, 0, 0));
                const int hi = 3 * (k * (k + 1) / 2 + k), lo = 3 * ((k - 1) * k / 2 + k - 1);
                const KAM_Point3d exact(all[hi], all[hi + 1], all[hi + 2]);
                const KAM_Point3d diff =
                    (KAM_Point3d(a[lo], a[lo + 1], a[lo + 2]) - KAM_Point3d(b[lo], b[lo + 1], b[lo + 2])) * (0.5 / h);
                EXPECT_LE(Length(diff - exact), 1e-5 * (1 + Length(exact))) << "v^" << k;
            }
        }
    }
    // Without a guide there is no contact: evaluation and sections fail.
    KAM_ProfileSurface bare;
    bare.SetRail(straight);
    bare.AddProfile(upright, 0.0);
    bare.SetFrameMode(KAM_ProfileSurface::kContactAlongRail);
    double values[9];
    EXPECT_FALSE(bare.Evaluate(1.0, 0.5, values, 1, 0, 0));
    EXPECT_FALSE(bare.IsoCurve(1.0, 0));
}

namespace {

// A gently curved patch over [0, 2] x [0, 2].
KAM_Surface_ptr CurvedPatch() {
    return KAM_Surface_ptr(query_geometry::MakeSurface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, [](int i, int j) {
        return KAM_Point3d(2.0 * i, 2.0 * j, 0.6 * ((i == 1) + (j == 1)) - 0.3 * (i * j));
    }));
}

// A rail of two cubic spans hovering above the curved patch, so that its foot points move across it.
KAM_Curve3d_ptr HoveringRail() {
    return KAM_Curve3d_ptr(
        MakeCurve3d(3, {0, 0, 0, 1, 2, 2, 2},
                    {{0.3, 0.2, 0.9}, {0.6, 1.0, 1.3}, {1.0, 0.6, 0.8}, {1.4, 1.5, 1.2}, {1.7, 1.8, 1.0}}));
}

// The guides are single spans, so that the guide point's motion is smooth and differences of the
// partials approximate derivatives everywhere.
// The spatial rail's control polygon shifted by (0, 0.3, 0.8): in every normal plane of the rail's
// middle part the guide has one nearby point.
KAM_Curve3d_ptr ShiftedSpatialGuide() {
    return KAM_Curve3d_ptr(MakeCurve3d(4, {0, 0, 0, 0, 2, 2, 2, 2},
                                       {{0, 0.3, 0.8}, {1, 2.3, 1.3}, {2, 0.8, 2.8}, {3, 1.3, 1.8}, {4, 3.3, 2.3}}));
}

// A guide beside the quarter circle rail: angles from -0.3 to 1.9 at radii about 3 and varying
// heights, so that each plane through the z axis at the rail's angles meets it once.
KAM_Curve3d_ptr GuideBesideCircle() {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 6; ++i) {
        const double a = -0.3 + 2.2 * i / 5.0, r = 3.0 + 0.3 * std::sin(2.0 * i);
        points.push_back({r * std::cos(a), r * std::sin(a), 0.5 + 0.4 * std::cos(1.7 * i)});
    }
    return KAM_Curve3d_ptr(MakeCurve3d(5, {0, 0, 0, 0, 0, 3, 3, 3, 3, 3}, points));
}

// Half a turn about the z axis at radii about 1.2, rising from z = -0.2 to z = 4.2.
KAM_Curve3d_ptr SmoothWindingGuide() {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 8; ++i) {
        const double a = 0.45 * i, r = 1.2 + 0.2 * std::sin(1.3 * i);
        points.push_back({r * std::cos(a), r * std::sin(a), -0.2 + 4.4 * i / 7.0});
    }
    return KAM_Curve3d_ptr(MakeCurve3d(7, {0, 0, 0, 0, 0, 0, 0, 5, 5, 5, 5, 5, 5, 5}, points));
}

struct FrameCase {
    const char* name;
    KAM_Curve3d_ptr rail;
    int mode;
    KAM_Curve3d_ptr guide;  // modes 4 and 7
    bool keepDistance;
    int scaling;
    std::vector<double> stations;
    KAM_Interval trim;  // unset: the rail's domain
    KAM_Point3d fixed{0.2, 0.3, 1.0};
};

KAM_ProfileSurface_ptr FrameSweep(const FrameCase& c) {
    KAM_ProfileSurface_ptr s;
    s = new KAM_ProfileSurface;
    s->SetRail(c.rail);
    for (size_t i = 0; i < c.stations.size(); ++i)
        s->AddProfile(i % 2 ? PlanarProfile() : SpatialProfile(), c.stations[i]);
    if (c.mode == KAM_ProfileSurface::kReferenceSurfaceFrame ||
        c.mode == KAM_ProfileSurface::kFixedReferenceSurfaceFrame) {
        KAM_ObjectArray<KAM_Surface_ptr> references;
        references.Append(CurvedPatch());
        s->SetReferenceSurfaces(references);
    } else {
        s->SetGuide(c.guide);
        s->SetKeepGuideDistance(c.keepDistance);
        s->SetGuideScaling(c.scaling);
    }
    s->SetFixedDirection(c.fixed);
    s->SetFrameMode(c.mode);
    if (c.trim.IsSet()) {
        EXPECT_TRUE(s->Trim(0, c.trim, 0.0));
    }
    return s;
}

std::vector<FrameCase> FrameCases() {
    const KAM_Interval all;
    const KAM_Point3d vertical(0, 0, 1), acrossRail(1, 0.2, 0.1);
    const KAM_Curve3d_ptr up = KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {0, 0, 4}}));
    KAM_NurbsCurve3d_ptr onPatch;
    EXPECT_TRUE(CurvedPatch()->IsoCurveAsNurbs(1, 0.4, onPatch));
    using PS = KAM_ProfileSurface;
    return {
        {"surface normal, rail on the patch",
         KAM_Curve3d_ptr(onPatch),
         PS::kReferenceSurfaceFrame,
         {},
         false,
         1,
         {0.5},
         all},
        {"surface normal, rail above the patch", HoveringRail(), PS::kReferenceSurfaceFrame, {}, false, 1, {0.7}, all},
        {"surface normal, fixed direction",
         HoveringRail(),
         PS::kFixedReferenceSurfaceFrame,
         {},
         false,
         1,
         {1.2},
         all,
         acrossRail},
        {"surface normal, three profiles",
         HoveringRail(),
         PS::kReferenceSurfaceFrame,
         {},
         false,
         1,
         {0.2, 1.0, 1.7},
         all},
        {"guide, straight rail", up, PS::kGuideFrame, SmoothWindingGuide(), false, 1, {0.3}, all},
        {"guide, circle", CircleRail(), PS::kGuideFrame, GuideBesideCircle(), false, 1, {0.4}, all},
        {"guide, spatial rail",
         SpatialRail(),
         PS::kGuideFrame,
         ShiftedSpatialGuide(),
         false,
         1,
         {1.1},
         KAM_Interval(0.4, 1.6)},
        {"guide distance kept", up, PS::kGuideFrame, SmoothWindingGuide(), true, 1, {0.3}, all},
        {"guide distance kept, both axes scaled",
         CircleRail(),
         PS::kGuideFrame,
         GuideBesideCircle(),
         true,
         2,
         {0.4},
         all},
        {"guide, two profiles", up, PS::kGuideFrame, SmoothWindingGuide(), false, 1, {0.5, 3.0}, all},
        {"guide, fixed direction",
         SpatialRail(),
         PS::kFixedGuideFrame,
         ShiftedSpatialGuide(),
         true,
         2,
         {0.9},
         KAM_Interval(0.3, 1.7),
         acrossRail},
        {"guide, fixed direction, three profiles",
         up,
         PS::kFixedGuideFrame,
         SmoothWindingGuide(),
         false,
         1,
         {0.5, 2.0, 3.5},
         all,
         vertical},
    };
}

}  // namespace

// The frames built from reference surfaces (modes 3, 6) and guides (modes 4, 7): every partial to
// order 4 against finite differences, with one and several profiles, rails on and off the patch,
// straight, circular and spatial rails; the profiles at their stations, and the iso curves.
TEST(ProfileSurface, SurfaceAndGuideFramesMatchFiniteDifferences) {
    std::mt19937 rng(4130);
    for (const FrameCase& c : FrameCases()) {
        SCOPED_TRACE(c.name);
        const KAM_ProfileSurface_ptr s = FrameSweep(c);
        ExpectPartialsMatchDifferences(*s, c.stations[c.stations.size() / 2], rng, 60);
        // Each profile at its station (the skin may run against a profile that the end matching
        // reversed), and the iso curves of constant u on the surface.
        const KAM_Interval du = s->Domain(0), dv = s->Domain(1);
        for (int i = 0; i < s->ProfileCount(); ++i)
            for (int j = 0; j <= 10; ++j) {
                const double v = dv.ParameterAt(j / 10.0);
                const KAM_Point3d p = s->PointAt(c.stations[size_t(i)], v, 0, 0);
                if (s->ProfileCount() == 1) {
                    EXPECT_NEAR3D(p, s->Profile(i)->PointAt(v, 0), 1e-9);
                } else {
                    KAM_Point3d q;
                    double distance = KAM_UNSET_VALUE;
                    ClosestPointOnCurve(p, s->Profile(i), q, nullptr, &distance);
                    EXPECT_LE(distance, 1e-9) << "station " << i << " v " << v;
                }
            }
        for (double f : {0.13, 0.5, 0.91}) {
            const double u = du.ParameterAt(f);
            KAM_NurbsCurve3d_ptr iso;
            ASSERT_TRUE(s->IsoCurveAsNurbs(0, u, iso));
            for (int j = 0; j <= 10; ++j) {
                const double v = dv.ParameterAt(j / 10.0);
                EXPECT_NEAR3D(iso->PointAt(v, 0), s->PointAt(u, v, 0, 0), 1e-9) << u;
            }
        }
    }
}

// Modes 4 and 7: X points from the rail to the guide's point in the plane normal to Z; with the
// distance kept it reaches that point, Y has unit length unless the scaling is other than 1, when
// it is as long as X. Z is the tangent (4) or the fixed direction (7).
TEST(ProfileSurface, GuideFrameReachesTheGuide) {
    for (const FrameCase& c : FrameCases()) {
        if (c.mode != KAM_ProfileSurface::kGuideFrame && c.mode != KAM_ProfileSurface::kFixedGuideFrame) continue;
        SCOPED_TRACE(c.name);
        FrameCase kept = c;
        kept.keepDistance = true;
        kept.scaling = 1;
        const KAM_ProfileSurface_ptr s = FrameSweep(c), reach = FrameSweep(kept);
        const KAM_Interval du = s->Domain(0);
        for (int i = 0; i <= 20; ++i) {
            const double u = du.ParameterAt(i / 20.0);
            const KAM_Frame f = s->FrameAt(u, 0), g = reach->FrameAt(u, 0);
            const KAM_Point3d target = g.origin + g.xAxis;
            KAM_Point3d q;
            double distance = KAM_UNSET_VALUE;
            ClosestPointOnCurve(target, c.guide, q, nullptr, &distance);
            EXPECT_LE(distance, 1e-9) << u;
            EXPECT_NEAR(DotProduct3d(g.xAxis, f.zAxis), 0.0, 1e-9) << u;
            const double d = Length(g.xAxis);
            EXPECT_NEAR(Length(g.yAxis), 1.0, 1e-12);
            if (c.keepDistance) {
                EXPECT_NEAR(Length(f.xAxis), d, 1e-12);
                EXPECT_NEAR(Length(f.yAxis), c.scaling == 1 ? 1.0 : d, 1e-12);
            } else {
                EXPECT_NEAR3D(f.xAxis, g.xAxis * (1.0 / d), 1e-12);
                EXPECT_NEAR(Length(f.yAxis), 1.0, 1e-12);
            }
            const KAM_Point3d z = c.mode == KAM_ProfileSurface::kGuideFrame ? s->Rail()->TangentAt(u, 0)
                                                                            : c.fixed * (1.0 / Length(c.fixed));
            EXPECT_NEAR3D(f.zAxis, z, 1e-12);
        }
    }
}

// A guide or reference surface missing, a guide the frame's plane never meets, a NaN or zero fixed
// direction, a NaN parameter: evaluation fails (and returns).
TEST(ProfileSurface, SurfaceAndGuideFramesWithoutTheirInputFail) {
    const KAM_Curve3d_ptr up = KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {0, 0, 4}}));
    // Far below the rail: no plane z = u meets it.
    const KAM_Curve3d_ptr below = KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{1, 0, -5}, {0, 1, -6}}));
    struct Case {
        const char* name;
        int mode;
        KAM_Curve3d_ptr guide;
        bool withSurface = false;
        KAM_Point3d fixed{0, 0, 1};
    };
    const KAM_Point3d nan(query_test::kNaN, 0, 1);
    const Case cases[] = {
        {"no guide", KAM_ProfileSurface::kGuideFrame, {}},
        {"no guide, fixed direction", KAM_ProfileSurface::kFixedGuideFrame, {}},
        {"guide out of reach", KAM_ProfileSurface::kGuideFrame, below},
        {"NaN fixed direction", KAM_ProfileSurface::kFixedGuideFrame, SmoothWindingGuide(), false, nan},
        {"no reference surface", KAM_ProfileSurface::kReferenceSurfaceFrame, {}},
        {"no reference surface, fixed direction", KAM_ProfileSurface::kFixedReferenceSurfaceFrame, {}},
        {"reference surface, NaN fixed direction", KAM_ProfileSurface::kFixedReferenceSurfaceFrame, {}, true, nan},
        {"reference surface, zero fixed direction",
         KAM_ProfileSurface::kFixedReferenceSurfaceFrame,
         {},
         true,
         KAM_Point3d(0, 0, 0)}};
    double values[45];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_ProfileSurface s;
        s.SetRail(up);
        s.AddProfile(PlanarProfile(), 0.5);
        if (c.withSurface) {
            KAM_ObjectArray<KAM_Surface_ptr> references;
            references.Append(CurvedPatch());
            s.SetReferenceSurfaces(references);
        }
        s.SetFixedDirection(c.fixed);
        if (c.guide) s.SetGuide(c.guide);
        s.SetFrameMode(c.mode);
        for (double u : {0.5, 1.0, 3.0}) {
            EXPECT_FALSE(s.Evaluate(u, 0.5, values, 2, 0, 0)) << u;
            EXPECT_FALSE(s.Evaluate(u, 0.5, values, 0, 0, 0)) << u;
        }
    }
    FrameCase good = FrameCases()[4];
    const KAM_ProfileSurface_ptr s = FrameSweep(good);
    ASSERT_TRUE(s->Evaluate(1.0, 0.5, values, 4, 0, 0));
    EXPECT_FALSE(s->Evaluate(query_test::kNaN, 0.5, values, 4, 0, 0));
    EXPECT_FALSE(s->Evaluate(1.0, query_test::kNaN, values, 4, 0, 0));
}

namespace {

// A planar section with a corner at the triple knot k: a bend at (3, 0, 0) between two cubic arms.
KAM_Curve3d_ptr CorneredSection(double k, double scale) {
    std::vector<KAM_Point3d> points = {{0, 0, 0}, {1, 0, 0.1}, {2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {3.1, 0, 2}, {3, 0, 3}};
    for (KAM_Point3d& p : points) p = p * scale;
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, k, k, k, 1, 1, 1}, points));
}

double DistanceToCurve(const KAM_Point3d& p, const KAM_Curve3d_ptr& curve) {
    KAM_Point3d q;
    double distance = KAM_UNSET_VALUE;
    ClosestPointOnCurve(p, curve, q, nullptr, &distance);
    return distance;
}

}  // namespace

// Profiles whose corners sit at parameters 0.5, 0.53 and 0.47: with the skin's own fit tolerance
// the corners merge into one knot of the common v knots, and each profile is reparametrized so that
// its corner falls there. The skin then holds every profile, corner included, at its station; the
// iso curves agree with evaluation and the surface's knots hold the skin's.
TEST(ProfileSurface, SkinReparametrizesProfilesOntoMergedKnots) {
    const double corners[3] = {0.5, 0.53, 0.47}, scales[3] = {1.0, 1.1, 0.9}, stations[3] = {0.0, 0.4, 1.0};
    KAM_ProfileSurface s;
    s.SetRail(StraightRail());
    s.SetFitTolerance(true, 0.1);
    std::vector<KAM_Curve3d_ptr> profiles;
    for (int i = 0; i < 3; ++i) {
        KAM_Curve3d_ptr p = CorneredSection(corners[i], scales[i]);
        KAM_Xform shift;
        shift.m[0][3] = 4.0 * stations[i];
        shift.m[1][3] = stations[i];
        shift.m[2][3] = 2.0 * stations[i];
        ASSERT_TRUE(p->Transform(shift));
        s.AddProfile(p, stations[i]);
        profiles.push_back(p);
    }
    ASSERT_TRUE(s.IsValid());
    const KAM_NurbsSurface_ptr skin = s.SkinSurface();
    ASSERT_TRUE(skin);
    const KAM_KnotVector v = skin->Knots(1);
    const KAM_Interval dv = s.Domain(1);
    // One interior knot value, of full multiplicity: the merged corner.
    int interior = 0;
    for (int k = 0; k < v.KnotCount(); ++k) interior += v.Knots()[k] > dv.Min() && v.Knots()[k] < dv.Max();
    EXPECT_EQ(interior, v.Degree());
    double corner = KAM_UNSET_VALUE;
    for (int k = 0; k < v.KnotCount(); ++k)
        if (v.Knots()[k] > dv.Min() && v.Knots()[k] < dv.Max()) corner = v.Knots()[k];
    ASSERT_TRUE(KAM_IsSet(corner));
    constexpr double kFit = 1e-3;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The corner of the surface's section is the profile's corner.
        const KAM_Point3d bend = profiles[size_t(i)]->PointAt(corners[i], 0);
        EXPECT_LE(Length(s.PointAt(stations[i], corner, 0, 0) - bend), kFit);
        for (int j = 0; j <= 40; ++j)
            EXPECT_LE(DistanceToCurve(s.PointAt(stations[i], dv.ParameterAt(j / 40.0), 0, 0), profiles[size_t(i)]),
                      kFit)
                << j;
    }
    // Iso curves against evaluation, between stations too.
    for (double u : {0.0, 0.2, 0.4, 0.77, 1.0}) {
        KAM_NurbsCurve3d_ptr iso;
        ASSERT_TRUE(s.IsoCurveAsNurbs(0, u, iso));
        for (int j = 0; j <= 40; ++j) {
            const double t = dv.ParameterAt(j / 40.0);
            EXPECT_LE(Length(iso->PointAt(t, 0) - s.PointAt(u, t, 0, 0)), kFit) << u << " " << t;
        }
    }
    // The surface's knots: the skin's in v, the rail's and the skin's in u.
    const KAM_KnotVector uKnots = s.KnotVector(0), vKnots = s.KnotVector(1), skinU = skin->Knots(0);
    ASSERT_EQ(vKnots.KnotCount(), v.KnotCount());
    for (int k = 0; k < v.KnotCount(); ++k) EXPECT_EQ(vKnots.Knots()[k], v.Knots()[k]);
    for (int k = 0; k < skinU.KnotCount(); ++k) {
        bool found = false;
        for (int j = 0; j < uKnots.KnotCount(); ++j)
            found = found || std::fabs(uKnots.Knots()[j] - skinU.Knots()[k]) <= 1e-12;
        EXPECT_TRUE(found) << skinU.Knots()[k];
    }
}

// A guide with a corner: in modes 4 and 7 the surface's u knots hold the rail parameter where the
// corner's plane is (up the z axis, its height over 4), so sampling breaks there, and Su there
// takes the side asked for; a smooth guide adds no knot inside.
TEST(ProfileSurface, GuideCornersBecomeKnotsAlongTheRail) {
    std::vector<KAM_Point3d> points;
    for (int i = 0; i < 8; ++i) {
        const double a = 0.45 * i, r = 1.2 + 0.2 * std::sin(1.3 * i);
        points.push_back({r * std::cos(a), r * std::sin(a), -0.2 + 4.4 * i / 7.0});
    }
    const KAM_Curve3d_ptr cornered(MakeCurve3d(3, {0, 0, 0, 2, 2, 2, 3, 5, 5, 5}, points));
    const double corner = cornered->PointAt(2.0, 0).z / 4.0;
    const KAM_Curve3d_ptr up(MakeCurve3d(1, {0, 1}, {{0, 0, 0}, {0, 0, 4}}));
    for (int mode : {KAM_ProfileSurface::kGuideFrame, KAM_ProfileSurface::kFixedGuideFrame})
        for (bool withCorner : {true, false}) {
            SCOPED_TRACE(mode);
            SCOPED_TRACE(withCorner);
            KAM_ProfileSurface s;
            s.SetRail(up);
            s.AddProfile(PlanarProfile(), 0.5);
            s.SetGuide(withCorner ? cornered : SmoothWindingGuide());
            s.SetFixedDirection(KAM_Point3d(0, 0, 1));
            s.SetFrameMode(mode);
            ASSERT_TRUE(s.IsValid());
            const KAM_KnotVector knots = s.KnotVector(0);
            ASSERT_TRUE(knots.IsValid(false));
            EXPECT_EQ(knots.Domain(), KAM_Interval(0, 1));
            int inside = 0;
            bool found = false;
            for (int k = 0; k < knots.KnotCount(); ++k) {
                const double t = knots.Knots()[k];
                inside += t > 0 && t < 1;
                found = found || std::fabs(t - corner) <= 1e-9;
            }
            EXPECT_EQ(found, withCorner);
            EXPECT_TRUE(withCorner || inside == 0) << inside;
            if (!withCorner) continue;
            // At the corner Su takes the side asked for: one-sided differences of second order.
            const double h = 1e-4;
            KAM_Point3d onSide[2];
            for (int side : {-1, 1}) {
                double at[9];
                ASSERT_TRUE(s.Evaluate(corner, 0.5, at, 1, side, 0));
                const KAM_Point3d su(at[3], at[4], at[5]);
                const KAM_Point3d p0 = s.PointAt(corner, 0.5, 0, 0), p1 = s.PointAt(corner + side * h, 0.5, 0, 0),
                                  p2 = s.PointAt(corner + 2 * side * h, 0.5, 0, 0);
                const KAM_Point3d fd = (4.0 * p1 - 3.0 * p0 - p2) * (side / (2.0 * h));
                EXPECT_LE(Length(fd - su), 1e-6 * (1 + Length(su))) << side;
                onSide[side > 0] = su;
            }
            EXPECT_GT(Length(onSide[0] - onSide[1]), 1e-3);
        }
}
