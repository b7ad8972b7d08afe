// The shaded normal curvature definition: its parameters and keys, the guards on the settings handed
// to the computation, the found range, quarter values and radii written back, the scale only widened,
// and the inactive and command-list roads.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/shaded/shaded_normal_curvature_definition.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

using on_mesh_fixtures::kPi;

constexpr double kLargest = 1.7976931348623157e308;

KAM_ShadedNormalCurvatureAnalysisDefinition_ptr Built() {
    auto d = KAM_ShadedNormalCurvatureAnalysisDefinition_ptr::Adopt(new KAM_ShadedNormalCurvatureAnalysisDefinition);
    // The operator binds both groups; a test stands in for it.
    d->SetInputGroup(0, kInputObjectList, kSncSurfaceSelection);
    d->SetInputGroup(1, kInputObjectList, kSncCurveSelection);
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMShadedNormalCurvatureAnalysisDef");
    source->Invalidate();
    return d;
}

const char* const kFourteenUnset[] = {kSncMinValueRange,  kSncMidValue1,      kSncMidValue2,      kSncMidValue3,
                                      kSncMaxValueRange,  "SNC_RadiusValue0", "SNC_RadiusValue1", "SNC_RadiusValue2",
                                      "SNC_RadiusValue3", "SNC_RadiusValue4", kSncScaleMin,       kSncScaleMax,
                                      kSncLowerRange,     kSncUpperRange};

TEST(ShadedNormalCurvatureDefinition, ParametersKeysAndUi) {
    const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d = Built();
    EXPECT_STREQ(d->GetClassName(), "KAM_ShadedNormalCurvatureAnalysisDefinition");
    EXPECT_TRUE(d->IsKindOf("KAM_Rhino_AnalysisDefinition"));
    EXPECT_EQ(d->GetActivityFlagKey(), KAM_String("ShadedNormalCurvatureActivityFlag"));
    const KAM_ParameterList_ptr list = d->GetParameterList();
    EXPECT_EQ(list->GetIntValue(kSncMode), 2);
    EXPECT_EQ(list->GetIntValue(kSncCurveCount), 10);
    EXPECT_EQ(list->GetDoubleValue(kSncCurveIndent), 0.0);
    EXPECT_EQ(list->GetIntValue(kSncEvalCount), 20);
    for (const char* key : kFourteenUnset) EXPECT_EQ(list->GetDoubleValue(key), KAM_UNSET_VALUE) << key;
    KAM_ParameterBase_ptr found;
    EXPECT_TRUE(list->FindParameter(kSncColorBar, found, true));
    EXPECT_TRUE(list->FindParameter(kSncSurfaceSelection, found, true));
    EXPECT_TRUE(list->FindParameter(kSncCurveSelection, found, true));

    struct Key {
        const char* key;
        bool recalculate;
    };
    for (const Key& k :
         {Key{"ShadedNormalCurvatureActivityFlag", true}, Key{kSncMode, true}, Key{kSncCurveCount, true},
          Key{kSncCurveIndent, true}, Key{kSncEvalCount, true}, Key{kSncScaleMin, true}, Key{kSncScaleMax, true},
          Key{kSncLowerRange, true}, Key{kSncUpperRange, true}, Key{kSncColorBar, false}, Key{kSncMidValue1, false},
          Key{"SNC_Mode ", false}, Key{"SNC_Mod", false}})
        EXPECT_EQ(d->NeedsRecalculation(k.key), k.recalculate) << k.key;

    const KAM_ParameterListUI_ptr ui = KAM_ParFactory::CreateParameterListUI(KAM_ParameterListUI_ptr(), "command");
    d->BuildParameterListUI(ui);
    ASSERT_TRUE(ui->FindParameter(kSncParList, found, false));
    const auto* sub = KAM_KindCast<KAM_ParameterListUI>(found.Get());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsLocked());
    struct Item {
        const char* key;
        double minimum, maximum, step;
    };
    const double none = KAM_UIAttributes::kDefaultMinimum;
    const Item items[] = {{"ShadedNormalCurvatureActivityFlag", none, 0, 0},
                          {kSncMode, none, 0, 0},
                          {kSncCurveCount, 10, 50, 1},
                          {kSncCurveIndent, 0, 0.25, 0.01},
                          {kSncEvalCount, 10, 50, 1},
                          {kSncMinValueRange, 0, 100000, 0.5},
                          {kSncMaxValueRange, 0, 100000, 0.5},
                          {kSncScaleMin, none, 0, 0},
                          {kSncScaleMax, none, 0, 0},
                          {kSncLowerRange, -1, 1, 0.1},
                          {kSncUpperRange, -1, 1, 0.1}};
    ASSERT_EQ(sub->GetCount(), 11);
    for (int i = 0; i < 11; ++i) {
        const KAM_ParameterBase_ptr p = sub->GetChild(i);
        EXPECT_EQ(p->GetKey(), KAM_String(items[i].key));
        const auto* value = KAM_KindCast<KAM_ValueParameterUI>(p.Get());
        if (!value) continue;
        EXPECT_EQ(value->GetAttributes().m_minimum, items[i].minimum) << items[i].key;
        if (items[i].minimum != none) {
            EXPECT_EQ(value->GetAttributes().m_maximum, items[i].maximum) << items[i].key;
            EXPECT_EQ(value->GetAttributes().m_step, items[i].step) << items[i].key;
        }
    }
    EXPECT_EQ(KAM_KindCast<KAM_ValueParameterUI>(sub->GetChild(1).Get()), nullptr) << "the mode is a plain parameter";
    EXPECT_EQ(sub->GetDoubleValue(kSncMinValueRange), 1.0);
    EXPECT_EQ(sub->GetDoubleValue(kSncMaxValueRange), 2.0);
    EXPECT_EQ(sub->GetDoubleValue(kSncLowerRange), KAM_UNSET_VALUE);
    ui->Invalidate();
}

