// Test doubles of the command framework: a command dialog driven by script actions as the host's
// `@dlg` lines drive dialogs, recording doubles of the control's and the selector's host sides, and a
// command run over the offset operator with its control.
#pragma once

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/event.h"
#include "core/event_classes.h"
#include "framework/commands/command_base.h"
#include "framework/commands/control_base.h"
#include "framework/commands/selector.h"
#include "framework/parameters/par_factory.h"
#include "platform/rhino/rhino_dialog_double.h"
#include "tests/support/offset_operators.h"

namespace command_fixture {

// The command dialog: buttons enabled from the control's attribute events (kinds 0 to 4), the wait
// timer from its timer events, and the transaction mode written before each change it makes.
class DialogDouble : public KAM_EventSubscriber {
public:
    enum Button { kOk = 0, kApply = 1, kUndo = 2, kRedo = 3, kCancel = 4 };

    explicit DialogDouble(const wchar_t* title) : m_window(*this, title) {}
    ~DialogDouble() override { m_window.Close(); }

    void Bind(const KAM_ControlBase_ptr& control) {
        m_control = control.Get();
        control->Subscribe(this, KAM_ParameterChangeAttributeEvent(), &OnAttributes);
        control->Subscribe(this, KAM_TimerEvent(), &OnTimer);
        control->Subscribe(this, KAM_InvalidateEvent(), &OnInvalidate);
        m_window.Show();
        ++shown;
    }
    bool IsOpen() const { return m_window.IsOpen() && m_control; }
    CRhinoDialogDouble& Window() { return m_window; }

    // What `@dlg "TITLE" ACTION TARGET VALUE` asks: set key:Name V, drag key:Name "V1 V2 ...",
    // click OK|Apply|Undo|Redo|Cancel, save. False, with the reason, refuses the action.
    bool Act(const std::wstring& action, const std::wstring& target, const std::wstring& value, std::wstring& refusal) {
        if (!m_control) return refusal = L"the dialog is closed", false;
        if (action == L"set" || action == L"drag") {
            KAM_ValueParameterUI_ptr p = Find(target);
            if (!p) return refusal = L"no widget " + target, false;
            std::vector<double> values;
            const wchar_t* s = value.c_str();
            for (wchar_t* end = nullptr;; s = end) {
                const double v = std::wcstod(s, &end);
                if (end == s) break;
                values.push_back(v);
            }
            if (values.empty()) return refusal = L"no value", false;
            if (action == L"set") {
                m_control->setTransactionMode(KAM_TransactionApply);
                // An int widget (a continuity, a count) takes the value as a whole number, a check box
                // or button as on for anything but 0.
                if (p->GetTypeCode() == ParTypeIntValue)
                    p->SetIntValue(static_cast<int>(std::lround(values[0])), true);
                else if (p->GetTypeCode() == ParTypeBoolValue)
                    p->SetBoolValue(values[0] != 0.0, true);
                else
                    p->SetDoubleValue(values[0], true);
                return true;
            }
            const KAM_String name = p->GetKey();
            m_control->StartDynamic(name);
            for (std::size_t i = 0; i < values.size() && m_control; ++i) {
                m_control->setTransactionMode(i == 0 ? KAM_TransactionDynamicStart : KAM_TransactionDynamicStep);
                p->SetDoubleValue(values[i], true);
            }
            if (!m_control) return true;
            // The release: the last value once more in mode 4.
            m_control->setTransactionMode(KAM_TransactionDynamicEnd);
            p->SetModified(true);
            if (m_control) m_control->EndDynamic(name);
            return true;
        }
        if (action == L"save") {
            bool ok = false;
            if (m_control->QueryFinishOnSave(ok)) Finish(ok);
            return true;
        }
        if (action != L"click") return refusal = L"the dialog knows set, drag, click and save", false;
        const wchar_t* names[] = {L"OK", L"Apply", L"Undo", L"Redo", L"Cancel"};
        for (int b = 0; b < 5; ++b) {
            if (target != names[b]) continue;
            if (!enabled[b]) return refusal = target + L" is disabled", false;
            Press(b);
            return true;
        }
        return refusal = L"no button " + target, false;
    }
    bool Act(const std::wstring& action, const std::wstring& target, const std::wstring& value = L"") {
        std::wstring refusal;
        return Act(action, target, value, refusal);
    }
    // The command's CloseDialog: OK or Cancel, whatever the buttons show.
    void Finish(bool ok) {
        if (m_control) Press(ok ? kOk : kCancel);
    }

    bool enabled[5] = {true, true, false, false, true};
    std::vector<std::pair<int, int>> timers;  // interval, stop
    int shown = 0;

private:
    class DialogWindow : public CRhinoDialogDouble {
    public:
        DialogWindow(DialogDouble& owner, const wchar_t* title) : CRhinoDialogDouble(title), m_owner(owner) {}
        bool OnScriptAction(const std::wstring& action, const std::wstring& target, const std::wstring& value,
                            std::wstring& refusal) override {
            return m_owner.Act(action, target, value, refusal);
        }

