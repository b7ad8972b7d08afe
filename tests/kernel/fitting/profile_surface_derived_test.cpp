// KAM_ProfileSurface guide tracking along the reference surfaces: the profile slid along a curve of
// the reference surfaces, by derived profile and line surfaces, to meet or come nearest a guide.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "kernel/base/frame.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/fitting/profile_surface.h"
#include "tests/support/case_runner.h"
#include "tests/support/query_geometry_util.h"
#include "tests/support/query_test_util.h"

namespace {

using query_test::MakeCurve3d;

double Length(const KAM_Point3d& p) { return std::sqrt(p.SquaredLength()); }
KAM_Point3d At(const double* v) { return KAM_Point3d(v[0], v[1], v[2]); }
int PartialIndex(int total, int k) { return 3 * (total * (total + 1) / 2 + k); }

// The plane z = 0 over [-6, 6] x [-6, 6], the reference surface of every case.
KAM_Surface_ptr Ground() {
    return KAM_Surface_ptr(query_geometry::MakeSurface(
        1, 1, {0, 1}, {0, 1}, [](int i, int j) { return KAM_Point3d(-6.0 + 12.0 * i, -6.0 + 12.0 * j, 0); }));
}

// Rails on the ground: a segment along y, and a quarter circle of radius 2 about the z axis.
KAM_Curve3d_ptr StraightRail() { return KAM_Curve3d_ptr(MakeCurve3d(1, {0, 1}, {{0, -2, 0}, {0, 2, 0}})); }
KAM_Curve3d_ptr CircleRail() {
    const std::vector<double> w = {1.0, std::sqrt(0.5), 1.0};
    return KAM_Curve3d_ptr(MakeCurve3d(2, {0, 0, 1, 1}, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, &w));
}

// A bump standing on the rail's start, in the plane across it: up to height 0.75 at its middle.
KAM_Curve3d_ptr Bump(const KAM_Curve3d& rail) {
    const KAM_Point3d o = rail.PointAt(rail.Domain().Min(), 0);
    KAM_Point3d p, d;
    EXPECT_TRUE(rail.Ev1Der(rail.Domain().Min(), p, d, 0));
    d = d * (1.0 / Length(d));
    const KAM_Point3d across = CrossProduct3d(KAM_Point3d(0, 0, 1), d);
    return KAM_Curve3d_ptr(MakeCurve3d(2, {0, 0, 1, 1},
                                       {o - 0.5 * across + KAM_Point3d(0, 0, 0.1), o + KAM_Point3d(0, 0, 1.4),
                                        o + 0.5 * across + KAM_Point3d(0, 0, 0.1)}));
}

// A guide beside the rail at height z, wavering in its distance from the rail.
KAM_Curve3d_ptr StraightGuide(double z) {
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < 7; ++i) p.push_back({1.2 + 0.25 * std::sin(1.7 * i), -2.6 + 5.2 * i / 6.0, z});
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 4, 4}, p));
}
KAM_Curve3d_ptr CircleGuide(double z) {
    std::vector<KAM_Point3d> p;
    for (int i = 0; i < 7; ++i) {
        const double a = -0.35 + (KAM_HALF_PI + 0.7) * i / 6.0, r = 3.1 + 0.2 * std::sin(1.7 * i);
        p.push_back({r * std::cos(a), r * std::sin(a), z});
    }
    return KAM_Curve3d_ptr(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 4, 4}, p));
}

struct Case {
    const char* name;
    bool circle;
    int mode;
};
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (int mode = KAM_ProfileSurface::kSlideAlongRail;
         mode <= KAM_ProfileSurface::kSlideContactAboutFixedDirectionToo; ++mode) {
        cases.push_back({"straight", false, mode});
        cases.push_back({"circle", true, mode});
    }
    return cases;
}
// The cases of one guide, in the table's order.
std::vector<Case> CasesWithGuide(bool circle) {
    std::vector<Case> cases;
    for (const Case& c : Cases())
        if (c.circle == circle) cases.push_back(c);
    return cases;
}
bool Contact(int mode) { return mode % 2 == 1; }
bool Scales(int mode) {
    return mode == KAM_ProfileSurface::kSlidePointAlongRail ||
           mode == KAM_ProfileSurface::kSlidePointAboutFixedDirection;
}

