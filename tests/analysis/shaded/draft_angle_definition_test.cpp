// The draft angle definition: the clamps of the defect-curve settings, the percent shares, the draft
// vector as applied, mode 1, and the select-all option's input group.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/shaded/draft_angle_analysis_definition.h"
#include "document/wrappers/rhino_surface_object.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "tests/display/host/host_display_fixture.h"

namespace {

KAM_DraftAngleAnalysisDefinition_ptr Built() {
    auto d = KAM_DraftAngleAnalysisDefinition_ptr::Adopt(new KAM_DraftAngleAnalysisDefinition);
    KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
    d->BuildParameterList(source, "KAMDraftAngleAnalysisDef");
    source->Invalidate();
    // What the operator adds before it applies the option.
    const KAM_ParameterList_ptr list = d->GetParameterList();
    const bool locked = list->IsLocked();
    list->SetLocked(false);
    KAM_ParFactory::CreateBoolParameter(list, "DAA_SelectObjectButton", false, 1);
    KAM_ParFactory::CreateObjListParameter(list, kDraftAngleSelection, 1);
    list->SetLocked(locked);
    d->ApplySelectAllOption(0);
    return d;
}

TEST(DraftAngleDefinition, ToleranceClampsAndSegmentLength) {
    const KAM_DraftAngleAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    EXPECT_EQ(list->GetDoubleValue("DAA_PostionTolerance"), 0.01);
    EXPECT_EQ(list->GetDoubleValue("DAA_DefectTolerance"), 0.001);
    EXPECT_EQ(list->GetDoubleValue("DAA_MaxSegmentLength"), 0.5);
    EXPECT_EQ(list->GetDoubleValue("DAA_GoodAreaSize"), KAM_UNSET_VALUE);
    const struct {
        const char* key;
        double given, applied;
    } cases[] = {{"DAA_PostionTolerance", 0, 0.01},       {"DAA_PostionTolerance", -5, 0.01},
                 {"DAA_PostionTolerance", 0.0005, 0.001}, {"DAA_PostionTolerance", 0.2, 0.1},
                 {"DAA_PostionTolerance", 0.05, 0.05},    {"DAA_PostionTolerance", std::nan(""), 0.01},
                 {"DAA_DefectTolerance", 0, 0.001},       {"DAA_DefectTolerance", 0.5, 0.1},
                 {"DAA_DefectTolerance", 0.0002, 0.001},  {"DAA_DefectTolerance", 0.02, 0.02}};
    KAM_DraftAngleAnalysisDefinitionImpl& impl = d->Implementation();
    for (const auto& c : cases) {
        list->SetDoubleValue(c.key, c.given, false);
        d->ApplyParameters(list);
        const double got =
            std::string(c.key) == "DAA_DefectTolerance" ? impl.m_defectTolerance : impl.m_positionTolerance;
        EXPECT_EQ(got, c.applied) << c.key << " " << c.given;
        d->StoreResults(false);
        EXPECT_EQ(list->GetDoubleValue(c.key), c.applied) << "written back";
    }
    list->SetDoubleValue("DAA_MaxSegmentLength", 0.5, false);
    d->ApplyParameters(list);
    EXPECT_EQ(impl.m_maxSegmentLength2, 0.25);
}

TEST(DraftAngleDefinition, SharesInPercentAndUnsetWithoutArea) {
    const KAM_DraftAngleAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    KAM_DraftAngleAnalysisDefinitionImpl& impl = d->Implementation();
    const struct {
        double bad, critical, good;
        double shares[3];  // good, critical, bad
    } cases[] = {{1, 1, 1, {33.33, 33.33, 33.33}}, {2, 1, 0, {0, 33.33, 66.67}}, {0, 0, 8, {100, 0, 0}}};
    for (const auto& c : cases) {
        impl.m_areas[0] = c.bad;
        impl.m_areas[1] = c.critical;
        impl.m_areas[2] = c.good;
        impl.m_suggested[0] = 0;
        impl.m_suggested[1] = 0;
        impl.m_suggested[2] = 1;
        d->StoreResults(false);
        EXPECT_NEAR(list->GetDoubleValue("DAA_GoodAreaSize"), c.shares[0], 1e-12);
        EXPECT_NEAR(list->GetDoubleValue("DAA_CriticalAreaSize"), c.shares[1], 1e-12);
        EXPECT_NEAR(list->GetDoubleValue("DAA_BadAreaSize"), c.shares[2], 1e-12);
    }
    // Every entry dropped: zero areas would share 0/0; unset instead, and no NaN anywhere.
    for (double area : {0.0, KAM_UNSET_VALUE}) {
        for (double& a : impl.m_areas) a = area;
        d->StoreResults(false);
        for (const char* key : {"DAA_GoodAreaSize", "DAA_CriticalAreaSize", "DAA_BadAreaSize"})
            EXPECT_EQ(list->GetDoubleValue(key), KAM_UNSET_VALUE) << key << " " << area;
    }
}

TEST(DraftAngleDefinition, KeysAndSelectAllOption) {
    const KAM_DraftAngleAnalysisDefinition_ptr d = Built();
    EXPECT_STREQ(d->GetClassName(), "KAM_DraftAngleAnalysisDefinition");
    EXPECT_EQ(d->GetActivityFlagKey(), KAM_String("DraftAngleAnalysisActivityFlag"));
    for (const char* key :
         {"DraftAngleAnalysisActivityFlag", "DAA_DraftVector", "DAA_DraftAngle", "DAA_BothDirections",
          "DAA_InvertDirection", "DAA_PostionTolerance", "DAA_DefectTolerance", "DAA_MaxSegmentLength"})
        EXPECT_TRUE(d->NeedsRecalculation(key)) << key;
    for (const char* key : {"DAA_SelectAllOption", "DAA_GoodAreaSize", "DAA_PositionTolerance", ""})
        EXPECT_FALSE(d->NeedsRecalculation(key)) << key;
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputObjectList);
    EXPECT_EQ(d->GetInputGroup(0).m_key, KAM_String(kDraftAngleSelection));
    const KAM_ParameterList_ptr list = d->GetParameterList();
    list->SetBoolValue("DAA_SelectAllOption", true, false);
    d->ApplySelectAllOption(0);
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputDocument);
    EXPECT_EQ(d->GetInputGroup(0).m_typeFilter, 7);
    EXPECT_EQ(d->GetInputGroup(0).m_key, KAM_String(""));
    list->SetBoolValue("DAA_SelectAllOption", false, false);
    d->ApplySelectAllOption(0);
    EXPECT_EQ(d->GetInputGroup(0).m_mode, kInputObjectList);
    EXPECT_EQ(d->GetInputGroup(0).m_typeFilter, -1);
    EXPECT_EQ(d->GetInputGroup(0).m_key, KAM_String(kDraftAngleSelection));

    const KAM_ParameterListUI_ptr ui = KAM_ParFactory::CreateParameterListUI(KAM_ParameterListUI_ptr(), "command");
    d->BuildParameterListUI(ui);
    KAM_ParameterBase_ptr found;
    ASSERT_TRUE(ui->FindParameter(kDraftAngleParList, found, false));
    const auto* sub = KAM_KindCast<KAM_ParameterListUI>(found.Get());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->IsLocked());
    EXPECT_EQ(sub->GetCount(), 7);
    ui->Invalidate();
}

