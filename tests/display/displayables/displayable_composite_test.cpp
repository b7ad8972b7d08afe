// The composite displayable: which children it takes, its box, drawing order, class filters for
// visibility and masks, removal and clones.
#include <gtest/gtest.h>

#include "display/displayables/displayable_composite.h"
#include "platform/opennurbs/on_brep.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/recording_display_context.h"

namespace {

using display_fixtures::Polyline;

KAM_DisplayablePrimitive_ptr Point(double x, double y, double z) {
    return KAM_DisplayablePrimitive_ptr::Adopt(
        new KAM_DisplayablePoint({x, y, z}, KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterPoint)));
}
KAM_DisplayablePrimitive_ptr Line(const ON_3dPoint& a, const ON_3dPoint& b) {
    return KAM_DisplayablePrimitive_ptr::Adopt(
        new KAM_DisplayableLine(a, b, KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterLine)));
}
KAM_DisplayablePrimitive_ptr Curve(int spans) {
    return KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayableCurve(
        *display_fixtures::Cubic(spans), KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterCurve)));
}

ON_BoundingBox BoxOf(std::initializer_list<ON_3dPoint> points) {
    ON_BoundingBox box;
    for (const ON_3dPoint& p : points) box.Union(p);
    return box;
}

std::vector<const KAM_Displayable*> Drawn(const KAM_Displayable& d) {
    RecordingDisplayContext context;
    d.Draw(context);
    std::vector<const KAM_Displayable*> out;
    for (const auto& call : context.calls) out.push_back(call.displayable);
    return out;
}

TEST(DisplayableComposite, EmptyCompositeIsValidAndDrawsNothing) {
    KAM_DisplayableComposite c;
    EXPECT_TRUE(c.IsValid());
    EXPECT_EQ(c.GetChildCount(), 0);
    EXPECT_TRUE(Drawn(c).empty());
    EXPECT_FALSE(c.GetBoundingBox().IsValid());
    EXPECT_TRUE(c.RemoveChildrenOfKind(nullptr));
    EXPECT_TRUE(c.RemoveChildrenOfKind("KAM_DisplayablePoint"));
    EXPECT_FALSE(c.SetChildrenVisible(false, nullptr));
    EXPECT_FALSE(c.RemoveChild(nullptr));
}

TEST(DisplayableComposite, AddRefusesEmptyAndInvalidChildren) {
    KAM_DisplayableComposite c;
    ASSERT_TRUE(c.AddChild(Point(1, 1, 1)));
    const ON_BoundingBox before = c.GetBoundingBox();
    const auto invalid = KAM_DisplayablePrimitive_ptr::Adopt(new KAM_DisplayablePolyline(
        Polyline({{5, 5, 5}, {5, 5, 5}}), KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterPolyline)));
    EXPECT_FALSE(c.AddChild(KAM_DisplayablePrimitive_ptr()));
    EXPECT_FALSE(c.AddChild(invalid));
    EXPECT_FALSE(c.AddChildClone(*invalid));
    EXPECT_EQ(c.AddChildren({Point(2, 0, 0), KAM_DisplayablePrimitive_ptr(), invalid, Point(0, 3, 0)}), 2);
    EXPECT_EQ(c.GetChildCount(), 3);
    EXPECT_EQ(before, BoxOf({{1, 1, 1}}));
    EXPECT_EQ(c.GetBoundingBox(), BoxOf({{1, 1, 1}, {2, 0, 0}, {0, 3, 0}}));
}

TEST(DisplayableComposite, SamePrimitiveTwiceIsTwoEntriesAndRemoveTakesTheFirst) {
    KAM_DisplayableComposite c;
    const auto p = Point(0, 0, 0), q = Point(1, 0, 0);
    ASSERT_TRUE(c.AddChild(p));
    ASSERT_TRUE(c.AddChild(q));
    ASSERT_TRUE(c.AddChild(p));
    EXPECT_EQ(p->RefCount(), 3);
    EXPECT_EQ(Drawn(c), (std::vector<const KAM_Displayable*>{p.Get(), q.Get(), p.Get()}));
    EXPECT_TRUE(c.RemoveChild(p.Get()));
    EXPECT_EQ(Drawn(c), (std::vector<const KAM_Displayable*>{q.Get(), p.Get()}));
    // Anything that is no primitive counts as none, which finds no empty entry here.
    KAM_DisplayableComposite other;
    EXPECT_FALSE(c.RemoveChild(&other));
    EXPECT_FALSE(c.RemoveChild(Point(0, 0, 0).Get()));
    EXPECT_EQ(c.GetChildCount(), 2);
    // The box is not recomputed by a removal.
    EXPECT_EQ(c.GetBoundingBox(), BoxOf({{0, 0, 0}, {1, 0, 0}}));
}

TEST(DisplayableComposite, RemoveChildrenOfKindKeepsTheRestAndItsBox) {
    KAM_DisplayableComposite c;
    const auto point = Point(4, 5, 6);
    ASSERT_TRUE(c.AddChild(Line({0, 0, 0}, {1, 1, 1})));
    ASSERT_TRUE(c.AddChild(point));
    ASSERT_TRUE(c.AddChild(Line({-3, 0, 0}, {0, 9, 0})));
    EXPECT_TRUE(c.RemoveChildrenOfKind("KAM_DisplayableLine"));
    ASSERT_EQ(c.GetChildCount(), 1);
    EXPECT_EQ(c.GetChild(0).Get(), point.Get());
    EXPECT_EQ(c.GetBoundingBox(), BoxOf({{4, 5, 6}}));
    EXPECT_TRUE(c.RemoveChildrenOfKind(nullptr));
    EXPECT_EQ(c.GetChildCount(), 0);
    EXPECT_FALSE(c.GetBoundingBox().IsValid());
    EXPECT_EQ(point->RefCount(), 1);
}

