// The shaded curvature analysis definition: its parameters, what needs a recalculation, the range
// written back (radii for the radius types), and the inactive and cleared roads.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/shaded/shaded_curvature_analysis_definition.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_object.h"
#include "tests/display/host/host_display_fixture.h"
#include "tests/support/on_mesh_fixtures.h"

namespace {

KAM_ShadedCurvatureAnalysisDefinition_ptr Built() {
    auto d = KAM_ShadedCurvatureAnalysisDefinition_ptr::Adopt(new KAM_ShadedCurvatureAnalysisDefinition);
    d->InitInputGroups();
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMShadedCurvatureAnalysisDef");
    source->Invalidate();
    return d;
}

TEST(ShadedCurvatureDefinition, ParametersAndRecalculationKeys) {
    const KAM_ShadedCurvatureAnalysisDefinition_ptr d = Built();
    EXPECT_TRUE(d->IsKindOf("KAM_Rhino_AnalysisDefinition"));
    EXPECT_STREQ(d->GetClassName(), "KAM_ShadedCurvatureAnalysisDefinition");
    EXPECT_TRUE(d->ShowsOnObjects());
    EXPECT_EQ(d->GetActivityFlagKey(), KAM_String("ShadedCurvatureActivityFlag"));
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputObjectList);
    EXPECT_EQ(d->GetInputGroup(0).m_key, KAM_String("SelectedObjects"));
    const KAM_ParameterList_ptr list = d->GetParameterList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetIntValue(kShadedCurvatureType), 0);
    struct Default {
        const char* key;
        double value;
    };
    for (const Default& c : {Default{kShadedCurvatureRadiusMin, 1}, Default{kShadedCurvatureRadiusMax, 2},
                             Default{kShadedCurvatureMinimumCurvature, 0}, Default{kShadedCurvatureMaximumCurvature, 0},
                             Default{kShadedCurvatureLowerRange, 0}, Default{kShadedCurvatureUpperRange, 0},
                             Default{kShadedCurvatureAngleSensitivity, 0.4}})
        EXPECT_EQ(list->GetDoubleValue(c.key), c.value) << c.key;
    // The lock rule.
    for (bool lock : {true, false}) {
        const KAM_ParameterList_ptr made = d->CreateParameters(KAM_ParameterList_ptr(), "made", lock);
        EXPECT_EQ(made->IsLocked(), lock);
        made->Invalidate();
    }

    for (const char* key :
         {"ShadedCurvatureActivityFlag", "ShadedCurvatureType", "ShadedCurvatureRadiusMin", "ShadedCurvatureRadiusMax",
          "ShadedCurvatureLowerRange", "ShadedCurvatureUpperRange", "ShadedCurvatureMinimumCurvature",
          "ShadedCurvatureMaximumCurvature", "ShadedCurvatureAngleSensitivity"})
        EXPECT_TRUE(d->NeedsRecalculation(key)) << key;
    for (const char* key : {"ExternalName", "ShadedCurvatureTypeX", "shadedcurvaturetype", "ToolPos", ""})
        EXPECT_FALSE(d->NeedsRecalculation(key)) << key;
}

TEST(ShadedCurvatureDefinition, CommandUiSubList) {
    const KAM_ShadedCurvatureAnalysisDefinition_ptr d = Built();
    const KAM_ParameterListUI_ptr ui = KAM_ParFactory::CreateParameterListUI(KAM_ParameterListUI_ptr(), "command");
    ASSERT_TRUE(ui);
    d->BuildParameterListUI(ui);
    KAM_ParameterBase_ptr found;
    ASSERT_TRUE(ui->FindParameter(kShadedCurvatureParList, found, false));
    const auto* sub = KAM_KindCast<KAM_ParameterListUI>(found.Get());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsLocked());
    const char* order[] = {kShadedCurvatureActivityFlag,    kShadedCurvatureType,       kShadedCurvatureRadiusMin,
                           kShadedCurvatureRadiusMax,       kShadedCurvatureLowerRange, kShadedCurvatureUpperRange,
                           kShadedCurvatureAngleSensitivity};
    ASSERT_EQ(sub->GetCount(), 7);
    struct Range {
        double minimum, maximum, step;
    };
    const Range ranges[] = {{0, 100000, 0.5}, {0, 100000, 0.5}, {-1, 1, 0.1}, {-1, 1, 0.1}};
    for (int i = 0; i < 7; ++i) {
        const KAM_ParameterBase_ptr p = sub->GetChild(i);
        const auto* value = KAM_KindCast<KAM_ValueParameterUI>(p.Get());
        ASSERT_NE(value, nullptr) << i;
        EXPECT_EQ(value->GetKey(), KAM_String(order[i]));
        const KAM_UIAttributes& a = value->GetAttributes();
        if (i >= 2 && i < 6) {
            EXPECT_EQ(a.m_minimum, ranges[i - 2].minimum) << order[i];
            EXPECT_EQ(a.m_maximum, ranges[i - 2].maximum) << order[i];
            EXPECT_EQ(a.m_step, ranges[i - 2].step) << order[i];
        } else {
            EXPECT_EQ(a.m_minimum, KAM_UIAttributes::kDefaultMinimum) << order[i];
        }
    }
    EXPECT_EQ(sub->GetDoubleValue(kShadedCurvatureLowerRange), -1.0);
    EXPECT_EQ(sub->GetDoubleValue(kShadedCurvatureUpperRange), 1.0);
    ui->Invalidate();
}

