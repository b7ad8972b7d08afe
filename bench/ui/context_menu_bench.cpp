// Context menus: one showing of a menu of N entries (built, shown, the pick read back, torn down),
// for growing N; and the attach and detach of a dialog with 100 widgets and a 20-entry menu bound by
// key, with one pick routed into its parameter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/windows/user/win_menu.h"
#include "ui/context_menu.h"
#include "ui/dialog.h"

namespace {

std::vector<std::wstring> g_path;
std::vector<std::wstring> Answer(const std::vector<WinMenuItem>&, void*) { return g_path; }

// Groups of a sub-menu with a check, a command and a radio group of four.
void Fill(KAM_ContextMenu& menu, int entries, std::vector<KAM_UIComponent_ptr>* radios) {
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L"Title");
    (void)menu.AddItemCopy(title);
    menu.AddSeparator();
    for (int n = 0; n < entries;) {
        const std::wstring tag = std::to_wstring(n);
        menu.BeginSubMenu((L"Group " + tag).c_str());
        KAM_ContextMenuItem check(KAM_ContextMenuItem::kCheck, L"Check");
        (void)menu.AddItemCopy(check);
        KAM_ContextMenuItem command(KAM_ContextMenuItem::kCommand, L"Command");
        (void)menu.AddItemCopy(command);
        KAM_ContextMenuItem source(KAM_ContextMenuItem::kRadioGroup, L"");
        source.Set(nullptr, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
        KAM_ContextMenuItem_ptr group = menu.AddItemCopy(source);
        for (int v = 0; v < 4; ++v) {
            KAM_UIComponent_ptr r = menu.AddRadioItem(*group, (L"R" + std::to_wstring(v)).c_str(), v);
            if (radios) radios->push_back(r);
        }
        menu.EndSubMenu();
        n += 8;
    }
}

void BM_TrackMenu(benchmark::State& state) {
    WinSetPopupAnswerer(&Answer, nullptr);
    KAM_ContextMenu menu;
    Fill(menu, static_cast<int>(state.range(0)), nullptr);
    g_path = {L"Group 0", L"R2"};
    for (auto _ : state) {
        int id = 0, value = 0;
        benchmark::DoNotOptimize(menu.Track(0, 0, id, value));
        benchmark::DoNotOptimize(value);
    }
    state.SetComplexityN(state.range(0));
    WinSetPopupAnswerer(nullptr, nullptr);
}
BENCHMARK(BM_TrackMenu)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

class Widget : public KAM_2DUIComponent {
public:
    Widget() { m_controlId = KAM_NextControlId(); }
    void UpdateFromParameter() override {
        if (auto* p = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject())) shown = p->GetDoubleValue();
    }
    void SetEnabled(bool) override {}
    double shown = 0;
};

class Operator : public KAM_CmdOperatorBase {
public:
    Operator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Bench", 1);
        for (int k = 0; k < 100; ++k)
            KAM_ParFactory::CreateDoubleParameter(m_parameterList, ("P" + std::to_string(k)).c_str(), k, 1);
        KAM_ParFactory::CreateIntParameter(m_parameterList, "Mode", 0, 1);
    }
    int Execute(int) override { return 0; }
};

class Control : public KAM_CmdControlBase {
public:
    Control(const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list) : KAM_CmdControlBase(1, op, list) {}
    void UpdateEnableStates() override {}
};

class Dialog : public KAM_Dialog {
public:
    Dialog() : KAM_Dialog(nullptr, L"Bench", 0) {}
    void CreateControls(ETSLayoutPane&) override {
        for (int k = 0; k < 100; ++k) AddComponent(&widgets[k], ("P" + std::to_string(k)).c_str());
    }
    void Create3DTools() override {
        menu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
        menu->SetOwner(this);
        radios.clear();
        Fill(*menu, 20, &radios);
        for (const KAM_UIComponent_ptr& r : radios) AddComponent(r.Get(), "Mode");
    }
    Widget widgets[100];
    KAM_ContextMenu_ptr menu;
    std::vector<KAM_UIComponent_ptr> radios;
};

void BM_AttachWithMenu(benchmark::State& state) {
    AFX_MODULE_STATE module{L"bench"};
    AFX_MAINTAIN_STATE2 guard(&module);
    CWinApp app(L"ContextMenuBench");
    (void)module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                        100, 75);
    WinSetPopupAnswerer(&Answer, nullptr);
    auto op = KAM_CmdOperatorBase_ptr::Adopt(new Operator);
    {
        Dialog dialog;
        if (!dialog.Create(false)) state.SkipWithError("no dialog");
        g_path = {L"Group 8", L"R3"};
        for (auto _ : state) {
            auto list = KAM_ParameterListUI_ptr::Adopt(
                new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
            dialog.AttachControl(KAM_ControlBase_ptr::Adopt(new Control(op, list)));
            benchmark::DoNotOptimize(dialog.menu->TrackAndNotify(0, 0, 1, 2));
            dialog.Detach();
            dialog.menu.Reset();
            dialog.radios.clear();
            state.PauseTiming();
            list->Invalidate();
            state.ResumeTiming();
        }
    }
    WinSetPopupAnswerer(nullptr, nullptr);
}
BENCHMARK(BM_AttachWithMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
