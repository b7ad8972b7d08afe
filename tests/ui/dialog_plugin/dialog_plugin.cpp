// A plug-in whose command TestDialogRun shows a real command dialog, made from the module's empty
// templates 2016 and 119, with an edit, a spinner, a slider, a check box, a radio box and a combo box
// bound by key; the run stays open for `@dlg` lines. TestDialogState prints what the open run holds;
// TestDialogHeader0/30/62 show bare dialogs of those header flags.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/settings.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/command_base.h"
#include "framework/commands/update_handler.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/module_stub/module_resources.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_plugin.h"
#include "tests/support/command_run_doubles.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/edit.h"
#include "ui/slider.h"
#include "ui/ui_resources.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

using namespace command_fixture;

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

// The module's application: its profile (KamDialogTest.ini in the application-data folder) keeps the
// dialogs' placements.
class DialogTestApp : public CWinApp {
public:
    DialogTestApp() : CWinApp(L"KamDialogTest") {}
} the_app;

std::vector<int> g_modes;   // the operator's steps of every run, in order
std::vector<int> g_forced;  // the forced transaction mode of every change from the dialog

class DialogTestOperator : public KAM_CmdOperatorBase {
public:
    DialogTestOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("DialogTest", 1);
        KAM_ParFactory::CreateDoubleParameter(m_parameterList, "Distance", 2.0, 1);
        KAM_ParFactory::CreateBoolParameter(m_parameterList, "Flag", true, 1);
        KAM_ParFactory::CreateIntParameter(m_parameterList, "Mode", 2, 1);
        KAM_ParFactory::CreateIntParameter(m_parameterList, "Kind", 1, 1);
    }
    int Execute(int mode) override {
        g_modes.push_back(mode);
        return kStepDone;
    }
};

class DialogTestControl : public KAM_CmdControlBase {
public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    void CreateParameterUI() override {
        KAM_ValueParameterUI_ptr distance;
        if (m_listUI->GetValueParameterUI("Distance", distance)) {
            distance->GetAttributes().m_minimum = 0;
            distance->GetAttributes().m_maximum = 10;
            distance->GetAttributes().m_step = 0.5;
        }
    }
    // Every change from the dialog is a step in the mode the dialog forced.
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override {
        if (!fromUI) return;
        g_forced.push_back(GetForcedTransactionMode());
        ForceApply(key, GetForcedTransactionMode());
    }
    void UpdateEnableStates() override { SetButtonEnabled(kAttributeApplyButton, true); }
    KAM_ControlBaseImpl_ptr CreateControlImpl() override {
        return KAM_ControlBaseImpl_ptr::Adopt(new RecordingControlImpl);
    }
    KAM_Selector_ptr CreateSelector() override {
        return KAM_Selector_ptr::Adopt(new KAM_Selector(KAM_SelectorImpl_ptr::Adopt(new RecordingSelectorImpl)));
    }
};

// The slider bound by itself, standing for the slider edit: it shows and writes the value of its
// real range, and its drag phases reach the dialog's routing.
class ParameterSlider : public KAM_Slider {
public:
    void UpdateFromParameter() override {
        if (const auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get())) SetPos(p->GetDoubleValue());
    }
    void WriteToParameter(int, NMHDR*) override {
        if (auto* p = dynamic_cast<KAM_ValueParameter*>(m_parameter.Get())) (void)p->SetDoubleValue(GetValue(), true);
    }
};

// Counts the change events of each parameter of the run's list, by key.
class ChangeCounter : public KAM_EventSubscriber {
public:
    static void OnChange(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr& publisher, int) {
        KAM_ParameterBase_ptr p(publisher);
        if (p) ++static_cast<ChangeCounter*>(self)->counts[p->GetKey().c_str()];
    }
    std::map<std::string, int> counts;
};

