// The component base: defaults, binding by exact name, the control-id counter, the attributes a
// parameter applies, and the window operations of a widget that was never created.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/parameters/parameter_ui.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/static.h"
#include "ui/tools/ui_3d_component.h"

namespace {

using ui_fixture::ChangeCounter;
using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;
using ui_fixture::Text;

// Records what ApplyParameterUI hands it.
class Probe : public KAM_2DUIComponent {
public:
    void SetEnabled(bool enabled) override { calls.push_back(enabled ? "enabled" : "disabled"); }
    void SetVisible(bool visible) override { calls.push_back(visible ? "visible" : "hidden"); }
    void SetIntRange(int& minimum, int& maximum, int& step) override {
        calls.push_back("int " + std::to_string(minimum) + " " + std::to_string(maximum) + " " + std::to_string(step));
    }
    void SetRealRange(double& minimum, double& maximum, double& step) override {
        char text[96];
        std::snprintf(text, sizeof text, "real %.1f %.1f %.2f", minimum, maximum, step);
        calls.push_back(text);
    }
    std::vector<std::string> calls;
};

class Manipulator : public KAM_3DUIComponent {
public:
    void UpdateFromParameters() override { ++updates; }
    KAM_3DUIComponent_ptr NewInstance() const override { return {}; }
    void UpdateDisplay() override {}
    void UpdateHandleStates() override {}
    KAM_3DUIAbstractToolDisplay* GetDisplay() const override { return nullptr; }
    KAM_3DUIAbstractToolDisplay* GetToolDisplay() const override { return nullptr; }
    int updates = 0;
};

TEST(UIComponent, StartsUnboundWithTheDefaults) {
    Probe p;
    EXPECT_STREQ(p.GetName().c_str(), "-1");
    EXPECT_EQ(p.GetControlId(), -1);
    EXPECT_EQ(p.GetPrecision(), 3);
    EXPECT_TRUE(p.GetParameter().IsEmpty());
    EXPECT_FALSE(p.ReadFromSettings());
    EXPECT_FALSE(p.WriteToSettings());
    EXPECT_TRUE(p.GetSettingsFile().IsEmpty());
    EXPECT_TRUE(p.IsKindOf("KAM_2DUIComponent") && p.IsKindOf("KAM_UIComponent") && p.IsKindOf("KAM_BaseUnknown"));
    KAM_Static label;
    EXPECT_TRUE(label.IsKindOf("KAM_Static") && label.IsKindOf("KAM_2DUIComponent"));
    EXPECT_TRUE(label.IsKindOf(RUNTIME_CLASS(CStatic)));
}

TEST(UIComponent, ControlIdsComeFromOneGrowingCounter) {
    const int first = KAM_NextControlId();
    EXPECT_GE(first, 10000);
    const int radio = KAM_NextControlId(8);
    EXPECT_EQ(radio, first + 1);
    const int group = KAM_NextControlId(16);
    EXPECT_EQ(group, radio + 8);
    EXPECT_EQ(KAM_NextControlId(), group + 16);
}

TEST(UIComponent, BindKeepsTheNameForAnEmptyParameterAndUnbindKeepsIt) {
    ListHolder h;
    KAM_ParameterBase_ptr p = KAM_ParFactory::CreateIntParameter(h.list, "Count", 4, 1);
    Probe c;
    c.Bind(p, KAM_ControlBase_ptr());
    EXPECT_STREQ(c.GetName().c_str(), "Count");
    c.Bind(KAM_ParameterBase_ptr(), KAM_ControlBase_ptr());
    EXPECT_STREQ(c.GetName().c_str(), "Count");
    EXPECT_TRUE(c.GetParameter().IsEmpty());
    c.Bind(p, KAM_ControlBase_ptr());
    c.Unbind();
    EXPECT_TRUE(c.GetParameter().IsEmpty());
    EXPECT_STREQ(c.GetName().c_str(), "Count");
}

// A label and a button under a key: shown and written with one notification when the key is there
// exactly; nothing shown and nothing written under a missing key, another case or a list.
TEST(UIComponent, BindingByExactName) {
    struct Case {
        const char* name;
        const char* key;  // of the label and the button
        bool bound;
        bool value;  // a value parameter under it
    };
    const Case cases[] = {{"the key", "Count", true, true},
                          {"another case", "count", false, false},
                          {"a missing key", "Missing", false, false},
                          {"a nested key", "Inner", true, true},
                          {"a list, no value", "Nested", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangeCounter changes;
        ListHolder h;
        KAM_ParameterBase_ptr number = KAM_ParFactory::CreateIntParameter(h.list, "Count", 42, 1);
        KAM_ParameterList_ptr nested = KAM_ParFactory::CreateParameterList(h.list, "Nested", 1);
        KAM_ParameterBase_ptr inner = KAM_ParFactory::CreateIntParameter(nested, "Inner", 42, 1);
        changes.Watch(number);
        changes.Watch(inner);
        FixtureDialog dialog;
        KAM_Static label;
        ASSERT_TRUE(label.Create(&dialog, L""));
        label.SetName(c.key);
        dialog.Register(label);
        KAM_Button button;  // a plain button toggles: on an int nothing changes, so it also shows no write
        ASSERT_TRUE(button.Create(&dialog, L"Toggle"));
        button.SetName(c.key);
        dialog.Register(button);
        dialog.Attach(h.list);
        EXPECT_EQ(!label.GetParameter().IsEmpty(), c.bound);
        EXPECT_EQ(Text(label) == L"42", c.value);
        EXPECT_TRUE(c.value || Text(label).IsEmpty());
        EXPECT_EQ(changes.m_count, 0);  // showing writes nothing
        ASSERT_TRUE(WinUserClick(button.GetSafeHwnd()));
        EXPECT_EQ(KAM_ValueParameter_ptr(number)->GetIntValue(), 42);
        EXPECT_EQ(changes.m_count, 0);
    }
}

// A bound bool is written with one notification per click; an unbound button writes nothing.
TEST(UIComponent, ABoundButtonWritesWithNotification) {
    ChangeCounter changes;
    ListHolder h;
    KAM_ParameterBase_ptr flag = KAM_ParFactory::CreateBoolParameter(h.list, "Flag", false, 1);
    changes.Watch(flag);
    FixtureDialog dialog;
    KAM_Button bound, unbound;
    ASSERT_TRUE(bound.Create(&dialog, L"Flag"));
    ASSERT_TRUE(unbound.Create(&dialog, L"Other"));
    bound.SetName("Flag");
    unbound.SetName("flag");
    dialog.Register(bound);
    dialog.Register(unbound);
    dialog.Attach(h.list);
    ASSERT_TRUE(WinUserClick(unbound.GetSafeHwnd()));
    EXPECT_EQ(changes.m_count, 0);
    ASSERT_TRUE(WinUserClick(bound.GetSafeHwnd()));
    EXPECT_TRUE(KAM_ValueParameter_ptr(flag)->GetBoolValue());
    EXPECT_EQ(changes.m_count, 1);
}

TEST(UIComponent, ApplyParameterUIPassesFlagsAndTruncatedRanges) {
    struct Case {
        const char* name;
        int type;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"int", ParTypeIntValue, {"disabled", "hidden", "int -99999999 99999999 2"}},
        {"long", ParTypeLongValue, {"disabled", "hidden", "int -99999999 99999999 2"}},
        {"int list", ParTypeIntListValue, {"disabled", "hidden", "int -99999999 99999999 2"}},
        {"double", ParTypeDoubleValue, {"disabled", "hidden", "real -99999999.9 99999999.9 2.50"}},
        {"angle", ParTypeAngleValue, {"disabled", "hidden", "real -99999999.9 99999999.9 2.50"}},
        {"plane", ParTypePlane, {"disabled", "hidden", "real -99999999.9 99999999.9 2.50"}},
        {"bool", ParTypeBoolValue, {"disabled", "hidden"}},
        {"text", ParTypewStringValue, {"disabled", "hidden"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListHolder h;
        KAM_ValueParameterUI_ptr ui =
            KAM_ValueParameterUI_ptr::Adopt(new KAM_ValueParameterUI(h.list, c.type, "Value"));
        ui->GetAttributes().m_enabled = false;
        ui->GetAttributes().m_visible = false;
        ui->GetAttributes().m_step = 2.5;
        Probe p;
        p.Bind(ui, KAM_ControlBase_ptr());
        p.ApplyParameterUI();
        EXPECT_EQ(p.calls, c.calls);
        ui->Invalidate();
    }
    // A model parameter carries no attributes: nothing is applied.
    ListHolder h;
    Probe p;
    p.Bind(KAM_ParFactory::CreateIntParameter(h.list, "Model", 1, 1), KAM_ControlBase_ptr());
    p.ApplyParameterUI();
    EXPECT_TRUE(p.calls.empty());
}

TEST(UIComponent, WindowOperationsOfAnUncreatedWidgetDoNothing) {
    KAM_Static label;
    Manipulator tool;
    label.Link3DComponent(&tool);
    label.SetEnabled(false);
    label.SetHeight(40);
    label.SetWidth(40);
    EXPECT_EQ(tool.updates, 0);  // the id is -1: nothing happens at all
    FixtureDialog dialog;
    ASSERT_TRUE(label.Create(&dialog, L"Label"));
    label.SetEnabled(false);
    EXPECT_FALSE(label.IsWindowEnabled());
    EXPECT_EQ(tool.updates, 1);
    label.SetWidth(70);
    label.SetHeight(30);
    CRect r;
    label.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 70);
    EXPECT_EQ(r.Height(), 30);
}

TEST(UIComponent, ToolTipOfADisabledWidgetLeavesItDisabled) {
    FixtureDialog dialog;
    KAM_Static label;
    ASSERT_TRUE(label.Create(&dialog, L"Label"));
    label.SetOwnerWindow(&dialog);
    label.SetEnabled(false);
    label.SetToolTip(L"What it shows");
    EXPECT_FALSE(label.IsWindowEnabled());
    EXPECT_EQ(WinToolTipText(label.GetSafeHwnd()), L"What it shows");
}

// A slider raises its drag phases with its owner through the owner interface, whatever window owns
// it; inside a composite the composite's id is the one raised.
TEST(UIComponent, ASliderRaisesItsDragPhasesWithAnyOwner) {
    FixtureDialog dialog;
    KAM_Slider slider;
    ASSERT_TRUE(slider.Create(&dialog));
    const std::string id = std::to_string(slider.GetControlId()), change = std::to_string(EN_CHANGE);
    slider.HScroll(TB_THUMBTRACK, 0);
    slider.HScroll(TB_THUMBTRACK, 0);
    slider.HScroll(TB_ENDTRACK, 0);
    slider.HScroll(TB_THUMBTRACK, 0);
    const std::vector<std::string> phases = {id + ":" + change + ":846", id + ":" + change + ":847",
                                             id + ":" + change + ":848", id + ":" + change + ":846"};
    EXPECT_EQ(dialog.m_raised, phases);
    slider.AbandonDrag();
    EXPECT_EQ(slider.GetDragPhase(), KAM_UIComponentOwner::kDragIdle);

    KAM_Static frame;
    ASSERT_TRUE(frame.Create(&dialog, L""));
    KAM_Slider inner;
    ASSERT_TRUE(inner.Create(&dialog, frame.GetControlId()));
    dialog.m_raised.clear();
    inner.HScroll(TB_ENDTRACK, 0);
    EXPECT_EQ(dialog.m_raised, std::vector<std::string>{std::to_string(frame.GetControlId()) + ":" + change + ":848"});
}

}  // namespace
