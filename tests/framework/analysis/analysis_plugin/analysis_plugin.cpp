// A plug-in with the host command TestCurvatureAnalysis: an analysis command over the document's
// selected objects, whose operator owns a curvature analysis definition and whose dialog "Curvature
// test" binds widgets to the definition's keys; the run stays open for `@dlg` lines. It stands in
// for the shipped curvature command. TestDeviationAnalysis does the same for a deviation analysis
// (the last selected object in table order is the reference, the others are measured) with its
// dialog "Deviation test"; the plug-in stores the managed analyses in its document chunk.
// TestCurvatureState prints the analysis manager's list, each result's
// elements and the modify events heard since the last print.
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "analysis/curvature/curvature_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/deviation/deviation_analysis_operator.h"
#include "analysis/management/analyses_in_document.h"
#include "analysis/sections/section_analysis_classic_definition.h"
#include "core/settings.h"
#include "display/displayables/display_options.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_display.h"
#include "framework/commands/command_base.h"
#include "framework/commands/update_handler.h"
#include "framework/host/host_framework.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/projection_base.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/module_stub/module_resources.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_plugin.h"
#include "ui/choice_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/ui_resources.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

class AnalysisTestApp : public CWinApp {
public:
    AnalysisTestApp() : CWinApp(L"KamAnalysisTest") {}
} the_app;

// The manager's modify events, (serial, kind), since the last state print.
class EventRecorder : public KAM_EventSubscriber {
public:
    static void OnModify(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
        if (e)
            static_cast<EventRecorder*>(self)->text +=
                L" (" + std::to_wstring(e->m_serialNumber) + L"," + std::to_wstring(e->m_changeKind) + L")";
    }
    std::wstring text;
};
KAM_Ptr<EventRecorder> g_recorder;
KAM_BaseUnknown_ptr g_recordedManager;

void EnsureRecorder() {
    if (!g_recorder) g_recorder = KAM_Ptr<EventRecorder>::Adopt(new EventRecorder);
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    if (g_recordedManager.RawObject() == manager.RawObject() && manager->FindSubscriberInfo(g_recorder.Get())) return;
    manager->Subscribe(g_recorder.Get(), KAM_AnalysisModifyEvent(), &EventRecorder::OnModify);
    g_recordedManager = KAM_BaseUnknown_ptr(manager.RawObject());
}

class CurvatureTestOperator : public KAM_AnalysisCmdOperator {
public:
    CurvatureTestOperator() {
        SetCommandId(49);
        SetBitmapId(121);
        SetDefinitionName("KAMCurvatureAnalysisDef");
        SetMenuText(L"! TQCurvatureAnalysis");
        DefineParameters();
    }
    void CreateDefinition() override {
        m_definition = KAM_AnalysisDefinition_ptr::Adopt(new KAM_CurvatureAnalysisDefinition);
    }
    void BindParameters() override {
        m_definition->InitInputGroups();
        SetCommandIds(m_parameterList);
    }
    KAM_WString GetDisplayName() const override { return L"Curvature"; }
};

class CurvatureTestControl : public KAM_AnalysisCmdControlBase {
public:
    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;
    void UpdateEnableStates() override { SetButtonEnabled(kAttributeApplyButton, true); }
    // A new analysis over preselected objects shows its first comb at once.
    void OnNewAnalysis() override {
        const KAM_ParameterList_ptr list = m_operator ? m_operator->GetParameterList() : KAM_ParameterList_ptr();
        auto* selected =
            list ? KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kCurvatureSelectedObjects, true)) : nullptr;
        if (selected && selected->GetCount() > 0) ForceApply(kCurvatureSelectedObjects, KAM_TransactionApply);
    }
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override {
        if (HandleExternalNameChange(key) || !fromUI) return;
        ForceApply(key, GetForcedTransactionMode());
    }
};

