// A plug-in for the session test of context menus: one command opens the fixture's command dialog
// and attaches a control, so that its menu entries are bound by key; others show the menu (as a
// right click on a tool handle would) or send its default entry, and print what the pick wrote.
#include <memory>
#include <string>

#include "document/events/model_event_handler.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/module_stub/module_resources.h"
#include "tests/ui/menu_fixtures.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

void KamRegisterModuleResources(AFX_MODULE_STATE& s) {
    (void)s.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100,
                                   75);
    (void)s.RegisterDialogTemplate(KAM_Dialog::kResizableTemplate, L"Dialog",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 78, 63);
}

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

std::unique_ptr<menu_fixture::MenuDialog> g_dialog;
KAM_CmdOperatorBase_ptr g_op;
KAM_ParameterListUI_ptr g_list;

void Close() {
    if (g_dialog) g_dialog->Detach();
    g_dialog.reset();
    if (g_list) g_list->Invalidate();
    g_list.Reset();
    g_op.Reset();
}

// The text of the entry of the id, or "none".
const wchar_t* EntryText(int id) {
    if (g_dialog && g_dialog->menu && id > 0)
        for (const KAM_ContextMenuItem_ptr& item : g_dialog->menu->GetItems())
            if (item->GetControlId() == id) return item->GetText().c_str();
    return L"none";
}

void PrintState(const std::wstring& head) {
    RhinoApp().Print(L"%s: Mode %d Flag %d Trigger %d\n", head.c_str(), g_list->GetIntValue("Mode"),
                     g_list->GetBoolValue("Flag") ? 1 : 0, g_list->GetBoolValue("Trigger") ? 1 : 0);
}

class MenuPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c1"); }
    const wchar_t* PlugInName() const override { return L"ContextMenuPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override { return 1; }
    void OnUnloadPlugIn() override {
        Close();
        KAM_ModelEventHandler::ReleaseInstance();  // made by the dialog's subscription to document events
    }
} the_plugin;

class OpenCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c2"); }
    const wchar_t* EnglishCommandName() override { return L"TestMenuOpen"; }
    result RunCommand(const CRhinoCommandContext&) override {
        Close();
        g_dialog = std::make_unique<menu_fixture::MenuDialog>();
        if (!g_dialog->Create(false)) return failure;
        (void)g_dialog->ShowWindow(SW_SHOW);
        g_op = KAM_CmdOperatorBase_ptr::Adopt(new menu_fixture::MenuOperator);
        g_list = KAM_ParameterListUI_ptr::Adopt(
            new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), g_op->GetParameterList()));
        g_dialog->AttachControl(KAM_ControlBase_ptr::Adopt(new menu_fixture::MenuControl(g_op, g_list)));
        return g_dialog->menu ? success : failure;
    }
} the_open;

class PickCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c3"); }
    const wchar_t* EnglishCommandName() override { return L"TestMenuPick"; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!g_dialog || !g_dialog->menu) return nothing;
        PrintState(std::wstring(L"picked ") + EntryText(g_dialog->menu->TrackAndNotify(120, 80, 1, 2)));
        return success;
    }
} the_pick;

class DefaultCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c4"); }
    const wchar_t* EnglishCommandName() override { return L"TestMenuDefault"; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!g_dialog || !g_dialog->menu) return nothing;
        const bool sent = g_dialog->menu->SendDefaultItem(1, 2);
        PrintState(sent ? L"default sent" : L"no default");
        return success;
    }
} the_default;

}  // namespace
