// A plug-in whose command TestListRun shows a command dialog with an item list, a table, a colour bar
// and a progress display bound by key, and five instant-analysis options dialogs, one per option
// group, attached with it. TestListWork starts a worker that fills the run's progress record until it
// is asked to stop; TestListJoin waits for it; TestListState prints what the run holds.
// TestCPlaneSelect runs the construction-plane list modally as its callers do, with a given pre-select
// key, and prints the chosen key; TestKeyedSelect runs the plain list over rows of repeated keys;
// while either is open TestSelectClick clicks a row, TestSelectState prints the list and the preview,
// and TestSelectCloseDoc closes the document.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/events/model_event_handler.h"
#include "document/wrappers/construction_plane_list.h"
#include "document/wrappers/feature_converter.h"
#include "framework/commands/command_base.h"
#include "framework/commands/update_handler.h"
#include "framework/parameters/activity_flag_keys.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/module_stub/module_resources.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_conduit.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/windows/user/win_list_view.h"
#include "tests/support/command_run_doubles.h"
#include "ui/color_bar.h"
#include "ui/custom_list.h"
#include "ui/dialog.h"
#include "ui/group_box.h"
#include "ui/list_ctrl.h"
#include "ui/local_analysis_options_dialog.h"
#include "ui/progress.h"
#include "ui/selection_list.h"
#include "ui/ui_resources.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

using namespace command_fixture;

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

class ListTestApp : public CWinApp {
public:
    ListTestApp() : CWinApp(L"KamListTest") {}
} the_app;

template <class T>
void SetList(const KAM_ParameterList_ptr& root, const char* key, const std::vector<T>& values) {
    KAM_ParameterBase_ptr found;
    if (!root->FindParameter(key, found, true)) return;
    KAM_ValueParameter_ptr p(found);
    if constexpr (std::is_same_v<T, int>) {
        KAM_Array<int> a;
        for (int v : values) a.Append(v);
        p->SetIntListValue(a, false);
    } else if constexpr (std::is_same_v<T, double>) {
        KAM_Array<double> a;
        for (double v : values) a.Append(v);
        p->SetDoubleListValue(a, false);
    } else {
        KAM_ObjectArray<KAM_WString> a;
        for (const wchar_t* v : values) a.Append(KAM_WString(v));
        p->SetWStringListValue(a, false);
    }
}

class ListTestOperator : public KAM_CmdOperatorBase {
public:
    ListTestOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("ListTest", 1);
        const KAM_ParameterList_ptr& root = m_parameterList;
        KAM_ParFactory::CreateItemListParameter(root, "Items");
        SetList<const wchar_t*>(root, "ItemsItemList", {L"pear", L"Apple", L"banana"});
        SetList<int>(root, "ItemsSelItems", {0});
        KAM_Array<int> types;
        types.Append(ParTypeIntValue);
        types.Append(ParTypeDoubleValue);
        KAM_ParFactory::CreateCustomListParameter(root, "Table", types);
        SetList<int>(root, "TableColumnIds", {5, 7});
        SetList<int>(root, "TableColumnIds0", {50, 2147483646});
        SetList<double>(root, "TableColumnIds1", {0.5});  // one short: row 7 shows nothing there
        KAM_ParFactory::CreateColorBarParameter(root, "Bar");
        SetList<double>(root, "BarValuesId", {10, 20});
        SetList<const wchar_t*>(root, "BarlabelsIds", {L"-1", L"1"});
        for (const KAM_String& key : {KAM_DeviationActivityFlagKey(""), KAM_CurvatureActivityFlagKey("Edge1"),
                                      KAM_CurveMatchingActivityFlagKey(""), KAM_SurfaceMatchingActivityFlagKey("Edge1"),
                                      MakeShadedDistanceActivityFlagName()})
            KAM_ParFactory::CreateBoolParameter(root, key, true, 1);
        KAM_ParFactory::CreateBoolParameter(root, "CurvatureShowMinEdge1", false, 1);
        KAM_ParFactory::CreateDoubleParameter(root, "SDA_LowerRange", -0.5, 1);
        (void)AddProgressInfo("Work");
    }
    int Execute(int) override { return kStepDone; }
};

class ListTestControl : public KAM_CmdControlBase {
public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    void UpdateEnableStates() override {}
    KAM_ControlBaseImpl_ptr CreateControlImpl() override {
        return KAM_ControlBaseImpl_ptr::Adopt(new RecordingControlImpl);
    }
    KAM_Selector_ptr CreateSelector() override {
        return KAM_Selector_ptr::Adopt(new KAM_Selector(KAM_SelectorImpl_ptr::Adopt(new RecordingSelectorImpl)));
    }
};

