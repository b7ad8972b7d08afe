// A plug-in whose command TestToolsRun holds a point tool, a plane tool, a vector tool, a light
// direction and an array of point tools in its parameter list; its dialog creates the point tool,
// with a context menu, the light tool and the plane tool (hidden until TestToolsShowPlane) in its
// create-3D-tools step, and the run stays open for view input. The
// operator copies the tool's parameters into a record (no geometry); TestToolsState prints it.
// The plug-in installs the tool-display factory and the graphical environment at load.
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
#include "platform/module_stub/module_resources.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/rhino/rhino_view.h"
#include "tests/support/command_run_doubles.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"
#include "ui/modeling_app.h"
#include "ui/tools/direction_light_tool.h"
#include "ui/tools/plane_tool.h"
#include "ui/tools/point_tool.h"
#include "ui/tools/rhino_graphical_environment.h"
#include "ui/tools/rhino_tool_display_factory.h"
#include "ui/tools/tool_registry.h"
#include "ui/tools/vector_tool.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

using namespace command_fixture;

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

CRhino_ModelingApp the_app;
KAM_RhinoGraphicalToolDisplayFactory g_factory;
KAM_RhinoGraphicalEnvironment g_environment;

std::vector<int> g_steps;       // the operator's steps of every run
std::vector<int> g_forced;      // the forced mode of every change the tools made
std::vector<int> g_events;      // "UiTool_Event" at each change
KAM_Point3d g_record{0, 0, 0};  // the point the operator last copied
std::wstring g_hooks;           // what reached the dialog's hook

class ToolsTestOperator : public KAM_CmdOperatorBase {
public:
    ToolsTestOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("ToolsTest", 1);
        KAM_ParameterList_ptr point = KAM_ParFactory::CreatePointToolParameter(m_parameterList, "Point", 1);
        KAM_ParFactory::CreatePlaneToolParameter(m_parameterList, "Plane");
        KAM_ParFactory::CreateVectorToolParameter(m_parameterList, "Vector", 1);
        KAM_ParFactory::CreateVectorParameter(m_parameterList, "Light", 1);
        KAM_ParFactory::CreatePointToolArrayParameter(m_parameterList, "Points");
        // Shown and enabled, at (1, 1, 0).
        SetInt("PointUiTool_Attributes", 3);
        KAM_ParameterBase_ptr position;
        if (m_parameterList->FindParameter("PointToolPosition", position, true))
            KAM_ValueParameter_ptr(position)->SetPointValue(KAM_Point3d(1, 1, 0), false);
        // The light along world x.
        KAM_ParameterBase_ptr light;
        if (m_parameterList->FindParameter("Light", light, true))
            KAM_ValueParameter_ptr(light)->SetVectorValue(KAM_Point3d(1, 0, 0), false);
    }
    int Execute(int mode) override {
        g_steps.push_back(mode);
        KAM_ParameterBase_ptr position;
        if (m_parameterList->FindParameter("PointToolPosition", position, true))
            KAM_ValueParameter_ptr(position)->GetPointValue(g_record);
        return kStepDone;
    }

private:
    void SetInt(const char* key, int value) {
        KAM_ParameterBase_ptr p;
        if (m_parameterList->FindParameter(key, p, true)) KAM_ValueParameter_ptr(p)->SetIntValue(value, false);
    }
};

class ToolsTestControl : public KAM_CmdControlBase {
public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    // The tools announce their list: a drag step applies in the mode the handle forced.
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override {
        if (!fromUI || (key != "Point" && key != "Plane" && key != "Vector")) return;
        const int mode = GetForcedTransactionMode();
        g_forced.push_back(mode);
        g_events.push_back(m_listUI->GetIntValue("PointUiTool_Event"));
        if (mode == KAM_TransactionDynamicStep || mode == KAM_TransactionApply) ForceApply(key, mode);
    }
    void UpdateEnableStates() override {}
    KAM_ControlBaseImpl_ptr CreateControlImpl() override {
        return KAM_ControlBaseImpl_ptr::Adopt(new RecordingControlImpl);
    }
    KAM_Selector_ptr CreateSelector() override {
        return KAM_Selector_ptr::Adopt(new KAM_Selector(KAM_SelectorImpl_ptr::Adopt(new RecordingSelectorImpl)));
    }
};