// The guide at height 0.5 crosses the bump's flanks; the contact modes get it at 1.6, above the bump's
// top, so that the nearest approach is a touch at a positive distance.
KAM_ProfileSurface_ptr Tracked(const Case& c, int scaling = 1) {
    const KAM_Curve3d_ptr rail = c.circle ? CircleRail() : StraightRail();
    const double height = Contact(c.mode) ? 1.6 : 0.5;
    KAM_ProfileSurface_ptr s;
    s = new KAM_ProfileSurface;
    s->SetRail(rail);
    s->AddProfile(Bump(*rail), rail->Domain().Min());
    KAM_ObjectArray<KAM_Surface_ptr> references;
    references.Append(Ground());
    s->SetReferenceSurfaces(references);
    s->SetFixedDirection(c.circle ? KAM_Point3d(-1, 1, 0.1) : KAM_Point3d(0.1, 1, 0));
    s->SetGuide(c.circle ? CircleGuide(height) : StraightGuide(height));
    s->SetTrackingParameter(0.9);
    s->SetGuideScaling(scaling);
    s->SetFrameMode(c.mode);
    return s;
}

KAM_Point3d PointOn(const KAM_ProfileSurface& s, double u, double v) {
    double p[3];
    EXPECT_TRUE(s.Evaluate(u, v, p, 0, 0, 0));
    return At(p);
}

}  // namespace

// The meeting modes put the profile's meeting point (or, scaling, its tracked point) on the guide;
// the contact modes put the profile where it comes nearest the guide: the gap is perpendicular to
// the guide, to the profile and to the slide.
class ProfileSurfaceDerivedTracked : public ::testing::TestWithParam<bool> {};

TEST_P(ProfileSurfaceDerivedTracked, PointLiesOnTheGuide) {
    const std::vector<Case> cases = CasesWithGuide(GetParam());
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Case& c = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
        const KAM_ProfileSurface_ptr s = Tracked(c);
        ASSERT_TRUE(s->IsValid());
        const KAM_Interval du = s->Domain(0);
        for (int i = 0; i <= 12; ++i) {
            const double u = du.Min() + du.Length() * (0.02 + 0.96 * i / 12.0);
            const KAM_Frame frame = s->FrameAt(u, 0);
            KAM_Xform placement;
            if (!Contact(c.mode)) {
                double t;
                KAM_Point2d uv;
                ASSERT_TRUE(s->TrackGuideAt(u, frame, placement, &t, &uv)) << u;
                const double v = Scales(c.mode) ? 0.9 : uv.y;
                KAM_Curve3d_ptr guide = c.circle ? CircleGuide(0.5) : StraightGuide(0.5);
                EXPECT_LE(Length(PointOn(*s, u, v) - guide->PointAt(t, 0)), 1e-8) << u;
            } else {
                int index;
                KAM_Point2d pairs[2];
                ASSERT_TRUE(s->TrackGuideContactAt(u, frame, placement, &index, pairs)) << u;
                KAM_Curve3d_ptr guide = c.circle ? CircleGuide(1.6) : StraightGuide(1.6);
                const double v = pairs[1].x;
                double at[9];
                ASSERT_TRUE(s->Evaluate(u, v, at, 1, 0, 0));
                const KAM_Point3d g = guide->PointAt(pairs[0].x, 0), gap = g - At(at);
                EXPECT_NEAR(Length(gap), pairs[1].y, 1e-9);
                EXPECT_GT(Length(gap), 0.05);
                KAM_Point3d gp, dg;
                ASSERT_TRUE(guide->Ev1Der(pairs[0].x, gp, dg, 0));
                EXPECT_LE(std::fabs(DotProduct3d(gap, dg)) / Length(dg), 1e-7 * Length(gap)) << u;
                EXPECT_LE(std::fabs(DotProduct3d(gap, KAM_Point3d(at[6], at[7], at[8]))), 1e-7 * Length(gap)) << u;
                // The slide carries the profile along the frame's x axis on the flat ground.
                EXPECT_LE(std::fabs(DotProduct3d(gap, frame.xAxis)), 1e-7 * Length(gap)) << u;
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Guides, ProfileSurfaceDerivedTracked, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "circle" : "straight");
                         });