enum Group { kDeviation, kCurvature, kCurveMatching, kSurfaceMatching, kDistance };

// A derived options dialog as the commands write theirs: one group under one suffix.
class OptionsDialog : public KAM_LocalAnalysisOptionsDialog {
public:
    OptionsDialog(Group group, const wchar_t* title, const char* suffix)
        : KAM_LocalAnalysisOptionsDialog(nullptr, title), m_group(group), m_suffix(suffix) {}
    void CreateControls(ETSLayoutPane& root) override {
        ETSLayoutPane& pane = root.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3);
        switch (m_group) {
            case kDeviation: CreateDeviationGroup(pane, true, m_suffix); break;
            case kCurvature: CreateCurvatureGroup(pane, false, m_suffix); break;
            case kCurveMatching: CreateCurveMatchingGroup(pane, m_suffix); break;
            case kSurfaceMatching: CreateSurfaceMatchingGroup(pane, m_suffix); break;
            case kDistance: CreateDistanceGroup(pane); break;
        }
    }
    void ShowOptions(bool show) override {
        if (show) {
            UpdateWindow();
            (void)SetFocus();
            (void)ShowWindow(SW_SHOW);
            SetClosed(false);
        } else {
            (void)ShowWindow(SW_HIDE);
            SetClosed(true);
        }
    }

private:
    Group m_group;
    KAM_String m_suffix;
};

class ListTestDialog : public KAM_Dialog {
public:
    ListTestDialog() : KAM_Dialog(nullptr, L"List Test", 30) {}
    void CreateControls(ETSLayoutPane& pane) override {
        (void)items.Create(this, 0, true, false, 16);
        (void)table.Create(this);
        for (const wchar_t* title : {L"Id", L"Value", L"Real"}) {
            table.AppendColumn();
            (void)table.InsertColumn(table.GetHeaderCtrl() ? table.GetHeaderCtrl()->GetItemCount() : 0, title, 0, 60);
        }
        (void)bar.Create(this);
        (void)progress.Create(this);
        AddComponent(&items, "Items");
        AddComponent(&table, "Table");
        AddComponent(&bar, "Bar");
        AddProgress(&progress, "Work");
        (void)AddItem(pane, &items, ETS_GROW_HORZ, CSize(0, 80));
        (void)AddItem(pane, &table, ETS_GROW_HORZ, CSize(0, 80));
        (void)AddItem(pane, &bar, ETS_NORESIZE, CSize(54, 100));
        (void)AddItem(pane, &progress, ETS_GROW_HORZ, CSize(200, 21));
    }
    KAM_ListCtrl items;
    KAM_CustomList table;
    KAM_ColorBar bar;
    KAM_Progress progress;
};

std::unique_ptr<ListTestDialog> g_dialog;
std::vector<std::unique_ptr<OptionsDialog>> g_options;
std::thread g_worker;
std::atomic<bool> g_sawStop{false};
std::atomic<int> g_last{0};

class ListRun : public KAM_CommandBase {
public:
    KAM_CmdOperatorBase_ptr CreateOperator() override { return KAM_CmdOperatorBase_ptr::Adopt(new ListTestOperator); }
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        return KAM_ControlBase_ptr::Adopt(new ListTestControl(runId, op, list));
    }
    void ShowDialog(const KAM_ControlBase_ptr& control) override {
        if (!g_dialog) {
            g_dialog = std::make_unique<ListTestDialog>();
            if (!g_dialog->Create(false)) {
                g_dialog.reset();
                return;
            }
            const struct {
                Group group;
                const wchar_t* title;
                const char* suffix;
            } groups[] = {{kDeviation, L"Deviation Options", ""},
                          {kCurvature, L"Curvature Options", "Edge1"},
                          {kCurveMatching, L"Curve Matching Options", ""},
                          {kSurfaceMatching, L"Surface Matching Options", "Edge1"},
                          {kDistance, L"Distance Options", ""}};
            for (const auto& g : groups) {
                auto options = std::make_unique<OptionsDialog>(g.group, g.title, g.suffix);
                if (!options->Create(false)) continue;
                g_dialog->AddChildDialog(options.get());
                g_options.push_back(std::move(options));
            }
        }
        g_dialog->AttachControl(control);
        (void)g_dialog->ShowWindow(SW_SHOW);
        g_dialog->SetClosed(false);
        for (auto& options : g_options) options->ShowOptions(true);
    }
    void CloseDialog(bool ok) override {
        if (!g_dialog || !g_dialog->GetAttachedControl()) return;
        for (auto& options : g_options) options->Detach();
        if (ok)
            g_dialog->OnOK();
        else
            g_dialog->OnCancel();
    }
};
KAM_DECLARE_PTR(ListRun);