class CurvatureTestDialog : public KAM_Dialog {
public:
    CurvatureTestDialog() : KAM_Dialog(nullptr, L"Curvature test", 30) {}
    void CreateControls(ETSLayoutPane& pane) override {
        (void)name.Create(this);
        (void)scale.Create(this);
        (void)points.Create(this);
        (void)graphs.Create(this);
        (void)invert.Create(this, L"Invert");
        (void)showMin.Create(this, L"Min");
        (void)showMax.Create(this, L"Max");
        (void)uDirection.Create(this, L"U Isoline");
        (void)vDirection.Create(this, L"V Isoline");
        AddComponent(&name, kAnalysisExternalName);
        AddComponent(&scale, kCurvatureScalingFactor);
        AddComponent(&points, kCurvatureNbOfPoints);
        AddComponent(&graphs, kCurvatureNbOfGraphs);
        AddComponent(&invert, kCurvatureInvertGraphDirection);
        AddComponent(&showMin, kCurvatureShowMin);
        AddComponent(&showMax, kCurvatureShowMax);
        AddComponent(&uDirection, kCurvatureUDirection);
        AddComponent(&vDirection, kCurvatureVDirection);
        for (CWnd* w : std::initializer_list<CWnd*>{&name, &scale, &points, &graphs, &invert, &showMin, &showMax,
                                                    &uDirection, &vDirection})
            (void)AddItem(pane, w);
    }
    KAM_Edit name, scale, points, graphs;
    KAM_CheckBox invert, showMin, showMax, uDirection, vDirection;
};

std::unique_ptr<CurvatureTestDialog> g_dialog;
int g_backgroundRuns = 0;  // runs of the background analysis command

class CurvatureRun : public KAM_CommandBase {
public:
    explicit CurvatureRun(KAM_FeatureList inputs) : m_inputs(std::move(inputs)) {}
    KAM_CmdOperatorBase_ptr CreateOperator() override {
        auto op = KAM_Ptr<CurvatureTestOperator>::Adopt(new CurvatureTestOperator);
        const KAM_ParameterList_ptr list = op->GetParameterList();
        auto* selected =
            list ? KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kCurvatureSelectedObjects, true)) : nullptr;
        if (selected && !m_inputs.IsEmpty()) {
            (void)selected->AddObjects(m_inputs);
            op->SetInputsSelected(true);
        }
        m_inputs.Clear();  // the operator holds them; wrappers must not outlive the document
        return KAM_CmdOperatorBase_ptr(op);
    }
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        return KAM_ControlBase_ptr::Adopt(new CurvatureTestControl(runId, op, list));
    }
    void ShowDialog(const KAM_ControlBase_ptr& control) override {
        if (!g_dialog) {
            g_dialog = std::make_unique<CurvatureTestDialog>();
            if (!g_dialog->Create(false)) {
                RhinoApp().Print(L"dialog refused\n");
                g_dialog.reset();
                return;
            }
        }
        g_dialog->AttachControl(control);
        (void)g_dialog->ShowWindow(SW_SHOW);
        g_dialog->SetClosed(false);
    }
    void OnCloseDocument() override { RhinoApp().Print(L"curvature run %d sees the document close\n", GetRunId()); }
    void CloseDialog(bool ok) override {
        if (!g_dialog || !g_dialog->GetAttachedControl()) return;
        if (ok)
            g_dialog->OnOK();
        else
            g_dialog->OnCancel();
    }

private:
    KAM_FeatureList m_inputs;
};
KAM_DECLARE_PTR(CurvatureRun);

std::vector<CurvatureRun_ptr> g_runs;
// The classic section analysis the section command drives, until the section commands exist.
KAM_SectionAnalysisClassicDefinition_ptr g_section;

CurvatureRun_ptr OpenRun() {
    for (auto it = g_runs.rbegin(); it != g_runs.rend(); ++it)
        if ((*it)->IsStarted()) return *it;
    return {};
}

// The deviation family: the pulled operator, a control that applies once both lists hold objects,
// and a dialog bound to the keys of "KAMDeviationAnalysisDef".
class DeviationTestControl : public KAM_AnalysisCmdControlBase {
public:
    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;
    void UpdateEnableStates() override { SetButtonEnabled(kAttributeApplyButton, true); }
    void OnNewAnalysis() override {
        if (m_operator && m_operator->CanExecute("", KAM_TransactionApply))
            ForceApply(kDeviationSelectedObjects, KAM_TransactionApply);
    }
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override {
        if (HandleExternalNameChange(key) || !fromUI) return;
        ForceApply(key, GetForcedTransactionMode());
    }
};

class DeviationTestDialog : public KAM_Dialog {
public:
    DeviationTestDialog() : KAM_Dialog(nullptr, L"Deviation test", 31) {}
    void CreateControls(ETSLayoutPane& pane) override {
        (void)name.Create(this);
        (void)scale.Create(this);
        (void)points.Create(this);
        (void)graphs.Create(this);
        (void)mode.Create(this);
        (void)showMin.Create(this, L"Min");
        (void)showMax.Create(this, L"Max");
        AddComponent(&name, kAnalysisExternalName);
        AddComponent(&scale, kDeviationScalingFactor);
        AddComponent(&points, kDeviationNbOfPoints);
        AddComponent(&graphs, kDeviationNbOfGraphs);
        AddComponent(&mode, kDeviationProjectionMode);
        AddComponent(&showMin, kDeviationShowMin);
        AddComponent(&showMax, kDeviationShowMax);
        for (CWnd* w : std::initializer_list<CWnd*>{&name, &scale, &points, &graphs, &mode, &showMin, &showMax})
            (void)AddItem(pane, w);
    }
    KAM_Edit name, scale, points, graphs, mode;
    KAM_CheckBox showMin, showMax;
};