// The derived rail runs on the ground through the frame's origin along its x axis, across the whole
// ground; the derived surfaces hold the profile placed at the frame at their station, and the
// tracked surface's section is the derived surface's section at the meeting.
TEST(ProfileSurfaceDerived, DerivedSurfacesHoldThePlacedProfile) {
    const std::vector<Case> cases = Cases();
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Case& c = cases[size_t(n)];
        if (Contact(c.mode)) return;
        SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
        const KAM_ProfileSurface_ptr s = Tracked(c);
        const KAM_Interval du = s->Domain(0);
        const KAM_Curve3d_ptr profile = s->Profile(0);
        const KAM_Frame station = s->FrameAt(du.Min(), 0);
        for (double share : {0.0, 0.37, 0.81}) {
            const double u = du.Min() + share * du.Length();
            const KAM_Frame f = s->FrameAt(u, 0);
            KAM_Curve3d_ptr rail;
            ASSERT_TRUE(s->BuildDerivedRail(f, rail));
            EXPECT_LE(Length(rail->PointAt(0, 0) - f.origin), 1e-12);
            KAM_Point3d p, d;
            ASSERT_TRUE(rail->Ev1Der(0, p, d, 0));
            EXPECT_NEAR(std::fabs(DotProduct3d(d, f.xAxis)) / Length(d), 1.0, 1e-12);
            KAM_Point3d low, high;
            const KAM_Interval dr = rail->Domain();
            low = rail->PointAt(dr.Min(), 0);
            high = rail->PointAt(dr.Max(), 0);
            EXPECT_NEAR(low.z, 0.0, 1e-12);
            EXPECT_NEAR(high.z, 0.0, 1e-12);
            // The ends lie on the ground's edges: the projection crossed the whole ground.
            auto onEdge = [](const KAM_Point3d& q) {
                return std::fabs(std::fabs(q.x) - 6.0) < 1e-9 || std::fabs(std::fabs(q.y) - 6.0) < 1e-9;
            };
            EXPECT_TRUE(onEdge(low)) << low.x << " " << low.y;
            EXPECT_TRUE(onEdge(high)) << high.x << " " << high.y;

            KAM_Xform toLocal, toWorld;
            toLocal.ChangeOfFrame(KAM_Frame(), station);
            toWorld.ChangeOfFrame(f, KAM_Frame());
            const KAM_Xform placeAtFrame = toWorld * toLocal;
            KAM_ProfileSurface_ptr derived;
            if (Scales(c.mode)) {
                ASSERT_TRUE(s->CreateDerivedLineSurface(f, derived));
                EXPECT_LE(Length(PointOn(*derived, 0, 1) - placeAtFrame.TransformPoint(profile->PointAt(0.9, 0))),
                          1e-12);
                EXPECT_LE(Length(PointOn(*derived, 0, 0) - f.origin), 1e-12);
            } else {
                ASSERT_TRUE(s->CreateDerivedProfileSurface(f, derived));
                for (int j = 0; j <= 8; ++j)
                    EXPECT_LE(Length(PointOn(*derived, 0, j / 8.0) -
                                     placeAtFrame.TransformPoint(profile->PointAt(j / 8.0, 0))),
                              1e-12);
            }
            EXPECT_EQ(derived->FrameMode(), KAM_ProfileSurface::kReferenceSurfaceFrame);
            double t;
            KAM_Point2d uv;
            KAM_Xform placement;
            ASSERT_TRUE(s->TrackGuideAt(u, f, placement, &t, &uv));
            if (Scales(c.mode)) {
                EXPECT_LE(Length(PointOn(*s, u, 0.9) - PointOn(*derived, uv.x, uv.y)), 1e-9);
            } else {
                for (int j = 0; j <= 8; ++j)
                    EXPECT_LE(Length(PointOn(*s, u, j / 8.0) - PointOn(*derived, uv.x, j / 8.0)), 1e-9) << j;
            }
        }
    });
}