std::vector<ListRun_ptr> g_runs;

ListRun_ptr OpenRun() {
    for (auto it = g_runs.rbegin(); it != g_runs.rend(); ++it)
        if ((*it)->IsStarted()) return *it;
    return {};
}

KAM_ThreadProgressInfo_ptr Record() {
    const ListRun_ptr run = OpenRun();
    return run ? run->GetControl()->GetOperator()->GetProgressInfo("Work") : KAM_ThreadProgressInfo_ptr();
}

void JoinWorker() {
    if (g_worker.joinable()) g_worker.join();
}

class ListPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d1"); }
    const wchar_t* PlugInName() const override { return L"ListTestPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override {
        StartHostDocumentAdapter();
        (void)KAM_UpdateHandler::Instance();
        return 1;
    }
    void OnUnloadPlugIn() override {
        if (KAM_ThreadProgressInfo_ptr record = Record()) record->SetState(KAM_ThreadProgressInfo::StopRequested);
        JoinWorker();
        if (ListRun_ptr run = OpenRun()) run->CloseDialog(false);
        g_runs.clear();
        g_options.clear();
        g_dialog.reset();
        // The widgets' shared fonts go with the module's windows.
        KAM_GroupBox::ReleaseSharedFont();
        KAM_ColorBar::ReleaseSmallFont();
        KAM_Progress::ReleaseSmallFont();
        KAM_UpdateHandler::ReleaseInstance();
        KAM_ModelEventHandler::ReleaseInstance();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    }
} the_plugin;

class ListRunCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d2"); }
    const wchar_t* EnglishCommandName() override { return L"TestListRun"; }
    result RunCommand(const CRhinoCommandContext&) override {
        ListRun_ptr run = ListRun_ptr::Adopt(new ListRun);
        g_runs.push_back(run);
        const bool started = run->Start(61, L"KAM_ListTest.htm");
        RhinoApp().Print(L"list run %d %s\n", run->GetRunId(), started ? L"started" : L"refused");
        return started ? success : nothing;
    }
} the_run;

// The worker sets one value a millisecond (at most 10^4) until the record asks it to stop.
class ListWorkCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d3"); }
    const wchar_t* EnglishCommandName() override { return L"TestListWork"; }
    result RunCommand(const CRhinoCommandContext&) override {
        KAM_ThreadProgressInfo_ptr record = Record();
        if (!record || g_worker.joinable()) return nothing;
        record->SetRange(0, 10000, 1);
        record->SetText(L"pairing");
        record->SetState(KAM_ThreadProgressInfo::Running);
        g_sawStop = false;
        g_worker = std::thread([record] {
            for (int i = 1; i <= 10000; ++i) {
                if (record->GetState() == KAM_ThreadProgressInfo::StopRequested) {
                    g_sawStop = true;
                    break;
                }
                record->SetValue(i);
                g_last = i;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            record->SetState(KAM_ThreadProgressInfo::Stopped);
        });
        // A few values set before the script goes on, so that the Stop click finds a running worker.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_last < 10 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return success;
    }
} the_work;

class ListJoinCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d4"); }
    const wchar_t* EnglishCommandName() override { return L"TestListJoin"; }
    result RunCommand(const CRhinoCommandContext&) override {
        JoinWorker();
        RhinoApp().Print(L"worker saw stop %d\n", g_sawStop ? 1 : 0);
        return success;
    }
} the_join;

// The owner switching the surface matching analysis off, as a command does: the Show box follows.
class ListFlagOffCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d6"); }
    const wchar_t* EnglishCommandName() override { return L"TestListFlagOff"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ListRun_ptr run = OpenRun();
        if (!run) return nothing;
        run->GetControl()->GetParameterListUI()->SetBoolValue(KAM_SurfaceMatchingActivityFlagKey("Edge1"), false, true);
        return success;
    }
} the_flag_off;