    private:
        DialogDouble& m_owner;
    };

    KAM_ValueParameterUI_ptr Find(const std::wstring& target) {
        if (target.rfind(L"key:", 0) != 0 || !m_control) return {};
        const std::string key(target.begin() + 4, target.end());
        return KAM_ValueParameterUI_ptr(m_control->FindParameter(key.c_str()));
    }
    void Press(int button) {
        KAM_ControlBase_ptr control(m_control);
        switch (button) {
            case kOk: control->OnDialogClose(false); break;
            case kCancel: control->OnDialogClose(true); break;
            case kApply:
                control->OnApplyButton();
                control->Apply(0, "ApplyButton");
                break;
            case kUndo: control->UndoRedo(true); break;
            case kRedo: control->UndoRedo(false); break;
        }
    }
    static void OnAttributes(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* e = static_cast<KAM_ParameterChangeAttributeEvent*>(event);
        if (e->m_kind >= 0 && e->m_kind <= 4)
            static_cast<DialogDouble*>(self)->enabled[e->m_kind] = e->m_attributes.m_enabled;
    }
    static void OnTimer(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        auto* e = static_cast<KAM_TimerEvent*>(event);
        static_cast<DialogDouble*>(self)->timers.emplace_back(e->m_interval, e->m_stop);
    }
    static void OnInvalidate(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        auto* dialog = static_cast<DialogDouble*>(self);
        dialog->m_control = nullptr;
        dialog->m_window.Close();
    }

    DialogWindow m_window;
    KAM_ControlBase* m_control = nullptr;  // the control holds the dialog as subscriber; its invalidate ends this
};
KAM_DECLARE_PTR(DialogDouble);

// The control's host side, recording what it is asked.
class RecordingControlImpl : public KAM_ControlBaseImpl {
public:
    bool GetPickLine(const KAM_Point3d&, KAM_Point3d& direction) override {
        calls.push_back("GetPickLine");
        direction = KAM_Point3d(0, 0, -1);
        return true;
    }
    void RunBackgroundAnalysis() override { calls.push_back("RunBackgroundAnalysis"); }
    double GetDocumentSettings() override {
        calls.push_back("GetDocumentSettings");
        return 0.01;
    }
    void CreateAnalysisDisplay() override { calls.push_back("CreateAnalysisDisplay"); }
    KAM_BaseUnknown_ptr CreateDisplayable(const KAM_DisplayObject_ptr&) override {
        calls.push_back("CreateDisplayable");
        return {};
    }
    void OnDisplayEvent(KAM_Event* event) override {
        auto* e = static_cast<KAM_DisplayEvent*>(event);
        calls.push_back("OnDisplayEvent " + std::string(e->m_objectName.c_str()));
    }
    std::vector<std::string> calls;
};

// The selector's host side: RunSelection answers from what the test set, and may leave a get open.
class RecordingSelectorImpl : public KAM_SelectorImpl {
public:
    void RunSelection() override {
        calls.push_back("RunSelection");
        if (leaveGetOpen) m_getReturned = false;
    }
    void PickUnderCursor() override { calls.push_back("PickUnderCursor"); }
    void StopSelection(const KAM_SelectionParameter_ptr&) override { calls.push_back("StopSelection"); }
    bool CancelSelection() override {
        calls.push_back("CancelSelection");
        return IsSelectionInProgress();
    }
    KAM_AutoSelector_ptr CreateAutoSelector() override {
        calls.push_back("CreateAutoSelector");
        return KAM_AutoSelector_ptr::Adopt(new KAM_AutoSelector);
    }
    bool CanAutoComplete() override { return false; }
    // The open get returns.
    void ReturnGet() { m_getReturned = true; }
    bool leaveGetOpen = false;
    std::vector<std::string> calls;
};
KAM_DECLARE_PTR(RecordingSelectorImpl);

// What a test sets before it starts an offset run.
struct OffsetRunSetup {
    KAM_FeatureList inputs{10};
    bool failOperator = false;
    bool restartAfterClose = false;
    bool persistent = false;  // "Distance" kept in the settings file "Offset"
    bool applyOnDemand = false;
    std::vector<int>* executedModes = nullptr;
    RecordingSelectorImpl_ptr selectorImpl;  // made by the control when empty
    std::wstring changeOnShow;               // a value the dialog sets for "Distance" as soon as it is shown
    bool hostSides = false;                  // the installed host sides instead of the recording doubles
    bool resultCheck = false;                // the operator fills its result check (RecordingOffsetOperator)
    int resultValues = 0;                    // int results "Result<i>" the operator writes at each step
    int* enableStates = nullptr;             // counts the control's UpdateEnableStates
};

// The offset operator, recording the mode of every step.
class RecordingOffsetOperator : public OffsetOperator {
public:
    int Execute(int mode) override {
        if (modes) modes->push_back(mode);
        const int result = OffsetOperator::Execute(mode);
        // What a command states of its result, with a limit of 5 asked of the distance: over it a miss,
        // 0 a failed step.
        const double d = m_parameterList->GetDoubleValue("Distance");
        for (int i = 0; i < resultValues; ++i)
            if (KAM_ValueParameter* r = KAM_KindCast<KAM_ValueParameter>(
                    m_parameterList->FindChild(KAM_String(("Result" + std::to_string(i)).c_str()), false)))
                r->SetIntValue(r->GetIntValue() + 1, true);
        if (resultCheck && result == kStepDone) {
            m_resultCheck.SetCommandName(L"Offset");
            if (d == 0.0)
                m_resultCheck.Fail(L"the offset is zero");
            else
                m_resultCheck.AddTolerance(L"distance", d, 5.0);
        }
        return result;
    }
    std::vector<int>* modes = nullptr;
    bool resultCheck = false;
    int resultValues = 0;
};

class OffsetRunControl : public KAM_CmdControlBase {
public:
    OffsetRunControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list,
                     const OffsetRunSetup& setup)
        : KAM_CmdControlBase(runId, op, list), m_setup(setup) {
        m_setup.inputs.Clear();  // the operator holds them
    }
    void CreateParameterUI() override {
        if (m_setup.applyOnDemand) m_applyOnDemand = true;
        if (!m_setup.persistent) return;
        EnableSettingsPersistence();
        (void)m_listUI->SetPersistent("Distance");
    }
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override {
        if (fromUI && key == "Distance") ForceApply("Distance", GetForcedTransactionMode());
    }
    void UpdateEnableStates() override {
        if (m_setup.enableStates) ++*m_setup.enableStates;
        SetButtonEnabled(1, true);
    }
    KAM_ControlBaseImpl_ptr CreateControlImpl() override {
        if (m_setup.hostSides) return KAM_CmdControlBase::CreateControlImpl();
        impl = KAM_Ptr<RecordingControlImpl>::Adopt(new RecordingControlImpl);
        return KAM_ControlBaseImpl_ptr(impl);
    }
    KAM_Selector_ptr CreateSelector() override {
        if (m_setup.hostSides) return KAM_CmdControlBase::CreateSelector();
        RecordingSelectorImpl_ptr selectorImpl = m_setup.selectorImpl;
        if (!selectorImpl) selectorImpl = RecordingSelectorImpl_ptr::Adopt(new RecordingSelectorImpl);
        return KAM_Selector_ptr::Adopt(new KAM_Selector(KAM_SelectorImpl_ptr(selectorImpl)));
    }
    KAM_Ptr<RecordingControlImpl> impl;

private:
    OffsetRunSetup m_setup;
};