class DialogTestDialog : public KAM_Dialog {
public:
    explicit DialogTestDialog(int flags, const wchar_t* title) : KAM_Dialog(nullptr, title, flags) {
        SetSettingsFile(L"DialogTest.ini");
    }
    void CreateControls(ETSLayoutPane& pane) override {
        if (!m_widgets) return;
        (void)edit.Create(this);
        (void)spinner.Create(this);
        (void)spinner.SetBuddy(&edit);
        const double lo = 0, hi = 10;
        slider.SetRange(&lo, &hi);
        (void)slider.Create(this);
        check.SetSettingsKey(L"Flag.State", L"DialogTest");
        (void)check.Create(this, L"Flag");
        flagShownBeforeBinding = check.GetCheck();
        radio.Place(this);
        const struct {
            const wchar_t* text;
            int value;
        } modes[] = {{L"One", 1}, {L"Two", 2}, {L"Four", 4}};
        for (const auto& m : modes) (void)radio.AddButton(m.text, m.value);
        (void)combo.Create(this, false);
        combo.AddItem(L"Position", 0);
        combo.AddItem(L"Tangency", 1);
        combo.AddItem(L"Curvature", 2);
        // A key of a parameter of another type: a check box shown for the int "Kind".
        (void)wrong.Create(this, L"Wrong type");
        AddComponent(&edit, "Distance");
        AddComponent(&spinner, "Distance");
        AddComponent(&slider, "Distance");
        AddComponent(&check, "Flag");
        AddComponent(&radio, "Mode");
        AddComponent(&combo, "Kind");
        AddComponent(&wrong, "Kind");
        for (CWnd* w : std::initializer_list<CWnd*>{&edit, &spinner, &slider, &check}) (void)AddItem(pane, w);
        for (int k = 0; k < radio.GetButtonCount(); ++k) (void)AddItem(pane, &radio.Button(k));
        (void)AddItem(pane, &combo);
        (void)AddItem(pane, &wrong);
    }
    bool m_widgets = true;
    KAM_Edit edit;
    KAM_Spinner spinner;
    ParameterSlider slider;
    KAM_CheckBox check, wrong;
    KAM_RadioBox radio;
    KAM_ComboBox combo;
    int flagShownBeforeBinding = -1;
};

// The command kind's one dialog, made at the first run and kept until the plug-in unloads.
std::unique_ptr<DialogTestDialog> g_dialog;
std::vector<std::unique_ptr<DialogTestDialog>> g_headers;

class DialogRun : public KAM_CommandBase {
public:
    KAM_CmdOperatorBase_ptr CreateOperator() override { return KAM_CmdOperatorBase_ptr::Adopt(new DialogTestOperator); }
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        return KAM_ControlBase_ptr::Adopt(new DialogTestControl(runId, op, list));
    }
    void ShowDialog(const KAM_ControlBase_ptr& control) override {
        if (!g_dialog) {
            g_dialog = std::make_unique<DialogTestDialog>(30, L"Dialog Test");
            if (!g_dialog->Create(false)) {
                RhinoApp().Print(L"dialog refused\n");
                g_dialog.reset();
                return;
            }
            RhinoApp().Print(L"flag before binding %d\n", g_dialog->flagShownBeforeBinding);
        }
        counter = KAM_Ptr<ChangeCounter>::Adopt(new ChangeCounter);
        for (const char* key : {"Distance", "Flag", "Mode", "Kind"})
            if (KAM_ParameterBase_ptr p = control->FindParameter(key))
                p->Subscribe(counter.Get(), KAM_ParameterChangeEvent(), &ChangeCounter::OnChange);
        g_dialog->AttachControl(control);
        (void)g_dialog->ShowWindow(SW_SHOW);
        g_dialog->SetClosed(false);
    }
    // The document closing under the open run, which then ends cancelled.
    void OnCloseDocument() override { RhinoApp().Print(L"dialog run %d sees the document close\n", GetRunId()); }
    void CloseDialog(bool ok) override {
        if (!g_dialog || !g_dialog->GetAttachedControl()) return;
        if (ok)
            g_dialog->OnOK();
        else
            g_dialog->OnCancel();
    }
    KAM_Ptr<ChangeCounter> counter;
};
KAM_DECLARE_PTR(DialogRun);

std::vector<DialogRun_ptr> g_runs;

DialogRun_ptr OpenRun() {
    for (auto it = g_runs.rbegin(); it != g_runs.rend(); ++it)
        if ((*it)->IsStarted()) return *it;
    return {};
}

class DialogPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000006c1"); }
    const wchar_t* PlugInName() const override { return L"DialogTestPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        (void)KAM_UpdateHandler::Instance();
        CreateSettingsStore();
        return 1;
    }
    void OnUnloadPlugIn() override {
        if (DialogRun_ptr run = OpenRun()) run->CloseDialog(false);
        g_runs.clear();
        g_dialog.reset();
        g_headers.clear();
        KAM_Settings::DeleteInstance();
        KAM_UpdateHandler::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
} the_plugin;

class DialogRunCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000006c2"); }
    const wchar_t* EnglishCommandName() override { return L"TestDialogRun"; }
    result RunCommand(const CRhinoCommandContext&) override {
        DialogRun_ptr run = DialogRun_ptr::Adopt(new DialogRun);
        g_runs.push_back(run);
        const bool started = run->Start(60, L"KAM_DialogTest.htm");
        RhinoApp().Print(L"dialog run %d %s\n", run->GetRunId(), started ? L"started" : L"refused");
        return started ? success : nothing;
    }
} the_run;

class DialogStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000006c3"); }
    const wchar_t* EnglishCommandName() override { return L"TestDialogState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        std::wstring steps;
        for (int m : g_modes) steps += std::to_wstring(m);
        steps += L", forced ";
        for (int m : g_forced) steps += std::to_wstring(m);
        const DialogRun_ptr run = OpenRun();
        if (!run) {
            RhinoApp().Print(L"dialog state none, steps %ls\n", steps.c_str());
            return success;
        }
        const KAM_ControlBase_ptr& control = run->GetControl();
        const KAM_ParameterListUI_ptr& list = control->GetParameterListUI();
        std::wstring writes;
        for (const char* key : {"Distance", "Flag", "Mode", "Kind"}) {
            writes += writes.empty() ? L"" : L" ";
            writes += std::to_wstring(run->counter->counts[key]);
        }
        RhinoApp().Print(
            L"dialog state run %d, Distance %g, Flag %d, Mode %d, Kind %d, writes %ls, transactions %d, steps %ls\n",
            run->GetRunId(), list->GetDoubleValue("Distance"), list->GetBoolValue("Flag") ? 1 : 0,
            list->GetIntValue("Mode"), list->GetIntValue("Kind"), writes.c_str(),
            run->GetTransactionManager()->GetTransactionCount(), steps.c_str());
        return success;
    }
} the_state;

// The open run's control enables or disables the Cancel button, as a command does while a step must
// not be cancelled.
class CancelCommand : public CRhinoTestCommand {
public:
    CancelCommand(const char* id, const wchar_t* name, bool on) : m_id(id), m_name(name), m_on(on) {}
    ON_UUID CommandUUID() const override { return Id(m_id); }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        const DialogRun_ptr run = OpenRun();
        if (!run) return nothing;
        run->GetControl()->SetButtonEnabled(kAttributeCancelButton, m_on);
        return success;
    }

private:
    const char* m_id;
    const wchar_t* m_name;
    bool m_on;
};
CancelCommand the_cancel_off("6a3c1f0e-2b4d-4c8e-9f10-0000000006c7", L"TestDialogCancelOff", false);
CancelCommand the_cancel_on("6a3c1f0e-2b4d-4c8e-9f10-0000000006c8", L"TestDialogCancelOn", true);

// Moves and sizes the command dialog as a person dragging its frame would.
class MoveCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000006c9"); }
    const wchar_t* EnglishCommandName() override { return L"TestDialogMove"; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!g_dialog) return nothing;
        (void)g_dialog->SetWindowPos(nullptr, 210, 140, 260, 320, SWP_NOZORDER);
        return success;
    }
} the_move;

// A bare dialog of the command dialog's base with the given header flags, shown.
class HeaderCommand : public CRhinoTestCommand {
public:
    HeaderCommand(const char* id, const wchar_t* name, int flags) : m_id(id), m_name(name), m_flags(flags) {}
    ON_UUID CommandUUID() const override { return Id(m_id); }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        const std::wstring title = L"Header " + std::to_wstring(m_flags);
        auto dialog = std::make_unique<DialogTestDialog>(m_flags, title.c_str());
        dialog->m_widgets = false;
        if (!dialog->Create(false)) return failure;
        (void)dialog->SetWindowPos(nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
        (void)dialog->ShowWindow(SW_SHOW);
        g_headers.push_back(std::move(dialog));
        return success;
    }

private:
    const char* m_id;
    const wchar_t* m_name;
    int m_flags;
};
HeaderCommand the_header0("6a3c1f0e-2b4d-4c8e-9f10-0000000006c4", L"TestDialogHeader0", 0);
HeaderCommand the_header30("6a3c1f0e-2b4d-4c8e-9f10-0000000006c5", L"TestDialogHeader30", 30);
HeaderCommand the_header62("6a3c1f0e-2b4d-4c8e-9f10-0000000006c6", L"TestDialogHeader62", 62);

}  // namespace

// The main plug-in's empty dialog templates, the dialog icon, the header picture and the Undo and
// Redo icons.
void KamRegisterModuleResources(AFX_MODULE_STATE& s) { KAM_RegisterUiResources(s); }