class ToolsTestDialog : public KAM_Dialog {
public:
    ToolsTestDialog() : KAM_Dialog(nullptr, L"Tools Test", 30) {}
    void CreateControls(ETSLayoutPane&) override {}
    void Create3DTools() override {
        point = KAM_3DUIPointTool_ptr::Adopt(new KAM_3DUIPointTool);
        point->Activate();
        menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
        menu->SetOwner(this);
        KAM_ContextMenuItem source(KAM_ContextMenuItem::kCommand, L"Reset");
        source.Set(nullptr, KAM_ContextMenuItem::kCommand, L"Reset", true, 0, -1, true, false);
        source.SetControlId(-1);
        resetItem = menu->AddItemCopy(source);
        point->SetContextMenu(KAM_AbstractContextMenu_ptr(menu));
        Add3DComponent(point.Get(), "Point");
        // A second registration of the same component is refused.
        Add3DComponent(point.Get(), "Point");
        light = KAM_3DUIDirectionLightTool_ptr::Adopt(new KAM_3DUIDirectionLightTool);
        light->Activate();
        Add3DComponent(light.Get(), "Light");
        plane = KAM_3DUIPlaneTool_ptr::Adopt(new KAM_3DUIPlaneTool);
        plane->Activate();
        Add3DComponent(plane.Get(), "Plane");
        vector = KAM_3DUIVectorTool_ptr::Adopt(new KAM_3DUIVectorTool);
        vector->Activate();
        Add3DComponent(vector.Get(), "Vector");
    }
    void Release3DTools() override {
        KAM_Dialog::Release3DTools();
        point.Reset();
        light.Reset();
        plane.Reset();
        vector.Reset();
        menu.Reset();
        resetItem.Reset();
    }
    // A chosen entry: the code carries the unique id of the tool whose menu it was.
    void OnCommandHook(int code, int id, NMHDR*) override {
        if (!point || !resetItem || id != resetItem->GetControlId()) return;
        g_hooks +=
            L"entry for " + std::wstring(code == point->GetUniqueId() ? L"the point tool" : L"another tool") + L";";
    }
    KAM_3DUIPointTool_ptr point;
    KAM_3DUIDirectionLightTool_ptr light;
    KAM_3DUIPlaneTool_ptr plane;
    KAM_3DUIVectorTool_ptr vector;
    KAM_ContextMenu_ptr menu;
    KAM_ContextMenuItem_ptr resetItem;
};

std::unique_ptr<ToolsTestDialog> g_dialog;

class ToolsRun : public KAM_CommandBase {
public:
    KAM_CmdOperatorBase_ptr CreateOperator() override { return KAM_CmdOperatorBase_ptr::Adopt(new ToolsTestOperator); }
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        return KAM_ControlBase_ptr::Adopt(new ToolsTestControl(runId, op, list));
    }
    void ShowDialog(const KAM_ControlBase_ptr& control) override {
        if (!g_dialog) {
            g_dialog = std::make_unique<ToolsTestDialog>();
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
    void CloseDialog(bool ok) override {
        if (!g_dialog || !g_dialog->GetAttachedControl()) return;
        if (ok)
            g_dialog->OnOK();
        else
            g_dialog->OnCancel();
    }
};
KAM_DECLARE_PTR(ToolsRun);

std::vector<ToolsRun_ptr> g_runs;

ToolsRun_ptr OpenRun() {
    for (auto it = g_runs.rbegin(); it != g_runs.rend(); ++it)
        if ((*it)->IsStarted()) return *it;
    return {};
}

class ToolsPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c1"); }
    const wchar_t* PlugInName() const override { return L"ToolsTestPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        (void)KAM_UpdateHandler::Instance();
        CreateSettingsStore();
        KAM_SetToolDisplayFactory(&g_factory);
        KAM_SetGraphicalEnvironment(&g_environment);
        return 1;
    }
    void OnUnloadPlugIn() override {
        if (ToolsRun_ptr run = OpenRun()) run->CloseDialog(false);
        g_runs.clear();
        g_dialog.reset();
        KAM_SetToolDisplayFactory(nullptr);
        KAM_SetGraphicalEnvironment(nullptr);
        KAM_Settings::DeleteInstance();
        KAM_UpdateHandler::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
} the_plugin;

class ToolsRunCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c2"); }
    const wchar_t* EnglishCommandName() override { return L"TestToolsRun"; }
    result RunCommand(const CRhinoCommandContext&) override {
        g_steps.clear(), g_forced.clear(), g_events.clear(), g_hooks.clear();
        ToolsRun_ptr run = ToolsRun_ptr::Adopt(new ToolsRun);
        g_runs.push_back(run);
        const bool started = run->Start(61, L"KAM_ToolsTest.htm");
        RhinoApp().Print(L"tools run %s\n", started ? L"started" : L"refused");
        return started ? success : nothing;
    }
} the_run;

std::wstring Join(const std::vector<int>& v, bool hex = false) {
    std::wstring s;
    for (int m : v) {
        wchar_t text[16];
        std::swprintf(text, 16, hex ? L"%x" : L"%d", m);
        s += (s.empty() ? L"" : L" ") + std::wstring(text);
    }
    return s;
}

class ToolsStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c3"); }
    const wchar_t* EnglishCommandName() override { return L"TestToolsState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ToolsRun_ptr run = OpenRun();
        std::wstring state = L"none";
        if (run && g_dialog && g_dialog->point) {
            const KAM_ParameterListUI_ptr& list = run->GetControl()->GetParameterListUI();
            KAM_ParameterBase_ptr p;
            KAM_Point3d position(0, 0, 0);
            if (list->FindParameter("PointToolPosition", p, true)) KAM_ValueParameter_ptr(p)->GetPointValue(position);
            KAM_Point3d light(0, 0, 0);
            if (list->FindParameter("Light", p, true)) KAM_ValueParameter_ptr(p)->GetPointValue(light);
            wchar_t text[300];
            std::swprintf(
                text, 300,
                L"position %.6f %.6f %.6f, handle %d, selected %d, light %.6f %.6f %.6f, sun %d, transactions %d",
                position.x, position.y, position.z, g_dialog->point->GetHandle(0)->GetState(),
                list->GetBoolValue("ItemSelectionFlag") ? 1 : 0, light.x, light.y, light.z,
                g_dialog->light ? g_dialog->light->GetHandle(0)->GetState() : -1,
                run->GetTransactionManager()->GetTransactionCount());
            state = text;
        }
        RhinoApp().Print(
            L"tools state %ls; record %.6f %.6f %.6f; steps %ls; forced %ls; events %ls; hooks %ls; registry %d\n",
            state.c_str(), g_record.x, g_record.y, g_record.z, Join(g_steps).c_str(), Join(g_forced).c_str(),
            Join(g_events, true).c_str(), g_hooks.c_str(), KAM_3DUIToolRegistry_ptr()->GetToolCount());
        return success;
    }
} the_state;

// Sets the point tool's "Attributes" (bit 2 fixes the point) and announces the change.
class ToolsAttributesCommand : public CRhinoTestCommand {
public:
    ToolsAttributesCommand(const char* id, const wchar_t* name, int value) : m_id(id), m_name(name), m_value(value) {}
    ON_UUID CommandUUID() const override { return Id(m_id); }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ToolsRun_ptr run = OpenRun();
        if (!run) return nothing;
        KAM_ParameterBase_ptr p;
        if (!run->GetControl()->GetParameterListUI()->FindParameter("PointAttributes", p, true)) return failure;
        KAM_ValueParameter_ptr(p)->SetIntValue(m_value, true);
        return success;
    }

private:
    const char* m_id;
    const wchar_t* m_name;
    int m_value;
};
ToolsAttributesCommand the_fixed("6a3c1f0e-2b4d-4c8e-9f10-0000000007c4", L"TestToolsFixPoint", 1024 | 2);
ToolsAttributesCommand the_free("6a3c1f0e-2b4d-4c8e-9f10-0000000007c5", L"TestToolsFreePoint", 1024);

// The plane tool, hidden until then: shown and enabled, world XY through (-5, -5, 0).
class ToolsShowPlaneCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c8"); }
    const wchar_t* EnglishCommandName() override { return L"TestToolsShowPlane"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ToolsRun_ptr run = OpenRun();
        if (!run) return nothing;
        const KAM_ParameterListUI_ptr& list = run->GetControl()->GetParameterListUI();
        KAM_ParameterBase_ptr p;
        KAM_Plane plane;
        if (!plane.CreateFromFrame(KAM_Point3d(-5, -5, 0), KAM_Point3d(1, 0, 0), KAM_Point3d(0, 1, 0))) return failure;
        if (!list->FindParameter("PlanePlaneToolPlane", p, true)) return failure;
        KAM_ValueParameter_ptr(p)->SetPlaneValue(plane, false);
        if (!list->FindParameter("PlaneUiTool_Attributes", p, true)) return failure;
        KAM_ValueParameter_ptr(p)->SetIntValue(3, false);
        // The tool's list announces the change: the dialog updates the tool bound to it.
        if (!list->FindParameter("Plane", p, true)) return failure;
        p->SendModifyEvent();
        return success;
    }
} the_show_plane;