class ShadedCurvatureDefinitionInHost : public HostDisplayTest {};

TEST_F(ShadedCurvatureDefinitionInHost, RangeWrittenBackAndSwitchingOff) {
    CRhinoObject* cylinder = Doc().AddSurfaceObject(*on_mesh_fixtures::Cylinder(2.0, 3.0));
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    (void)plane.MakeClampedUniformKnotVector(0, 1.0);
    (void)plane.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plane.SetCV(i, j, ON_3dPoint(i + 10, j, 0));
    CRhinoObject* flat = Doc().AddSurfaceObject(plane);
    auto features = [](std::initializer_list<CRhinoObject*> objects) {
        KAM_FeatureList list = NewFeatureList(10);
        for (CRhinoObject* o : objects) list.Append(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(o)));
        return list;
    };
    const KAM_ShadedCurvatureAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    d->SetActive(true);
    struct Case {
        int type;
        std::initializer_list<CRhinoObject*> objects;
        double minimum, maximum;
        const char* what;
    };
    const double largest = 1.7976931348623157e308;
    for (const Case& c : {Case{8, {cylinder}, 2.0, 2.0, "radius 2 everywhere"},
                          Case{8, {flat}, largest, largest, "a plane: no finite radius"},
                          Case{7, {cylinder, flat}, 2.0, largest, "both"}, Case{0, {flat}, 0.0, 0.0, "values"}}) {
        list->SetIntValue(kShadedCurvatureType, c.type);
        EXPECT_TRUE(d->CalculateWithList(list, features(c.objects))) << c.what;
        EXPECT_NEAR(list->GetDoubleValue(kShadedCurvatureMinimumCurvature), c.minimum, 1e-9 * c.minimum + 1e-12)
            << c.what;
        EXPECT_NEAR(list->GetDoubleValue(kShadedCurvatureMaximumCurvature), c.maximum, 1e-9 * c.maximum + 1e-12)
            << c.what;
    }
    // The other types write the values themselves: the mean curvature of the cylinder is 1/4 throughout,
    // its sign the orientation's.
    list->SetIntValue(kShadedCurvatureType, 1);
    EXPECT_TRUE(d->CalculateWithList(list, features({cylinder, flat})));
    const double lo = list->GetDoubleValue(kShadedCurvatureMinimumCurvature),
                 hi = list->GetDoubleValue(kShadedCurvatureMaximumCurvature);
    EXPECT_NEAR(std::max(std::fabs(lo), std::fabs(hi)), 0.25, 1e-9);
    EXPECT_NEAR(std::min(std::fabs(lo), std::fabs(hi)), 0.0, 1e-12) << "the plane";
    EXPECT_TRUE(cylinder->InAnalysisMode());
    EXPECT_EQ(d->GetShownObjects().GetCount(), 2);

    // The colour range from the list, without recomputing.
    list->SetIntValue(kShadedCurvatureType, 1);
    list->SetDoubleValue(kShadedCurvatureLowerRange, 0.1, false);
    list->SetDoubleValue(kShadedCurvatureUpperRange, 0.2, false);
    d->ApplyColorRange();
    EXPECT_EQ(d->Implementation().m_display->m_lower, 0.1);
    EXPECT_EQ(d->Implementation().m_display->m_upper, 0.2);

    // With clear set, or without the command's sub-list: off and cleared, true.
    EXPECT_TRUE(d->CalculateFromCommandList(true, KAM_Transaction_ptr()));
    EXPECT_TRUE(d->Implementation().m_display->m_valueMeshes->IsEmpty());
    EXPECT_FALSE(cylinder->InAnalysisMode());
    (void)d->CalculateWithList(list, features({cylinder}));
    EXPECT_TRUE(d->CalculateFromCommandList(false, KAM_Transaction_ptr()));
    EXPECT_TRUE(d->Implementation().m_display->m_valueMeshes->IsEmpty());

    // Inactive: Calculate switches off and forgets the shown objects.
    (void)d->CalculateWithList(list, features({cylinder}));
    d->SetActive(false);
    EXPECT_TRUE(d->Calculate(5));
    EXPECT_FALSE(cylinder->InAnalysisMode());
    EXPECT_EQ(d->GetShownObjects().GetCount(), 0);
}

}  // namespace
