// Display containers: identifiers across containers, refusal of displayables already held, the
// conduit switched by activity and content, removal and visibility by kind and name (composites
// included), the box, the process-wide list, and the host container's conduit calls.
#include <gtest/gtest.h>

#include <memory>

#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/rhino_display_container.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/display_fixtures.h"
#include "tests/support/recording_display_context.h"

namespace {

// Read before any test runs: no container has handed out an identifier yet.
const int kFirstIdentifierAtLoad = KAM_DisplayContainer::NextIdentifier();

KAM_Displayable_ptr Point(double x, double y, double z = 0.0) {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayablePoint(
        ON_3dPoint(x, y, z), KAM_DisplayParameterPoint_ptr::Adopt(new KAM_DisplayParameterPoint)));
}

KAM_Displayable_ptr Line(double x0, double x1) {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableLine(
        ON_3dPoint(x0, 0, 0), ON_3dPoint(x1, 0, 0), KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine)));
}

// Two lines and a point in one composite.
KAM_Displayable_ptr Composite() {
    auto* c = new KAM_DisplayableComposite;
    (void)c->AddChild(KAM_DisplayablePrimitive_ptr(Line(0, 1)));
    (void)c->AddChild(KAM_DisplayablePrimitive_ptr(Line(2, 3)));
    (void)c->AddChild(KAM_DisplayablePrimitive_ptr(Point(9, 9, 9)));
    return KAM_Displayable_ptr::Adopt(c);
}

class DisplayContainers : public HostDisplayTest {
protected:
    static KAM_RhinoDisplayContainer_ptr NewContainer() {
        return KAM_RhinoDisplayContainer_ptr::Adopt(new KAM_RhinoDisplayContainer);
    }
};

TEST_F(DisplayContainers, IdentifiersAreUniqueAcrossContainersFromOne) {
    EXPECT_EQ(kFirstIdentifierAtLoad, 1);
    auto a = NewContainer(), b = NewContainer();
    const int next = KAM_DisplayContainer::NextIdentifier();
    const KAM_ContainerDisplayableID ia = a->Add(Point(0, 0));
    const KAM_ContainerDisplayableID ib = b->Add(Point(1, 1));
    const KAM_ContainerDisplayableID ia2 = a->Add(Point(2, 2));
    EXPECT_EQ(ia.GetId(), next);
    EXPECT_EQ(ib.GetId(), next + 1);
    EXPECT_EQ(ia2.GetId(), next + 2);
    // A removed identifier is never handed out again.
    EXPECT_TRUE(a->Remove(ia));
    EXPECT_EQ(a->Add(Point(3, 3)).GetId(), next + 3);
}

TEST_F(DisplayContainers, HeldDisplayablesAreRefusedTheirClonesTaken) {
    auto a = NewContainer(), b = NewContainer();
    KAM_Displayable_ptr p = Point(1, 2, 3);
    const int id = a->Add(p).GetId();
    ASSERT_NE(id, 0);
    EXPECT_EQ(b->Add(p).GetId(), 0);
    EXPECT_EQ(a->Add(p).GetId(), 0);
    EXPECT_EQ(b->AddClone(*p).GetId(), 0) << "a displayable that is in a container is not cloned either";
    const KAM_Displayable_ptr clone = p->Clone();
    EXPECT_EQ(clone->GetContainerId().GetId(), 0);
    const KAM_ContainerDisplayableID cloneId = b->Add(clone);
    EXPECT_GT(cloneId.GetId(), id);
    // A removed displayable keeps its identifier and stays refused; a fresh one's clone is added.
    EXPECT_TRUE(a->RemoveById(id));
    EXPECT_EQ(a->Add(p).GetId(), 0);
    KAM_Displayable_ptr fresh = Point(5, 5);
    EXPECT_GT(a->AddClone(*fresh).GetId(), 0);
    EXPECT_EQ(fresh->GetContainerId().GetId(), 0);
    EXPECT_EQ(a->AddMany({Point(0, 0), p, Point(1, 0)}), 2);
    EXPECT_EQ(a->Add(KAM_Displayable_ptr()).GetId(), 0);
}

TEST_F(DisplayContainers, ConduitIsOnOnlyWhileActiveAndNotEmpty) {
    auto c = NewContainer();
    EXPECT_FALSE(c->IsEnabled());
    c->SetActive(false);
    const KAM_ContainerDisplayableID id = c->Add(Point(0, 0));
    EXPECT_FALSE(c->IsEnabled()) << "inactive";
    c->SetActive(true);
    EXPECT_TRUE(c->IsEnabled());
    // Hidden content keeps the conduit on, but nothing is drawn.
    EXPECT_TRUE(c->SetVisible(id, false));
    EXPECT_FALSE(c->SetVisible(id, false));
    EXPECT_TRUE(c->IsEnabled());
    RecordingDisplayContext recorder;
    c->Draw(recorder);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(c->RemoveById(id.GetId()));
    EXPECT_FALSE(c->IsEnabled());
    EXPECT_FALSE(c->SetVisibleById(id.GetId(), true)) << "a removed identifier";
    EXPECT_FALSE(c->SetVisibleById(0, true));
    EXPECT_FALSE(c->RemoveById(id.GetId()));
    EXPECT_FALSE(c->RemoveById(0));
}

