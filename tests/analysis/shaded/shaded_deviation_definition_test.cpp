// The shaded deviation definition: its parameters and keys, the colour range handed to the
// computation, the found range written back (or not, by mode), and the inactive and command-list roads.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/shaded/shaded_deviation_definition.h"
#include "document/wrappers/rhino_mesh_object.h"
#include "document/wrappers/rhino_point_object.h"
#include "framework/parameters/par_factory.h"
#include "tests/analysis/shaded/shaded_fixtures.h"
#include "tests/display/host/host_display_fixture.h"

namespace {

const double kUnset = KAM_UNSET_VALUE;

KAM_ShadedDistanceAnalysisDefinition_ptr Built() {
    auto d = KAM_ShadedDistanceAnalysisDefinition_ptr::Adopt(new KAM_ShadedDistanceAnalysisDefinition);
    // The operator binds both groups; a test stands in for it.
    d->SetInputGroup(0, kInputObjectList, kSdaSelectedObjects);
    d->SetInputGroup(1, kInputObjectList, kSdaSelectedReferenceObjects);
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMShadedDistanceAnalysisDef");
    source->Invalidate();
    return d;
}

TEST(ShadedDeviationDefinition, ParametersKeysAndUi) {
    const KAM_ShadedDistanceAnalysisDefinition_ptr d = Built();
    EXPECT_STREQ(d->GetClassName(), "KAM_ShadedDistanceAnalysisDefinition");
    EXPECT_TRUE(d->IsKindOf("KAM_Rhino_AnalysisDefinition"));
    EXPECT_EQ(d->GetActivityFlagKey(), KAM_String("ShadedDistanceActivityFlag"));
    const KAM_ParameterList_ptr list = d->GetParameterList();
    for (const char* key : {kSdaMinDist, kSdaMaxDist, kSdaLowerRange, kSdaUpperRange})
        EXPECT_EQ(list->GetDoubleValue(key), kUnset) << key;
    EXPECT_FALSE(list->GetBoolValue(kSdaShowMin));
    EXPECT_FALSE(list->GetBoolValue(kSdaShowMax));
    KAM_ParameterBase_ptr found;
    for (const char* key : {kSdaColorBar, "SDA_ColorBarValuesId", "SDA_ColorBarlabelsIds", kSdaSelectedObjects,
                            kSdaSelectedReferenceObjects})
        EXPECT_TRUE(list->FindParameter(key, found, true)) << key;

    struct Key {
        const char* key;
        bool recalculate;
    };
    for (const Key& k : {Key{"ShadedDistanceActivityFlag", true}, Key{kSdaShowMin, true}, Key{kSdaShowMax, true},
                         Key{kSdaColorBar, true}, Key{"SDA_ColorBarValuesId", true}, Key{"SDA_ColorBarlabelsIds", true},
                         Key{kSdaLowerRange, true}, Key{kSdaUpperRange, true}, Key{kSdaMinDist, false},
                         Key{kSdaMaxDist, false}, Key{kSdaSelectedObjects, false}, Key{"SDA_LowerRange ", false}})
        EXPECT_EQ(d->NeedsRecalculation(k.key), k.recalculate) << k.key;

    const KAM_ParameterListUI_ptr ui = KAM_ParFactory::CreateParameterListUI(KAM_ParameterListUI_ptr(), "command");
    d->BuildParameterListUI(ui);
    ASSERT_TRUE(ui->FindParameter(kSdaParList, found, false));
    const auto* sub = KAM_KindCast<KAM_ParameterListUI>(found.Get());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsLocked());
    const char* const order[] = {kSdaActivityFlag, kSdaShowMin,    kSdaShowMax,
                                 kSdaColorBar,     kSdaLowerRange, kSdaUpperRange};
    ASSERT_EQ(sub->GetCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(sub->GetChild(i)->GetKey(), KAM_String(order[i]));
    for (int i = 4; i < 6; ++i) {
        const auto* value = KAM_KindCast<KAM_ValueParameterUI>(sub->GetChild(i).Get());
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetAttributes().m_minimum, -100.0);
        EXPECT_EQ(value->GetAttributes().m_maximum, 100.0);
        EXPECT_EQ(value->GetAttributes().m_step, 0.01);
    }
    EXPECT_EQ(sub->GetDoubleValue(kSdaLowerRange), kUnset);
    ui->Invalidate();
}

TEST(ShadedDeviationDefinition, ColorRangeIsTakenOnlyInOrder) {
    const KAM_ShadedDistanceAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    KAM_ShadedDistanceAnalysisDefinitionImpl& impl = d->Implementation();
    struct Case {
        double lower, upper, wantLower, wantUpper;
        bool showMin, showMax;
    };
    for (const Case& c : {Case{-1.0, 2.0, -1.0, 2.0, true, false}, Case{0.5, 0.2, -1.0, 2.0, false, true},
                          Case{kUnset, kUnset, kUnset, kUnset, true, true}, Case{0.3, 0.3, 0.3, 0.3, false, false}}) {
        list->SetDoubleValue(kSdaLowerRange, c.lower, false);
        list->SetDoubleValue(kSdaUpperRange, c.upper, false);
        list->SetBoolValue(kSdaShowMin, c.showMin, false);
        list->SetBoolValue(kSdaShowMax, c.showMax, false);
        d->ApplyColorRange(list);
        EXPECT_EQ(impl.m_lower, c.wantLower) << c.lower << " " << c.upper;
        EXPECT_EQ(impl.m_upper, c.wantUpper) << c.lower << " " << c.upper;
        EXPECT_EQ(impl.m_showMinimum, c.showMin);
        EXPECT_EQ(impl.m_showMaximum, c.showMax);
    }
}

