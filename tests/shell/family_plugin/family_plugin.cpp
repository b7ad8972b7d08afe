// A plug-in standing for the modelling families: two host commands made by the shell's modelling
// command template over two framework families of the offset run, each with its one dialog, and a
// state command that prints what the runs and the dialogs hold.
#include <string>

#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/command_family.h"
#include "framework/commands/update_handler.h"
#include "framework/parameters/document_access.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/module_stub/module_resources.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_plugin.h"
#include "tests/support/command_run_doubles.h"
#include "ui/dialog.h"
#include "ui/shell/definition.h"
#include "ui/shell/modeling_command.h"
#include "ui/ui_resources.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

void KamRegisterModuleResources(AFX_MODULE_STATE& state) { KAM_RegisterUiResources(state); }

using namespace command_fixture;

namespace {

// The operator as a family makes it: the offset operator defines its parameters when it is built.
class FamilyOperator : public OffsetOperator {
    KAM_DECLARE_KIND(FamilyOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    void DefineParameters() override {}
};

class FamilyControl : public OffsetRunControl {
public:
    FamilyControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
        : OffsetRunControl(runId, op, list, OffsetRunSetup{}) {}
};

// The family's one window, made at its first showing and kept until the plug-in unloads.
template <int Family>
struct FamilyDialog {
    static inline DialogDouble* window = nullptr;
    static inline int templateFound = -1;  // whether the show found the plug-in's own template
    static inline KAM_ControlBase* bound = nullptr;

    static int Show(const KAM_ControlBase_ptr& control) {
        templateFound = AfxGetModuleState()->FindDialogTemplate(KAM_Dialog::kFixedTemplate) ? 1 : 0;
        if (!window) window = new DialogDouble(Family == 1 ? L"Family" : L"Other Family");  // the family's reference
        window->Bind(control);
        bound = control.Get();
        return 1;
    }
    static void Close(bool ok) {
        if (window) window->Finish(ok);
    }
    static void Release() {
        if (window) {
            window->Finish(false);
            (void)window->Release();
        }
        window = nullptr;
    }
};

class TestFamilyCommand : public KAM_CommandFamily<FamilyOperator, FamilyControl, FamilyDialog<1>> {
    KAM_DECLARE_KIND(TestFamilyCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
class TestOtherFamilyCommand : public KAM_CommandFamily<FamilyOperator, FamilyControl, FamilyDialog<2>> {
    KAM_DECLARE_KIND(TestOtherFamilyCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

class FamilyPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000074c1"); }
    const wchar_t* PlugInName() const override { return L"FamilyPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    // Recorded in this module's menu singleton, as the export plug-in records itself, so that the
    // help URLs find its folder.
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        KAM_Definition_ptr definition;
        if (definition) definition->SetPlugIn(this);
        return 1;
    }
    void OnUnloadPlugIn() override {
        KAM_Definition_ptr definition;
        if (definition) definition->SetPlugIn(nullptr);
        FamilyDialog<1>::Release();
        FamilyDialog<2>::Release();
        KAM_UpdateHandler::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
} the_plugin;

KAM_ModelingHostCommand<TestFamilyCommand> the_family_run("6a3c1f0e-2b4d-4c8e-9f10-0000000074c2", L"TestFamilyRun", 90);
KAM_ModelingHostCommand<TestOtherFamilyCommand> the_other_run("6a3c1f0e-2b4d-4c8e-9f10-0000000074c3",
                                                              L"TestOtherFamilyRun", 91);

template <int Family>
std::wstring DialogState() {
    using D = FamilyDialog<Family>;
    if (!D::window) return L"none";
    return std::wstring(D::window->IsOpen() ? L"open" : L"closed") + L" shown " + std::to_wstring(D::window->shown) +
           L" template " + std::to_wstring(D::templateFound);
}

class FamilyStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000074c4"); }
    const wchar_t* EnglishCommandName() override { return L"TestFamilyState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        std::wstring kinds;
        const KAM_Array<int>& running = KAM_CommandBase::GetRunningCommands();
        for (int i = 0; i < running.GetCount(); ++i) kinds += L" " + std::to_wstring(running[i]);
        RhinoApp().Print(L"family running%s; dialog %s; other %s; url %s\n", kinds.empty() ? L" none" : kinds.c_str(),
                         DialogState<1>().c_str(), DialogState<2>().c_str(), the_family_run.GetHelpUrl().Array());
        return success;
    }
} the_family_state;

}  // namespace