class DraftAngleDefinitionInHost : public HostDisplayTest {};

// The vector is unitized; mode 1 computes and draws but stores nothing; mode 0 stores the shares.
TEST_F(DraftAngleDefinitionInHost, ModesAndTheAppliedVector) {
    ON_NurbsSurface plane(3, false, 2, 2, 2, 2);
    (void)plane.MakeClampedUniformKnotVector(0, 1.0);
    (void)plane.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)plane.SetCV(i, j, ON_3dPoint(i, j, 0));
    CRhinoObject* object = Doc().AddSurfaceObject(plane);
    const KAM_DraftAngleAnalysisDefinition_ptr d = Built();
    const KAM_ParameterList_ptr list = d->GetParameterList();
    auto* objects = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kDraftAngleSelection, true));
    ASSERT_NE(objects, nullptr);
    ASSERT_TRUE(objects->AddObject(KAM_FeatureObj_ptr::Adopt(new KAM_Rhino_Surface_Object(object)), false));
    auto* vector = KAM_KindCast<KAM_ValueParameter>(list->FindChild("DAA_DraftVector", true));
    ASSERT_NE(vector, nullptr);
    vector->SetVectorValue({0, 0, 4}, false);
    list->SetDoubleValue("DAA_DraftAngle", 3 * 3.141592653589793 / 180, false);
    d->SetActive(true);
    ASSERT_TRUE(d->Calculate(1));
    EXPECT_EQ(d->Implementation().m_draft[2], 1.0);
    EXPECT_EQ(list->GetDoubleValue("DAA_GoodAreaSize"), KAM_UNSET_VALUE) << "mode 1 stores nothing";
    EXPECT_FALSE(d->Implementation().m_valueMeshes.IsEmpty());
    ASSERT_TRUE(d->Calculate(0));
    EXPECT_EQ(list->GetDoubleValue("DAA_GoodAreaSize"), 100.0);
    EXPECT_EQ(list->GetDoubleValue("DAA_BadAreaSize"), 0.0);
    KAM_Point3d s;
    auto* suggested = KAM_KindCast<KAM_ValueParameter>(list->FindChild("DAA_SuggestedDraftVector", true));
    suggested->GetPointValue(s);
    EXPECT_NEAR(std::fabs(s.z), 1.0, 1e-12);
    // Turned against the plane's normal (inverse vector): everything bad.
    vector->SetVectorValue({0, 0, -1}, false);
    ASSERT_TRUE(d->Calculate(0));
    EXPECT_EQ(list->GetDoubleValue("DAA_BadAreaSize"), 100.0);
    // Inactive: the meshes go, the results stay.
    d->SetActive(false);
    EXPECT_TRUE(d->Calculate(0));
    EXPECT_TRUE(d->Implementation().m_valueMeshes.IsEmpty());
    EXPECT_EQ(list->GetDoubleValue("DAA_BadAreaSize"), 100.0);
}

}  // namespace