// The scaling modes' three kinds of scaling all put the tracked point on the guide; the uniform one
// keeps the profile's shape, the one along the tracked direction keeps the part across it.
TEST(ProfileSurfaceDerived, ScalingKindsReachTheGuide) {
    for (int scaling : {1, 2, 3}) {
        SCOPED_TRACE(scaling);
        const Case c{"circle", true, KAM_ProfileSurface::kSlidePointAlongRail};
        const KAM_ProfileSurface_ptr s = Tracked(c, scaling);
        const KAM_Curve3d_ptr guide = CircleGuide(0.5);
        for (double u : {0.1, 0.5, 0.9}) {
            double t;
            KAM_Point2d uv;
            KAM_Xform placement;
            ASSERT_TRUE(s->TrackGuideAt(u, s->FrameAt(u, 0), placement, &t, &uv));
            EXPECT_LE(Length(PointOn(*s, u, 0.9) - guide->PointAt(t, 0)), 1e-8);
            EXPECT_GT(uv.y, 1.0);
            const double start = Length(PointOn(*s, u, 0.0) - PointOn(*s, u, 0.9));
            const double original = Length(s->Profile(0)->PointAt(0.0, 0) - s->Profile(0)->PointAt(0.9, 0));
            if (scaling == 3) {
                EXPECT_NEAR(start / original, uv.y, 1e-9);
            }
        }
    }
}

// Su and the pure v partials to order 4 against central differences of the evaluation.
class ProfileSurfaceDerivedDerivatives : public ::testing::TestWithParam<bool> {};

TEST_P(ProfileSurfaceDerivedDerivatives, MatchFiniteDifferences) {
    const std::vector<Case> cases = CasesWithGuide(GetParam());
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Case& c = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
        const KAM_ProfileSurface_ptr s = Tracked(c);
        const KAM_Interval du = s->Domain(0);
        for (double share : {0.13, 0.77})
            for (double v : {0.2, 0.9}) {
                const double u = du.Min() + share * du.Length();
                double values[3 * 15];
                ASSERT_TRUE(s->Evaluate(u, v, values, 4, 0, 0));
                const double h = 1e-5, hu = 1e-4;  // hu: not the evaluation's own step
                const KAM_Point3d su = At(values + PartialIndex(1, 0));
                const KAM_Point3d fu = (PointOn(*s, u + hu, v) - PointOn(*s, u - hu, v)) * (0.5 / hu);
                EXPECT_LE(Length(fu - su), 1e-6 * (1 + Length(su))) << "Su at " << u << ", " << v;
                for (int k = 1; k <= 4; ++k) {
                    double a[3 * 15], b[3 * 15];
                    ASSERT_TRUE(s->Evaluate(u, v + h, a, k - 1, 0, 0));
                    ASSERT_TRUE(s->Evaluate(u, v - h, b, k - 1, 0, 0));
                    const KAM_Point3d exact = At(values + PartialIndex(k, k));
                    const KAM_Point3d fd =
                        (At(a + PartialIndex(k - 1, k - 1)) - At(b + PartialIndex(k - 1, k - 1))) * (0.5 / h);
                    EXPECT_LE(Length(fd - exact), 1e-5 * (1 + Length(exact))) << "v^" << k;
                }
            }
    });
}

INSTANTIATE_TEST_SUITE_P(Guides, ProfileSurfaceDerivedDerivatives, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "circle" : "straight");
                         });

// The iso-curve of constant u is the evaluated section, at the station too.
TEST(ProfileSurfaceDerived, IsoCurvesFollowEvaluation) {
    const std::vector<Case> cases = Cases();
    kam_test::ForEachCase(int(cases.size()), [&](int n) {
        const Case& c = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
        const KAM_ProfileSurface_ptr s = Tracked(c);
        const KAM_Interval du = s->Domain(0);
        for (double share : {0.0, 0.29, 0.64}) {
            const double u = du.Min() + share * du.Length();
            KAM_Curve3d_ptr iso;
            ASSERT_TRUE(static_cast<const KAM_Surface&>(*s).IsoCurve(0, u, iso));
            for (int j = 0; j <= 10; ++j) EXPECT_LE(Length(iso->PointAt(j / 10.0, 0) - PointOn(*s, u, j / 10.0)), 1e-9);
        }
        const KAM_NurbsCurve3d_ptr atStation = s->IsoCurve(KAM_UNSET_VALUE, 0);
        ASSERT_TRUE(atStation);
        EXPECT_LE(Length(atStation->PointAt(0.5, 0) - PointOn(*s, du.Min(), 0.5)), 1e-9);
    });
}

