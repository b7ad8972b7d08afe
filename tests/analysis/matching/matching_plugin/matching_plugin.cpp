// A plug-in standing in for the matching analysis commands: TestSurfaceMatching takes a picked edge
// and its reference edges, makes a surface matching definition through the analysis manager,
// calculates it and leaves it managed and persistent, so that host edits recalculate it.
// TestMatchingState prints each managed definition's results; TestMatchingOff switches every
// analysis off through the manager. TestGlobalMatching starts a global matching of every surface and
// polysurface of the document and returns while it runs; TestGlobalMatchingStop asks the run to
// stop, as the progress widget's Stop button does; TestGlobalMatchingWait serves the posted progress
// messages until the run's end state has been handled and prints the pairs.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "analysis/geometry/analysis_geometry_startup.h"
#include "analysis/matching/curve_matching_analysis_definition.h"
#include "analysis/matching/global_matching_analysis_definition.h"
#include "analysis/matching/global_matching_progress_relay.h"
#include "analysis/matching/surface_matching_analysis_definition.h"
#include "display/displayables/display_options.h"
#include "display/displayables/displayable_composite.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/update_handler.h"
#include "framework/host/host_framework.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/projection_base.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/windows/user/win_message.h"
#include "platform/rhino/rhino_get_object.h"
#include "platform/rhino/rhino_plugin.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

constexpr unsigned int kEdgeFilter = 0x400000;

void RegisterGlobalMatchingWatcher();

class MatchingPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000000d7"); }
    const wchar_t* PlugInName() const override { return L"MatchingAnalysisPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        InitializeAnalysisGeometry();
        StartHostDocumentAdapter();
        (void)KAM_UpdateHandler::Instance();
        KAM_InstallHostFramework();
        RegisterGlobalMatchingWatcher();
        return 1;
    }
    void OnUnloadPlugIn() override;
} the_plugin;

// The one global matching of the plug-in: the definition with its record and the relay that brings
// the record's state changes to this thread, which prints the end state as the control would show it.
struct GlobalMatching {
    KAM_GlobalMatchingAnalysisDefinition_ptr definition;
    KAM_ThreadProgressInfo_ptr record;
    std::unique_ptr<KAM_GlobalMatchingProgressRelay> relay;
    bool ended = true;
    std::wstring phases;
    double lastValue = 0.0;
    bool valueWentBack = false;

    void Release() {
        if (!definition) return;
        // Stops and joins the worker before the objects it reads go.
        definition->Impl().ResetEdgePairing();
        relay.reset();
        definition->Deactivate();
        definition.Reset();
        record.Reset();
        ended = true;
    }
    void OnState(int state) {
        if (state < KAM_ThreadProgressInfo::Stopped || ended) return;
        ended = true;
        if (state == KAM_ThreadProgressInfo::Stopped) {
            definition->ClearDisplay(true);
            RhinoApp().Print(L"global matching stopped with %d pairs kept\n", definition->Impl().Pairs().GetCount());
        } else if (state == KAM_ThreadProgressInfo::Failed) {
            definition->ClearDisplay(true);
            RhinoApp().Print(L"An Error Occured During Computation\n");
        } else {
            definition->RefreshDisplay();
            KAM_GlobalMatchingAnalysisDefinitionImpl& impl = definition->Impl();
            if (impl.GetInvalidObjectCount() == 0)
                RhinoApp().Print(L"Finished / %d Defects Of %d Matched Edges\n", impl.GetDefectiveCount(),
                                 impl.Pairs().GetCount());
            else
                RhinoApp().Print(L"Finished / Skipped %d Invalid Object(s) / Use _SelBadObjects\n",
                                 impl.GetInvalidObjectCount());
        }
    }
} the_global_matching;

// Stops and joins a running pairing before the document's objects go.
class GlobalMatchingWatcher : public CRhinoEventWatcher {
public:
    void OnCloseDocument(CRhinoDoc&) override {
        if (!the_global_matching.definition) return;
        // The worker's own wrappers and the definition's cached inputs refer to the document's objects:
        // the worker is joined and everything released before they go.
        if (the_global_matching.definition->Impl().IsPairingRunning())
            RhinoApp().Print(L"global matching joined at the document's close\n");
        the_global_matching.Release();
    }
} the_global_matching_watcher;

void RegisterGlobalMatchingWatcher() { the_global_matching_watcher.Register(); }

