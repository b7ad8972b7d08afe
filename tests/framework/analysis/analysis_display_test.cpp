// The analysis display: composites per result element with their primitives' colours, sizes, flags
// and masks; the manager's kinds that update, remove and clear; the state sync after each event; the
// close of the document; and the converters of graphs, deviations and normal graphs.
#include "framework/analysis/analysis_display.h"

#include <gtest/gtest.h>

#include <vector>

#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "display/displayables/displayable_primitives.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_manager.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "tests/framework/analysis/analysis_definition_fixtures.h"

using namespace analysis_test;

namespace {

KAM_AnalysisResultLabel_ptr Label(const ON_3dPoint& p, const wchar_t* text) {
    auto l = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
    l->SetPosition(p);
    l->SetText(text);
    return l;
}

KAM_AnalysisResultGraphOnCurve_ptr Graph(int n, bool baseLine = true, bool teethOnly = false) {
    auto g = KAM_AnalysisResultGraphOnCurve_ptr::Adopt(new KAM_AnalysisResultGraphOnCurve);
    for (int i = 0; i < n; ++i) {
        g->BasePoints().Append(ON_3dPoint(i, 0, 0));
        g->GraphPoints().Append(ON_3dPoint(i, 1 + 0.5 * i, 0));
    }
    g->SetBaseLine(baseLine);
    g->SetTeethOnly(teethOnly);
    return g;
}

std::vector<const KAM_DisplayableComposite*> Composites(const KAM_DisplayContainer& c) {
    std::vector<const KAM_DisplayableComposite*> out;
    for (const auto& [id, d] : c.GetDisplayables())
        if (auto* comp = KAM_KindCast<KAM_DisplayableComposite>(d)) out.push_back(comp);
    return out;
}

template <class P>
const P* ParameterOf(const KAM_DisplayablePrimitive_ptr& child) {
    return child ? KAM_KindCast<P>(child->GetParameter()) : nullptr;
}

void ExpectCommonFields(const KAM_DisplayParameter& p, int flags = kAnalysisDisplayFlags) {
    EXPECT_EQ(p.m_flags, flags);
    EXPECT_EQ(p.m_geometryMask, 0x200);
    EXPECT_EQ(p.m_labelMask, 0x400);
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        manager = KAM_AnalysisManager::Instance();
        display = KAM_RhinoAnalysisDisplay::Instance();
        container = display->GetContainer();
    }
    void TearDown() override {
        for (const ProbeDefinition_ptr& d : probes) d->Deactivate();
        probes.clear();
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        display.Reset();
        manager.Reset();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        RhinoApp().CloseDocument();
    }
    // A listed persistent probe whose result holds the elements.
    ProbeDefinition_ptr Listed(const std::vector<KAM_AnalysisResultElement_ptr>& elements, double scale = 1.0) {
        ProbeDefinition_ptr d = BuiltProbe();
        d->SetTemporary(false);
        d->SetActive(true);
        for (const auto& e : elements) d->Result().Elements().Append(e);
        d->Result().SetScale(scale);
        manager->AddDefinition(d);
        probes.push_back(d);
        return d;
    }
    CRhinoDoc* doc = nullptr;
    KAM_AnalysisManager_ptr manager;
    KAM_AnalysisDisplay_ptr display;
    KAM_DisplayContainer* container = nullptr;
    std::vector<ProbeDefinition_ptr> probes;
};

}  // namespace

