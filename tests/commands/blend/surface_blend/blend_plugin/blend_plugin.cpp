// A plug-in whose command TestSurfaceBlend runs the Surface Blend operator and control with the
// command-run dialog double (title "Surface Blend"), so that a session script drives it with `@pick`
// and `@dlg "Surface Blend" ...` lines beside the main plug-in. Until the command's own dialog and
// reactions exist, its control takes over what they will do on a pick: the picked curves become the
// side's boundary, the tool frames are computed, and the next side's selection starts; a side's start
// flag starts its selection again.
#include <string>
#include <vector>

#include "commands/blend/surface_blend/blend_surface_control.h"
#include "commands/blend/surface_blend/blend_surface_side_geometry.h"
#include "core/settings.h"
#include "display/displayables/display_options.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/update_handler.h"
#include "framework/host/host_framework.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/projection_base.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_plugin.h"
#include "tests/support/command_run_doubles.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

using namespace command_fixture;

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);
    return id;
}

class TestBlendControl : public KAM_BlendSurfaceControl {
public:
    using KAM_BlendSurfaceControl::KAM_BlendSurfaceControl;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override {
        for (int s = 0; s < 2; ++s) {
            if (key == (s == 0 ? "StartCurvesEdgeSelection0" : "StartCurvesEdgeSelection1")) {
                const KAM_ValueParameterUI_ptr start = UI(key.c_str());
                if (fromUI && start && start->GetBoolValue()) (void)StartSelection(GetCurveSelection(s), false);
                return;
            }
            if (key != (s == 0 ? "SelectedCurvesEdge0" : "SelectedCurvesEdge1")) continue;
            const KAM_BlendSurfaceOperator_ptr& op = GetBlendOperator();
            if (!op || !GetCurveSelection(s)) return;
            op->m_side[s].blendEdgeCurve->Clear(false);
            (void)op->m_side[s].blendEdgeCurve->AddObjects(GetCurveSelection(s)->GetFeatures());
            op->m_side[s].blendEdgeCurve->SetModified(true);
            KAM_Point3d positions[2][2];
            for (int i = 0; i < 2; ++i)
                for (int e = 0; e < 2; ++e) op->m_side[i].position[e]->GetPointValue(positions[i][e]);
            KAM_BlendToolFrames frames;
            (void)ComputeBlendToolFrames(*op, positions, frames);
            if (fromUI && s == 0 && GetCurveSelection(1)->GetCount() == 0)
                (void)StartSelection(GetCurveSelection(1), true);
        }
    }
};

class TestBlendCommand : public KAM_CommandBase {
public:
    KAM_CmdOperatorBase_ptr CreateOperator() override {
        auto op = KAM_BlendSurfaceOperator_ptr::Adopt(new KAM_BlendSurfaceOperator);
        op->DefineParameters();
        return KAM_CmdOperatorBase_ptr(op);
    }
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        auto c = KAM_Ptr<TestBlendControl>::Adopt(new TestBlendControl(runId, op, list));
        return c->IsKindOf("KAM_BlendSurfaceControl") ? KAM_ControlBase_ptr(c) : KAM_ControlBase_ptr();
    }
    void ShowDialog(const KAM_ControlBase_ptr& c) override {
        dialog = DialogDouble_ptr::Adopt(new DialogDouble(L"Surface Blend"));
        dialog->Bind(c);
    }
    void CloseDialog(bool ok) override {
        if (dialog) dialog->Finish(ok);
    }
    DialogDouble_ptr dialog;
};

std::vector<KAM_Ptr<TestBlendCommand>> g_runs;

// Counts the analysis manager's announcements, so that a script sees the run's analyses follow its steps
// and go away with it.
class AnalysisProbe : public KAM_EventSubscriber {
public:
    static void OnModify(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
        auto* probe = static_cast<AnalysisProbe*>(self);
        if (e && e->m_changeKind == KAM_AnalysisManager::kRecalculated) ++probe->recalculated;
        if (e && e->m_changeKind == KAM_AnalysisManager::kRemoved) ++probe->removed;
    }
    int recalculated = 0, removed = 0;
};
KAM_Ptr<AnalysisProbe> g_probe;

void Probe() {
    if (g_probe) return;
    g_probe = KAM_Ptr<AnalysisProbe>::Adopt(new AnalysisProbe);
    KAM_AnalysisManager::Instance()->Subscribe(g_probe.Get(), KAM_AnalysisModifyEvent(), &AnalysisProbe::OnModify);
}