void MatchingPlugIn::OnUnloadPlugIn() {
    the_global_matching_watcher.UnRegister();
    the_global_matching.Release();
    KAM_AnalysisManager::Instance()->DeleteAll();
    KAM_AnalysisManager::ReleaseInstance();
    KAM_RemoveHostFramework();
    KAM_UpdateHandler::ReleaseInstance();
    KAM_PlyraDisplayOptions::DeleteInstance();
    KAM_GlobalProjectionBase::ReleaseInstance();
    KAM_FeatureOptions::ReleaseInstance();
    KAM_ModelEventHandler::ReleaseInstance();
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
}

constexpr unsigned int kCurveFilter = 0x4;

// The picked edges (or curves) as features, or none when the get did not end with objects.
bool GetEdges(const wchar_t* prompt, int maximum, KAM_FeatureList& out, unsigned int filter = kEdgeFilter) {
    CRhinoGetObject get;
    get.SetCommandPrompt(prompt);
    get.SetGeometryFilter(filter);
    get.EnableDeselectAllBeforePostSelect(false);
    if (get.GetObjects(1, maximum) != CRhinoGet::object) return false;
    for (int i = 0; i < get.ObjectCount(); ++i) {
        const CRhinoObjRef& ref = get.Object(i);
        const ON_COMPONENT_INDEX component = ref.GeometryComponentIndex();
        KAM_Rhino_Object_ptr f =
            CreateRhinoObjectWrapper(const_cast<CRhinoObject*>(ref.Object()), &ref, nullptr,
                                     static_cast<unsigned int>(ref.GeometryType()), &component, false);
        if (f) out.Append(KAM_FeatureObj_ptr(f));
    }
    return !out.IsEmpty();
}

// The edge and its references, then the mode the command's name carries.
class SurfaceMatchingCommand : public CRhinoTestCommand {
public:
    SurfaceMatchingCommand(const char* id, const wchar_t* name, int mode) : m_id(id), m_name(name), m_mode(mode) {}
    ON_UUID CommandUUID() const override { return Id(m_id); }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        KAM_FeatureList edges, references;
        if (!GetEdges(L"Edge to analyse", 1, edges)) return cancel;
        if (!GetEdges(L"Reference edges", 0, references)) return cancel;
        auto d = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
        d->InitInputGroups();
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        d->BuildParameterList(source, "SurfaceMatchingAnalysis");
        source->Invalidate();
        const KAM_ParameterList_ptr list = d->GetParameterList();
        list->SetIntValue(KAM_String("SMD_DiagMode"), m_mode);
        d->UpdateUI(KAM_String("SMD_DiagMode"));
        auto* edgeList = KAM_KindCast<KAM_ObjListParameter>(
            list->FindChild(KAM_String(KAM_SurfaceMatchingAnalysisDefinition::kEdgeSelection), false));
        auto* referenceList = KAM_KindCast<KAM_ObjListParameter>(
            list->FindChild(KAM_String(KAM_SurfaceMatchingAnalysisDefinition::kReferenceEdgeSelection), false));
        if (!edgeList || !referenceList) return failure;
        (void)edgeList->AddObjects(edges);
        (void)referenceList->AddObjects(references);
        d->SetTemporary(false);
        d->SetActive(true);
        KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        const bool ok = d->Calculate(0);
        RhinoApp().Print(L"surface matching %s\n", ok ? L"calculated" : L"failed");
        return ok ? success : failure;
    }

private:
    const char* m_id;
    const wchar_t* m_name;
    int m_mode;
};
// The labels of a container's displayables and of their composites' children, quoted.
std::wstring LabelTexts(const KAM_DisplayContainer& container) {
    std::wstring labels;
    auto add = [&labels](const KAM_Displayable* shown) {
        const auto* primitive = KAM_KindCast<const KAM_DisplayablePrimitive>(shown);
        for (int k = 0; primitive && k < primitive->GetLabelCount(); ++k)
            labels += L" \"" + std::wstring(primitive->GetLabel(k)->m_text.GetBuffer()) + L"\"";
    };
    for (const auto& [id, shown] : container.GetDisplayables()) {
        add(shown.Get());
        if (const auto* c = KAM_KindCast<const KAM_DisplayableComposite>(shown.Get()))
            for (int k = 0; k < c->GetChildCount(); ++k) add(c->GetChild(k).Get());
    }
    return labels;
}

SurfaceMatchingCommand the_position("6a3c1f0e-2b4d-4c8e-9f10-0000000001d7", L"TestSurfaceMatching", 1);
SurfaceMatchingCommand the_tangency("6a3c1f0e-2b4d-4c8e-9f10-0000000007d7", L"TestSurfaceMatchingTangency", 2);
SurfaceMatchingCommand the_curvature("6a3c1f0e-2b4d-4c8e-9f10-0000000004d7", L"TestSurfaceMatchingCurvature", 8);

class MatchingStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000002d7"); }
    const wchar_t* EnglishCommandName() override { return L"TestMatchingState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
        for (int i = 0; i < manager->GetAnalysisCount(); ++i) {
            const KAM_SurfaceMatchingAnalysisDefinition_ptr d(manager->GetAnalysisAt(i));
            if (!d) continue;
            const KAM_ParameterList_ptr list = d->GetParameterList();
            auto value = [&list](const char* key) { return list->GetDoubleValue(KAM_String(key)); };
            const KAM_SurfaceMatchingAnalysisDisplay_ptr& display = d->Impl().GetDisplay();
            const int drawn = display ? display->GetContainer()->GetCount(true) : 0;
            RhinoApp().Print(L"matching %d active %d drawn %d pos %.9f %.9f tang %.9f %.9f curv %.9f %.9f\n",
                             d->GetSerialNumber(), d->IsActive() ? 1 : 0, drawn, value("SMD_MinDevPos"),
                             value("SMD_MaxDevPos"), value("SMD_MinDevTang"), value("SMD_MaxDevTang"),
                             value("SMD_MinDevCurv"), value("SMD_MaxDevCurv"));
            RhinoApp().Print(L"matching labels%s\n", display ? LabelTexts(*display->GetContainer()).c_str() : L"");
        }
        for (int i = 0; i < manager->GetAnalysisCount(); ++i) {
            const KAM_CurveMatchingAnalysisDefinition_ptr d(manager->GetAnalysisAt(i));
            if (!d) continue;
            const KAM_ParameterList_ptr list = d->GetParameterList();
            auto value = [&list](const char* key) { return list->GetDoubleValue(KAM_String(key)); };
            const KAM_CurveMatchingAnalysisDisplay* display = d->Impl().GetDisplay();
            RhinoApp().Print(L"curve matching active %d drawn %d pos %.9f tang %.9f curv %.9f labels%s\n",
                             d->IsActive() ? 1 : 0, display ? display->GetContainer()->GetCount(true) : 0,
                             value("CMD_DevPosition"), value("CMD_DevTangential"), value("CMD_DevCurvature"),
                             display ? LabelTexts(*display->GetContainer()).c_str() : L"");
        }
        return success;
    }
} the_state;

// A curve end against a reference curve, in tangency mode.
class CurveMatchingCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000005d7"); }
    const wchar_t* EnglishCommandName() override { return L"TestCurveMatching"; }
    result RunCommand(const CRhinoCommandContext&) override {
        KAM_FeatureList curves, references;
        if (!GetEdges(L"Curve to match", 1, curves, kCurveFilter)) return cancel;
        if (!GetEdges(L"Reference curve", 1, references, kCurveFilter)) return cancel;
        auto d = KAM_CurveMatchingAnalysisDefinition_ptr::Adopt(new KAM_CurveMatchingAnalysisDefinition);
        d->InitInputGroups();
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        d->BuildParameterList(source, "CurveMatchingAnalysis");
        source->Invalidate();
        const KAM_ParameterList_ptr list = d->GetParameterList();
        list->SetIntValue(KAM_String("CMD_DiagMode"), kCurveMatchingTangency);
        d->UpdateUI(KAM_String("CMD_DiagMode"));
        auto* curveList = KAM_KindCast<KAM_ObjListParameter>(
            list->FindChild(KAM_String(KAM_CurveMatchingAnalysisDefinition::kObjectSelection), false));
        auto* referenceList = KAM_KindCast<KAM_ObjListParameter>(
            list->FindChild(KAM_String(KAM_CurveMatchingAnalysisDefinition::kReferenceSelection), false));
        if (!curveList || !referenceList) return failure;
        (void)curveList->AddObjects(curves);
        (void)referenceList->AddObjects(references);
        d->SetTemporary(false);
        d->SetActive(true);
        KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        const bool ok = d->Calculate(0);
        RhinoApp().Print(L"curve matching %s\n", ok ? L"calculated" : L"failed");
        return ok ? success : failure;
    }
} the_curve_matching;

class MatchingOffCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000003d7"); }
    const wchar_t* EnglishCommandName() override { return L"TestMatchingOff"; }
    result RunCommand(const CRhinoCommandContext&) override {
        KAM_AnalysisManager::Instance()->ActivateAll(false);
        return success;
    }
} the_off;