std::unique_ptr<DeviationTestDialog> g_deviationDialog;

class DeviationRun : public KAM_CommandBase {
public:
    DeviationRun(KAM_FeatureList tests, KAM_FeatureList references)
        : m_tests(std::move(tests)), m_references(std::move(references)) {}
    KAM_CmdOperatorBase_ptr CreateOperator() override {
        auto op = KAM_DeviationAnalysisOperator_ptr::Adopt(new KAM_DeviationAnalysisOperator);
        op->Configure();
        op->DefineParameters();
        if (op->GetSelectedObjects() && op->GetSelectedReferences() && !m_tests.IsEmpty() && !m_references.IsEmpty()) {
            (void)op->GetSelectedObjects()->AddObjects(m_tests);
            (void)op->GetSelectedReferences()->AddObjects(m_references);
            op->SetInputsSelected(true);
        }
        m_tests.Clear();
        m_references.Clear();
        return KAM_CmdOperatorBase_ptr(op);
    }
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        return KAM_ControlBase_ptr::Adopt(new DeviationTestControl(runId, op, list));
    }
    void ShowDialog(const KAM_ControlBase_ptr& control) override {
        if (!g_deviationDialog) {
            g_deviationDialog = std::make_unique<DeviationTestDialog>();
            if (!g_deviationDialog->Create(false)) {
                RhinoApp().Print(L"dialog refused\n");
                g_deviationDialog.reset();
                return;
            }
        }
        g_deviationDialog->AttachControl(control);
        (void)g_deviationDialog->ShowWindow(SW_SHOW);
        g_deviationDialog->SetClosed(false);
    }
    void CloseDialog(bool ok) override {
        if (!g_deviationDialog || !g_deviationDialog->GetAttachedControl()) return;
        if (ok)
            g_deviationDialog->OnOK();
        else
            g_deviationDialog->OnCancel();
    }

private:
    KAM_FeatureList m_tests, m_references;
};
KAM_DECLARE_PTR(DeviationRun);

std::vector<DeviationRun_ptr> g_deviationRuns;

DeviationRun_ptr OpenDeviationRun() {
    for (auto it = g_deviationRuns.rbegin(); it != g_deviationRuns.rend(); ++it)
        if ((*it)->IsStarted()) return *it;
    return {};
}

class AnalysisTestPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000076c1"); }
    const wchar_t* PlugInName() const override { return L"AnalysisTestPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        (void)KAM_UpdateHandler::Instance();
        CreateSettingsStore();
        KAM_InstallHostFramework();
        EnsureRecorder();
        return 1;
    }
    // The analyses chunk in the main plug-in's form: version 2.0, then the managed analyses.
    bool WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileWriteOptions&) override {
        return archive.Write3dmChunkVersion(2, 0) && WriteAnalysesToDocument(doc, archive);
    }
    bool ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options) override {
        int major = 0, minor = 0;
        if (!archive.Read3dmChunkVersion(&major, &minor)) return false;
        if (major > 2 || (major == 2 && minor > 0) || !options.Mode(1)) return true;
        return ReadAnalysesFromDocument(doc, archive, major, minor);
    }
    void OnUnloadPlugIn() override {
        if (CurvatureRun_ptr run = OpenRun()) run->CloseDialog(false);
        if (DeviationRun_ptr run = OpenDeviationRun()) run->CloseDialog(false);
        g_runs.clear();
        g_deviationRuns.clear();
        g_section.Reset();
        g_dialog.reset();
        g_deviationDialog.reset();
        if (g_recordedManager) KAM_KindCast<KAM_EventSubscriber>(g_recordedManager)->Unsubscribe(g_recorder.Get());
        g_recordedManager.Reset();
        g_recorder.Reset();
        KAM_RhinoAnalysisDisplay::ReleaseInstance();
        KAM_RemoveHostFramework();
        KAM_AnalysisManager::ReleaseInstance();
        KAM_UpdateHandler::ReleaseInstance();
        KAM_PlyraDisplayOptions::DeleteInstance();
        KAM_GlobalProjectionBase::ReleaseInstance();
        KAM_FeatureOptions::ReleaseInstance();
        KAM_Settings::DeleteInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
} the_plugin;