// The vector tool, hidden until then: shown and enabled, from (5, 5, 0) along (4, 0, 0), with the
// length label.
class ToolsShowVectorCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007ca"); }
    const wchar_t* EnglishCommandName() override { return L"TestToolsShowVector"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ToolsRun_ptr run = OpenRun();
        if (!run) return nothing;
        const KAM_ParameterListUI_ptr& list = run->GetControl()->GetParameterListUI();
        KAM_ParameterBase_ptr p;
        if (!list->FindParameter("VectorVectorTool_OriginPosition", p, true)) return failure;
        KAM_ValueParameter_ptr(p)->SetPointValue(KAM_Point3d(5, 5, 0), false);
        if (!list->FindParameter("VectorVectorTool_Direction", p, true)) return failure;
        KAM_ValueParameter_ptr(p)->SetVectorValue(KAM_Point3d(4, 0, 0), false);
        if (!list->FindParameter("VectorVectorTool_Attributes", p, true)) return failure;
        KAM_ValueParameter_ptr(p)->SetIntValue(0x1000, false);
        if (!list->FindParameter("VectorUiTool_Attributes", p, true)) return failure;
        KAM_ValueParameter_ptr(p)->SetIntValue(3, false);
        if (!list->FindParameter("Vector", p, true)) return failure;
        p->SendModifyEvent();
        return success;
    }
} the_show_vector;

// The vector's origin and direction and the states of its four handles.
class ToolsVectorStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007cb"); }
    const wchar_t* EnglishCommandName() override { return L"TestToolsVectorState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ToolsRun_ptr run = OpenRun();
        if (!run || !g_dialog || !g_dialog->vector) return nothing;
        const KAM_ParameterListUI_ptr& list = run->GetControl()->GetParameterListUI();
        KAM_ParameterBase_ptr p;
        KAM_Point3d origin(0, 0, 0), direction(0, 0, 0);
        if (list->FindParameter("VectorVectorTool_OriginPosition", p, true))
            KAM_ValueParameter_ptr(p)->GetPointValue(origin);
        if (list->FindParameter("VectorVectorTool_Direction", p, true))
            KAM_ValueParameter_ptr(p)->GetPointValue(direction);
        std::vector<int> states;
        for (int i = 0; i < 4; ++i) states.push_back(g_dialog->vector->GetHandle(i)->GetState());
        RhinoApp().Print(L"vector %.6f %.6f %.6f, direction %.6f %.6f %.6f, handles %ls\n", origin.x, origin.y,
                         origin.z, direction.x, direction.y, direction.z, Join(states).c_str());
        return success;
    }
} the_vector_state;

// The plane's origin and axes and the states of its five handles.
class ToolsPlaneStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000007c9"); }
    const wchar_t* EnglishCommandName() override { return L"TestToolsPlaneState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!g_dialog || !g_dialog->plane) return nothing;
        const KAM_Plane plane = g_dialog->plane->GetPlane();
        std::vector<int> states;
        for (int i = 0; i < 5; ++i) states.push_back(g_dialog->plane->GetHandle(i)->GetState());
        RhinoApp().Print(L"plane %.6f %.6f %.6f, x %.6f %.6f %.6f, z %.6f %.6f %.6f, handles %ls\n", plane.origin.x,
                         plane.origin.y, plane.origin.z, plane.xAxis.x, plane.xAxis.y, plane.xAxis.z, plane.zAxis.x,
                         plane.zAxis.y, plane.zAxis.z, Join(states).c_str());
        return success;
    }
} the_plane_state;

// The pipeline's two unnamed states of the active view.
class ToolsPipelineStatesCommand : public CRhinoTestCommand {
public:
    ToolsPipelineStatesCommand(const char* id, const wchar_t* name, int value)
        : m_id(id), m_name(name), m_value(value) {}
    ON_UUID CommandUUID() const override { return Id(m_id); }
    const wchar_t* EnglishCommandName() override { return m_name; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoView* view = RhinoApp().ActiveView();
        if (!view) return nothing;
        view->DisplayPipeline().m_unnamed_state_0 = m_value;
        view->DisplayPipeline().m_unnamed_state_1 = m_value;
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
        return success;
    }

private:
    const char* m_id;
    const wchar_t* m_name;
    int m_value;
};
ToolsPipelineStatesCommand the_states_zero("6a3c1f0e-2b4d-4c8e-9f10-0000000007c6", L"TestToolsStatesZero", 0);
ToolsPipelineStatesCommand the_states_unset("6a3c1f0e-2b4d-4c8e-9f10-0000000007c7", L"TestToolsStatesUnset", -1);

}  // namespace

// The main plug-in's empty dialog templates and the dialog's icons and picture.
void KamRegisterModuleResources(AFX_MODULE_STATE& s) {
    (void)s.RegisterDialogTemplate(KAM_Dialog::kResizableTemplate, L"Dialog",
                                   WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0, 78, 63);
    (void)s.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100,
                                   75);
    (void)s.RegisterIcon(KAM_Dialog::kDialogIcon, 16, 16);
    (void)s.RegisterBitmap(KAM_Dialog::kHeaderBitmap, 66, 43);
    (void)s.RegisterIcon(KAM_Dialog::kUndoIcon, 16, 16);
    (void)s.RegisterIcon(KAM_Dialog::kRedoIcon, 16, 16);
}