TEST_F(DisplayTest, LabelsBecomeNamedCompositesAndASecondUpdateReplacesThem) {
    ProbeDefinition_ptr d = Listed({Label(ON_3dPoint(1, 2, 3), L"Max 0.5000"), Label(ON_3dPoint(4, 5, 6), L"Min 0.1")});
    display->Update(d->GetResult());
    auto composites = Composites(*container);
    ASSERT_EQ(composites.size(), 2u);
    for (const KAM_DisplayableComposite* c : composites) {
        EXPECT_EQ(c->m_name, d->Result().GetName());
        ASSERT_EQ(c->GetChildCount(), 1);
        const KAM_DisplayablePrimitive_ptr child = c->GetChild(0);
        const auto* point = KAM_KindCast<KAM_DisplayablePoint>(child);
        ASSERT_TRUE(point);
        const auto* p = ParameterOf<KAM_DisplayParameterPoint>(child);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->m_color, 0x0000FF);
        EXPECT_EQ(p->m_size, 2);
        EXPECT_EQ(p->m_style, 0);
        ExpectCommonFields(*p, 2);
        ASSERT_EQ(child->GetLabelCount(), 1);
        const auto* label = KAM_KindCast<KAM_DisplayLabelPoint>(child->GetLabel(0));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->m_textColor, 0);
        EXPECT_EQ(label->m_dotColor, 0xFFFFFF);
        EXPECT_TRUE(label->m_dot);
        EXPECT_EQ(label->m_fontFace, L"Arial");
        EXPECT_EQ(label->m_height, 16);
    }
    // The elements carry the container identifiers of their composites.
    std::vector<int64_t> ids;
    for (const auto& [id, disp] : container->GetDisplayables()) ids.push_back(id);
    for (const KAM_AnalysisResultElement_ptr& e : d->Result().Elements())
        EXPECT_NE(std::find(ids.begin(), ids.end(), e->GetReserved()), ids.end());
    display->Update(d->GetResult());
    EXPECT_EQ(Composites(*container).size(), 2u);
    // Invisible labels and those marked for removal are not shown.
    d->Result().Elements()[0]->SetVisible(false);
    d->Result().Elements()[1]->SetState(KAM_AnalysisResultElement::kStateToRemove);
    display->Update(d->GetResult());
    EXPECT_EQ(Composites(*container).size(), 0u);
}