// Without a guide, without reference surfaces, with a guide the slid profile never meets, or with
// the scaling modes' tracked point unset: the evaluation and the iso-curves fail, promptly. A frame
// whose origin is over no reference surface has no derived rail.
TEST(ProfileSurfaceDerived, BadInput) {
    struct Bad {
        const char* name;
        int mode;
        bool guide, references, tracking;
        double height;
    };
    const Bad cases[] = {
        {"no guide", KAM_ProfileSurface::kSlideAlongRail, false, true, true, 0.5},
        {"no guide, contact", KAM_ProfileSurface::kSlideContactAlongRail, false, true, true, 0.5},
        {"no reference surface", KAM_ProfileSurface::kSlideAboutFixedDirection, true, false, true, 0.5},
        {"no reference surface, contact", KAM_ProfileSurface::kSlideContactAboutFixedDirection, true, false, true, 0.5},
        {"guide above the bump", KAM_ProfileSurface::kSlideAlongRail, true, true, true, 5.0},
        {"guide above the line", KAM_ProfileSurface::kSlidePointAlongRail, true, true, true, 5.0},
        {"no tracked point", KAM_ProfileSurface::kSlidePointAboutFixedDirection, true, true, false, 0.5}};
    // Each case builds its own surface, on worker threads.
    kam_test::ForEachCase(int(std::size(cases)), [&](int n) {
        const Bad& c = cases[n];
        SCOPED_TRACE(c.name);
        const KAM_Curve3d_ptr rail = StraightRail();
        KAM_ProfileSurface s;
        s.SetRail(rail);
        s.AddProfile(Bump(*rail), 0.0);
        if (c.references) {
            KAM_ObjectArray<KAM_Surface_ptr> references;
            references.Append(Ground());
            s.SetReferenceSurfaces(references);
        }
        if (c.guide) s.SetGuide(StraightGuide(c.height));
        if (c.tracking) s.SetTrackingParameter(0.9);
        s.SetFrameMode(c.mode);
        double values[9];
        EXPECT_FALSE(s.Evaluate(0.5, 0.5, values, 1, 0, 0));
        EXPECT_FALSE(s.IsoCurve(0.5, 0));
        KAM_Xform placement;
        EXPECT_FALSE(s.TrackGuideAt(0.5, s.FrameAt(0.5, 0), placement, nullptr, nullptr));
        if (!c.references) {
            KAM_Curve3d_ptr derived;
            EXPECT_FALSE(s.BuildDerivedRail(s.FrameAt(0.5, 0), derived));
        }
    });
    const Case c{"straight", false, KAM_ProfileSurface::kSlideAlongRail};
    const KAM_ProfileSurface_ptr s = Tracked(c);
    KAM_Frame away = s->FrameAt(0.5, 0);
    away.origin = KAM_Point3d(10, 0, 0);
    KAM_Curve3d_ptr rail;
    EXPECT_FALSE(s->BuildDerivedRail(away, rail));
    EXPECT_FALSE(rail);
    KAM_ProfileSurface_ptr derived;
    EXPECT_FALSE(s->CreateDerivedProfileSurface(away, derived));
    EXPECT_FALSE(derived);
}

