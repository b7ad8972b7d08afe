// The shaded-analysis list and the labelled lines and polylines of the modelling previews.
#include <gtest/gtest.h>

#include <vector>

#include "display/displayables/display_label.h"
#include "display/displayables/displayable_primitives.h"
#include "display/host/display_container.h"
#include "display/host/display_with_label.h"
#include "kernel/base/polyline3d.h"
#include "tests/support/shaded_analysis_fixture.h"

namespace {

std::vector<KAM_ShadedAnalysisDisplay*> ListedDisplays() {
    std::vector<KAM_ShadedAnalysisDisplay*> out;
    for (KAM_ShadedAnalysisDisplay* d = KAM_ShadedAnalysisDisplay::First(); d; d = d->Next()) out.push_back(d);
    return out;
}

TEST(ShadedAnalysisList, KeepsConstructionOrderAndRelinksOnDestruction) {
    ASSERT_TRUE(ListedDisplays().empty());
    auto* a = new FixtureShadedAnalysisDisplay(2, 0);
    auto* b = new FixtureShadedAnalysisDisplay(2, 0);
    auto* c = new FixtureShadedAnalysisDisplay(2, 0);
    EXPECT_EQ(ListedDisplays(), (std::vector<KAM_ShadedAnalysisDisplay*>{a, b, c}));
    // Drawn without anyone switching them on, in the shaded analyses' channel.
    for (KAM_ShadedAnalysisDisplay* d : {a, b, c}) {
        EXPECT_TRUE(d->IsEnabled());
        EXPECT_EQ(d->ChannelMask(), 0x80u);
    }
    delete b;
    EXPECT_EQ(ListedDisplays(), (std::vector<KAM_ShadedAnalysisDisplay*>{a, c}));
    delete a;
    EXPECT_EQ(ListedDisplays(), (std::vector<KAM_ShadedAnalysisDisplay*>{c}));
    auto* d = new FixtureShadedAnalysisDisplay(2, 0);
    EXPECT_EQ(ListedDisplays(), (std::vector<KAM_ShadedAnalysisDisplay*>{c, d}));
    delete d;
    delete c;
    EXPECT_TRUE(ListedDisplays().empty());
}

// A container that counts its redraws and may refuse everything.
class CountingContainer : public KAM_DisplayContainer {
public:
    explicit CountingContainer(bool refuse) : m_refuse(refuse) {}
    KAM_ContainerDisplayableID AddClone(const KAM_Displayable& displayable) override {
        if (m_refuse) return KAM_ContainerDisplayableID();
        return KAM_DisplayContainer::AddClone(displayable);
    }
    void Redraw() override { ++m_redraws; }
    void UpdateConduit(bool) override {}
    const KAM_Displayable* Only() const {
        return m_displayables.size() == 1 ? m_displayables.begin()->second.Get() : nullptr;
    }
    int m_redraws = 0;

private:
    bool m_refuse;
};

TEST(LabelLines, LineDefaultsAndLabelAtTheMiddle) {
    CountingContainer container(false);
    const ON_3dPoint start(1, 2, 3), end(5, -2, 7);
    const KAM_ContainerDisplayableID id =
        CreateLineDisplayWithLabel(start, end, container, KAM_DisplayParameterLine_ptr(), L"Max 0.25");
    ASSERT_TRUE(id.IsInContainer());
    EXPECT_EQ(container.m_redraws, 1);
    const auto* line = KAM_KindCast<const KAM_DisplayableLine>(container.Only());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetContainerId().GetId(), id.GetId());
    EXPECT_EQ(line->m_start, start);
    EXPECT_EQ(line->m_end, end);
    const auto* p = KAM_KindCast<const KAM_DisplayParameterLine>(line->GetParameter().Get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_flags, 3);
    EXPECT_EQ(p->m_geometryMask, 512);
    EXPECT_EQ(p->m_labelMask, 1024);
    EXPECT_EQ(p->m_color, 255) << "red in the low byte";
    EXPECT_EQ(p->m_width, 5);
    EXPECT_EQ(p->m_pattern, 0xFFFFFFFFu);
    ASSERT_EQ(line->GetLabelCount(), 1);
    const auto* label = KAM_KindCast<const KAM_DisplayLabelLine>(line->GetLabel(0).Get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(KAM_WString(label->m_text), KAM_WString(L"Max 0.25"));
    EXPECT_EQ(label->m_textColor, 0);
    EXPECT_EQ(label->m_dotColor, 0xFFFFFF);
    EXPECT_TRUE(label->m_dot);
    EXPECT_EQ(label->m_height, 16);
    const ON_3dPoint at = label->Place(start, end);
    EXPECT_LT(at.DistanceTo(0.5 * (start + end)), 1e-15);
    // The box holds both ends and nothing more.
    const ON_BoundingBox& box = line->GetBoundingBox();
    EXPECT_EQ(box.m_min, ON_3dPoint(1, -2, 3));
    EXPECT_EQ(box.m_max, ON_3dPoint(5, 2, 7));
}

TEST(LabelLines, GivenParameterEmptyTextAndRefusal) {
    auto given = KAM_DisplayParameterLine_ptr::Adopt(new KAM_DisplayParameterLine);
    given->m_color = 0x00FF00;
    given->m_width = 2;
    for (const wchar_t* text : {static_cast<const wchar_t*>(nullptr), L""}) {
        CountingContainer container(false);
        ASSERT_TRUE(CreateLineDisplayWithLabel(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), container, given, text)
                        .IsInContainer());
        const auto* line = KAM_KindCast<const KAM_DisplayableLine>(container.Only());
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetLabelCount(), 0);
        EXPECT_EQ(line->GetParameter().Get(), given.Get()) << "the given parameter is used, not copied";
    }
    CountingContainer refusing(true);
    EXPECT_FALSE(CreateLineDisplayWithLabel(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0), refusing,
                                            KAM_DisplayParameterLine_ptr(), L"x")
                     .IsInContainer());
    EXPECT_EQ(refusing.m_redraws, 0);
}