std::wstring Ints(const KAM_ParameterListUI_ptr& list, const char* key) {
    KAM_ParameterBase_ptr found;
    if (!list->FindParameter(key, found, true)) return L"?";
    std::wstring text;
    const KAM_Array<int>& a = KAM_ValueParameter_ptr(found)->GetIntListValue();
    for (int i = 0; i < a.GetCount(); ++i) text += (i ? L" " : L"") + std::to_wstring(a[i]);
    return text;
}

class ListStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d5"); }
    const wchar_t* EnglishCommandName() override { return L"TestListState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        const ListRun_ptr run = OpenRun();
        if (!run || !g_dialog) return nothing;
        const KAM_ParameterListUI_ptr& list = run->GetControl()->GetParameterListUI();
        std::wstring flags, shown;
        for (const KAM_String& key : {KAM_DeviationActivityFlagKey(""), KAM_CurvatureActivityFlagKey("Edge1"),
                                      KAM_CurveMatchingActivityFlagKey(""), KAM_SurfaceMatchingActivityFlagKey("Edge1"),
                                      MakeShadedDistanceActivityFlagName()})
            flags += list->GetBoolValue(key) ? L"1" : L"0";
        for (auto& options : g_options) shown += options->IsWindowVisible() ? L"1" : L"0";
        RhinoApp().Print(L"list state flags %ls, options shown %ls, sel %ls, min %d\n", flags.c_str(), shown.c_str(),
                         Ints(list, "ItemsSelItems").c_str(), list->GetBoolValue("CurvatureShowMinEdge1") ? 1 : 0);
        KAM_ListCtrl& items = g_dialog->items;
        std::wstring rows;
        for (int r = 0; r < items.GetItemCount(); ++r)
            rows += (r ? L" " : L"") + std::wstring(items.GetItemText(r, 0).GetString()) + L"/" +
                    std::to_wstring(items.GetItemData(r));
        std::wstring cells;
        for (const CQuickList::CListItemData& cell : g_dialog->table.ReadVisibleCells())
            cells += (cells.empty() ? L"" : L"|") + cell.m_text;
        RhinoApp().Print(L"list rows %ls; cells %ls; bar margins %d %d\n", rows.c_str(), cells.c_str(),
                         g_dialog->bar.GetTopMargin(), g_dialog->bar.GetBottomMargin());
        if (KAM_ThreadProgressInfo_ptr record = Record()) {
            KAM_Progress& p = g_dialog->progress;
            RhinoApp().Print(L"progress state %d value %g native %d expected %d bar %d\n", record->GetState(),
                             record->GetValue(), p.GetBar().GetPos(),
                             KAM_ProgressBar::NativePosition(record->GetValue(), 0, 10000), p.BarShown() ? 1 : 0);
        }
        return success;
    }
} the_state;

// The selection list open in a modal loop, and the construction-plane list when it is that one.
KAM_Dlg_SelectionList* g_selection = nullptr;
KAM_Dlg_CPlaneSelectionList* g_cplanes = nullptr;
// The caller's remembered choice, as the analysis dialogs keep theirs.
int g_cplaneChoice = -1;

bool GetWholeNumber(const wchar_t* prompt, int& n) {
    CRhinoGetInteger get;
    get.SetCommandPrompt(prompt);
    if (get.GetNumber() != CRhinoGet::number) return false;
    n = get.Number();
    return true;
}

std::wstring Keys(const KAM_Array<int>& keys) {
    std::wstring text;
    for (int i = 0; i < keys.GetCount(); ++i) text += (i ? L" " : L"") + std::to_wstring(keys[i]);
    return text;
}

// The callers' protocol: select flag, pre-select key, SelectByKey before the window, DoModal; on OK
// the first selected key or -1, on Cancel the previous choice kept.
class CPlaneSelectCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d7"); }
    const wchar_t* EnglishCommandName() override { return L"TestCPlaneSelect"; }
    result RunCommand(const CRhinoCommandContext&) override {
        int key = -1;
        if (!GetWholeNumber(L"Pre-select key", key)) return cancel;
        {
            KAM_Dlg_CPlaneSelectionList dialog;
            dialog.SetSelectFlag(true);
            dialog.SetPreselectKey(key);
            // Something holds the focus, as the command line does in the host, for the call to leave.
            if (!CWnd::GetFocus()) (void)::SetFocus(AfxGetHostMainWindow());
            CWnd* focus = CWnd::GetFocus();
            dialog.SelectByKey(key);
            RhinoApp().Print(L"cplane before the window: keys %d, focus kept %d, list %d\n",
                             dialog.GetSelectedKeys().GetCount(), focus && CWnd::GetFocus() == focus ? 1 : 0,
                             dialog.GetList().GetSafeHwnd() ? 1 : 0);
            g_selection = &dialog;
            g_cplanes = &dialog;
            const INT_PTR answer = dialog.DoModal();
            g_selection = nullptr;
            g_cplanes = nullptr;
            if (answer == IDOK) {
                const KAM_Array<int>& keys = dialog.GetSelectedKeys();
                g_cplaneChoice = dialog.GetSelectFlag() && keys.GetCount() > 0 ? keys[0] : -1;
            }
            KAM_ConstructionPlaneList planes;
            planes.Collect();
            RhinoApp().Print(L"cplane %ls: choice %d of %d planes\n", answer == IDOK ? L"ok" : L"cancel",
                             g_cplaneChoice, planes.Count());
        }
        RhinoApp().Print(L"conduits alive %d\n", CRhinoDisplayConduit::LiveCount());
        return success;
    }
} the_cplane_select;

