// The management control over its list without a dialog: the widget's selection and delete
// requests, the enable states they leave, and the end of the run.
#include "analysis/management/analysis_admin_control.h"

#include <gtest/gtest.h>

#include <string>

#include "analysis/deviation/deviation_analysis_definition.h"
#include "analysis/management/analysis_admin_operator.h"
#include "document/events/model_event_handler.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/par_factory.h"
#include "tests/analysis/management/deviation_definitions.h"
#include "tests/document/wrappers/wrapper_fixtures.h"

namespace {

class AdminControlTest : public wrapper_test::WrapperTest {
protected:
    void SetUp() override {
        WrapperTest::SetUp();
        StartHostDocumentAdapter();
        for (int i = 0; i < 3; ++i) {
            auto d = NewDeviationDefinition();
            d->SetCommandId(52);
            d->SetExternalName(KAM_WString((L"D" + std::to_wstring(i)).c_str()));
            d->SetActive(true);
            d->SetTemporary(false);
            KAM_AnalysisManager::Instance()->AddDefinition(KAM_AnalysisDefinition_ptr(d));
        }
        auto op = KAM_AnalysisAdminOperator_ptr::Adopt(new KAM_AnalysisAdminOperator);
        op->DefineParameters();
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), op->GetParameterList()));
        KAM_CmdOperatorBase_ptr base(op);
        control = KAM_AnalysisAdminControl_ptr::Adopt(new KAM_AnalysisAdminControl(1, base, ui));
        control->SetUp();
        control->SetBusy(false);
        control->Refresh();
    }
    void TearDown() override {
        if (control) control->Close();
        control.Reset();
        ui.Reset();
        AnalysisManagementRunning = false;
        KAM_AnalysisManager::ReleaseInstance();
        KAM_ModelEventHandler::Instance()->ClearSubscriptions();
        SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
        WrapperTest::TearDown();
    }
    KAM_ValueParameterUI_ptr Ui(const char* key) const {
        KAM_ValueParameterUI_ptr p;
        (void)ui->GetValueParameterUI(key, p);
        return p;
    }
    bool Enabled(const char* key) const {
        const KAM_ValueParameterUI_ptr p = Ui(key);
        return p && p->GetAttributes().m_enabled;
    }
    static KAM_Array<int> Ints(std::initializer_list<int> values) {
        KAM_Array<int> a;
        for (int v : values) a.Append(v);
        return a;
    }
    KAM_ParameterListUI_ptr ui;
    KAM_AnalysisAdminControl_ptr control;
};

}  // namespace

TEST_F(AdminControlTest, TheWidgetsSelectionAndDeleteRequestsReachTheManager) {
    ASSERT_TRUE(Ui(kAnalysisAdminItemList));
    EXPECT_EQ(Ui(kAnalysisAdminItemList)->GetWStringListValue().GetCount(), 3);
    EXPECT_EQ(Ui(kAnalysisAdminItemRsc)->GetIntListValue().GetCount(), 3);
    EXPECT_FALSE(Enabled(kAnalysisAdminEdit)) << "nothing selected";
    EXPECT_FALSE(Enabled(kAnalysisAdminDelete));
    EXPECT_TRUE(Enabled("CreateDeviation"));

    Ui(kAnalysisAdminSelItems)->SetIntListValue(Ints({2}), true);
    EXPECT_TRUE(KAM_AnalysisManager::Instance()->GetAnalysisAt(2)->IsSelected());
    EXPECT_TRUE(Enabled(kAnalysisAdminEdit));
    EXPECT_TRUE(Enabled(kAnalysisAdminItemDblClick));
    EXPECT_TRUE(Enabled(kAnalysisAdminDeactivate));
    EXPECT_FALSE(Enabled(kAnalysisAdminActivate));
    EXPECT_TRUE(Enabled(kAnalysisAdminShowTools)) << "its label is hidden";
    EXPECT_FALSE(Enabled(kAnalysisAdminHideTools));

    Ui(kAnalysisAdminSelItems)->SetIntListValue(Ints({0, 2}), true);
    EXPECT_FALSE(Enabled(kAnalysisAdminEdit)) << "two selected";
    EXPECT_TRUE(Enabled(kAnalysisAdminDelete));

    // An analysis being edited: its kind's button and the edit of a selection holding it are off.
    KAM_AnalysisManager::Instance()->GetAnalysisAt(0)->SetEdited(true);
    Ui(kAnalysisAdminSelItems)->SetIntListValue(Ints({0}), true);
    EXPECT_FALSE(Enabled(kAnalysisAdminEdit));
    EXPECT_FALSE(Enabled(kAnalysisAdminDelete));
    EXPECT_FALSE(Enabled("CreateDeviation"));
    EXPECT_TRUE(Enabled("CreateCurvature"));
    EXPECT_EQ(Ui(kAnalysisAdminItemAttr)->GetIntListValue()[0], kAnalysisItemEdited);

    // The widget's delete request: the edited one stays, the other goes, and the request is emptied.
    Ui(kAnalysisAdminDelItems)->SetIntListValue(Ints({0, 1}), true);
    EXPECT_EQ(KAM_AnalysisManager::Instance()->GetAnalysisCount(), 2);
    EXPECT_EQ(Ui(kAnalysisAdminDelItems)->GetIntListValue().GetCount(), 0);
    const KAM_ObjectArray<KAM_WString>& names = Ui(kAnalysisAdminItemList)->GetWStringListValue();
    ASSERT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names[0], L"D0");
    EXPECT_EQ(names[1], L"D2");
}

TEST_F(AdminControlTest, ASaveKeepsTheRunAndCloseClearsTheRunningFlag) {
    bool ok = false;
    EXPECT_FALSE(control->QueryFinishOnSave(ok));
    AnalysisManagementRunning = true;
    control->Close();
    EXPECT_FALSE(AnalysisManagementRunning);
    // A closed control no longer follows the manager.
    KAM_AnalysisModifyEvent event(-1, KAM_AnalysisManager::kRenamed);
    KAM_AnalysisManager::Instance()->Publish(event);
    EXPECT_EQ(KAM_AnalysisManager::Instance()->FindSubscriberInfo(control.Get()), KAM_SubscriberInfo_ptr());
}
