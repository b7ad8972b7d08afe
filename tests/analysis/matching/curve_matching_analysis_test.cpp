// The curve matching analysis: the end it evaluates, its results against the fixtures' own angles
// and curvatures, what its display draws, and the definition's keys, scales and stored results.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/matching/curve_matching_analysis_definition.h"
#include "display/displayables/displayable_composite.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "document/wrappers/rhino_object.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_circle.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_point_geometry.h"

namespace {

constexpr double kPi = 3.141592653589793;

KAM_FeatureList Feature(ON_Geometry* geometry) {
    auto object = KAM_Ptr<KAM_Rhino_Object>::Adopt(new KAM_Rhino_Object(nullptr));
    EXPECT_TRUE(object->GiveONGeometry(geometry));
    KAM_FeatureList list;
    list.Append(KAM_FeatureObj_ptr(object));
    return list;
}

ON_3dPoint Polar(double r, double angle) { return ON_3dPoint(r * std::cos(angle), r * std::sin(angle), 0.0); }

// The circle of radius r through the origin with its centre at (0, r), from the origin counter-
// clockwise: it leaves the origin along +x with curvature 1/r towards +y.
ON_ArcCurve* CircleFromOrigin(double r, double sweep) {
    ON_Circle circle(ON_Plane(ON_3dPoint(0, r, 0), ON_3dVector(0, 0, 1)), r);
    ON_Arc arc(circle, ON_Interval(-kPi / 2, -kPi / 2 + sweep));
    return new ON_ArcCurve(arc);
}

struct Drawn {
    std::vector<const KAM_DisplayableLine*> lines;
    std::vector<const KAM_DisplayableCurve*> curves;
    std::vector<std::wstring> labels;
};
Drawn Collect(const KAM_DisplayContainer& container) {
    Drawn out;
    auto add = [&out](const KAM_Displayable* d) {
        if (const auto* l = KAM_KindCast<const KAM_DisplayableLine>(d)) out.lines.push_back(l);
        if (const auto* c = KAM_KindCast<const KAM_DisplayableCurve>(d)) out.curves.push_back(c);
        if (const auto* p = KAM_KindCast<const KAM_DisplayablePrimitive>(d))
            for (int i = 0; i < p->GetLabelCount(); ++i) out.labels.push_back(p->GetLabel(i)->m_text.GetBuffer());
    };
    for (const auto& [id, d] : container.GetDisplayables()) {
        add(d.Get());
        if (const auto* c = KAM_KindCast<const KAM_DisplayableComposite>(d.Get()))
            for (int i = 0; i < c->GetChildCount(); ++i) add(c->GetChild(i).Get());
    }
    return out;
}

bool Has(const std::vector<std::wstring>& texts, const wchar_t* text) {
    return std::find(texts.begin(), texts.end(), std::wstring(text)) != texts.end();
}

}  // namespace

TEST(CurveMatchingAnalysis, TheEndNearerTheReferenceIsEvaluatedAndTiesTakeTheStart) {
    struct Case {
        const char* name;
        ON_Geometry* reference;
        double t;  // expected parameter on the matched line (0, 0, 0) .. (2, 0, 0), domain [0, 2]
    } cases[] = {
        {"point beyond the end", new ON_Point(ON_3dPoint(3, 0, 0)), 2.0},
        {"point equally far from both ends", new ON_Point(ON_3dPoint(1, 5, 0)), 0.0},
        {"curve at the start", new ON_LineCurve(ON_3dPoint(-1, 1, 0), ON_3dPoint(0, 0.5, 0)), 0.0},
        {"curve at the end", new ON_LineCurve(ON_3dPoint(2, 0.5, 0), ON_3dPoint(3, 1, 0)), 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveMatchingAnalysisDefinitionImpl impl;
        ASSERT_TRUE(
            impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0))), Feature(c.reference)));
        EXPECT_EQ(impl.GetDiagnosis()->m_parameter, c.t);
    }
}