// Rows a, b, c, d, e of keys 1, 2, 1, 3, 1, pre-selected by the key given.
class KeyedSelectCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d8"); }
    const wchar_t* EnglishCommandName() override { return L"TestKeyedSelect"; }
    result RunCommand(const CRhinoCommandContext&) override {
        int key = -1;
        if (!GetWholeNumber(L"Pre-select key", key)) return cancel;
        KAM_Dlg_SelectionList dialog;
        const struct {
            const wchar_t* text;
            int key;
        } rows[] = {{L"a", 1}, {L"b", 2}, {L"c", 1}, {L"d", 3}, {L"e", 1}};
        for (const auto& row : rows) dialog.AddItem(row.text, row.key);
        dialog.SetSelectFlag(true);
        dialog.SetPreselectKey(key);
        dialog.SelectByKey(key);
        g_selection = &dialog;
        const INT_PTR answer = dialog.DoModal();
        g_selection = nullptr;
        RhinoApp().Print(L"keyed %ls: keys %ls\n", answer == IDOK ? L"ok" : L"cancel",
                         Keys(dialog.GetSelectedKeys()).c_str());
        return success;
    }
} the_keyed_select;

// A click on a row of the open list, -1 for the empty area below the rows.
class SelectClickCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007d9"); }
    const wchar_t* EnglishCommandName() override { return L"TestSelectClick"; }
    result RunCommand(const CRhinoCommandContext&) override {
        int row = -1;
        if (!g_selection || !GetWholeNumber(L"Row", row)) return cancel;
        return WinUserClickListItem(g_selection->GetList().GetSafeHwnd(), row, false) ? success : failure;
    }
} the_select_click;

class SelectStateCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007da"); }
    const wchar_t* EnglishCommandName() override { return L"TestSelectState"; }
    result RunCommand(const CRhinoCommandContext&) override {
        if (!g_selection) return nothing;
        KAM_ListCtrl& list = g_selection->GetList();
        std::wstring rows, selected;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            rows += (r ? L" " : L"") + std::wstring(list.GetItemText(r, 0).GetString()) + L"/" +
                    std::to_wstring(g_selection->RowKey(r));
            if (list.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED)
                selected += (selected.empty() ? L"" : L" ") + std::to_wstring(r);
        }
        RhinoApp().Print(L"selection rows %ls; selected rows %ls; keys %ls; focus %d\n", rows.c_str(), selected.c_str(),
                         Keys(g_selection->GetSelectedKeys()).c_str(), CWnd::GetFocus() == &list ? 1 : 0);
        if (g_cplanes) {
            const KAM_Plane& p = g_cplanes->GetPreview().GetPlane();
            RhinoApp().Print(L"preview %d '%ls' origin %g %g %g normal %g %g %g\n", g_cplanes->GetLastPreviewed(),
                             g_cplanes->GetPreview().GetName().Array(), p.origin.x, p.origin.y, p.origin.z, p.zAxis.x,
                             p.zAxis.y, p.zAxis.z);
        }
        return success;
    }
} the_select_state;

// The user closing the document while the list is open.
class SelectCloseDocCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("7b4d2a1f-3c5e-4d9f-8a21-0000000007db"); }
    const wchar_t* EnglishCommandName() override { return L"TestSelectCloseDoc"; }
    result RunCommand(const CRhinoCommandContext&) override {
        RhinoApp().CloseDocument();
        return success;
    }
} the_select_close_doc;

}  // namespace

void KamRegisterModuleResources(AFX_MODULE_STATE& s) { KAM_RegisterUiResources(s); }