TEST(DisplayableComposite, ClassFiltersReachSubclassesAndSkipOthers) {
    KAM_DisplayableComposite c;
    ON_Brep brep;
    const auto curve = display_fixtures::Cubic(2);
    const int c3 = brep.AddEdgeCurve(curve->DuplicateCurve());
    const int v0 = brep.NewVertex(curve->PointAtStart(), 1e-6).m_vertex_index;
    const int v1 = brep.NewVertex(curve->PointAtEnd(), 1e-6).m_vertex_index;
    const auto edge = KAM_DisplayablePrimitive_ptr::Adopt(
        new KAM_DisplayableBrepEdge(brep.NewEdge(brep.m_V[v0], brep.m_V[v1], c3, nullptr, 1e-6),
                                    KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterBrepEdge)));
    const auto plain = Curve(3), point = Point(0, 0, 0);
    ASSERT_TRUE(c.AddChild(edge));
    ASSERT_TRUE(c.AddChild(plain));
    ASSERT_TRUE(c.AddChild(point));

    EXPECT_TRUE(c.SetChildrenVisible(false, "KAM_DisplayableCurve"));
    EXPECT_FALSE(edge->IsVisible());
    EXPECT_FALSE(plain->IsVisible());
    EXPECT_TRUE(point->IsVisible());
    EXPECT_FALSE(c.SetChildrenVisible(false, "KAM_DisplayableCurve"));  // nothing left to change
    EXPECT_FALSE(c.SetChildrenVisible(true, "KAM_DisplayableMesh"));
    // A hidden child is not drawn but stays in the box.
    EXPECT_EQ(Drawn(c), (std::vector<const KAM_Displayable*>{point.Get()}));
    EXPECT_TRUE(c.GetBoundingBox().IsValid());
    ON_BoundingBox withCurves = point->GetBoundingBox();
    withCurves.Union(plain->GetBoundingBox());
    withCurves.Union(edge->GetBoundingBox());
    EXPECT_EQ(c.GetBoundingBox(), withCurves);

    c.SetChildrenChannelMask(KAM_MaskControlPoints | KAM_MaskGeometry, 0x3F800, "KAM_DisplayableBrepEdge");
    const auto* edgeParameter = KAM_KindCast<KAM_DisplayParameterCurve>(edge->GetParameter().Get());
    const auto* curveParameter = KAM_KindCast<KAM_DisplayParameterCurve>(plain->GetParameter().Get());
    EXPECT_EQ(edgeParameter->m_controlPointMask, 0x1F800);
    EXPECT_EQ(edgeParameter->m_geometryMask, 0x1F800);
    EXPECT_EQ(curveParameter->m_controlPointMask, 0x800);
    // The composite's own mask goes to every child.
    c.SetChannelMask(KAM_MaskLabel, 0x80);
    EXPECT_EQ(curveParameter->m_labelMask, 0x80);
    EXPECT_EQ(KAM_KindCast<KAM_DisplayParameter>(point->GetParameter().Get())->m_labelMask, 0x80);
}

TEST(DisplayableComposite, CloneAndCopyHoldClonesOfTheChildren) {
    auto c = KAM_DisplayableComposite_ptr::Adopt(new KAM_DisplayableComposite);
    const auto p = Point(1, 2, 3), l = Line({0, 0, 0}, {2, 2, 2});
    ASSERT_TRUE(c->AddChild(p));
    ASSERT_TRUE(c->AddChildClone(*l));
    EXPECT_NE(c->GetChild(1).Get(), l.Get());
    EXPECT_EQ(l->RefCount(), 1);
    c->m_name = "Curvature";
    c->GetContainerId().SetId(12);

    const KAM_DisplayableComposite_ptr clone(c->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetContainerId().GetId(), 0);
    EXPECT_EQ(clone->m_name, "Curvature");
    EXPECT_EQ(clone->GetBoundingBox(), c->GetBoundingBox());
    ASSERT_EQ(clone->GetChildCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(clone->GetChild(i).Get(), c->GetChild(i).Get());
        EXPECT_STREQ(clone->GetChild(i)->GetClassName(), c->GetChild(i)->GetClassName());
        EXPECT_EQ(clone->GetChild(i)->GetBoundingBox(), c->GetChild(i)->GetBoundingBox());
    }

    KAM_DisplayableComposite target;
    ASSERT_TRUE(target.AddChild(Point(9, 9, 9)));
    target.CopyFrom(*c);
    EXPECT_EQ(target.GetChildCount(), 2);
    EXPECT_EQ(target.m_name, "Curvature");
    EXPECT_EQ(target.GetBoundingBox(), c->GetBoundingBox());
    EXPECT_EQ(target.GetContainerId().GetId(), 0);
    c->CopyFrom(*c);
    EXPECT_EQ(c->GetChild(0).Get(), p.Get());
}

}  // namespace