TEST(CurveMatchingAnalysis, ResultsMeetTheFixturesOwnAnglesAndAFailedMeasureIsUnset) {
    // A line ending at the origin along +x against curves leaving the origin.
    const double r = 2.0;
    struct Case {
        const char* name;
        ON_Curve* reference;
        double position, tangency;
    } cases[] = {
        {"crease of 30 degrees", new ON_LineCurve(ON_3dPoint(0, 0, 0), Polar(1.0, kPi / 6)), 0.0, kPi / 6},
        {"tangent circle", CircleFromOrigin(r, kPi / 2), 0.0, 0.0},
        {"gap of 0.01", new ON_LineCurve(ON_3dPoint(0, 0.01, 0), ON_3dPoint(1, 0.01, 0)), 0.01, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_CurveMatchingAnalysisDefinitionImpl impl;
        impl.m_modes = kCurveMatchingPosition | kCurveMatchingTangency | kCurveMatchingCurvature;
        ASSERT_TRUE(
            impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0))), Feature(c.reference)));
        EXPECT_NEAR(impl.m_position, c.position, 1e-12);
        EXPECT_NEAR(impl.m_tangency, c.tangency, 1e-9);
    }
    // Calculated once against a circle, then against a reference that collapses to one point: its
    // curvature has no value, and the previous one is not kept.
    KAM_CurveMatchingAnalysisDefinitionImpl impl;
    ASSERT_TRUE(impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0))),
                               Feature(CircleFromOrigin(r, kPi / 2))));
    ASSERT_TRUE(KAM_IsSet(impl.m_curvature));
    auto* collapsed = new ON_NurbsCurve(3, false, 3, 3);
    for (int k = 0; k < 4; ++k) (void)collapsed->SetKnot(k, k < 2 ? 0.0 : 1.0);
    for (int i = 0; i < 3; ++i) (void)collapsed->SetCV(i, ON_3dPoint(0, 0, 0));
    impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0))), Feature(collapsed));
    EXPECT_EQ(impl.m_curvature, KAM_UNSET_VALUE);
    EXPECT_NEAR(impl.m_position, 0.0, 1e-15);
    // A point reference: position only.
    ASSERT_TRUE(impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0))),
                               Feature(new ON_Point(ON_3dPoint(0, 0.5, 0)))));
    EXPECT_NEAR(impl.m_position, 0.5, 1e-15);
    for (double v : {impl.m_tangency, impl.m_curvature, impl.m_flow, impl.m_speed}) EXPECT_EQ(v, KAM_UNSET_VALUE);
}

TEST(CurveMatchingAnalysis, AngleArcIsACircleThroughTheHalfScaleTipsWithTheAngleLabel) {
    KAM_CurveMatchingAnalysisDefinitionImpl impl;
    impl.m_modes = kCurveMatchingTangency;
    impl.m_scalingFactor = 2.0;
    ASSERT_TRUE(impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0))),
                               Feature(new ON_LineCurve(ON_3dPoint(0, 0, 0), Polar(1.0, kPi / 6)))));
    const Drawn drawn = Collect(*impl.GetDisplay()->GetContainer());
    EXPECT_TRUE(Has(drawn.labels, L"T: 30.0000"));
    ASSERT_EQ(drawn.curves.size(), 1u);
    // Both direction lines point into their curves: A = (-1, 0, 0) and B = 1 x (cos 30, sin 30, 0).
    const ON_NurbsCurve& arc = drawn.curves[0]->m_curve;
    const ON_3dPoint A(-1, 0, 0), B = Polar(1.0, kPi / 6);
    EXPECT_LT(arc.PointAtStart().DistanceTo(A), 1e-12);
    EXPECT_LT(arc.PointAtEnd().DistanceTo(B), 1e-12);
    // Every point of it lies on the circle through A, B and the middle point C = M + h w.
    ON_3dVector w = (A + 0.5 * (B - A)) - ON_3dPoint(0, 0, 0);
    ASSERT_TRUE(w.Unitize());
    const ON_3dPoint C = ON_3dPoint(0, 0, 0) + 1.0 * w;
    ON_Arc reference;
    ASSERT_TRUE(reference.Create(A, C, B));
    for (int i = 0; i <= 16; ++i) {
        const ON_3dPoint p = arc.PointAt(arc.Domain().ParameterAt(i / 16.0));
        EXPECT_NEAR(p.DistanceTo(reference.Center()), reference.Radius(), 1e-9) << i;
    }
    // Tangent curves: no arc, the label alone at the middle of the two end points.
    ASSERT_TRUE(impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0))),
                               Feature(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)))));
    const Drawn tangent = Collect(*impl.GetDisplay()->GetContainer());
    EXPECT_TRUE(tangent.curves.empty());
    EXPECT_TRUE(Has(tangent.labels, L"T: 0.0000"));
}