// Starts the analysis over the document's selected objects.
class CurvatureAnalysisCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000076c2"); }
    const wchar_t* EnglishCommandName() override { return L"TestCurvatureAnalysis"; }
    result RunCommand(const CRhinoCommandContext& context) override {
        EnsureRecorder();
        KAM_FeatureList inputs;
        CRhinoObjectIterator it(*context.Document(), CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) {
            if (!o->IsSelected()) continue;
            KAM_FeatureObj_ptr f;
            f = CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false);
            if (f) inputs.Append(f);
        }
        CurvatureRun_ptr run = CurvatureRun_ptr::Adopt(new CurvatureRun(std::move(inputs)));
        g_runs.push_back(run);
        const bool started = run->Start(49, L"KAM_CurvatureAnalysis.htm");
        RhinoApp().Print(L"curvature run %d %ls\n", run->GetRunId(), started ? L"started" : L"refused");
        return started ? success : nothing;
    }
} the_command;

// Starts a deviation analysis: the selected objects measured against the last of them.
class DeviationAnalysisCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000078d1"); }
    const wchar_t* EnglishCommandName() override { return L"TestDeviationAnalysis"; }
    result RunCommand(const CRhinoCommandContext& context) override {
        EnsureRecorder();
        KAM_FeatureList tests, references;
        CRhinoObjectIterator it(*context.Document(), CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* o = it.First(); o; o = it.Next()) {
            if (!o->IsSelected()) continue;
            KAM_FeatureObj_ptr f;
            f = CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false);
            if (f) tests.Append(f);
        }
        if (!tests.IsEmpty()) {
            references.Append(tests[tests.GetCount() - 1]);
            tests.RemoveAt(tests.GetCount() - 1);
        }
        DeviationRun_ptr run = DeviationRun_ptr::Adopt(new DeviationRun(std::move(tests), std::move(references)));
        g_deviationRuns.push_back(run);
        const bool started =
            run->Start(KAM_IdNumber(KAM_DeviationAnalysisOperator::kCommandId), L"KAM_DeviationAnalysis.htm");
        RhinoApp().Print(L"deviation run %d %ls\n", run->GetRunId(), started ? L"started" : L"refused");
        return started ? success : nothing;
    }
} the_deviation_command;

// Hands the first listed analysis to the next run for editing, as the analysis management does, and
// starts that run.
class CurvatureEditCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000076c5"); }
    const wchar_t* EnglishCommandName() override { return L"TestCurvatureEdit"; }
    result RunCommand(const CRhinoCommandContext&) override {
        EnsureRecorder();
        const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
        if (manager->GetDefinitions().IsEmpty()) return nothing;
        manager->SetCurrentDefinition(manager->GetDefinitions()[0]);
        CurvatureRun_ptr run = CurvatureRun_ptr::Adopt(new CurvatureRun(KAM_FeatureList()));
        g_runs.push_back(run);
        const bool started = run->Start(49, L"KAM_CurvatureAnalysis.htm");
        RhinoApp().Print(L"curvature edit run %d %ls\n", run->GetRunId(), started ? L"started" : L"refused");
        return started ? success : nothing;
    }
} the_edit;

class CurvatureStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000076c3"); }
    const wchar_t* EnglishCommandName() override { return L"TestCurvatureState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        EnsureRecorder();
        const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
        const KAM_AnalysisDefinitionArray& all = manager->GetDefinitions();
        RhinoApp().Print(L"curvature state listed %d, run %ls, background %d, events%ls\n", all.GetCount(),
                         OpenRun() ? L"open" : L"none", g_backgroundRuns, g_recorder->text.c_str());
        if (const CurvatureRun_ptr run = OpenRun())
            RhinoApp().Print(L"open run %d transactions %d, name field \"%ls\"\n", run->GetRunId(),
                             run->GetTransactionManager()->GetTransactionCount(),
                             run->GetControl()->GetParameterListUI()->FindChild(kAnalysisExternalName, true)
                                 ? KAM_KindCast<KAM_ValueParameter>(
                                       run->GetControl()->GetParameterListUI()->FindChild(kAnalysisExternalName, true))
                                       ->GetWStringValue()
                                       .c_str()
                                 : L"");
        g_recorder->text.clear();
        for (const KAM_AnalysisDefinition_ptr& d : all) {
            KAM_AnalysisResult& r = d->Result();
            int graphs = 0, teeth = 0;
            for (const KAM_AnalysisResultElement_ptr& e : r.Elements())
                if (auto* g = KAM_KindCast<KAM_AnalysisResultGraphOnCurve>(e)) {
                    ++graphs;
                    teeth += g->BasePoints().Count();
                }
            RhinoApp().Print(L"analysis %d \"%ls\" temporary %d active %d scale %g graphs %d teeth %d\n",
                             d->GetSerialNumber(), d->GetExternalName().c_str(), d->IsTemporary() ? 1 : 0,
                             d->IsActive() ? 1 : 0, r.GetScale(), graphs, teeth);
            for (const KAM_AnalysisResultElement_ptr& e : r.Elements())
                if (auto* l = KAM_KindCast<KAM_AnalysisResultLabel>(e))
                    if (l->IsVisible())
                        RhinoApp().Print(L"label \"%ls\" at %.9g %.9g %.9g\n", l->GetText().c_str(), l->GetPosition().x,
                                         l->GetPosition().y, l->GetPosition().z);
        }
        return success;
    }
} the_state;

// Stands in for the background analysis command that shows the analyses' labels: the analysis
// control starts it on Apply and OK. Beside the main plug-in, whose real command holds the name, it
// steps aside under a name of its own.
class BackgroundCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000076c4"); }
    const wchar_t* EnglishCommandName() override {
        if (!m_name) {
            m_name = L"TQAnalysisBackground";
            for (int i = 0; i < CRhinoCommandTable::Count(); ++i) {
                CRhinoCommand* c = CRhinoCommandTable::At(i);
                if (c != this && std::wcscmp(c->EnglishCommandName(), m_name) == 0) m_name = L"TestAnalysisBackground";
            }
        }
        return m_name;
    }
    result RunCommand(const CRhinoCommandContext&) override {
        ++g_backgroundRuns;
        return success;
    }

private:
    const wchar_t* m_name = nullptr;
} the_background;

// A classic section of the selected objects at z = 1 (one plane, Discrete), drawn by its own container.
class ClassicSectionCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000092b1"); }
    const wchar_t* EnglishCommandName() override { return L"TestClassicSection"; }
    result RunCommand(const CRhinoCommandContext& context) override {
        g_section = KAM_SectionAnalysisClassicDefinition_ptr::Adopt(new KAM_SectionAnalysisClassicDefinition);
        KAM_ParameterList_ptr source = KAM_ParFactory::CreateRootParameterList("source", 1);
        g_section->BuildParameterList(source, "KAMSectionAnalysisClassicDef");
        source->Invalidate();
        const KAM_ParameterList_ptr list = g_section->GetParameterList();
        list->SetBoolValue(kSectionUseAllObjects, false, false);
        list->SetIntValue(kSectionPlane, kSectionPlaneZ);
        list->SetIntValue(kSectionOffsetMode, kSectionDiscreteMode);
        list->SetDoubleValue(kSectionDiscrete, 1.0, false);
        auto* selected = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(kSectionSelectedObjects, true));
        CRhinoObjectIterator it(*context.Document(), CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_and_reference_objects);
        for (CRhinoObject* o = it.First(); o && selected; o = it.Next())
            if (o->IsSelected())
                (void)selected->AddObject(CreateRhinoObjectWrapper(o, nullptr, nullptr, 0, nullptr, false), false);
        g_section->ApplySelectAllOption(0);
        g_section->SetActive(true);
        (void)g_section->Calculate(0);
        int curves = 0;
        for (const KAM_AnalysisObj_Sections_ptr& e : g_section->GetImpl().GetSectionObjects())
            if (e) curves += e->GetCurves().Count();
        RhinoApp().Print(L"classic section entries %d curves %d displays %d\n",
                         g_section->GetImpl().GetSectionObjects().GetCount(), curves,
                         g_section->GetImpl().GetContainer().GetCount(false));
        return success;
    }
} the_section_command;

// Ends the section analysis while its document is still open: its inputs refer to the document.
class ClassicSectionEndCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000092b2"); }
    const wchar_t* EnglishCommandName() override { return L"TestClassicSectionEnd"; }
    result RunCommand(const CRhinoCommandContext&) override {
        g_section.Reset();
        return success;
    }
} the_section_end_command;

}  // namespace

void KamRegisterModuleResources(AFX_MODULE_STATE& s) { KAM_RegisterUiResources(s); }
