// A command dialog holding a progress display registered under "Work", bound to an operator whose
// progress record has that name, in a module with the dialog templates; for the display's tests and
// its thread suite.
#pragma once

#include <gtest/gtest.h>

#include "framework/commands/cmd_operator_base.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "ui/progress.h"

namespace progress_fixture {

class WorkOperator : public KAM_CmdOperatorBase {
public:
    WorkOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Work", 1);
        (void)AddProgressInfo("Work");
    }
    int Execute(int) override { return 0; }
};

class WorkControl : public KAM_CmdControlBase {
public:
    using KAM_CmdControlBase::KAM_CmdControlBase;
    void UpdateEnableStates() override {}
};

class ProgressDialog : public KAM_Dialog {
public:
    ProgressDialog() : KAM_Dialog(nullptr, L"Progress", 0) {}
    void CreateControls(ETSLayoutPane&) override {
        EXPECT_TRUE(progress.Create(this));
        AddProgress(&progress, "Work");
    }
    KAM_Progress progress;
};

class ProgressTest : public ::testing::Test {
protected:
    ProgressTest() : m_guard(&m_module), m_app(L"ProgressTest") {
        EXPECT_TRUE(m_module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog",
                                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 100, 75));
    }
    ~ProgressTest() override {
        if (m_list) m_list->Invalidate();
    }
    // The dialog made and bound; the operator's record, or empty.
    KAM_ThreadProgressInfo_ptr Attach(ProgressDialog& dialog) {
        EXPECT_TRUE(dialog.Create(false));
        m_op = KAM_CmdOperatorBase_ptr::Adopt(new WorkOperator);
        m_list = KAM_ParameterListUI_ptr::Adopt(
            new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), m_op->GetParameterList()));
        dialog.AttachControl(KAM_ControlBase_ptr::Adopt(new WorkControl(1, m_op, m_list)));
        return m_op->GetProgressInfo("Work");
    }

    AFX_MODULE_STATE m_module{L"progress fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
    CWinApp m_app;
    KAM_CmdOperatorBase_ptr m_op;
    KAM_ParameterListUI_ptr m_list;
};

}  // namespace progress_fixture