TEST(CurveMatchingAnalysis, CurvatureLinesStandCurvatureTimesScaleHigh) {
    const double r = 2.0, s = 3.0;
    KAM_CurveMatchingAnalysisDefinitionImpl impl;
    impl.m_modes = kCurveMatchingCurvature;
    impl.m_scalingFactor = s;
    ASSERT_TRUE(impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(-1, 0, 0), ON_3dPoint(0, 0, 0))),
                               Feature(CircleFromOrigin(r, kPi / 2))));
    const Drawn drawn = Collect(*impl.GetDisplay()->GetContainer());
    // The straight line's curvature line has length 0; the circle's runs to its centre's side by
    // s / r; the connector joins their tips.
    std::vector<double> lengths;
    for (const KAM_DisplayableLine* l : drawn.lines) lengths.push_back((l->m_end - l->m_start).Length());
    ASSERT_EQ(lengths.size(), 3u);
    EXPECT_NEAR(lengths[0], 0.0, 1e-12);
    EXPECT_NEAR(lengths[1], s / r, 1e-9);
    EXPECT_NEAR(drawn.lines[1]->m_end.y, s / r, 1e-9);
    EXPECT_NEAR(lengths[2], s / r, 1e-9);
    EXPECT_EQ(drawn.labels.size(), 1u);
    // Scale: a fifth of the matched line's box diagonal over the larger curvature 1/r.
    EXPECT_NEAR(impl.GetSuggestedScaleFactor(), 0.2 * 1.0 / (1.0 / r), 1e-9);
    // The label moves a seventh of the domain in from the evaluated end.
    EXPECT_LT(impl.GetDefaultLabelPosition().DistanceTo(ON_3dPoint(-1.0 / 7.0, 0, 0)), 1e-12);
}

TEST(CurveMatchingAnalysis, BadInputFailsWithTheDisplayEmpty) {
    KAM_CurveMatchingAnalysisDefinitionImpl impl;
    KAM_FeatureList two = Feature(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    two.Append(Feature(new ON_LineCurve(ON_3dPoint(0, 1, 0), ON_3dPoint(1, 1, 0)))[0]);
    EXPECT_FALSE(impl.Calculate(two, Feature(new ON_Point(ON_3dPoint(0, 0, 0)))));
    EXPECT_FALSE(
        impl.Calculate(Feature(new ON_Point(ON_3dPoint(0, 0, 0))), Feature(new ON_Point(ON_3dPoint(1, 0, 0)))));
    EXPECT_FALSE(impl.Calculate(KAM_FeatureList(), KAM_FeatureList()));
    // Tangency asked of a point reference draws nothing beyond the end points and fails.
    impl.m_modes = kCurveMatchingTangency;
    EXPECT_FALSE(impl.Calculate(Feature(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0))),
                                Feature(new ON_Point(ON_3dPoint(2, 0, 0)))));
    EXPECT_EQ(impl.GetDisplay()->GetContainer()->GetCount(false), 2);
}

namespace {
KAM_CurveMatchingAnalysisDefinition_ptr BuiltCurveDefinition() {
    auto d = KAM_CurveMatchingAnalysisDefinition_ptr::Adopt(new KAM_CurveMatchingAnalysisDefinition);
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "CurveMatchingList");
    source->Invalidate();
    return d;
}
}  // namespace