// The phase texts in order of their first appearance, and whether the value ever went back; called on
// this thread for every posted state change and at the wait's end.
void NoteProgress(const KAM_GlobalMatchingProgressRelay::Change& c) {
    GlobalMatching& g = the_global_matching;
    if (c.code == KAM_ProgressInfoEvent::TextChanged && g.phases.find(c.text) == std::wstring::npos)
        g.phases += L" / " + c.text;
    if (c.code == KAM_ProgressInfoEvent::ValueChanged) {
        g.valueWentBack = g.valueWentBack || c.value < g.lastValue;
        g.lastValue = c.value;
    }
}

// Every surface and polysurface of the document; the position check in [0.01, 1], tangency in [0.5, 30].
class GlobalMatchingCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000008d7"); }
    const wchar_t* EnglishCommandName() override { return L"TestGlobalMatching"; }
    result RunCommand(const CRhinoCommandContext&) override {
        GlobalMatching& g = the_global_matching;
        g.Release();
        g.definition = KAM_GlobalMatchingAnalysisDefinition_ptr::Adopt(new KAM_GlobalMatchingAnalysisDefinition);
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        g.definition->BuildParameterList(source, "GlobalMatchingAnalysis");
        source->Invalidate();
        const KAM_ParameterList_ptr list = g.definition->GetParameterList();
        list->SetBoolValue(KAM_String("GMD_SelectAllOption"), true, false);
        list->SetBoolValue(KAM_String("GMD_CheckTangent"), true, false);
        list->SetDoubleValue(KAM_String("GMD_PositionMin"), 0.01, false);
        g.definition->ApplySelectAllOption();
        g.record = KAM_ThreadProgressInfo_ptr::Adopt(new KAM_ThreadProgressInfo("GMD_ProgressComputation"));
        g.record->SetRange(0.0, 1.0, 0.1);
        g.definition->Impl().SetProgress(g.record);
        g.relay =
            std::make_unique<KAM_GlobalMatchingProgressRelay>([](const KAM_GlobalMatchingProgressRelay::Change& c) {
                NoteProgress(c);
                if (c.code == KAM_ProgressInfoEvent::StateChanged) the_global_matching.OnState(c.state);
            });
        g.relay->Attach(g.record);
        g.ended = false;
        g.phases.clear();
        g.lastValue = 0.0;
        g.valueWentBack = false;
        g.definition->SetActive(true);
        const bool ok = g.definition->Calculate(0);
        RhinoApp().Print(L"global matching %s\n", ok ? L"started" : L"failed to start");
        return ok ? success : failure;
    }
} the_global_matching_command;

class GlobalMatchingStopCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000009d7"); }
    const wchar_t* EnglishCommandName() override { return L"TestGlobalMatchingStop"; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!the_global_matching.record) return failure;
        // Asked once the edge phase runs, as a user watching the progress would.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (the_global_matching.record->GetText() != KAM_WString(L"Analyzing Edge Neighborhood") &&
               the_global_matching.record->GetState() == KAM_ThreadProgressInfo::Running &&
               std::chrono::steady_clock::now() < until)
            // A short sleep, not a spin: each look takes the record's mutex, which the worker takes
            // for its own stop checks.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        the_global_matching.record->SetState(KAM_ThreadProgressInfo::StopRequested);
        return success;
    }
} the_global_matching_stop;

class GlobalMatchingWaitCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-000000000ad7"); }
    const wchar_t* EnglishCommandName() override { return L"TestGlobalMatchingWait"; }
    result RunCommand(const CRhinoCommandContext&) override {
        GlobalMatching& g = the_global_matching;
        if (!g.definition) return failure;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!g.ended && std::chrono::steady_clock::now() < until) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) (void)DispatchMessageW(&msg);
            std::this_thread::yield();
        }
        if (!g.ended) return failure;
        KAM_GlobalMatchingAnalysisDefinitionImpl& impl = g.definition->Impl();
        RhinoApp().Print(L"phases%ls\n", g.phases.c_str());
        RhinoApp().Print(L"progress %ls\n", g.valueWentBack ? L"went back" : L"never went back");
        for (int i = 0; i < impl.Pairs().GetCount(); ++i) {
            KAM_GlobalMatchingEdgePairResult r;
            (void)impl.GetEdgePairResult(i, r);
            const ON_3dPoint mid = impl.GetEdgePairMidPoint(i);
            RhinoApp().Print(L"pair %d class %d at %.6f %.6f %.6f g0 %.9f g1 %.9f g2 %.9f\n", i, impl.GetPairClass(i),
                             mid.x, mid.y, mid.z, r.positionMax, r.tangencyMax, r.curvatureMax);
        }
        return success;
    }
} the_global_matching_wait;

}  // namespace