TEST_F(DisplayTest, GraphPrimitivesByFlags) {
    const struct {
        const char* name;
        bool baseLine, teethOnly;
        std::vector<int> polylineColours;
    } cases[] = {
        {"base line", true, false, {0xFF0000, 0x00FF00}},
        {"no base line", false, false, {0x00FF00}},
        {"teeth only", true, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_DisplayableComposite composite;
        const KAM_AnalysisResultGraphOnCurve_ptr g = Graph(4, c.baseLine, c.teethOnly);
        ASSERT_TRUE(AddGraphOnCurveDisplay(*g, composite, 2.0));
        ASSERT_EQ(composite.GetChildCount(), 4 + static_cast<int>(c.polylineColours.size()));
        for (int i = 0; i < 4; ++i) {
            const auto* line = KAM_KindCast<KAM_DisplayableLine>(composite.GetChild(i));
            ASSERT_TRUE(line);
            // Tip = base + scale (graph - base).
            EXPECT_EQ(line->m_start.DistanceTo(ON_3dPoint(i, 0, 0)), 0.0);
            EXPECT_NEAR(line->m_end.DistanceTo(ON_3dPoint(i, 2 * (1 + 0.5 * i), 0)), 0.0, 1e-15);
            const auto* p = ParameterOf<KAM_DisplayParameterLine>(composite.GetChild(i));
            ASSERT_TRUE(p);
            EXPECT_EQ(p->m_color, 0x0000FF);
            EXPECT_EQ(p->m_width, 1);
            EXPECT_EQ(p->m_pattern, kSolidPattern);
            ExpectCommonFields(*p);
        }
        for (std::size_t k = 0; k < c.polylineColours.size(); ++k) {
            const KAM_DisplayablePrimitive_ptr child = composite.GetChild(4 + static_cast<int>(k));
            const auto* poly = KAM_KindCast<KAM_DisplayablePolyline>(child);
            ASSERT_TRUE(poly);
            EXPECT_EQ(poly->m_polyline.Count(), 4);
            const auto* p = ParameterOf<KAM_DisplayParameterPolyline>(child);
            ASSERT_TRUE(p);
            EXPECT_EQ(p->m_color, c.polylineColours[k]);
            EXPECT_EQ(p->m_width, 1);
            ExpectCommonFields(*p);
        }
    }
    // No base points: false, nothing added.
    KAM_DisplayableComposite empty;
    EXPECT_FALSE(AddGraphOnCurveDisplay(*Graph(0), empty, 1.0));
    EXPECT_EQ(empty.GetChildCount(), 0);
    // Consecutive duplicates are cleaned out of the polylines, not out of the teeth.
    KAM_AnalysisResultGraphOnCurve_ptr twice = Graph(3);
    twice->BasePoints().Append(twice->BasePoints()[2]);
    twice->GraphPoints().Append(twice->GraphPoints()[2]);
    KAM_DisplayableComposite cleaned;
    ASSERT_TRUE(AddGraphOnCurveDisplay(*twice, cleaned, 1.0));
    ASSERT_EQ(cleaned.GetChildCount(), 6);
    EXPECT_EQ(KAM_KindCast<KAM_DisplayablePolyline>(cleaned.GetChild(4))->m_polyline.Count(), 3);
}

TEST_F(DisplayTest, ManagerKindsUpdateRemoveAndClearThenSyncStates) {
    ProbeDefinition_ptr a = Listed({Graph(3), Label(ON_3dPoint(0, 0, 0), L"Max 1")}, 3.0);
    ProbeDefinition_ptr b = Listed({Label(ON_3dPoint(1, 0, 0), L"Max 2")});
    const int sa = a->GetSerialNumber(), sb = b->GetSerialNumber();
    auto countOf = [&](const KAM_AnalysisResult& r) {
        int n = 0;
        for (const KAM_DisplayableComposite* c : Composites(*container)) n += c->m_name == r.GetName();
        return n;
    };
    // AddDefinition announced kind 1 already: both are shown, and the states synchronised.
    EXPECT_EQ(countOf(a->Result()), 2);
    EXPECT_EQ(countOf(b->Result()), 1);
    const struct {
        int serial, kind;
        int a, b;
    } steps[] = {
        {sa, KAM_AnalysisManager::kSwitchedOff, 0, 1}, {sa, KAM_AnalysisManager::kSwitchedOn, 2, 1},
        {sb, KAM_AnalysisManager::kRemoved, 2, 0},     {sb, KAM_AnalysisManager::kRecalculated, 2, 1},
        {sb, KAM_AnalysisManager::kRenamed, 2, 1},     {sa, KAM_AnalysisManager::kToolPositionReset, 2, 1},
        {-1, KAM_AnalysisManager::kSwitchedOff, 0, 0}, {sa, KAM_AnalysisManager::kAdded, 2, 0},
        {-1, KAM_AnalysisManager::kRemoved, 0, 0},     {12345, KAM_AnalysisManager::kAdded, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "serial " << s.serial << " kind " << s.kind);
        KAM_AnalysisModifyEvent::Publish(s.serial, s.kind);
        EXPECT_EQ(countOf(a->Result()), s.a);
        EXPECT_EQ(countOf(b->Result()), s.b);
    }
    // The sync after an event: an element in state 3 leaves its result, the others become 4.
    a->Result().Elements()[0]->SetState(KAM_AnalysisResultElement::kStateToRemove);
    a->Result().Elements()[1]->SetState(KAM_AnalysisResultElement::kStateChanged);
    a->Result().SetState(1);
    KAM_AnalysisModifyEvent::Publish(sa, KAM_AnalysisManager::kRecalculated);
    ASSERT_EQ(a->Result().GetElementCount(), 1);
    EXPECT_EQ(a->Result().Elements()[0]->GetKind(), KAM_AnalysisResultElement::kKindLabel);
    EXPECT_EQ(a->Result().Elements()[0]->GetState(), KAM_AnalysisResultElement::kStateSynchronised);
    EXPECT_EQ(a->Result().GetState(), KAM_AnalysisResult::kStateSynchronised);
    EXPECT_EQ(countOf(a->Result()), 1);
    // The close of the host document takes everything away.
    KAM_CloseDocumentEvent close;
    KAM_ModelEventHandler::Instance()->Publish(close);
    EXPECT_TRUE(Composites(*container).empty());
}

TEST_F(DisplayTest, ReleasedManagerIsFollowedByTheNextOne) {
    KAM_AnalysisManager::ReleaseInstance();
    manager = KAM_AnalysisManager::Instance();
    (void)KAM_RhinoAnalysisDisplay::Instance();  // the host control implementation asks again
    ProbeDefinition_ptr a = Listed({Graph(2)});
    EXPECT_EQ(Composites(*container).size(), 1u);
}

TEST(AnalysisDisplayConverters, DeviationAndNormalGraphs) {
    // A curve deviation of three samples, scale 2, flipped or not.
    for (bool flip : {false, true}) {
        KAM_CurveDeviation deviation;
        deviation.Valid = true;
        deviation.ScalingFactor = 2.0;
        ON_Polyline samples, graph;
        for (int i = 0; i < 3; ++i) {
            samples.Append(ON_3dPoint(i, 0, 0));
            graph.Append(ON_3dPoint(i, 0.25, 0));
        }
        deviation.SamplePoints = new ON_Polyline(samples);
        deviation.GraphPoints = new ON_Polyline(graph);
        KAM_DisplayableComposite composite;
        ASSERT_TRUE(AddCurveDeviationDisplay(deviation, composite, flip));
        ASSERT_EQ(composite.GetChildCount(), 5);
        const auto* line = KAM_KindCast<KAM_DisplayableLine>(composite.GetChild(1));
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->m_end.y, flip ? -0.5 : 0.5, 1e-15);
        EXPECT_EQ(ParameterOf<KAM_DisplayParameterPolyline>(composite.GetChild(3))->m_color, 0xFF0080);
        EXPECT_EQ(ParameterOf<KAM_DisplayParameterPolyline>(composite.GetChild(4))->m_color, 0xFF0000);
    }
    KAM_CurveDeviation notComputed;
    KAM_DisplayableComposite none;
    EXPECT_FALSE(AddCurveDeviationDisplay(notComputed, none, false));
    EXPECT_EQ(none.GetChildCount(), 0);

    // A plane z = 0: needles of scale * value along +-z.
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    (void)plane.MakeClampedUniformKnotVector(0, 1.0);
    (void)plane.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plane.SetCV(i, j, ON_3dPoint(i, j, 0));
    ON_2dPointArray uv;
    uv.Append(ON_2dPoint(0.2, 0.3));
    uv.Append(ON_2dPoint(0.5, 0.5));
    uv.Append(ON_2dPoint(0.9, 0.1));
    KAM_Array<double> two(2);
    two.Append(1.0);
    two.Append(2.0);
    KAM_DisplayableComposite refused;
    EXPECT_FALSE(AddSurfaceNormalGraphDisplay(plane, uv, two, refused, 1.0));
    EXPECT_EQ(refused.GetChildCount(), 0);
    KAM_Array<double> three = two;
    three.Append(-4.0);
    KAM_DisplayableComposite normals;
    ASSERT_TRUE(AddSurfaceNormalGraphDisplay(plane, uv, three, normals, 0.5));
    ASSERT_EQ(normals.GetChildCount(), 5);
    for (int i = 0; i < 3; ++i) {
        const auto* line = KAM_KindCast<KAM_DisplayableLine>(normals.GetChild(i));
        ASSERT_TRUE(line);
        EXPECT_NEAR(std::fabs(line->m_end.z - line->m_start.z), 0.5 * std::fabs(three[i]), 1e-15);
        EXPECT_NEAR(line->m_start.DistanceTo(plane.PointAt(uv[i].x, uv[i].y)), 0.0, 1e-15);
    }
    KAM_DisplayableComposite empty;
    EXPECT_TRUE(AddSurfaceNormalGraphDisplay(plane, ON_2dPointArray(), KAM_Array<double>(1), empty, 1.0));
    EXPECT_EQ(empty.GetChildCount(), 0);
}