TEST(LabelLines, PolylineDefaultsAndFailures) {
    KAM_Polyline3d polyline;
    for (const KAM_Point3d& p : {KAM_Point3d(0, 0, 0), KAM_Point3d(2, 0, 0), KAM_Point3d(2, 3, 0)})
        (void)polyline.AppendPoint(p);
    CountingContainer container(false);
    ASSERT_TRUE(CreatePolylineDisplayWithLabel(polyline, container, KAM_DisplayParameterPolyline_ptr(), L"Max ")
                    .IsInContainer());
    EXPECT_EQ(container.m_redraws, 1);
    const auto* shown = KAM_KindCast<const KAM_DisplayablePolyline>(container.Only());
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->m_polyline.Count(), 3);
    EXPECT_EQ(shown->m_polyline[2], ON_3dPoint(2, 3, 0));
    const auto* p = KAM_KindCast<const KAM_DisplayParameterPolyline>(shown->GetParameter().Get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_flags, 3);
    EXPECT_EQ(p->m_color, 255);
    EXPECT_EQ(p->m_width, 5);
    EXPECT_FALSE(p->m_showVertices);
    EXPECT_EQ(p->m_vertexColor, 0xFFFF);
    EXPECT_EQ(p->m_vertexSize, 3);
    EXPECT_EQ(p->m_vertexStyle, 3);
    ASSERT_EQ(shown->GetLabelCount(), 1);
    const auto* label = KAM_KindCast<const KAM_DisplayLabelPolyline>(shown->GetLabel(0).Get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_textColor, 0);
    EXPECT_EQ(label->m_dotColor, 0xFFFFFF);

    // A polyline the host cannot take adds nothing and asks for no redraw.
    KAM_Polyline3d single;
    (void)single.AppendPoint(KAM_Point3d(1, 1, 1));
    CountingContainer other(false);
    EXPECT_FALSE(
        CreatePolylineDisplayWithLabel(single, other, KAM_DisplayParameterPolyline_ptr(), L"x").IsInContainer());
    EXPECT_EQ(other.GetCount(false), 0);
    EXPECT_EQ(other.m_redraws, 0);
}

}  // namespace