TEST_F(DisplayContainers, RemovalAndVisibilityByKindAndName) {
    auto c = NewContainer();
    KAM_Displayable_ptr named = Point(0, 0);
    named->m_name = "Res_3";
    KAM_Displayable_ptr otherCase = Point(1, 0);
    otherCase->m_name = "res_3";
    const KAM_Displayable_ptr composite = Composite();
    ASSERT_GT(c->Add(named).GetId(), 0);
    ASSERT_GT(c->Add(otherCase).GetId(), 0);
    ASSERT_GT(c->Add(composite).GetId(), 0);
    ASSERT_GT(c->Add(Line(-5, -4)).GetId(), 0);
    EXPECT_EQ(c->GetCount(false), 4);
    EXPECT_EQ(c->GetCount(true), 6);

    // Visibility: lines only, inside the composite only with recurse.
    EXPECT_TRUE(c->SetVisibleByKind(false, "KAM_DisplayableLine", false));
    RecordingDisplayContext recorder;
    c->Draw(recorder);
    EXPECT_EQ(recorder.calls.size(), 2u + 3u);  // two points, the composite's three children
    EXPECT_TRUE(c->SetVisibleByKind(false, "KAM_DisplayableLine", true));
    EXPECT_FALSE(c->SetVisibleByKind(false, "KAM_DisplayableLine", true)) << "nothing left to change";
    recorder.calls.clear();
    c->Draw(recorder);
    EXPECT_EQ(recorder.calls.size(), 3u);

    // Names: byte-wise, case counts; none removes the unnamed ones.
    EXPECT_TRUE(c->RemoveByName("Res_3"));
    EXPECT_EQ(c->GetCount(false), 3);
    EXPECT_FALSE(c->RemoveByName("Res_3"));
    EXPECT_TRUE(c->RemoveByName(nullptr));
    EXPECT_EQ(c->GetCount(false), 1);

    // Kind with recurse empties the composite of its lines; the box is the remaining point's.
    ASSERT_GT(c->Add(composite->Clone()).GetId(), 0);
    EXPECT_TRUE(c->RemoveByKind("KAM_DisplayableLine", true));
    EXPECT_EQ(c->GetCount(true), 1 + 1);
    // Without a class everything goes, and the box with it.
    EXPECT_TRUE(c->RemoveByKind(nullptr, false));
    EXPECT_EQ(c->GetCount(false), 0);
    EXPECT_FALSE(c->GetBoundingBox(false).IsValid());
    EXPECT_FALSE(c->IsEnabled());
}

TEST_F(DisplayContainers, BoxIsTheUnionAndTheBoundingBoxChannelUsesItEvenWhenHidden) {
    auto c = NewContainer();
    const KAM_ContainerDisplayableID a = c->Add(Point(-50, -40, -3));
    const KAM_ContainerDisplayableID b = c->Add(Point(60, 45, 8));
    const ON_BoundingBox box = c->GetBoundingBox(false);
    EXPECT_EQ(box.m_min, ON_3dPoint(-50, -40, -3));
    EXPECT_EQ(box.m_max, ON_3dPoint(60, 45, 8));
    EXPECT_TRUE(c->SetVisibleByKind(false, nullptr, false));
    Redraw();
    ASSERT_FALSE(RhinoDrawPasses().empty());
    EXPECT_TRUE(RhinoDrawPasses()[0].box.IsPointIn(ON_3dPoint(60, 45, 8)));
    EXPECT_TRUE(Calls(c->SerialNumber(), "Top", "DrawPoint").empty());
    EXPECT_TRUE(c->Remove(b));
    EXPECT_EQ(c->GetBoundingBox(false).m_max, ON_3dPoint(-50, -40, -3));
    (void)a;
}

TEST_F(DisplayContainers, ChannelMasksReachTheChildrenOfTheClass) {
    auto c = NewContainer();
    const KAM_Displayable_ptr composite = Composite();
    ASSERT_GT(c->Add(composite).GetId(), 0);
    c->SetChannelMask(KAM_MaskGeometry, 0x3F800, "KAM_DisplayableLine");
    const auto* group = KAM_KindCast<KAM_DisplayableComposite>(composite.Get());
    EXPECT_EQ(group->GetChild(0)->GetParameter()->m_geometryMask, 0x1F800);
    EXPECT_EQ(group->GetChild(2)->GetParameter()->m_geometryMask, 0x200) << "the point is not a line";
    // Drawn now in the foreground channel only.
    Redraw();
    for (const CRhinoDrawRecord& r : Calls(c->SerialNumber(), "Top", "DrawLine")) EXPECT_EQ(r.channel, 0x800u);
    EXPECT_FALSE(Calls(c->SerialNumber(), "Top", "DrawLine").empty());
}

TEST_F(DisplayContainers, EveryHostContainerIsInTheListUntilDestroyed) {
    auto a = NewContainer();
    auto b = NewContainer();
    auto c = NewContainer();
    auto order = [] {
        std::vector<const KAM_RhinoDisplayContainer*> out;
        for (const KAM_RhinoDisplayContainer* k = KAM_RhinoDisplayContainer::First(); k; k = k->Next())
            out.push_back(k);
        return out;
    };
    EXPECT_EQ(order(), (std::vector<const KAM_RhinoDisplayContainer*>{a.Get(), b.Get(), c.Get()}));
    b = nullptr;
    EXPECT_EQ(order(), (std::vector<const KAM_RhinoDisplayContainer*>{a.Get(), c.Get()}));
    a = nullptr;
    c = nullptr;
    EXPECT_TRUE(order().empty());
}

}  // namespace
