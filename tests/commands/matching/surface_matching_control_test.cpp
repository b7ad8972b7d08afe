// The Surface Matching control over the operator's list, without host sides: what a free-curve
// reference changes (the curve flag, the tools' labels, the disabled controls, the diagnosis of the
// gap alone), and a reference picked after a result, which only records the state. The steps the
// control asks for are run by the test as the command would: a transaction per apply event.
#include "commands/matching/surface_matching_control.h"

#include <gtest/gtest.h>

#include <string>

#include "core/event_classes.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/transaction_manager.h"
#include "framework/parameters/value_parameter.h"
#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/commands/matching/surface_align_fixtures.h"
#include "tests/support/matching_patches.h"

namespace {

using namespace surface_matching;
using surface_align_fixture::Wrap;

// The reference patch's u-min side as a free cubic through the same points, a little denser.
KAM_FeatureObj_ptr FreeCurveAlongTheReference() {
    const auto reference = matching_patches::Patch(true, 3);
    auto c = std::make_unique<ON_NurbsCurve>(3, false, 4, 7);
    (void)c->MakeClampedUniformKnotVector(1.0 / 4);
    for (int k = 0; k < 7; ++k) {
        const double v = reference->Domain(1).ParameterAt(k / 6.0);
        (void)c->SetCV(k, reference->PointAt(reference->Domain(0)[0], v));
    }
    return Wrap(std::move(c));
}

// A patch added to the document as a brep.
CRhinoObject* AddPatch(CRhinoDoc& doc, bool reference) {
    const std::unique_ptr<ON_Brep> brep(ON_BrepFromSurface(*matching_patches::Patch(reference, 3)));
    return doc.AddBrepObject(*brep);
}

// The edge of a brep object on a side (0 v-min, 1 u-max, 2 v-max, 3 u-min).
KAM_FeatureObj_ptr EdgeOnSide(CRhinoObject* object, int side) {
    const ON_Surface::ISO isos[4] = {ON_Surface::S_iso, ON_Surface::E_iso, ON_Surface::N_iso, ON_Surface::W_iso};
    const ON_Brep* b = ON_Brep::Cast(object->Geometry());
    for (int e = 0; b && e < b->m_E.Count(); ++e)
        if (b->m_E[e].TrimCount() == 1 && b->m_E[e].Trim(0)->m_iso == isos[side]) {
            const ON_COMPONENT_INDEX index(ON_COMPONENT_INDEX::brep_edge, e);
            return CreateRhinoObjectWrapper(object, nullptr, nullptr, ON::edge_filter, &index, false);
        }
    return KAM_FeatureObj_ptr();
}

struct ControlRun : KAM_EventSubscriber {
    ControlRun() {
        doc = RhinoApp().NewDocument();
        ON_3dmSettings settings;
        settings.m_ModelAbsoluteTolerance = 0.01;
        doc->Properties().SetCurrentSettings(settings);
        matching = AddPatch(*doc, false);
        reference = AddPatch(*doc, true);
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        op->DefineParameters();
        manager = KAM_TransactionManager_ptr::Adopt(new KAM_TransactionManager(kRunId));
        op->SetTransactionManager(KAM_AbstractTransactionManager_ptr(manager));
        manager->SetOperator(KAM_CmdOperatorBase_ptr(op));
        manager->Initialize(kRunId);
        list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        control = KAM_SurfaceMatchingControl_ptr::Adopt(
            new KAM_SurfaceMatchingControl(kRunId, KAM_CmdOperatorBase_ptr(op), list));
        control->CreateParameterUI();
        control->CreateAnalyses();
        control->Subscribe(this, KAM_ApplyEvent(), &ControlRun::OnApply);
    }
    ~ControlRun() override {
        control->Unsubscribe(this);
        control->Close();
        manager->Close(true);
        manager->Reset();
        op->Close();
        manager->SetOperator(KAM_CmdOperatorBase_ptr());
        list->Invalidate();
        control.Reset();
        list.Reset();
        manager.Reset();
        op.Reset();
        KAM_AnalysisManager::ReleaseInstance();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    // The command's answer to an apply: one transaction around the operator's step.
    static void OnApply(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* run = static_cast<ControlRun*>(self);
        const auto* apply = static_cast<KAM_ApplyEvent*>(event);
        ++run->applies;
        run->manager->BeginTransaction(apply->m_stepName, kRunId, true);
        run->op->RefreshInputRecords();
        if (run->op->Execute(apply->m_mode) == kStepNothingDone)
            run->manager->CancelCurrentTransaction();
        else
            run->manager->CloseCurrentTransaction(run->op->GetParameterList(), apply->m_mode, false);
    }
    KAM_ValueParameterUI_ptr Value(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(list->GetValueParameterUI(key, p)) << key;
        return p;
    }
    KAM_SelectionParameter_ptr Selection(const char* key) const {
        KAM_ParameterBase_ptr p;
        (void)list->FindParameter(key, p, true);
        return KAM_SelectionParameter_ptr(p);
    }
    void Pick(const char* key, const KAM_FeatureObj_ptr& feature) {
        Selection(key)->SetObject(feature, false);
        control->HandleParameterDependencies(key, true);
        control->ApplyPending();
    }
    bool Enabled(const char* key) const { return Value(key)->GetAttributes().m_enabled; }
    std::wstring Label(const char* tool) const {
        KAM_ParameterBase_ptr p;
        (void)list->FindParameter(tool, p, true);
        KAM_UiPointToolParameterAccess access{KAM_ParameterList_ptr(p)};
        return access.GetText().c_str();
    }

    static constexpr int kRunId = 11;
    KAM_SurfaceMatchingOperator_ptr op = KAM_SurfaceMatchingOperator_ptr::Adopt(new KAM_SurfaceMatchingOperator);
    KAM_TransactionManager_ptr manager;
    KAM_ParameterListUI_ptr list;
    KAM_SurfaceMatchingControl_ptr control;
    CRhinoDoc* doc = nullptr;
    CRhinoObject *matching = nullptr, *reference = nullptr;
    int applies = 0;
};

// Against an edge the labels and the diagnosis follow the continuity; against a free curve only the
// position is asked, whatever the continuity says: " (P)" on every tool, diagnosis mode 1, and the
// continuity, fixed length, keep position and invert controls disabled.
TEST(SurfaceMatchingControl, AFreeCurveReferenceAsksForThePositionOnly) {
    struct Row {
        bool curve;
        int continuity;
        const wchar_t *mid, *start;
        int diagnosis;
    };
    const Row rows[] = {
        {false, 0, L"Edge (P)", L"Start (P)", 1},  {false, 2, L"Edge (C)", L"Start (C)", 8},
        {false, 3, L"Edge (F)", L"Start (F)", 16}, {true, 2, L"Edge (P)", L"Start (P)", 1},
        {true, 3, L"Edge (P)", L"Start (P)", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.continuity) + (row.curve ? " against a curve" : " against an edge"));
        ControlRun run;
        run.Value(kContinuity)->SetIntValue(row.continuity, false);
        run.Value(kContinuityMin)->SetIntValue(3, false);
        run.Value(kContinuityMax)->SetIntValue(3, false);
        run.Pick(kSelectedMatchingEdge, EdgeOnSide(run.matching, 1));
        run.Pick(kSelectedReferenceEdge, row.curve ? FreeCurveAlongTheReference() : EdgeOnSide(run.reference, 3));
        EXPECT_EQ(run.Value(kReferenceEdgeIsCurveFlag)->GetBoolValue(), row.curve);
        EXPECT_EQ(run.Label(kPointToolMidEdge), row.mid);
        EXPECT_EQ(run.Label(kPointToolMinEdge), row.start);
        EXPECT_EQ(run.Label(kPointToolMaxEdge), std::wstring(L"End") + (row.start + 5));
        EXPECT_EQ(run.Value(kDiagMode)->GetIntValue(), row.diagnosis);
        for (const char* key : {kContinuity, kContinuityMin, kContinuityMax, kFixLengthMinFlag, kFixLengthMaxFlag})
            EXPECT_EQ(run.Enabled(key), !row.curve) << key;
        for (const char* key : {kKeepMatchingEdgeFlag, kInvertFlag})
            EXPECT_EQ(run.Enabled(key), !row.curve && row.continuity >= 1) << key;
        // The first complete pick computes the first step.
        EXPECT_EQ(run.applies, 1);
        EXPECT_EQ(run.op->GetOutputFeatures().GetCount(), 1);
    }
}

// A reference picked after a result is a state of its own, "Selected Reference", that can be undone:
// nothing is computed, the result stays, and the result's own step keeps its name.
TEST(SurfaceMatchingControl, AReferencePickedAfterAResultOnlyRecordsTheState) {
    ControlRun run;
    run.Value(kContinuity)->SetIntValue(1, false);
    run.Pick(kSelectedMatchingEdge, EdgeOnSide(run.matching, 1));
    run.Pick(kSelectedReferenceEdge, EdgeOnSide(run.reference, 3));
    ASSERT_EQ(run.applies, 1);
    ASSERT_EQ(run.op->GetOutputGeometry().GetCount(), 1);
    const KAM_Geometry3d_ptr result = run.op->GetOutputGeometry()[0];
    const KAM_FeatureList features = run.op->GetOutputFeatures();
    const int count = run.manager->GetTransactionCount();
    const KAM_String resultStep = run.manager->GetCurrentTransaction()->GetName();

    run.Pick(kSelectedReferenceEdge, FreeCurveAlongTheReference());
    EXPECT_EQ(run.applies, 1) << "no step was asked for";
    ASSERT_EQ(run.op->GetOutputGeometry().GetCount(), 1);
    EXPECT_EQ(run.op->GetOutputGeometry()[0].Get(), result.Get());
    EXPECT_TRUE(IsEqual(run.op->GetOutputFeatures(), features));
    ASSERT_EQ(run.manager->GetTransactionCount(), count + 1);
    EXPECT_EQ(std::string(run.manager->GetCurrentTransaction()->GetName().c_str()), "Selected Reference");
    EXPECT_EQ(std::string(run.manager->GetTransaction(count - 1)->GetName().c_str()), std::string(resultStep.c_str()));
    EXPECT_TRUE(IsEqual(run.manager->GetCurrentTransaction()->GetResults(), features));
}

// The two deviation analyses run across their surfaces alike when the matched sides run alike: a
// reference side of the other parity (a u side against a v side) inverts the reference surface's.
TEST(SurfaceMatchingControl, DeviationDirectionsFollowTheParityOfTheSides) {
    for (const int side : {3, 1, 0, 2}) {
        SCOPED_TRACE("reference side " + std::to_string(side));
        ControlRun run;
        run.Pick(kSelectedMatchingEdge, EdgeOnSide(run.matching, 1));
        run.Pick(kSelectedReferenceEdge, EdgeOnSide(run.reference, side));
        EXPECT_EQ(run.Value(kReferenceEdgeSide)->GetIntValue(), side);
        const bool a = run.Value((std::string(kDeviationInvertUV) + kMatchingSurfaceInstance).c_str())->GetBoolValue();
        const bool b = run.Value((std::string(kDeviationInvertUV) + kReferenceSurfaceInstance).c_str())->GetBoolValue();
        EXPECT_EQ(a == b, side % 2 == 1);
    }
}

}  // namespace