// Each guarded setting either replaces the computation's value or leaves the previous one.
TEST(ShadedNormalCurvatureDefinition, SettingsPassTheirGuards) {
    const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& impl = d->Implementation();
    EXPECT_EQ(impl.m_curveCount, 20);
    EXPECT_EQ(impl.m_indent, 0.1);
    struct Case {
        int mode, curves, evaluations;
        double indent, lower, upper;
        int wantMode, wantCurves, wantEvaluations;
        double wantIndent, wantLower, wantUpper;
        const char* what;
    };
    const double unset = KAM_UNSET_VALUE;
    const Case cases[] = {
        {1, 12, 30, 0.2, -0.5, 0.5, 1, 12, 30, 0.2, -0.5, 0.5, "all taken"},
        {2, 1, 1, 0.3, 0.5, 0.2, 2, 12, 30, 0.2, -0.5, 0.5, "count 1, indent 0.3, upper below lower: kept"},
        {7, 2, 2, 0.25, unset, unset, 7, 2, 2, 0.25, unset, unset, "any mode; two unset bounds are copied"},
        {1, 10, 20, -0.01, 0.1, 0.1, 1, 10, 20, 0.25, 0.1, 0.1, "negative indent kept out"},
    };
    for (const Case& c : cases) {
        list->SetIntValue(kSncMode, c.mode);
        list->SetIntValue(kSncCurveCount, c.curves);
        list->SetIntValue(kSncEvalCount, c.evaluations);
        list->SetDoubleValue(kSncCurveIndent, c.indent, false);
        list->SetDoubleValue(kSncLowerRange, c.lower, false);
        list->SetDoubleValue(kSncUpperRange, c.upper, false);
        d->TransferSettings(list);
        EXPECT_EQ(impl.m_mode, c.wantMode) << c.what;
        EXPECT_EQ(impl.m_curveCount, c.wantCurves) << c.what;
        EXPECT_EQ(impl.m_evaluationCount, c.wantEvaluations) << c.what;
        EXPECT_EQ(impl.m_indent, c.wantIndent) << c.what;
        EXPECT_EQ(impl.m_lower, c.wantLower) << c.what;
        EXPECT_EQ(impl.m_upper, c.wantUpper) << c.what;
    }
}