// On a curved reference surface the derived surface changes shape as the rail point moves, not only
// position: the scaled tracked point still lies on the guide, the contact is still a nearest
// approach, and Su still matches differences.
TEST(ProfileSurfaceDerived, CurvedReferenceSurface) {
    const KAM_Surface_ptr patch(query_geometry::MakeSurface(2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, [](int i, int j) {
        return KAM_Point3d(-4.0 + 4.0 * i, -2.0 + 2.0 * j, 0.8 * ((i == 1) + (j == 1)) - 0.5 * (i * j));
    }));
    KAM_NurbsCurve3d_ptr onPatch;
    ASSERT_TRUE(patch->IsoCurveAsNurbs(0, 0.45, onPatch));
    const KAM_Point3d o = onPatch->PointAt(0, 0);
    for (int mode : {KAM_ProfileSurface::kSlideContactAlongRail, KAM_ProfileSurface::kSlidePointAlongRail}) {
        SCOPED_TRACE(mode);
        KAM_ProfileSurface s;
        s.SetRail(KAM_Curve3d_ptr(onPatch));
        s.AddProfile(KAM_Curve3d_ptr(MakeCurve3d(
                         2, {0, 0, 1, 1},
                         {o + KAM_Point3d(-0.5, 0, 0.1), o + KAM_Point3d(0, 0, 1.4), o + KAM_Point3d(0.5, 0, 0.1)})),
                     0.0);
        KAM_ObjectArray<KAM_Surface_ptr> references;
        references.Append(patch);
        s.SetReferenceSurfaces(references);
        std::vector<KAM_Point3d> p;
        for (int i = 0; i < 7; ++i)
            p.push_back({1.2 + 0.25 * std::sin(1.7 * i), -2.2 + 4.4 * i / 6.0, 0.9 * (1 + mode % 2)});
        const KAM_Curve3d_ptr guide(MakeCurve3d(3, {0, 0, 0, 1, 2, 3, 4, 4, 4}, p));
        s.SetGuide(guide);
        s.SetTrackingParameter(0.9);
        s.SetFrameMode(mode);
        for (double u : {0.2, 0.5, 0.7}) {
            double at[9];
            KAM_Xform placement;
            if (Contact(mode)) {
                int index;
                KAM_Point2d pairs[2];
                ASSERT_TRUE(s.TrackGuideContactAt(u, s.FrameAt(u, 0), placement, &index, pairs));
                ASSERT_TRUE(s.Evaluate(u, pairs[1].x, at, 1, 0, 0));
                KAM_Point3d g, dg;
                ASSERT_TRUE(guide->Ev1Der(pairs[0].x, g, dg, 0));
                const KAM_Point3d gap = g - At(at);
                EXPECT_NEAR(Length(gap), pairs[1].y, 1e-9);
                EXPECT_LE(std::fabs(DotProduct3d(gap, dg)), 1e-8 * Length(dg) * Length(gap));
                EXPECT_LE(std::fabs(DotProduct3d(gap, At(at + 6))), 1e-8 * Length(At(at + 6)) * Length(gap));
            } else {
                double t;
                KAM_Point2d uv;
                ASSERT_TRUE(s.TrackGuideAt(u, s.FrameAt(u, 0), placement, &t, &uv));
                EXPECT_LE(Length(PointOn(s, u, 0.9) - guide->PointAt(t, 0)), 1e-8);
            }
            const double v = 0.35, h = 1e-4;
            ASSERT_TRUE(s.Evaluate(u, v, at, 1, 0, 0));
            const KAM_Point3d fu = (PointOn(s, u + h, v) - PointOn(s, u - h, v)) * (0.5 / h);
            EXPECT_LE(Length(fu - At(at + 3)), 1e-6 * (1 + Length(fu))) << u;
        }
    }
}

// Seeded random rail parameters, between and on the rail samples, near the ends included: every
// meeting lies on the guide and every contact is a nearest approach.
// An entry per guide: the straight one's cases, then the circle's.
class ProfileSurfaceDerivedSeeded : public ::testing::TestWithParam<bool> {};

