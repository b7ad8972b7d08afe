// The list widgets and the options groups: a text-only refresh of a 10^4-item list (rows updated in
// place, sorted again), PaintScale of a 32 x 400 colour bar, and creating and attaching the full
// curvature options group.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/activity_flag_keys.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/color_bar.h"
#include "ui/list_ctrl.h"
#include "ui/local_analysis_options_dialog.h"

namespace {

struct Window {
    Window() { (void)wnd.CreateEx(0, nullptr, L"Bench", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr); }
    CWnd wnd;
};

KAM_ObjectArray<KAM_WString> Texts(int count, const wchar_t* stem) {
    KAM_ObjectArray<KAM_WString> texts;
    for (int i = 0; i < count; ++i) texts.Append(KAM_WString((stem + std::to_wstring((i * 7919) % count)).c_str()));
    return texts;
}

void BM_ItemListTextRefresh(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Window w;
    KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("Bench", 1);
    KAM_ParameterList_ptr items = KAM_ParFactory::CreateItemListParameter(root, "Items");
    KAM_ParameterBase_ptr found;
    (void)root->FindParameter("ItemsItemList", found, true);
    KAM_ValueParameter_ptr texts(found);
    const KAM_ObjectArray<KAM_WString> sets[] = {Texts(count, L"item "), Texts(count, L"entry ")};
    texts->SetWStringListValue(sets[0], false);
    KAM_ListCtrl list;
    if (!list.Create(&w.wnd, 0, false, false, 16)) return state.SkipWithError("no list window");
    list.Bind(KAM_ParameterBase_ptr(items), KAM_ControlBase_ptr());
    list.UpdateFromParameter();
    int k = 0;
    for (auto _ : state) {
        texts->SetWStringListValue(sets[k ^= 1], false);
        list.UpdateFromParameter();
    }
    if (list.GetItemCount() != count) state.SkipWithError("the rows were not kept");
    list.Unbind();
    root->Invalidate();
}
BENCHMARK(BM_ItemListTextRefresh)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ColorBarPaintScale(benchmark::State& state) {
    Window w;
    KAM_ColorBar bar;
    if (!bar.Create(&w.wnd)) return state.SkipWithError("no bar window");
    bar.SetLabels(L"", L"");
    (void)bar.SetWindowPos(nullptr, 0, 0, 32, 400, SWP_NOMOVE | SWP_NOZORDER);
    for (auto _ : state) bar.PaintScale();
}
BENCHMARK(BM_ColorBarPaintScale)->Unit(benchmark::kMicrosecond);

class CurvatureOperator : public KAM_CmdOperatorBase {
public:
    CurvatureOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Bench", 1);
        const KAM_ParameterList_ptr& l = m_parameterList;
        KAM_ParFactory::CreateBoolParameter(l, KAM_CurvatureActivityFlagKey(""), true, 1);
        KAM_ParFactory::CreateIntParameter(l, "CurvatureDisplayMode", 0, 1);
        for (const char* key : {"CurvatureInvertGraphDirection", "CurvatureAdjustScale", "CurvatureShowMin",
                                "CurvatureShowMax", "CurvatureUDirection", "CurvatureVDirection"})
            KAM_ParFactory::CreateBoolParameter(l, key, false, 1);
        KAM_ParFactory::CreateIntParameter(l, "CurvatureNbOfPoints", 50, 1);
        KAM_ParFactory::CreateIntParameter(l, "CurvatureNbOfGraphs", 5, 1);
        KAM_ParFactory::CreateDoubleParameter(l, "CurvatureScalingFactor", 1.0, 1);
    }
    int Execute(int) override { return kStepDone; }
};

class BenchControl : public KAM_CmdControlBase {
public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    void UpdateEnableStates() override {}
};

class CurvatureDialog : public KAM_LocalAnalysisOptionsDialog {
public:
    CurvatureDialog() : KAM_LocalAnalysisOptionsDialog(nullptr, L"Curvature") {}
    void CreateControls(ETSLayoutPane& root) override {
        CreateCurvatureGroup(root.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW, 3), false, "");
    }
    void ShowOptions(bool show) override { (void)ShowWindow(show ? SW_SHOW : SW_HIDE); }
};

void BM_CurvatureGroupCreateAndAttach(benchmark::State& state) {
    AFX_MODULE_STATE module{L"options bench"};
    AFX_MAINTAIN_STATE2 guard(&module);
    CWinApp app(L"OptionsBench");
    app.m_pszProfileName = L"/dev/null";
    (void)module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                        100, 75);
    KAM_CmdOperatorBase_ptr op = KAM_CmdOperatorBase_ptr::Adopt(new CurvatureOperator);
    KAM_ParameterListUI_ptr list =
        KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
    KAM_ControlBase_ptr control = KAM_ControlBase_ptr::Adopt(new BenchControl(1, op, list));
    for (auto _ : state) {
        CurvatureDialog dialog;
        if (!dialog.Create(false)) return state.SkipWithError("no dialog window");
        dialog.AttachControl(control);
        dialog.Detach();
    }
    list->Invalidate();
}
BENCHMARK(BM_CurvatureGroupCreateAndAttach)->Unit(benchmark::kMillisecond);

}  // namespace
