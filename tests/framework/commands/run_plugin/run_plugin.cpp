// A plug-in whose command opens an offset run over the document's curves and leaves it open with its
// dialog double, so that a session script drives it with `@dlg "Offset" ...` lines and host edits.
// TestOffsetState prints the open run's state; TestOffsetRun while a run is open finishes it.
#include <string>
#include <vector>

#include "display/displayables/display_options.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/commands/update_handler.h"
#include "framework/host/host_framework.h"
#include "framework/host/rhino_control_base_impl.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/projection_base.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_plugin.h"
#include "tests/support/command_run_doubles.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

using namespace command_fixture;

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

std::vector<int> g_modes;                  // the steps of every run, in order
std::vector<OffsetRunCommand_ptr> g_runs;  // every run made, the newest last

OffsetRunCommand_ptr OpenRun() {
    for (auto it = g_runs.rbegin(); it != g_runs.rend(); ++it)
        if ((*it)->IsStarted()) return *it;
    return {};
}

class RunPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000000c2"); }
    const wchar_t* PlugInName() const override { return L"CommandRunPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        (void)KAM_UpdateHandler::Instance();
        KAM_InstallHostFramework();
        return 1;
    }
    void OnUnloadPlugIn() override {
        for (OffsetRunCommand_ptr& run : g_runs)
            if (run->IsStarted() && run->dialog) run->dialog->Finish(false);
        g_runs.clear();
        KAM_RemoveHostFramework();
        KAM_UpdateHandler::ReleaseInstance();
        KAM_PlyraDisplayOptions::DeleteInstance();    // made by the controls' host sides
        KAM_GlobalProjectionBase::ReleaseInstance();  // followed by the selection parameters
        KAM_FeatureOptions::ReleaseInstance();        // made by the commits
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
} the_plugin;

// Opens an offset run over the document's curves (kind 40); "fail" as answer makes the operator's
// creation fail. TestHostOffsetRun opens it with the installed host sides of the control.
class OffsetRunHostCommand : public CRhinoTestCommand {
public:
    OffsetRunHostCommand(const char* id, const wchar_t* name, bool hostSides, bool resultCheck = false)
        : m_id(id), m_name(name), m_hostSides(hostSides), m_resultCheck(resultCheck) {}
    ON_UUID CommandUUID() const override { return Id(m_id); }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext& context) override {
        OffsetRunSetup setup;
        setup.hostSides = m_hostSides;
        setup.resultCheck = m_resultCheck;
        setup.executedModes = &g_modes;
        CRhinoObjectIterator it(*context.Document(), CRhinoObjectIterator::undeleted_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) {
            KAM_FeatureObj_ptr f;
            f = CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false);
            if (f && f->GetFeatureKind() == KAM_FeatureObj::kFeatureCurve) setup.inputs.Append(f);
        }
        OffsetRunCommand_ptr run = OffsetRunCommand_ptr::Adopt(new OffsetRunCommand(std::move(setup)));
        run->finishOpen = [](bool ok) {
            if (OffsetRunCommand_ptr open = OpenRun()) open->dialog->Finish(ok);
        };
        g_runs.push_back(run);
        const bool started = run->Start(40, L"KAM_Offset.htm");
        run->setup.inputs.Clear();  // the operator holds them; wrappers must not outlive the document
        RhinoApp().Print(L"offset run %d %s\n", run->GetRunId(), started ? L"started" : L"refused");
        return started ? success : nothing;
    }

private:
    const char* m_id;
    const wchar_t* m_name;
    bool m_hostSides;
    bool m_resultCheck;
};
OffsetRunHostCommand the_offset_run("6a3c1f0e-2b4d-4c8e-9f10-0000000001c2", L"TestOffsetRun", false);
OffsetRunHostCommand the_host_offset_run("6a3c1f0e-2b4d-4c8e-9f10-0000000003c2", L"TestHostOffsetRun", true);
// Its operator states a limit of 5 asked of the distance, and fails its step at 0.
OffsetRunHostCommand the_checked_offset_run("6a3c1f0e-2b4d-4c8e-9f10-0000000005c2", L"TestCheckedOffsetRun", false,
                                            true);

class OffsetStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000002c2"); }
    const wchar_t* EnglishCommandName() override { return L"TestOffsetState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        std::wstring steps;
        for (int m : g_modes) steps += std::to_wstring(m);
        const OffsetRunCommand_ptr run = OpenRun();
        if (!run) {
            RhinoApp().Print(L"offset state none, steps %s, registered %d\n", steps.c_str(),
                             KAM_CommandBase::GetRunningCommands().GetCount());
            return success;
        }
        const KAM_AbstractTransactionManager_ptr& manager = run->GetTransactionManager();
        std::vector<KAM_DisplayObject_ptr> results;
        const KAM_ControlBase_ptr& control = run->GetControl();
        control->GetDisplayObjectContainer()->FindByName(control->GetResultDisplayName().c_str(), results);
        RhinoApp().Print(
            L"offset state run %d, transactions %d, current %d \"%S\", %S %d, undo %s, redo %s, steps %s\n",
            run->GetRunId(), manager->GetTransactionCount(), manager->GetCurrentIndex(),
            manager->GetCurrentTransaction()->GetName().c_str(), control->GetResultDisplayName().c_str(),
            static_cast<int>(results.size()), run->dialog->enabled[DialogDouble::kUndo] ? L"on" : L"off",
            run->dialog->enabled[DialogDouble::kRedo] ? L"on" : L"off", steps.c_str());
        // With the host sides: the displayables of the results, and whether they show control points.
        if (auto* host = dynamic_cast<KAM_RhinoControlBaseImpl*>(control->GetImpl().Get())) {
            int shown = 0, controlPoints = 0;
            for (const auto& [id, d] : host->GetConduitContainer()->GetDisplayables()) {
                if (std::string(d->m_name.c_str()) != control->GetResultDisplayName().c_str()) continue;
                ++shown;
                auto* primitive = dynamic_cast<KAM_DisplayablePrimitive*>(d.Get());
                const KAM_DisplayParameterCurve_ptr p(primitive ? primitive->GetParameter()
                                                                : KAM_DisplayParameter_ptr());
                if (p && p->m_showControlPoints) ++controlPoints;
            }
            RhinoApp().Print(L"offset shown %d, control points %d\n", shown, controlPoints);
        }
        return success;
    }
} the_offset_state;

// Switches the curve control points of the display options over, as the display options bar does.
class OffsetOptionsCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000004c2"); }
    const wchar_t* EnglishCommandName() override { return L"TestCurveControlPoints"; }
    result RunCommand(const CRhinoCommandContext&) override {
        KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance();
        options->m_loaded = true;
        options->m_options[KAM_OptCurveControlPoints] = options->m_options[KAM_OptCurveControlPoints] ? 0 : 1;
        options->PublishAllChanged(KAM_OptCurveControlPoints);
        return success;
    }
} the_offset_options;

}  // namespace
