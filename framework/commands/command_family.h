// KAM_CommandFamily: what a modelling command's framework class adds to KAM_CommandBase, given its
// family: the operator it creates (with its parameters defined), the control bound to the run, and
// the family's one modeless dialog. The dialog type is a parameter, so that this layer names no
// window class; it gives
//     static int Show(const KAM_ControlBase_ptr& control);  // makes the window on first use, binds it
//     static void Close(bool ok);                           // OK or Cancel; nothing before the first Show
// A family's class is then
//     class KAM_XCommand : public KAM_CommandFamily<KAM_XOperator, KAM_XControl, KAM_XDialogWnd> {
//         KAM_DECLARE_KIND(KAM_XCommand, "KAM_CommandBase", "KAM_EventSubscriber")
//     };
#pragma once

#include "framework/commands/command_base.h"

template <class Operator, class Control, class Dialog>
class KAM_CommandFamily : public KAM_CommandBase {
public:
    // The family's operator with its named parameter list, handed over as the only reference.
    KAM_CmdOperatorBase_ptr CreateOperator() override {
        KAM_Ptr<Operator> op = KAM_Ptr<Operator>::Adopt(new Operator);
        if (!op) return {};
        op->DefineParameters();
        KAM_CmdOperatorBase_ptr result;
        result = op;
        return result;
    }

    KAM_ControlBase_ptr CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list) override {
        KAM_Ptr<Control> control = KAM_Ptr<Control>::Adopt(new Control(runId, op, list));
        KAM_ControlBase_ptr result;
        result = control;
        return result;
    }

    void ShowDialog(const KAM_ControlBase_ptr& control) override { (void)Dialog::Show(control); }
    void CloseDialog(bool ok) override { Dialog::Close(ok); }
};
