// Curves on surfaces and surface proxies: the surface composed with the parameter curve, derivatives against differences,
// a space curve taking over through its parameter map, deep copies, edits and archive round trips.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_surface_proxy.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

// A rational bicubic surface on [0, 2] x [0, 2] with one interior knot each way.
std::unique_ptr<ON_NurbsSurface> Surface(std::mt19937& rng) {
    auto s = std::make_unique<ON_NurbsSurface>(3, true, 4, 4, 5, 5);
    EXPECT_TRUE(s->MakeClampedUniformKnotVector(0, 1.0));
    EXPECT_TRUE(s->MakeClampedUniformKnotVector(1, 1.0));
    std::uniform_real_distribution<double> coord(-1.0, 1.0), weight(0.5, 2.0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const double z = coord(rng);
            const double w = weight(rng);
            EXPECT_TRUE(s->SetCV(i, j, ON_4dPoint(i * w, j * w, z * w, w)));
        }
    return s;
}

// A cubic parameter curve inside the surface's domain.
std::unique_ptr<ON_NurbsCurve> ParameterCurve(std::mt19937& rng) {
    auto c = std::make_unique<ON_NurbsCurve>(on_test::RandomCurve(rng, 2, false, 4, {1}));
    for (int i = 0; i < c->CVCount(); ++i) {
        ON_3dPoint p;
        EXPECT_TRUE(c->GetCV(i, p));
        EXPECT_TRUE(c->SetCV(i, ON_3dPoint(1.0 + 0.9 * p.x, 1.0 + 0.9 * p.y, 0.0)));
    }
    return c;
}

ON_CurveOnSurface Make(std::mt19937& rng, bool with_space_curve) {
    std::unique_ptr<ON_NurbsCurve> c2 = ParameterCurve(rng);
    std::unique_ptr<ON_NurbsSurface> s = Surface(rng);
    ON_Curve* c3 = nullptr;
    if (with_space_curve) {
        // A space curve of its own parameterisation: the surface's iso-curve, on [10, 13].
        ON_Curve* iso = s->IsoCurve(1, 0.7);
        EXPECT_NE(iso, nullptr);
        if (iso) {
            EXPECT_TRUE(iso->SetDomain(10.0, 13.0));
        }
        c3 = iso;
    }
    return ON_CurveOnSurface(c2.release(), c3, s.release());
}

