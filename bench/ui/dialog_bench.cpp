// The command dialog: AttachControl of a dialog with N bound edit fields (each binding looks its key
// up, shows the value and subscribes twice), and one edit-to-parameter round trip (EN_CHANGE routed,
// the parameter written, the other widget of its key refreshed) with no command step behind it.
// Context-menu entries do not exist in the layer yet, so the attach is of widgets only.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/dialog.h"
#include "ui/edit.h"

namespace {

std::string Key(int k) { return "Value" + std::to_string(k); }

class BenchOperator : public KAM_CmdOperatorBase {
public:
    explicit BenchOperator(int count) : m_count(count) { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Bench", 1);
        for (int k = 0; k < m_count; ++k) KAM_ParFactory::CreateDoubleParameter(m_parameterList, Key(k).c_str(), k, 1);
    }
    int Execute(int) override { return kStepDone; }

private:
    int m_count;
};

// Never set up: a parameter change reaches it and starts no step.
class BenchControl : public KAM_CmdControlBase {
public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    void UpdateEnableStates() override {}
};

class BenchDialog : public KAM_Dialog {
public:
    explicit BenchDialog(int count) : KAM_Dialog(nullptr, L"Bench", 30), edits(static_cast<size_t>(count)) {}
    void CreateControls(ETSLayoutPane& pane) override {
        for (size_t k = 0; k < edits.size(); ++k) {
            (void)edits[k].Create(this);
            AddComponent(&edits[k], Key(static_cast<int>(k)).c_str());
            (void)AddItem(pane, &edits[k]);
        }
        // A second widget of the first key, refreshed by the round trip.
        (void)twin.Create(this);
        AddComponent(&twin, Key(0).c_str());
    }
    std::vector<KAM_Edit> edits;
    KAM_Edit twin;
};

struct Fixture {
    explicit Fixture(int count) : guard(&module), app(L"DialogBench"), dialog(count), count(count) {
        (void)module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                            0, 0, 100, 75);
        (void)module.RegisterBitmap(KAM_Dialog::kHeaderBitmap, 66, 43);
        (void)module.RegisterIcon(KAM_Dialog::kUndoIcon, 16, 16);
        (void)module.RegisterIcon(KAM_Dialog::kRedoIcon, 16, 16);
        app.m_pszProfileName = L"/dev/null";
        ok = dialog.Create(false);
    }
    ~Fixture() {
        dialog.Detach();
        for (const KAM_ParameterListUI_ptr& l : lists) l->Invalidate();
    }
    KAM_ControlBase_ptr MakeControl() {
        KAM_CmdOperatorBase_ptr op = KAM_CmdOperatorBase_ptr::Adopt(new BenchOperator(count));
        KAM_ParameterListUI_ptr list =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        lists.push_back(list);
        return KAM_ControlBase_ptr::Adopt(new BenchControl(1, op, list));
    }
    AFX_MODULE_STATE module{L"dialog bench"};
    AFX_MAINTAIN_STATE2 guard;
    CWinApp app;
    BenchDialog dialog;
    int count;
    bool ok = false;
    std::vector<KAM_ParameterListUI_ptr> lists;
};

void BM_AttachControl(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    if (!f.ok) return state.SkipWithError("no dialog window");
    for (auto _ : state) {
        state.PauseTiming();
        KAM_ControlBase_ptr control = f.MakeControl();
        state.ResumeTiming();
        f.dialog.AttachControl(control);
        state.PauseTiming();
        f.dialog.Detach();
        f.lists.back()->Invalidate();
        f.lists.pop_back();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AttachControl)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond)->Complexity();

void BM_EditRoundTrip(benchmark::State& state) {
    Fixture f(100);
    if (!f.ok) return state.SkipWithError("no dialog window");
    f.dialog.AttachControl(f.MakeControl());
    const wchar_t* texts[] = {L"1.5", L"2.5"};
    int k = 0;
    for (auto _ : state) {
        // As typed: the change notification goes to the dialog, which writes Value0 and refreshes the twin.
        f.dialog.edits[0].SetText(texts[k ^= 1], true);
    }
    CString twin;
    f.dialog.twin.GetWindowText(twin);
    if (twin != texts[k]) state.SkipWithError("the twin did not follow");
}
BENCHMARK(BM_EditRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