// The test command: its runs compute offsets of the given inputs.
class OffsetRunCommand : public KAM_CommandBase {
    KAM_DECLARE_KIND(OffsetRunCommand, "KAM_CommandBase", "KAM_EventSubscriber")

public:
    explicit OffsetRunCommand(OffsetRunSetup given = {}) : setup(std::move(given)) {}
    KAM_CmdOperatorBase_ptr CreateOperator() override {
        if (setup.failOperator) return {};
        auto op = KAM_Ptr<RecordingOffsetOperator>::Adopt(new RecordingOffsetOperator);
        op->modes = setup.executedModes;
        op->resultCheck = setup.resultCheck;
        op->resultValues = setup.resultValues;
        for (int i = 0; i < setup.resultValues; ++i)
            (void)KAM_ParFactory::CreateIntParameter(op->GetParameterList(), ("Result" + std::to_string(i)).c_str(), 0,
                                                     1);
        if (!setup.inputs.IsEmpty()) (void)op->GetInputParameter()->AddObjects(setup.inputs);
        return KAM_CmdOperatorBase_ptr(op);
    }
    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        control = KAM_Ptr<OffsetRunControl>::Adopt(new OffsetRunControl(runId, op, list, setup));
        return KAM_ControlBase_ptr(control);
    }
    void ShowDialog(const KAM_ControlBase_ptr& c) override {
        dialog = DialogDouble_ptr::Adopt(new DialogDouble(L"Offset"));
        dialog->Bind(c);
        if (!setup.changeOnShow.empty()) (void)dialog->Act(L"set", L"key:Distance", setup.changeOnShow);
    }
    // Finishes the dialog of this command kind: the open run's, found by its title.
    void CloseDialog(bool ok) override {
        ++closeDialogCalls;
        if (finishOpen) finishOpen(ok);
    }
    bool RestartAfterClose() override { return setup.restartAfterClose; }

    OffsetRunSetup setup;
    KAM_Ptr<OffsetRunControl> control;
    DialogDouble_ptr dialog;
    std::function<void(bool)> finishOpen;  // how the test reaches the open run's dialog
    int closeDialogCalls = 0;
};
KAM_DECLARE_PTR(OffsetRunCommand);

}  // namespace command_fixture