TEST(CurveMatchingDefinition, PlainKeysRememberedScalesAndUnsetResultsKeptUnset) {
    auto d = BuiltCurveDefinition();
    d->SetInstanceString(KAM_String("_3"));
    EXPECT_EQ(d->GetActivityFlagKey(), KAM_String("CurveMatchingAnalysisActivityFlag"));
    const KAM_ParameterList_ptr list = d->GetParameterList();
    EXPECT_NE(list->FindChild(KAM_String("CMD_ObjectSelection"), false), nullptr);
    EXPECT_TRUE(d->NeedsRecalculation(KAM_String("CMD_DevSpeed")));
    EXPECT_FALSE(d->NeedsRecalculation(KAM_String("CMD_TParamOnMatchCurve")));
    EXPECT_FALSE(d->NeedsRecalculation(KAM_String()));

    const KAM_String mode("CMD_DiagMode"), scale("CMD_ScalingFactor");
    for (const auto& [m, expected] : std::vector<std::pair<int, double>>{{4, 15.0}, {8, 3.0}, {2, 3.0}, {16, 15.0}}) {
        list->SetIntValue(mode, m);
        d->UpdateUI(mode);
        EXPECT_DOUBLE_EQ(list->GetDoubleValue(scale), expected) << m;
    }
    list->SetDoubleValue(scale, 0.5, false);
    d->UpdateUI(scale);
    d->UpdateUI(KAM_String("CMD__ShowLabel"));
    EXPECT_DOUBLE_EQ(list->GetDoubleValue(scale), 0.5);
    list->SetIntValue(mode, 4);
    d->UpdateUI(mode);
    list->SetIntValue(mode, 16);
    d->UpdateUI(mode);
    EXPECT_DOUBLE_EQ(list->GetDoubleValue(scale), 0.5);

    // Against a point the angles have no value: they stay unset rather than overflow in degrees.
    KAM_CurveMatchingAnalysisDefinitionImpl& impl = d->Impl();
    impl.m_position = 0.25;
    impl.m_tangency = KAM_UNSET_VALUE;
    impl.m_flow = kPi / 2;
    d->StoreResults(false);
    EXPECT_EQ(list->GetDoubleValue(KAM_String("CMD_DevPosition")), 0.25);
    EXPECT_EQ(list->GetDoubleValue(KAM_String("CMD_DevTangential")), KAM_UNSET_VALUE);
    EXPECT_NEAR(list->GetDoubleValue(KAM_String("CMD_DevFlow")), 90.0, 1e-12);

    d->SetEvaluationParameters(0.25, 0.75);
    d->ApplyParameters(list);
    EXPECT_FALSE(impl.m_computeEvaluationPoints);
    EXPECT_EQ(impl.m_parameter, 0.25);
    EXPECT_EQ(impl.m_referenceParameter, 0.75);
    list->Invalidate();
}

TEST(CurveMatchingDefinition, CommandUiListHasNoSuffix) {
    auto d = KAM_CurveMatchingAnalysisDefinition_ptr::Adopt(new KAM_CurveMatchingAnalysisDefinition);
    d->SetInstanceString(KAM_String("_4"));
    auto command = KAM_ParFactory::CreateParameterListUI(KAM_ParameterListUI_ptr(), KAM_String("CommandUI"));
    d->BuildParameterListUI(command);
    KAM_ParameterBase* found = command->FindChild(KAM_String("CurveMatchingAnalysisParList"), false);
    ASSERT_NE(found, nullptr);
    const KAM_ParameterListUI_ptr sub(found);
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->IsLocked());
    EXPECT_EQ(sub->GetChild(0)->GetKey(), KAM_String("CurveMatchingAnalysisActivityFlag"));
    EXPECT_EQ(sub->GetChild(sub->GetCount() - 1)->GetKey(), KAM_String("CMD_DevSpeed"));
    KAM_ValueParameterUI_ptr scale, adjust;
    ASSERT_TRUE(sub->GetValueParameterUI(KAM_String("CMD_ScalingFactor"), scale));
    EXPECT_EQ(scale->GetAttributes().m_maximum, 100000);
    EXPECT_EQ(scale->GetAttributes().m_step, 0.5);
    ASSERT_TRUE(sub->GetValueParameterUI(KAM_String("CMD_AdjustScaleButton"), adjust));
    d->UpdateUI(KAM_ParameterList_ptr(sub), KAM_String("CMD_DiagMode"));
    EXPECT_FALSE(adjust->GetAttributes().m_enabled);
    sub->SetIntValue(KAM_String("CMD_DiagMode"), 4);
    d->UpdateUI(KAM_ParameterList_ptr(sub), KAM_String("CMD_DiagMode"));
    EXPECT_TRUE(adjust->GetAttributes().m_enabled);
    EXPECT_EQ(sub->GetDoubleValue(KAM_String("CMD_ScalingFactor")), 15.0);
    command->Invalidate();
}