TEST_P(ProfileSurfaceDerivedSeeded, ParametersStayOnTheGuide) {
    std::mt19937 random(2117);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    const std::vector<Case> cases = Cases();
    const bool circle = GetParam();
    // Forty shares a case, drawn in the table's order (every case's, whichever guide this entry's).
    constexpr int kShares = 40;
    std::vector<std::vector<double>> shares(cases.size());
    for (std::vector<double>& of : shares)
        for (int i = 0; i < kShares; ++i) of.push_back(share(random));
    // Each case's surface is built once, on worker threads; then every (case, share) pair runs on
    // worker threads against its case's surface, which several threads may evaluate at once.
    std::vector<KAM_ProfileSurface_ptr> surfaces(cases.size());
    std::vector<int> own;
    for (size_t n = 0; n < cases.size(); ++n)
        if (cases[n].circle == circle) own.push_back(int(n));
    kam_test::ForEachCase(int(own.size()), [&](int k) {
        const size_t n = size_t(own[size_t(k)]);
        surfaces[n] = Tracked(cases[n]);
    });
    // Every share with KAM_TEST_LONG=1; otherwise shares 0 to 19 of each case (seed 2117), three of
    // them on rail samples.
    const int measured = kam_test::LongRun() ? kShares : 20;
    std::vector<char> failed(cases.size() * kShares, 0);
    kam_test::ForEachCase(int(own.size()) * measured, [&](int run) {
        const int n = own[size_t(run / measured)], i = run % measured, job = n * kShares + i;
        const Case& c = cases[size_t(n)];
        SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
        const KAM_ProfileSurface_ptr& s = surfaces[size_t(n)];
        const KAM_Curve3d_ptr guide =
            c.circle ? CircleGuide(Contact(c.mode) ? 1.6 : 0.5) : StraightGuide(Contact(c.mode) ? 1.6 : 0.5);
        const KAM_Interval du = s->Domain(0);
        const KAM_Array<double>& samples = s->RailSampleParameters();
        double u = du.Min() + du.Length() * shares[size_t(n)][size_t(i)];
        if (i % 8 == 0) u = samples[(i / 8) % samples.GetCount()];
        const KAM_Frame frame = s->FrameAt(u, 0);
        KAM_Xform placement;
        if (Contact(c.mode)) {
            int index;
            KAM_Point2d pairs[2];
            if (!s->TrackGuideContactAt(u, frame, placement, &index, pairs)) {
                failed[size_t(job)] = 1;
                return;
            }
            double at[9];
            ASSERT_TRUE(s->Evaluate(u, pairs[1].x, at, 1, 0, 0));
            KAM_Point3d g, dg;
            ASSERT_TRUE(guide->Ev1Der(pairs[0].x, g, dg, 0));
            const KAM_Point3d gap = g - At(at);
            EXPECT_LE(std::fabs(DotProduct3d(gap, dg)), 1e-8 * Length(dg) * Length(gap)) << u;
            EXPECT_LE(std::fabs(DotProduct3d(gap, frame.xAxis)), 1e-8 * Length(gap)) << u;
        } else {
            double t;
            KAM_Point2d uv;
            if (!s->TrackGuideAt(u, frame, placement, &t, &uv)) {
                failed[size_t(job)] = 1;
                return;
            }
            EXPECT_LE(Length(PointOn(*s, u, Scales(c.mode) ? 0.9 : uv.y) - guide->PointAt(t, 0)), 1e-8) << u;
        }
    });
    for (const int k : own) {
        const size_t n = size_t(k);
        SCOPED_TRACE(testing::Message() << cases[n].name << " mode " << cases[n].mode);
        int failures = 0;
        for (int i = 0; i < kShares; ++i) failures += failed[n * kShares + size_t(i)];
        EXPECT_EQ(failures, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Guides, ProfileSurfaceDerivedSeeded, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "circle" : "straight");
                         });

// Evaluations share the derived surface of a frame; an edit that keeps the frames (the tracked
// point, the guide scaling) drops them: the edited surface answers as one built with the new
// setting from the start, bit for bit.
TEST(ProfileSurfaceDerived, EditsDropTheSharedDerivedSurfaces) {
    for (const bool circle : {false, true}) {
        SCOPED_TRACE(circle);
        const Case c{"scaling", circle, KAM_ProfileSurface::kSlidePointAlongRail};
        const KAM_ProfileSurface_ptr edited = Tracked(c), fresh = Tracked(c, 2);
        fresh->SetTrackingParameter(0.6);
        // At the first rail samples, whose meetings the edit solves again first, and between them.
        const KAM_Interval du = edited->Domain(0), dv = edited->Domain(1);
        std::vector<double> us;
        const KAM_Array<double>& samples = edited->RailSampleParameters();
        for (int i = 0; i < samples.GetCount() && us.size() < 3; ++i)
            if (du.Includes(samples[i])) us.push_back(samples[i]);
        for (int i = 0; i <= 2; ++i) us.push_back(du.ParameterAt(0.05 + 0.45 * i));
        auto grid = [&](const KAM_ProfileSurface& s) {
            std::vector<double> out;
            for (const double u : us)
                for (int j = 0; j <= 3; ++j) {
                    double p[9] = {};
                    const bool ok = s.Evaluate(u, dv.ParameterAt(j / 3.0), p, 1, 0, 0);
                    out.push_back(ok);
                    out.insert(out.end(), p, p + 9);
                }
            return out;
        };
        const std::vector<double> before = grid(*edited);
        edited->SetTrackingParameter(0.6);
        edited->SetGuideScaling(2);
        const std::vector<double> after = grid(*edited), expected = grid(*fresh);
        EXPECT_NE(before, after);
        EXPECT_EQ(after, expected);
    }
}