int ListedForRun(int runId) {
    int n = 0;
    for (const KAM_AnalysisDefinition_ptr& d : KAM_AnalysisManager::Instance()->GetDefinitions())
        if (d && d->GetRunId() == runId) ++n;
    return n;
}

class BlendPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000000b1"); }
    const wchar_t* PlugInName() const override { return L"SurfaceBlendTestPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        (void)KAM_UpdateHandler::Instance();
        KAM_InstallHostFramework();
        CreateSettingsStore();
        return 1;
    }
    void OnUnloadPlugIn() override {
        for (auto& run : g_runs)
            if (run->IsStarted() && run->dialog) run->dialog->Finish(false);
        g_runs.clear();
        if (g_probe) KAM_AnalysisManager::Instance()->Unsubscribe(g_probe.Get());
        g_probe.Reset();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_RemoveHostFramework();
        KAM_UpdateHandler::ReleaseInstance();
        KAM_PlyraDisplayOptions::DeleteInstance();
        KAM_GlobalProjectionBase::ReleaseInstance();
        KAM_FeatureOptions::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        KAM_Settings::DeleteInstance();
    }
} the_plugin;

class SurfaceBlendTestCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000001b1"); }
    const wchar_t* EnglishCommandName() override { return L"TestSurfaceBlend"; }
    result RunCommand(const CRhinoCommandContext&) override {
        Probe();
        auto run = KAM_Ptr<TestBlendCommand>::Adopt(new TestBlendCommand);
        g_runs.push_back(run);
        const bool started = run->Start(41, L"KAM_SurfaceBlend.htm");
        RhinoApp().Print(L"surface blend run %s\n", started ? L"started" : L"refused");
        return started ? success : nothing;
    }
} the_command;

// Prints the open run's result count and the values a script checks.
class SurfaceBlendStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000002b1"); }
    const wchar_t* EnglishCommandName() override { return L"TestSurfaceBlendState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        for (auto it = g_runs.rbegin(); it != g_runs.rend(); ++it) {
            if (!(*it)->IsStarted()) continue;
            const KAM_ControlBase_ptr& control = (*it)->GetControl();
            const KAM_BlendSurfaceOperator_ptr op(control ? control->GetOperator() : KAM_CmdOperatorBase_ptr());
            if (!op) break;
            RhinoApp().Print(
                L"surface blend state sides %d %d, results %d, continuity %d %d, angle %.6f, segments %d, gap %.6f\n",
                op->m_side[0].blendEdgeCurve->GetCount(), op->m_side[1].blendEdgeCurve->GetCount(),
                op->GetOutputFeatures().GetCount(), op->m_side[0].continuity->GetIntValue(),
                op->m_side[1].continuity->GetIntValue(), op->m_angleTolerance->GetDoubleValue(),
                op->m_segments->GetIntValue(), op->m_gapTolerance->GetDoubleValue());
            const KAM_BlendSurfaceControl_ptr blend(control);
            auto ui = [&](const char* key) {
                const KAM_ValueParameterUI_ptr p = blend->UI(key);
                return p ? p->GetIntValue() : -1;
            };
            auto flag = [&](const char* key) {
                const KAM_ValueParameterUI_ptr p = blend->UI(key);
                return p ? (p->GetBoolValue() ? 1 : 0) : -1;
            };
            RhinoApp().Print(
                L"surface blend analyses listed %d, points %d %d, min %d %d, max %d %d, "
                L"recalculated %d\n",
                ListedForRun(control->GetRunId()), ui("SMD_NumberOfPointsEdge0"), ui("SMD_NumberOfPointsEdge1"),
                flag("SMD_ShowMinDeviationEdge0"), flag("SMD_ShowMinDeviationEdge1"), flag("SMD_ShowMaxDeviationEdge0"),
                flag("SMD_ShowMaxDeviationEdge1"), g_probe ? g_probe->recalculated : 0);
            return success;
        }
        RhinoApp().Print(L"surface blend state none\n");
        RhinoApp().Print(L"surface blend analyses listed %d, removed %d\n",
                         KAM_AnalysisManager::Instance()->GetDefinitions().GetCount(), g_probe ? g_probe->removed : 0);
        return success;
    }
} the_state;

}  // namespace
