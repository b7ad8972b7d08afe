// Iso kinds of parameter-plane curves on a surface over [1, 3] x [-2, 5].
#include <gtest/gtest.h>

#include <memory>

#include "platform/opennurbs/on_nurbs_surface.h"
#include "tests/platform/opennurbs/on_test_curves.h"

namespace {

ON_NurbsSurface Patch() {
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_TRUE(s.SetCV(i, j, ON_3dPoint(i, j, 0.1 * i * j)));
    EXPECT_TRUE(s.SetKnot(0, 0, 1.0) && s.SetKnot(0, 1, 3.0));
    EXPECT_TRUE(s.SetKnot(1, 0, -2.0) && s.SetKnot(1, 1, 5.0));
    return s;
}

ON_LineCurve Segment(double x0, double y0, double x1, double y1) {
    ON_LineCurve c(ON_3dPoint(x0, y0, 0), ON_3dPoint(x1, y1, 0));
    EXPECT_TRUE(c.ChangeDimension(2));
    return c;
}

TEST(OnSurfaceIso, KindsOfCurvesInTheParameterPlane) {
    const ON_NurbsSurface s = Patch();
    ASSERT_TRUE(s.IsValid());
    ON_3dPointArray corner;
    corner.Append(ON_3dPoint(1, 5, 0));
    corner.Append(ON_3dPoint(1, -2, 0));
    corner.Append(ON_3dPoint(3, -2, 0));
    const ON_PolylineCurve ell(corner);  // down the west side, then along the south side
    struct Case {
        const char* name;
        std::unique_ptr<ON_Curve> curve;
        ON_Surface::ISO kind;
    };
    std::vector<Case> cases;
    auto add = [&cases](const char* name, const ON_Curve& c, ON_Surface::ISO kind) {
        cases.push_back({name, std::unique_ptr<ON_Curve>(c.DuplicateCurve()), kind});
    };
    add("west side", Segment(1, -2, 1, 5), ON_Surface::W_iso);
    add("east side, downwards", Segment(3, 5, 3, -2), ON_Surface::E_iso);
    add("south side", Segment(1, -2, 3, -2), ON_Surface::S_iso);
    add("north side", Segment(3, 5, 1, 5), ON_Surface::N_iso);
    add("constant x inside", Segment(2, 0, 2, 4), ON_Surface::x_iso);
    add("constant y inside", Segment(1.5, 0.5, 2.5, 0.5), ON_Surface::y_iso);
    add("west side within rounding", Segment(1 + 1e-12, -2, 1 + 1e-12, 5), ON_Surface::W_iso);
    add("near the west side, off it", Segment(1 + 1e-6, -2, 1 + 1e-6, 5), ON_Surface::x_iso);
    add("a fitted side that wanders", Segment(1, -2, 1 + 1e-6, 5), ON_Surface::not_iso);
    add("diagonal", Segment(1, -2, 3, 5), ON_Surface::not_iso);
    add("a point", Segment(2, 1, 2, 1), ON_Surface::not_iso);
    add("two sides", ell, ON_Surface::not_iso);
    // A curve in space keeps its iso kind by x and y alone.
    add("constant x with z", ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(2, 3, 7)), ON_Surface::x_iso);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.IsIsoparametric(*c.curve), c.kind);
        EXPECT_EQ(s.IsIsoparametric(c.curve->BoundingBox()), c.curve->IsValid() ? c.kind : ON_Surface::not_iso);
    }
    // Parts of one curve by sub-domain.
    const ON_Interval d = ell.Domain();
    const ON_Interval first(d[0], d.Mid()), second(d.Mid(), d[1]), bad(d.Mid(), d[0]);
    EXPECT_EQ(s.IsIsoparametric(ell, &first), ON_Surface::W_iso);
    EXPECT_EQ(s.IsIsoparametric(ell, &second), ON_Surface::S_iso);
    EXPECT_EQ(s.IsIsoparametric(ell, &bad), ON_Surface::not_iso);
    EXPECT_EQ(s.IsIsoparametric(ON_BoundingBox()), ON_Surface::not_iso);
}

}  // namespace