// Values, quarter values and radii from the found range; the scale ends snapped to six places and
// only widened; a minimum of exactly 0 gives the largest radius.
TEST(ShadedNormalCurvatureDefinition, ScaleValuesWrittenBack) {
    const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& impl = d->Implementation();
    struct Case {
        double minimum, maximum, scaleMin, scaleMax;
    };
    for (const Case& c : {Case{-0.5000004, 0.2500004, -0.5, 0.25}, Case{-0.25, 0.125, -0.5, 0.25},
                          Case{0.0, 1.0, -0.5, 1.0}, Case{-1e-8, 2.0, -0.5, 2.0}}) {
        impl.m_minimum = c.minimum;
        impl.m_maximum = c.maximum;
        d->UpdateScaleValues(false);
        const double q = (c.maximum - c.minimum) / 4;
        const char* values[] = {kSncMinValueRange, kSncMidValue1, kSncMidValue2, kSncMidValue3, kSncMaxValueRange};
        for (int i = 0; i < 5; ++i) {
            const double v = i == 4 ? c.maximum : c.minimum + i * q;
            EXPECT_EQ(list->GetDoubleValue(values[i]), v) << c.minimum << " " << i;
            const double radius = list->GetDoubleValue(kSncRadiusValue[i]);
            if (std::fabs(v) < std::ldexp(1.0, -23))
                EXPECT_EQ(radius, kLargest) << v;
            else
                EXPECT_DOUBLE_EQ(radius, 1.0 / std::fabs(v)) << v;
        }
        EXPECT_EQ(list->GetDoubleValue(kSncScaleMin), c.scaleMin) << c.minimum;
        EXPECT_EQ(list->GetDoubleValue(kSncScaleMax), c.scaleMax) << c.maximum;
    }
}

class ShadedNormalCurvatureDefinitionInHost : public HostDisplayTest {
protected:
    KAM_ObjListParameter* Selection(const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr& d, const char* key) {
        return KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(key, true));
    }
};

// On a cylinder patch of radius 2 with a curve along a ruling: -1/2 throughout, written back as such;
// mode 1 (the OK step) leaves the values; inactive, the display is emptied.
TEST_F(ShadedNormalCurvatureDefinitionInHost, ComputedRangeAndTheInactiveRoad) {
    const auto patch =
        on_mesh_fixtures::Revolve(ON_LineCurve(ON_3dPoint(2, 0, 0), ON_3dPoint(2, 0, 3)), 150.0 * kPi / 180);
    CRhinoObject* surface = Doc().AddSurfaceObject(*patch);
    const ON_LineCurve ruling(ON_3dPoint(1, std::sqrt(3.0), 0.2), ON_3dPoint(1, std::sqrt(3.0), 2.8));
    CRhinoObject* curve = Doc().AddCurveObject(ruling);
    const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    ASSERT_TRUE(Selection(d, kSncSurfaceSelection) && Selection(d, kSncCurveSelection));
    (void)Selection(d, kSncSurfaceSelection)
        ->AddObject(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(surface)), false);
    (void)Selection(d, kSncCurveSelection)
        ->AddObject(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Curve_Object(curve)), false);
    list->SetIntValue(kSncMode, 1);
    d->SetActive(true);
    EXPECT_TRUE(d->CalculateWithList(list, 1));
    EXPECT_EQ(list->GetDoubleValue(kSncMinValueRange), KAM_UNSET_VALUE) << "mode 1 leaves the labels";
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_NEAR(list->GetDoubleValue(kSncMinValueRange), -0.5, 1e-7);
    EXPECT_NEAR(list->GetDoubleValue(kSncMaxValueRange), -0.5, 1e-7);
    EXPECT_NEAR(list->GetDoubleValue("SNC_RadiusValue2"), 2.0, 1e-6);
    EXPECT_EQ(list->GetDoubleValue(kSncScaleMin), -0.5);
    EXPECT_EQ(d->Implementation().m_display->m_valueMeshes->GetCount(), 1);
    // Unset bounds colour over the found range.
    EXPECT_NEAR(d->Implementation().m_display->m_lower, -0.5, 1e-7);
    // A colour range that cuts into the values refines the meshes.
    list->SetDoubleValue(kSncLowerRange, -0.4, false);
    list->SetDoubleValue(kSncUpperRange, 0.0, false);
    d->ApplyColorRange();
    EXPECT_EQ(d->Implementation().m_display->m_lower, -0.4);
    EXPECT_EQ(d->Implementation().m_display->m_refinements->GetCount(), 1);

    // A failed computation leaves every value as it was.
    list->SetDoubleValue(kSncCurveIndent, 0.25, false);
    list->SetIntValue(kSncMode, 2);
    EXPECT_FALSE(d->Calculate(0));
    EXPECT_NEAR(list->GetDoubleValue(kSncMinValueRange), -0.5, 1e-7);

    d->SetActive(false);
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_EQ(d->Implementation().m_display->m_valueMeshes->GetCount(), 0);
    d->SetActive(true);
    EXPECT_TRUE(d->CalculateFromCommandList(false, KAM_Transaction_ptr())) << "no sub-list: cleared";
    EXPECT_EQ(d->Implementation().m_display->m_valueMeshes->GetCount(), 0);
}

}  // namespace
