// Extrusions: a profile swept along a line, its exact NURBS form, class casts and archive round trips.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"

namespace {

ON_Extrusion Make() {
    ON_Extrusion e;
    // The arc's rational NURBS form, whose parameters are its own.
    const ON_ArcCurve arc(ON_Arc(ON_Circle(ON_Plane(), 1.5), ON_Interval(0.2, 2.9)));
    ON_NurbsCurve profile;
    EXPECT_NE(arc.GetNurbForm(profile), 0);
    EXPECT_TRUE(e.Create(profile, ON_Line(ON_3dPoint(1, 2, 3), ON_3dPoint(1.5, 2, 7))));
    return e;
}

TEST(OnExtrusion, SweepsTheProfileAndHasAnExactNurbsForm) {
    const ON_Extrusion e = Make();
    ASSERT_TRUE(e.IsValid());
    const ON_Surface* as_surface = &e;
    EXPECT_EQ(ON_Extrusion::Cast(as_surface), &e);
    EXPECT_TRUE(e.IsKindOf("ON_Surface"));
    const ON_Interval ds = e.Domain(0), dt = e.Domain(1);
    const ON_3dVector path(0.5, 0, 4);
    std::unique_ptr<ON_NurbsSurface> nurbs(e.NurbsSurface());
    ASSERT_NE(nurbs, nullptr);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 10; ++j) {
            const double s = ds.ParameterAt(i / 20.0), t = dt.ParameterAt(j / 10.0);
            ON_3dPoint p, q;
            ASSERT_TRUE(e.EvPoint(s, t, p));
            const ON_3dPoint base = e.Profile()->PointAt(s);
            const double f = j / 10.0;
            EXPECT_LT(p.DistanceTo(ON_3dPoint(base.x + f * path.x, base.y + f * path.y, base.z + f * path.z)), 1e-12);
            double ns = 0, nt = 0;
            ASSERT_TRUE(e.GetNurbFormParameterFromSurfaceParameter(s, t, &ns, &nt));
            ASSERT_TRUE(nurbs->EvPoint(ns, nt, q));
            EXPECT_LT(p.DistanceTo(q), 1e-12);
        }
    ON_Extrusion bad;
    EXPECT_FALSE(bad.Create(ON_NurbsCurve(), ON_Line(ON_3dPoint(0, 0, 0), ON_3dPoint(0, 0, 1))));
    EXPECT_FALSE(bad.Create(*e.Profile(), ON_Line(ON_3dPoint(1, 1, 1), ON_3dPoint(1, 1, 1))));
    EXPECT_FALSE(bad.IsValid());
}

TEST(OnExtrusion, ArchiveRoundTripsAndTruncationsFail) {
    const ON_Extrusion e = Make();
    ON_MemoryArchive out(ON::write3dm);
    ASSERT_TRUE(out.WriteObject(e));
    const std::vector<unsigned char> bytes = out.Bytes();
    ON_MemoryArchive in(bytes.data(), bytes.size());
    ON_Object* read = nullptr;
    ASSERT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadObject);
    std::unique_ptr<ON_Object> owned(read);
    const ON_Extrusion* back = ON_Extrusion::Cast(read);
    ASSERT_NE(back, nullptr);
    ON_MemoryArchive again(ON::write3dm);
    ASSERT_TRUE(again.WriteObject(*back));
    EXPECT_EQ(again.Bytes(), bytes);
    ON_3dPoint p, q;
    ASSERT_TRUE(e.EvPoint(1.0, 0.5, p));
    ASSERT_TRUE(back->EvPoint(1.0, 0.5, q));
    EXPECT_EQ(p, q);
    for (size_t n = 0; n < bytes.size(); ++n) {
        ON_MemoryArchive cut(bytes.data(), n);
        ON_Object* none = nullptr;
        EXPECT_EQ(cut.ReadObject(&none), ON_BinaryArchive::kReadFailed) << n;
        EXPECT_EQ(none, nullptr) << n;
    }
    // A sum surface whose path is not a line does not read as an extrusion.
    ON_SumSurface sum;
    ASSERT_TRUE(sum.Create(*e.Profile(), *e.Profile()));
    ON_MemoryArchive payload(ON::write3dm);
    ASSERT_TRUE(sum.Write(payload));
    ON_MemoryArchive back_in(payload.Bytes().data(), payload.Bytes().size());
    ON_Extrusion other;
    EXPECT_FALSE(other.Read(back_in));
}

}  // namespace