class ShadedDeviationDefinitionInHost : public HostDisplayTest {
protected:
    static KAM_ObjListParameter* Selection(const KAM_ShadedDistanceAnalysisDefinition_ptr& d, const char* key) {
        return KAM_KindCast<KAM_ObjListParameter>(d->GetParameterList()->FindChild(key, true));
    }
    KAM_FeatureObj_ptr Point(const ON_3dPoint& p) {
        return KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Point_Object(Doc().AddPointObject(p)));
    }
};

// A unit grid in z = 0 against (0.5, 0.5, 1): the range is 1 .. sqrt(1.5); a second reference is not
// looked at.
TEST_F(ShadedDeviationDefinitionInHost, FoundRangeWrittenBackByMode) {
    const KAM_ShadedDistanceAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    ASSERT_TRUE(Selection(d, kSdaSelectedObjects) && Selection(d, kSdaSelectedReferenceObjects));
    CRhinoObject* grid = Doc().AddMeshObject(shaded_fixtures::Grid(4, false));
    (void)Selection(d, kSdaSelectedObjects)
        ->AddObject(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Mesh_Object(grid)), false);
    (void)Selection(d, kSdaSelectedReferenceObjects)->AddObject(Point(ON_3dPoint(0.5, 0.5, 1.0)), false);
    (void)Selection(d, kSdaSelectedReferenceObjects)->AddObject(Point(ON_3dPoint(0.5, 0.5, 9.0)), false);
    d->SetActive(true);

    EXPECT_TRUE(d->CalculateWithList(list, 1));
    EXPECT_EQ(list->GetDoubleValue(kSdaMinDist), kUnset) << "the OK step writes nothing";
    EXPECT_EQ(list->GetDoubleValue(kSdaLowerRange), kUnset);

    EXPECT_TRUE(d->Calculate(0));
    EXPECT_NEAR(list->GetDoubleValue(kSdaMinDist), 1.0, 1e-9);
    EXPECT_NEAR(list->GetDoubleValue(kSdaMaxDist), std::sqrt(1.5), 1e-7);
    EXPECT_EQ(list->GetDoubleValue(kSdaLowerRange), list->GetDoubleValue(kSdaMinDist));
    EXPECT_EQ(list->GetDoubleValue(kSdaUpperRange), list->GetDoubleValue(kSdaMaxDist));
    EXPECT_TRUE(list->FindChild(kSdaMinDist, true)->IsModified()) << "mode 0 does not publish";

    // A user range stays; the found range is still written.
    list->SetDoubleValue(kSdaLowerRange, 1.1, false);
    list->SetDoubleValue(kSdaUpperRange, 1.2, false);
    EXPECT_TRUE(d->Calculate(5));
    EXPECT_EQ(list->GetDoubleValue(kSdaLowerRange), 1.1);
    EXPECT_EQ(list->GetDoubleValue(kSdaUpperRange), 1.2);
    EXPECT_FALSE(list->FindChild(kSdaMinDist, true)->IsModified()) << "mode 5 publishes";
    EXPECT_EQ(d->Implementation().m_display->m_refinements->GetCount(), 1);

    // One end unset: both are overwritten.
    list->SetDoubleValue(kSdaUpperRange, kUnset, false);
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_NEAR(list->GetDoubleValue(kSdaLowerRange), 1.0, 1e-9);
    EXPECT_NEAR(list->GetDoubleValue(kSdaUpperRange), std::sqrt(1.5), 1e-7);

    // A failed computation (no reference) leaves every value.
    list->SetDoubleValue(kSdaMinDist, 42.0, false);
    while (Selection(d, kSdaSelectedReferenceObjects)->GetFeatures().GetCount() > 0)
        (void)Selection(d, kSdaSelectedReferenceObjects)->RemoveObject(0);
    EXPECT_FALSE(d->Calculate(0));
    EXPECT_EQ(list->GetDoubleValue(kSdaMinDist), 42.0);

    // Inactive: nothing shown, true.
    d->SetActive(false);
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_EQ(d->Implementation().m_display->m_valueMeshes->GetCount(), 0);
    EXPECT_EQ(d->Implementation().m_analysisMode->m_objects.Count(), 0);
    d->SetActive(true);
    EXPECT_TRUE(d->CalculateFromCommandList(false, KAM_Transaction_ptr())) << "no sub-list: cleared";
    EXPECT_TRUE(d->CalculateFromCommandList(true, KAM_Transaction_ptr()));
}

}  // namespace