void ExpectDerivativesMatchDifferences(const ON_Curve& c) {
    const double h = 1e-5;
    const ON_Interval d = c.Domain();
    for (int n = 1; n < 40; ++n) {
        const double t = d.ParameterAt(n / 40.0);
        double v[9], a[9], b[9];
        ASSERT_TRUE(c.Evaluate(t, 2, 3, v));
        ASSERT_TRUE(c.Evaluate(t - h, 2, 3, a));
        ASSERT_TRUE(c.Evaluate(t + h, 2, 3, b));
        for (int k = 1; k <= 2; ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(v[3 * k + j], (b[3 * (k - 1) + j] - a[3 * (k - 1) + j]) / (2 * h),
                            1e-4 * (1 + std::fabs(v[3 * k + j])))
                    << t << " " << k;
    }
}

TEST(OnCurveOnSurface, ComposesTheSurfaceWithTheParameterCurve) {
    std::mt19937 rng(21);
    const ON_CurveOnSurface cos = Make(rng, false);
    ASSERT_TRUE(cos.IsValid());
    EXPECT_EQ(cos.Domain(), cos.m_c2->Domain());
    for (int n = 0; n <= 100; ++n) {
        const double t = cos.Domain().ParameterAt(n / 100.0);
        ON_3dPoint uv, p, q;
        ASSERT_TRUE(cos.m_c2->EvPoint(t, uv));
        ASSERT_TRUE(cos.m_s->EvPoint(uv.x, uv.y, q));
        ASSERT_TRUE(cos.EvPoint(t, p));
        EXPECT_EQ(p, q);
    }
    ExpectDerivativesMatchDifferences(cos);
    double v[12];
    EXPECT_FALSE(cos.Evaluate(cos.Domain().Mid(), 3, 3, v));   // beyond what the composition gives
    EXPECT_EQ(cos.HasNurbForm(), 0);
    ON_NurbsCurve nurbs;
    EXPECT_EQ(cos.GetNurbForm(nurbs), 0);
    ON_BoundingBox box = cos.BoundingBox();
    for (int n = 0; n <= 20; ++n) EXPECT_TRUE(box.IsPointIn(cos.PointAt(cos.Domain().ParameterAt(n / 20.0))));
}

TEST(OnCurveOnSurface, SpaceCurveTakesOverThroughItsParameterMap) {
    std::mt19937 rng(22);
    const ON_CurveOnSurface cos = Make(rng, true);
    ASSERT_TRUE(cos.IsValid());
    const ON_Interval d = cos.Domain();
    for (int n = 0; n <= 100; ++n) {
        const double t = d.ParameterAt(n / 100.0);
        const ON_3dPoint p = cos.PointAt(t);
        const ON_3dPoint q = cos.m_c3->PointAt(ON_Interval(10.0, 13.0).ParameterAt(n / 100.0));
        EXPECT_LT(p.DistanceTo(q), 1e-12);
    }
    ExpectDerivativesMatchDifferences(cos);
    ON_NurbsCurve nurbs;
    ASSERT_NE(cos.GetNurbForm(nurbs), 0);
    EXPECT_EQ(nurbs.Domain(), d);
    EXPECT_LT(on_test::MaxDistance(nurbs, cos, 200), 1e-12 * on_test::BoxSize(cos));
}

TEST(OnCurveOnSurface, CopiesEditsAndValidity) {
    std::mt19937 rng(23);
    for (bool with_space_curve : {false, true}) {
        SCOPED_TRACE(with_space_curve);
        const ON_CurveOnSurface cos = Make(rng, with_space_curve);
        const double size = on_test::BoxSize(*cos.m_s);
        ON_CurveOnSurface copy = cos;
        EXPECT_NE(copy.m_c2, cos.m_c2);
        EXPECT_NE(copy.m_s, cos.m_s);
        EXPECT_EQ(on_test::MaxDistance(copy, cos, 100), 0.0);

        const ON_Interval d = cos.Domain();
        const ON_Interval keep(d.ParameterAt(0.2), d.ParameterAt(0.7));
        ON_CurveOnSurface part = cos;
        ASSERT_TRUE(part.Trim(keep));
        EXPECT_EQ(part.Domain(), keep);
        EXPECT_LE(on_test::MaxDistance(part, cos, 200, &keep), 1e-12 * size);

        ON_CurveOnSurface reversed = cos;
        ASSERT_TRUE(reversed.Reverse());
        for (int n = 0; n <= 50; ++n) {
            const double t = d.ParameterAt(n / 50.0);
            EXPECT_LT(reversed.PointAt(-t).DistanceTo(cos.PointAt(t)), 1e-12 * size);
        }

        ON_CurveOnSurface moved = cos;
        ASSERT_TRUE(moved.Translate(ON_3dVector(1, 2, 3)));
        const ON_3dPoint p = cos.PointAt(d.Mid());
        EXPECT_LT(moved.PointAt(d.Mid()).DistanceTo(ON_3dPoint(p.x + 1, p.y + 2, p.z + 3)), 1e-12 * size);
    }
    ON_CurveOnSurface bad = Make(rng, false);
    ASSERT_TRUE(bad.m_c2->ChangeDimension(3));
    EXPECT_FALSE(bad.IsValid());
    EXPECT_FALSE(ON_CurveOnSurface().IsValid());
    ON_3dPoint p;
    EXPECT_FALSE(ON_CurveOnSurface().EvPoint(0.0, p));
}

std::vector<unsigned char> Written(const ON_Object& object) {
    ON_MemoryArchive ar(ON::write3dm);
    EXPECT_TRUE(ar.WriteObject(object));
    return ar.Bytes();
}

TEST(OnCurveOnSurface, ArchiveRoundTripsAndTruncationsFail) {
    std::mt19937 rng(24);
    for (bool with_space_curve : {false, true}) {
        SCOPED_TRACE(with_space_curve);
        const ON_CurveOnSurface cos = Make(rng, with_space_curve);
        const std::vector<unsigned char> bytes = Written(cos);
        ON_MemoryArchive in(bytes.data(), bytes.size());
        ON_Object* read = nullptr;
        ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned(read);
        const ON_CurveOnSurface* back = ON_CurveOnSurface::Cast(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_c3 != nullptr, with_space_curve);
        EXPECT_EQ(Written(*back), bytes);
        EXPECT_EQ(on_test::MaxDistance(*back, cos, 100), 0.0);
        for (size_t n = 0; n < bytes.size(); ++n) {
            ON_MemoryArchive cut(bytes.data(), n);
            ON_Object* none = nullptr;
            EXPECT_EQ(cut.ReadObject(&none), ON_BinaryArchive::kReadFailed) << n;
            EXPECT_EQ(none, nullptr) << n;
        }
    }
}

// A view through proxies of borrowed parts, as brep trims and faces are shown, agrees with the parts
// themselves; the view owns only its proxies.
TEST(OnSurfaceProxy, ShowsTheSurfaceAndServesAsAViewPart) {
    std::mt19937 rng(25);
    const std::unique_ptr<ON_NurbsSurface> surface = Surface(rng);
    const std::unique_ptr<ON_NurbsCurve> trim = ParameterCurve(rng);
    ON_SurfaceProxy proxy(surface.get());
    EXPECT_EQ(proxy.ProxySurface(), surface.get());
    ASSERT_TRUE(proxy.IsValid());
    EXPECT_EQ(proxy.Domain(0), surface->Domain(0));
    EXPECT_EQ(proxy.SpanCount(1), surface->SpanCount(1));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int n = 0; n < 200; ++n) {
        const double s = surface->Domain(0).ParameterAt(unit(rng));
        const double t = n % 10 == 0 ? 1.0 : surface->Domain(1).ParameterAt(unit(rng));   // a knot now and then
        const int quadrant = n % 5;
        double a[18], b[18];
        ASSERT_TRUE(proxy.Evaluate(s, t, 2, 3, a, quadrant));
        ASSERT_TRUE(surface->Evaluate(s, t, 2, 3, b, quadrant));
        for (int k = 0; k < 18; ++k) EXPECT_EQ(a[k], b[k]);
    }
    ON_NurbsSurface form;
    ASSERT_NE(proxy.GetNurbForm(form), 0);
    EXPECT_EQ(form.CVCount(0), surface->CVCount(0));
    EXPECT_FALSE(proxy.Transform(ON_Xform::Translation(ON_3dVector(1, 0, 0))));
    ON_SurfaceProxy empty;
    double v[3];
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.Evaluate(0.5, 0.5, 0, 3, v));
    proxy.SetProxySurface(&proxy);
    EXPECT_EQ(proxy.ProxySurface(), nullptr);
    proxy.SetProxySurface(surface.get());

    ON_CurveOnSurface view(new ON_CurveProxy(trim.get()), nullptr, new ON_SurfaceProxy(surface.get()));
    ON_CurveOnSurface direct(trim->Duplicate(), nullptr, surface->Duplicate());
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(on_test::MaxDistance(view, direct, 200), 0.0);
}

}  // namespace
