// The analyses chunk with the shaded normal curvature and the surface inspection: each read back as
// its own class with the current command and bitmap ids and its stored values, calculated when
// active; an inactive normal curvature keeps its never computed values unset.
#include <gtest/gtest.h>

#include <vector>

#include "analysis/management/analyses_in_document.h"
#include "analysis/shaded/shaded_normal_curvature_definition.h"
#include "analysis/shaded/surface_inspection_definition.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_line_curve.h"
#include "tests/analysis/geometry/analysis_fixtures.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

namespace {

bool IgnoreScript(void*, const wchar_t*, int) { return true; }

class ShadedChunkTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        RhinoApp().SetScriptRunner(&IgnoreScript, nullptr);
        AnalysisBackgroundRunning = false;
        plane = doc->AddSurfaceObject(*analysis_fixtures::FlatPatch(0, 0, 4, 3));
        line = doc->AddCurveObject(ON_LineCurve(ON_3dPoint(0.5, 1.5, 1), ON_3dPoint(3.5, 1.5, 1)));
    }
    void TearDown() override {
        RhinoApp().SetScriptRunner(nullptr, nullptr);
        AnalysisBackgroundRunning = false;
        // A restore makes the analysis display; it goes before the host's conduits.
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    void Add(const KAM_AnalysisDefinition& d, const char* key, CRhinoObject* o) {
        auto* list = KAM_KindCast<KAM_ObjListParameter>(d.GetParameterList()->FindChild(key, true));
        ASSERT_TRUE(list) << key;
        ASSERT_TRUE(list->AddObject(KAM_FeatureObj_ptr(Wrap(o)), false));
    }
    template <class D>
    KAM_Ptr<D> Listed(const char* listName, std::initializer_list<std::pair<const char*, CRhinoObject*>> inputs,
                      bool active) {
        auto d = KAM_Ptr<D>::Adopt(new D);
        int group = 0;
        for (const auto& [key, object] : inputs) d->SetInputGroup(group++, kInputObjectList, key);
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        d->BuildParameterList(source, listName);
        source->Invalidate();
        for (const auto& [key, object] : inputs) Add(*d, key, object);
        d->SetActive(active);
        d->SetCommandId(7);  // an older build's ids: the reader takes the current ones
        d->SetBitmapId(8);
        d->SetTemporary(false);
        KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        return d;
    }
    bool RoundTrip() {
        ON_MemoryArchive out(ON::write3dm);
        if (!WriteAnalysesToDocument(*doc, out)) return false;
        const std::vector<unsigned char> bytes = out.Bytes();
        KAM_AnalysisManager::ReleaseInstance();
        ON_MemoryArchive in(bytes.data(), bytes.size());
        return ReadAnalysesFromDocument(*doc, in, 2, 0);
    }
    const KAM_AnalysisDefinitionArray& Restored() const { return KAM_AnalysisManager::Instance()->GetDefinitions(); }
    CRhinoObject* plane = nullptr;
    CRhinoObject* line = nullptr;
};

const char* const kFourteen[] = {"SNC_MinValueRange", "SNC_MidValue1",    "SNC_MidValue2",    "SNC_MidValue3",
                                 "SNC_MaxValueRange", "SNC_RadiusValue0", "SNC_RadiusValue1", "SNC_RadiusValue2",
                                 "SNC_RadiusValue3",  "SNC_RadiusValue4", "SNC_ScaleMin",     "SNC_ScaleMax",
                                 "SNC_LowerRange",    "SNC_UpperRange"};

}  // namespace

// Two normal curvature analyses of the flat patch, one inactive: both come back with id 55; the
// inactive one keeps its fourteen unset values, the active one computes 0 throughout (radius the
// largest number) with its stored layout.
TEST_F(ShadedChunkTest, NormalCurvatureRoundTrip) {
    for (bool active : {false, true}) {
        auto d = Listed<KAM_ShadedNormalCurvatureAnalysisDefinition>(
            "KAMShadedNormalCurvatureAnalysisDef", {{kSncSurfaceSelection, plane}, {kSncCurveSelection, line}}, active);
        d->GetParameterList()->SetIntValue(kSncMode, 1);
        d->GetParameterList()->SetIntValue(kSncCurveCount, 12);
    }
    ASSERT_TRUE(RoundTrip());
    ASSERT_EQ(Restored().GetCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const KAM_ShadedNormalCurvatureAnalysisDefinition_ptr d(Restored()[i]);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->GetCommandId(), 55);
        EXPECT_EQ(d->GetBitmapId(), 124);
        const KAM_ParameterList_ptr list = d->GetParameterList();
        EXPECT_EQ(list->GetIntValue(kSncCurveCount), 12);
        EXPECT_EQ(d->GetInputGroup(1).m_key, KAM_String(kSncCurveSelection));
        if (i == 0) {
            EXPECT_FALSE(d->IsActive());
            for (const char* key : kFourteen) EXPECT_EQ(list->GetDoubleValue(key), KAM_UNSET_VALUE) << key;
        } else {
            EXPECT_TRUE(d->IsActive());
            EXPECT_EQ(d->Implementation().m_curveCount, 12);
            EXPECT_NEAR(list->GetDoubleValue(kSncMinValueRange), 0.0, 1e-9);
            EXPECT_NEAR(list->GetDoubleValue(kSncMaxValueRange), 0.0, 1e-9);
            EXPECT_EQ(list->GetDoubleValue("SNC_RadiusValue0"), 1.7976931348623157e308);
            EXPECT_EQ(d->Implementation().m_display->m_valueMeshes->GetCount(), 1);
        }
    }
}

// A stored inspection of the patch at (1, 2): the operator's ids, and the frame evaluated again.
TEST_F(ShadedChunkTest, SurfaceInspectionRoundTrip) {
    auto d = Listed<KAM_SurfaceInspectionDefinition>("KAMSurfaceInspectionDef", {{kSurfaceInspectionSelection, plane}},
                                                     true);
    d->GetParameterList()->SetDoubleValue("SI_uParam", 1.0, false);
    d->GetParameterList()->SetDoubleValue("SI_vParam", 2.0, false);
    d->GetParameterList()->SetBoolValue("SI_ShowNormal", true, false);
    ASSERT_TRUE(RoundTrip());
    ASSERT_EQ(Restored().GetCount(), 1);
    const KAM_SurfaceInspectionDefinition_ptr r(Restored()[0]);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetCommandId(), 70);
    EXPECT_EQ(r->GetBitmapId(), 1440);
    const KAM_ParameterList_ptr list = r->GetParameterList();
    EXPECT_EQ(list->GetDoubleValue("SI_uParam"), 1.0);
    EXPECT_TRUE(list->GetBoolValue("SI_ShowNormal"));
    EXPECT_NEAR(std::fabs(list->GetDoubleValue("SI_Normal_z")), 1.0, 1e-12);
    EXPECT_NEAR(list->GetDoubleValue("SI_uTangentLength"), 1.0, 1e-9) << "the patch's unit parametrisation";
}
