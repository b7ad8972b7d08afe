// The UI mirrors: building a mirror tree, write-through, attributes and their events, clones.
#include <gtest/gtest.h>

#include "framework/parameters/par_factory.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;

namespace {

using F = KAM_ParFactory;
using Events = std::vector<std::string>;

KAM_ParameterListUI_ptr Mirror(const KAM_ParameterList_ptr& model) {
    return KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
}

}  // namespace

TEST(ParameterUI, MirrorKeepsKeysOrderAndValues) {
    KAM_ParameterList_ptr model = F::CreateRootParameterList("m", 1);
    TreeGuard guard(model);
    F::CreateIntParameter(model, "a", 0, 1);
    KAM_ParameterList_ptr L = F::CreateParameterList(model, "L", 1);
    F::CreateDoubleParameter(L, "b", 2.5, 1);
    model->ResetModifiedFlags();
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*model);

    KAM_ParameterListUI_ptr ui = Mirror(model);
    TreeGuard uiGuard(ui);
    EXPECT_TRUE(probe->Take().empty()) << "building a mirror publishes nothing";
    ASSERT_EQ(ui->GetCount(), 2);
    EXPECT_EQ(ui->GetChild(0)->GetKey(), KAM_String("a"));
    EXPECT_TRUE(ui->GetChild(1)->IsKindOf("KAM_ParameterListUI"));
    KAM_ValueParameterUI_ptr a, b;
    ASSERT_TRUE(ui->GetValueParameterUI("a", a));
    ASSERT_TRUE(ui->GetValueParameterUI("b", b));
    EXPECT_EQ(b->GetDoubleValue(), 2.5);
    EXPECT_EQ(a->GetPersistFlag(), 0);
    EXPECT_FALSE(a->IsModified()) << "a mirror of a default value is not flagged";
    EXPECT_TRUE(b->IsModified()) << "a mirror of another value is";
    EXPECT_TRUE(b->GetFather() == ui->GetChild(1));
    EXPECT_FALSE(ui->GetValueParameterUI("missing", a));
    EXPECT_FALSE(ui->SetPersistent("missing"));
    EXPECT_TRUE(ui->SetPersistent("b"));
    EXPECT_TRUE(b->GetSettingsFlag());
}

TEST(ParameterUI, AttributeEvents) {
    KAM_ParameterList_ptr model = F::CreateRootParameterList("m", 1);
    TreeGuard guard(model);
    F::CreateDoubleParameter(model, "x", 0.0, 1);
    KAM_ParameterListUI_ptr ui = Mirror(model);
    TreeGuard uiGuard(ui);
    KAM_ValueParameterUI_ptr x;
    ASSERT_TRUE(ui->GetValueParameterUI("x", x));
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*x);

    x->SetRealRange(0, 1, 0.1);
    x->SetRealRange(0, 1, 0.1);
    EXPECT_EQ(probe->Take(), (Events{"attr:x"})) << "an unchanged range publishes nothing";
    x->SetRange(0, 1, 0);
    EXPECT_EQ(probe->Take(), (Events{"attr:x"}));

    x->GetAttributes().m_enabled = false;
    x->GetAttributes().m_changed = true;
    x->SendAttributeChange(false);
    EXPECT_TRUE(probe->Take().empty());
    EXPECT_FALSE(x->GetAttributes().m_changed);

    // Assignment sets changed only for the four flags.
    KAM_UIAttributes target, source;
    source.m_minimum = -1;
    source.m_label = L"tool";
    target = source;
    EXPECT_FALSE(target.m_changed);
    EXPECT_EQ(target.m_label, KAM_WString(L"tool"));
    source.m_selected = true;
    target = source;
    EXPECT_TRUE(target.m_changed);
}

TEST(ParameterUI, ClonesAndUiOnlyParameters) {
    KAM_ParameterList_ptr model = F::CreateRootParameterList("m", 1);
    TreeGuard guard(model);
    KAM_ValueParameter_ptr y{F::CreateIntParameter(model, "y", 3, 1)};
    KAM_ParameterListUI_ptr ui = Mirror(model);
    TreeGuard uiGuard(ui);
    KAM_ParameterBase_ptr only = F::CreateBoolParameterUI(ui, "button", true);
    ASSERT_TRUE(only);
    EXPECT_TRUE(only->Clone().IsEmpty()) << "a UI-only parameter has no model to clone over";
    KAM_ValueParameter_ptr(only)->SetBoolValue(false, true);  // writes nowhere
    EXPECT_EQ(y->GetIntValue(), 3);

    KAM_ValueParameterUI_ptr yUi;
    ASSERT_TRUE(ui->GetValueParameterUI("y", yUi));
    yUi->GetAttributes().m_selected = true;
    KAM_ValueParameterUI_ptr copy(yUi->Clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->GetModel() == y);
    EXPECT_EQ(copy->GetIntValue(), 3);
    EXPECT_FALSE(copy->GetAttributes().m_selected) << "a clone starts with default attributes";
    copy->Invalidate();

    KAM_ParameterList_ptr listCopy(ui->Clone());
    ASSERT_TRUE(listCopy);
    EXPECT_STREQ(listCopy->GetClassName(), "KAM_ParameterList");
    EXPECT_EQ(listCopy->GetCount(), 1) << "the UI-only child has no clone";
    listCopy->Invalidate();
}
