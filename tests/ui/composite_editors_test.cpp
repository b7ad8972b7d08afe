// The composite numeric editors in a command dialog: binding by key, ranges in the edit, the slider
// and the tooltips, typed and stepped values written once with the forced transaction modes of the
// routing, the degree conversion of angles, the clamp of a slider edit's range, the parts' layout and keys.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/commands/cmd_operator_base.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/value_parameter.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/windows/user/win_user_input.h"
#include "platform/windows/user/win_window.h"
#include "ui/dialog.h"
#include "ui/multi_edit.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class EditorsOperator : public KAM_CmdOperatorBase {
public:
    EditorsOperator() { DefineParameters(); }
    void DefineParameters() override {
        m_parameterList = KAM_ParFactory::CreateRootParameterList("Editors", 1);
        const KAM_ParameterList_ptr& list = m_parameterList;
        (void)KAM_ParFactory::CreateAngleParameter(list, "Angle", kPi / 2);
        (void)KAM_ParFactory::CreateIntParameter(list, "Count", 3, 1);
        (void)KAM_ParFactory::CreateDoubleParameter(list, "Distance", 1.0, 1);
        Value(KAM_ParFactory::CreatePointParameter(list, "Point", 1)).SetPointValue(KAM_Point3d(1, 2, 3), false);
        KAM_Array<int> ints;
        for (int v : {1, 2, 3, 4}) ints.Append(v);
        Value(KAM_ParFactory::CreateIntListParameter(list, "Ints", 1, 4)).SetIntListValue(ints, false);
        KAM_Array<double> reals;
        for (double v : {0.5, 1.5, 2.5}) reals.Append(v);
        Value(KAM_ParFactory::CreateDoubleListParameter(list, "Reals", 1, 3)).SetDoubleListValue(reals, false);
        KAM_Array<double> plane;
        for (int i = 0; i < 12; ++i) plane.Append(i);
        Value(KAM_ParFactory::CreateDoubleListParameter(list, "Twelve", 1, 12)).SetDoubleListValue(plane, false);
    }
    int Execute(int) override { return 0; }

private:
    static KAM_ValueParameter& Value(const KAM_ParameterBase_ptr& p) {
        return *dynamic_cast<KAM_ValueParameter*>(p.Get());
    }
};

class DynamicLog : public KAM_CmdControlBase {
public:
    DynamicLog(const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
        : KAM_CmdControlBase(1, op, list) {}
    void UpdateEnableStates() override {}
    void StartDynamic(const KAM_String& name) override { log.push_back(std::string("start ") + name.c_str()); }
    void EndDynamic(const KAM_String& name) override {
        log.push_back(std::string("end ") + name.c_str() + " mode " + std::to_string(GetForcedTransactionMode()));
    }
    std::vector<std::string> log;
};

// The control's forced transaction mode at each change of the watched parameters.
class WriteLog : public KAM_EventSubscriber {
public:
    ~WriteLog() override {
        for (const KAM_ParameterBase_ptr& p : m_watched) p->Unsubscribe(this);
    }
    static void OnChange(KAM_EventSubscriber* self, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        auto* me = static_cast<WriteLog*>(self);
        me->modes.push_back(me->control ? me->control->GetForcedTransactionMode() : -1);
    }
    void Watch(const KAM_ParameterBase_ptr& p) {
        p->Subscribe(this, KAM_ParameterChangeEvent(), &WriteLog::OnChange);
        m_watched.push_back(p);
    }
    KAM_ControlBase* control = nullptr;
    std::vector<int> modes;

private:
    std::vector<KAM_ParameterBase_ptr> m_watched;
};

class EditorsDialog : public KAM_Dialog {
public:
    EditorsDialog() : KAM_Dialog(nullptr, L"Editors", 6) {}
    void CreateControls(ETSLayoutPane& pane) override {
        (void)angle.Create(this);
        (void)count.Create(this);
        slider.SetEditWidth(48);
        (void)slider.Create(this);
        for (KAM_MultiEdit* m : {&point, &ints, &reals, &twelve}) (void)m->Create(this, 4);
        AddComponent(&angle, "Angle");
        AddComponent(&count, "Count");
        AddComponent(&slider, "Distance");
        AddComponent(&point, "Point");
        AddComponent(&ints, "Ints");
        AddComponent(&reals, "Reals");
        AddComponent(&twelve, "Twelve");
        for (CWnd* w : std::initializer_list<CWnd*>{&angle, &count, &slider, &point, &ints, &reals, &twelve})
            (void)AddItem(pane, w);
    }
    KAM_SpinEdit angle, count;
    KAM_SliderEdit slider;
    KAM_MultiEdit point, ints, reals, twelve;
};

CString TextOf(const CWnd& w) {
    CString text;
    w.GetWindowText(text);
    return text;
}

CRect RectIn(const CWnd& parent, const CWnd& child) {
    CRect r;
    child.GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

// Replaces the edit's whole text as a person types it.
bool TypeOver(KAM_Edit& edit, const wchar_t* text) {
    (void)edit.SetFocus();
    edit.SetSel(0, -1);
    return WinUserType(edit.GetSafeHwnd(), text);
}

class CompositeEditorsTest : public ::testing::Test {
protected:
    CompositeEditorsTest() : m_guard(&m_module), m_app(L"CompositeEditorsTest") {
        EXPECT_TRUE(m_module.RegisterDialogTemplate(KAM_Dialog::kFixedTemplate, L"Dialog",
                                                    WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 200, 200));
        m_op = KAM_CmdOperatorBase_ptr::Adopt(new EditorsOperator);
        m_list = KAM_ParameterListUI_ptr::Adopt(
            new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), m_op->GetParameterList()));
        m_control = KAM_Ptr<DynamicLog>::Adopt(new DynamicLog(m_op, m_list));
        m_writes.control = m_control.Get();
    }
    ~CompositeEditorsTest() override {
        m_owned.reset();
        m_list->Invalidate();
    }

    KAM_ValueParameterUI_ptr UI(const char* key) {
        KAM_ValueParameterUI_ptr p;
        EXPECT_TRUE(m_list->GetValueParameterUI(key, p)) << key;
        return p;
    }
    void SetRange(const char* key, double lo, double hi, double step) {
        KAM_UIAttributes& a = UI(key)->GetAttributes();
        a.m_minimum = lo;
        a.m_maximum = hi;
        a.m_step = step;
    }
    // The dialog shown and attached, its writes to the key logged from here on.
    void Open(const char* key) {
        ASSERT_TRUE(m_dialog.Create(false));
        (void)m_dialog.ShowWindow(SW_SHOW);
        m_dialog.AttachControl(KAM_ControlBase_ptr(m_control));
        m_writes.Watch(KAM_ParameterBase_ptr(UI(key)));
    }

    AFX_MODULE_STATE m_module{L"composite editors fixture"};
    AFX_MAINTAIN_STATE2 m_guard;
    CWinApp m_app;
    KAM_CmdOperatorBase_ptr m_op;
    KAM_ParameterListUI_ptr m_list;
    KAM_Ptr<DynamicLog> m_control;
    WriteLog m_writes;
    std::unique_ptr<EditorsDialog> m_owned = std::make_unique<EditorsDialog>();
    EditorsDialog& m_dialog = *m_owned;
};

TEST_F(CompositeEditorsTest, SpinEditShowsAnAngleInDegreesAndWritesEachTypedOrSteppedValueOnceInRadians) {
    SetRange("Angle", 0, kPi, kPi / 36);
    SetRange("Count", 0, 5, 1);
    Open("Angle");
    KAM_Edit& edit = m_dialog.angle.GetEdit();
    EXPECT_EQ(TextOf(edit), L"90.0");
    EXPECT_EQ(edit.GetMode(), KAM_Edit::kReal);
    EXPECT_DOUBLE_EQ(edit.GetMinimum(), 0);
    EXPECT_DOUBLE_EQ(edit.GetMaximum(), 180) << "the edit accepts degrees";
    EXPECT_DOUBLE_EQ(edit.GetStep(), 5);
    EXPECT_EQ(WinToolTipText(m_dialog.angle.GetSpinner().GetSafeHwnd()), L"Min: 0.0   Max: 180.0   Step: 5.0");
    EXPECT_EQ(WinToolTipText(m_dialog.count.GetSpinner().GetSafeHwnd()), L"Min: 0   Max: 5   Step: 1");
    EXPECT_TRUE(m_writes.modes.empty()) << "showing writes nothing";
    // The host's scripts reach the parts by the key: key:Angle is the edit, the container has none.
    const struct {
        const CWnd* window;
        const wchar_t* key;
    } keys[] = {{&edit, L"Angle"},
                {&m_dialog.angle.GetSpinner(), L"Angle.spinner"},
                {&m_dialog.angle, nullptr},
                {&m_dialog.slider.GetSlider(), L"Distance.slider"},
                {&m_dialog.point.GetSpinEdit(1)->GetEdit(), L"Point.1"},
                {&m_dialog.point.GetSpinEdit(2)->GetSpinner(), L"Point.2.spinner"},
                {m_dialog.point.GetSpinEdit(0), nullptr}};
    for (const auto& k : keys) {
        const auto* tag = static_cast<const wchar_t*>(GetPropW(k.window->GetSafeHwnd(), L"KAM_Key"));
        if (k.key)
            EXPECT_STREQ(tag, k.key);
        else
            EXPECT_EQ(tag, nullptr);
    }

    // Each keystroke that leaves a valid number is one write, in the plain mode.
    ASSERT_TRUE(TypeOver(edit, L"45"));
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Angle"), 0.7853981633974483);
    EXPECT_EQ(m_writes.modes, (std::vector<int>{0, 0}));
    EXPECT_EQ(TextOf(edit), L"45") << "the writer's own refresh leaves the typed text";

    // Leaving re-shows the canonical text. A keystroke past the range is not taken: the field shows
    // the value in force, which leaving writes once more.
    CWnd& elsewhere = m_dialog.count.GetEdit();
    (void)elsewhere.SetFocus();
    EXPECT_EQ(TextOf(edit), L"45.0");
    ASSERT_TRUE(TypeOver(edit, L"200"));
    EXPECT_EQ(TextOf(edit), L"20");
    EXPECT_NEAR(m_list->GetDoubleValue("Angle"), 20 * kPi / 180, 1e-15) << "the 20 of 200 was valid";
    (void)elsewhere.SetFocus();
    EXPECT_EQ(TextOf(edit), L"20.0");
    EXPECT_NEAR(m_list->GetDoubleValue("Angle"), 20 * kPi / 180, 1e-15);
    EXPECT_EQ(m_writes.modes, (std::vector<int>{0, 0, 0, 0}));
    ASSERT_TRUE(TypeOver(edit, L"45"));
    (void)elsewhere.SetFocus();

    // The spinner steps by the edit's step in degrees, clamped at the range end.
    m_writes.modes.clear();
    ASSERT_TRUE(WinUserSpin(m_dialog.angle.GetSpinner().GetSafeHwnd(), 1));
    EXPECT_EQ(TextOf(edit), L"50.0");
    EXPECT_NEAR(m_list->GetDoubleValue("Angle"), 50 * kPi / 180, 1e-15);
    ASSERT_TRUE(WinUserSpin(m_dialog.angle.GetSpinner().GetSafeHwnd(), 40));
    EXPECT_NEAR(m_list->GetDoubleValue("Angle"), kPi, 1e-15);
    EXPECT_EQ(m_writes.modes, std::vector<int>(m_writes.modes.size(), 0));

    // An int spin edit writes the int; a change from outside shows in both directions' units.
    ASSERT_TRUE(TypeOver(m_dialog.count.GetEdit(), L"4"));
    EXPECT_EQ(m_list->GetIntValue("Count"), 4);
    UI("Angle")->SetDoubleValue(kPi / 4, true);
    EXPECT_EQ(TextOf(edit), L"45.0");
}

TEST_F(CompositeEditorsTest, SliderEditDragIsOneDynamicRunAndTypingOrSpinningMovesTheSlider) {
    SetRange("Distance", 0, 10, 0.5);
    Open("Distance");
    KAM_SliderEdit& se = m_dialog.slider;
    KAM_Slider& slider = se.GetSlider();
    EXPECT_EQ(TextOf(se.GetEdit()), L"1.0");
    EXPECT_EQ(slider.GetPos(), 100) << "a thousand positions over the real range";
    EXPECT_DOUBLE_EQ(slider.GetRangeMaximum(), 10);
    EXPECT_EQ(WinToolTipText(slider.GetSafeHwnd()), L"Min: 0.0   Max: 10.0   Step: 0.5");
    EXPECT_EQ(WinToolTipText(se.GetSpinner().GetSafeHwnd()), L"Min: 0.0   Max: 10.0   Step: 0.5");

    const int positions[] = {200, 300, 400};
    ASSERT_TRUE(WinUserDragTrackbar(slider.GetSafeHwnd(), positions, 3));
    EXPECT_EQ(m_writes.modes, (std::vector<int>{2, 3, 3}));
    EXPECT_EQ(m_control->log, (std::vector<std::string>{"start Distance", "end Distance mode 4"}));
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 4.0);
    EXPECT_EQ(TextOf(se.GetEdit()), L"4.0");
    // The slider keeps the focus after the drag; a spinner click is an ordinary change, not the end
    // of a drag that no longer runs.
    ASSERT_EQ(GetFocus(), slider.GetSafeHwnd());
    ASSERT_TRUE(WinUserSpin(se.GetSpinner().GetSafeHwnd(), 1));
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 4.5);
    EXPECT_EQ(m_writes.modes, (std::vector<int>{2, 3, 3, 0}));
    EXPECT_EQ(m_control->log.size(), 2u);

    // Typed while the slider has no focus: ordinary changes, the slider follows the edit.
    m_writes.modes.clear();
    ASSERT_TRUE(TypeOver(se.GetEdit(), L"7,25"));
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 7.25);
    EXPECT_EQ(slider.GetPos(), 725);
    ASSERT_TRUE(TypeOver(se.GetEdit(), L"12"));
    EXPECT_EQ(TextOf(se.GetEdit()), L"1") << "the 2 of 12, past the range, is not taken";
    EXPECT_EQ(slider.GetPos(), 100);
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 1.0);
    ASSERT_TRUE(TypeOver(se.GetEdit(), L"7"));
    ASSERT_TRUE(WinUserSpin(se.GetSpinner().GetSafeHwnd(), 1));
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 7.5);
    EXPECT_EQ(slider.GetPos(), 750);
    EXPECT_EQ(m_writes.modes, std::vector<int>(m_writes.modes.size(), 0));
    EXPECT_EQ(m_control->log.size(), 2u) << "no dynamic run outside drags";
}

TEST_F(CompositeEditorsTest, SliderEditRangeClampsTheShownValueWritesItAndMovesTheSliderToTheEnd) {
    SetRange("Distance", 0, 20, 0.5);
    Open("Distance");
    KAM_SliderEdit& se = m_dialog.slider;
    ASSERT_TRUE(TypeOver(se.GetEdit(), L"15"));
    ASSERT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 15);
    m_writes.modes.clear();
    UI("Distance")->SetRealRange(0, 10, 0.5);
    EXPECT_EQ(TextOf(se.GetEdit()), L"10.0");
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 10);
    EXPECT_EQ(m_writes.modes, (std::vector<int>{0}));
    EXPECT_DOUBLE_EQ(se.GetEdit().GetMaximum(), 10) << "the range applies after the clamp";
    EXPECT_EQ(se.GetSlider().GetPos(), 1000);
    EXPECT_EQ(WinToolTipText(se.GetSlider().GetSafeHwnd()), L"Min: 0.0   Max: 10.0   Step: 0.5");

    // A value inside the new range is left alone; an int slider edit clamps from below.
    UI("Distance")->SetRealRange(5, 10, 1);
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 10);
    KAM_SliderEdit whole;
    ASSERT_TRUE(whole.Create(&m_dialog));
    int lo = 0, hi = 100, step = 1;
    whole.SetIntRange(lo, hi, step);
    whole.GetEdit().SetIntValue(20, true, false);
    lo = 30;
    whole.SetIntRange(lo, hi, step);
    EXPECT_EQ(TextOf(whole.GetEdit()), L"30");
    EXPECT_EQ(whole.GetSlider().GetPos(), 0);
}

TEST_F(CompositeEditorsTest, MultiEditShowsWithoutWritingAndEachSpinEditWritesItsOwnComponent) {
    Open("Point");
    for (const char* key : {"Ints", "Reals", "Twelve"}) m_writes.Watch(KAM_ParameterBase_ptr(UI(key)));
    const struct {
        const char* name;
        KAM_MultiEdit* editor;
        std::vector<const wchar_t*> shown;
    } display[] = {{"point", &m_dialog.point, {L"1.0", L"2.0", L"3.0"}},
                   {"int list of four: not shown", &m_dialog.ints, {L"0.0", L"0.0", L"0.0"}},
                   {"real list of three", &m_dialog.reals, {L"0.5", L"1.5", L"2.5"}},
                   {"twelve numbers: not shown", &m_dialog.twelve, {L"0.0", L"0.0", L"0.0"}}};
    for (const auto& d : display) {
        SCOPED_TRACE(d.name);
        ASSERT_EQ(d.editor->GetSpinEditCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TextOf(d.editor->GetSpinEdit(i)->GetEdit()), d.shown[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(m_writes.modes.empty()) << "showing sends no writes";
    UI("Point")->SetPointValue(KAM_Point3d(4, 5, 6), true);
    EXPECT_EQ(TextOf(m_dialog.point.GetSpinEdit(2)->GetEdit()), L"6.0");
    EXPECT_EQ(m_writes.modes.size(), 1u) << "only the outside change itself";

    m_writes.modes.clear();
    ASSERT_TRUE(TypeOver(m_dialog.point.GetSpinEdit(1)->GetEdit(), L"9"));
    KAM_Point3d point;
    UI("Point")->GetPointValue(point);
    EXPECT_EQ(point.x, 4);
    EXPECT_EQ(point.y, 9);
    EXPECT_EQ(point.z, 6);
    EXPECT_EQ(m_writes.modes, (std::vector<int>{0})) << "one write, in the plain mode";

    ASSERT_TRUE(TypeOver(m_dialog.ints.GetSpinEdit(0)->GetEdit(), L"7"));
    const KAM_Array<int>& ints = UI("Ints")->GetIntListValue();
    ASSERT_EQ(ints.GetCount(), 4);
    EXPECT_EQ(ints[0], 7);
    EXPECT_EQ(ints[3], 4) << "the other entries stay";
    ASSERT_TRUE(TypeOver(m_dialog.reals.GetSpinEdit(2)->GetEdit(), L"-1,5"));
    EXPECT_DOUBLE_EQ(UI("Reals")->GetDoubleListValue()[2], -1.5);
    EXPECT_DOUBLE_EQ(UI("Reals")->GetDoubleListValue()[0], 0.5);
    ASSERT_TRUE(TypeOver(m_dialog.twelve.GetSpinEdit(0)->GetEdit(), L"8"));
    const KAM_Array<double>& twelve = UI("Twelve")->GetDoubleListValue();
    ASSERT_EQ(twelve.GetCount(), 12);
    EXPECT_DOUBLE_EQ(twelve[0], 8);
    EXPECT_DOUBLE_EQ(twelve[11], 11);

    // Records that name no part, or another code, write nothing.
    m_writes.modes.clear();
    for (UINT index : {3u, 0xFFFFFFFFu}) {
        NMHDR record{nullptr, 0, index};
        m_dialog.point.WriteToParameter(EN_CHANGE, &record);
    }
    NMHDR first{nullptr, 0, 0};
    m_dialog.point.GetSpinEdit(0)->GetEdit().SetText(L"100", false);
    m_dialog.point.WriteToParameter(EN_KILLFOCUS, &first);
    m_dialog.point.WriteToParameter(EN_CHANGE, nullptr);
    EXPECT_TRUE(m_writes.modes.empty());
}

TEST_F(CompositeEditorsTest, PartsAreLaidOutInsideTheirContainersAndMultiEditPartsOverItsPlace) {
    ASSERT_TRUE(m_dialog.Create(false));
    KAM_SpinEdit& spin = m_dialog.angle;
    spin.MoveWindow(0, 0, 100, 21);
    EXPECT_EQ(RectIn(spin, spin.GetSpinner()), CRect(88, 0, 100, 21));
    EXPECT_EQ(RectIn(spin, spin.GetEdit()), CRect(0, 0, 88, 21));
    KAM_SliderEdit& se = m_dialog.slider;
    se.MoveWindow(0, 30, 150, 25);
    EXPECT_EQ(RectIn(se, se.GetSpinner()), CRect(138, 0, 150, 25));
    EXPECT_EQ(RectIn(se, se.GetEdit()), CRect(102, 0, 138, 25)) << "edit and spinner share the edit width";
    EXPECT_EQ(RectIn(se, se.GetSlider()), CRect(0, 0, 102, 25));

    // Gap 4, the container at (10, 20), 130 by 21.
    const struct {
        const char* name;
        int columns, labelWidth, rowGap;
        std::vector<CRect> labels, edits;
    } cases[] = {
        {"one row",
         3,
         0,
         0,
         {{10, 20, 10, 41}, {54, 20, 54, 41}, {98, 20, 98, 41}},
         {{10, 20, 50, 41}, {54, 20, 94, 41}, {98, 20, 138, 41}}},
        {"labels",
         3,
         10,
         0,
         {{10, 20, 20, 41}, {54, 20, 64, 41}, {98, 20, 108, 41}},
         {{20, 20, 50, 41}, {64, 20, 94, 41}, {108, 20, 138, 41}}},
        {"two columns",
         2,
         0,
         3,
         {{10, 20, 10, 41}, {77, 20, 77, 41}, {10, 44, 10, 65}},
         {{10, 20, 73, 41}, {77, 20, 140, 41}, {10, 44, 73, 65}}},
    };
    KAM_MultiEdit& multi = m_dialog.point;
    EXPECT_EQ(multi.GetColumnGap(), 4);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        multi.SetColumns(c.columns);
        multi.SetLabelWidth(c.labelWidth);
        multi.SetRowGap(c.rowGap);
        multi.MoveWindow(10, 20, 130, 21);
        (void)multi.SendMessage(WM_PAINT);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(RectIn(m_dialog, *multi.GetLabel(i)), c.labels[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(RectIn(m_dialog, *multi.GetSpinEdit(i)), c.edits[static_cast<size_t>(i)]) << i;
        }
    }
}

TEST_F(CompositeEditorsTest, DisablingTheKeyDisablesEveryPartAndAPersonCanNoLongerType) {
    Open("Point");
    const struct {
        const char* key;
        std::vector<CWnd*> parts;
    } cases[] = {
        {"Angle", {&m_dialog.angle.GetEdit(), &m_dialog.angle.GetSpinner()}},
        {"Distance", {&m_dialog.slider.GetEdit(), &m_dialog.slider.GetSlider(), &m_dialog.slider.GetSpinner()}},
        {"Point",
         {&m_dialog.point.GetSpinEdit(0)->GetEdit(), &m_dialog.point.GetSpinEdit(1)->GetSpinner(),
          &m_dialog.point.GetSpinEdit(2)->GetEdit()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        KAM_ValueParameterUI_ptr p = UI(c.key);
        p->GetAttributes().m_enabled = false;
        p->GetAttributes().m_changed = true;
        p->SendAttributeChange(true);
        for (CWnd* part : c.parts) EXPECT_FALSE(part->IsWindowEnabled());
        EXPECT_FALSE(WinUserType(c.parts.front()->GetSafeHwnd(), L"1"));
        p->GetAttributes().m_enabled = true;
        p->GetAttributes().m_changed = true;
        p->SendAttributeChange(true);
        for (CWnd* part : c.parts) EXPECT_TRUE(part->IsWindowEnabled());
    }
    EXPECT_TRUE(m_writes.modes.empty());
}

// Numbers the range refuses. A keystroke that leaves one no further typing brings back into the range
// is not taken, so the field goes on showing the value in force; one that typing can still complete
// (0 on the way to 0.005) stands while it is typed, and gives way to the value in force when the field
// is left or when Enter clicks a button with the focus still in it.
TEST_F(CompositeEditorsTest, ARefusedNumberIsShownAsTheValueInForce) {
    SetRange("Distance", 0.001, 100, 0.1);
    SetRange("Count", 1, 5, 1);
    Open("Distance");
    KAM_Edit& edit = m_dialog.slider.GetEdit();
    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
        double inForce;
    } cases[] = {
        {L"1000", L"100", 100},       // past the maximum
        {L"100.5", L"100.", 100},     // past it in a decimal
        {L"-2", L"2", 2},             // no negative number is in the range
        {L"0.005", L"0.005", 0.005},  // through 0, 0. and 0.00, which typing could still complete
        {L"2,5", L"2,5", 2.5},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(TypeOver(edit, c.typed));
        EXPECT_EQ(std::wstring(TextOf(edit).GetString()), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), c.inForce) << c.typed;
    }
    ASSERT_TRUE(TypeOver(m_dialog.count.GetEdit(), L"7"));
    EXPECT_EQ(TextOf(m_dialog.count.GetEdit()), L"3") << "the 7 is not taken";
    EXPECT_EQ(m_list->GetIntValue("Count"), 3);

    // 0 stands while it is typed, 2.5 in force; leaving shows 2.5 and writes it again.
    ASSERT_TRUE(TypeOver(edit, L"0"));
    EXPECT_EQ(TextOf(edit), L"0");
    (void)m_dialog.count.GetEdit().SetFocus();
    EXPECT_EQ(TextOf(edit), L"2.5");
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 2.5);
    // Enter with the focus in the field: the field shows the value in force before OK acts.
    ASSERT_TRUE(TypeOver(edit, L"7"));
    ASSERT_TRUE(TypeOver(edit, L"0"));
    EXPECT_DOUBLE_EQ(m_list->GetDoubleValue("Distance"), 7) << "7 is in force";
    MSG enter{edit.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 1, 0, {0, 0}};
    EXPECT_TRUE(m_dialog.IsDialogMessage(&enter));
    EXPECT_EQ(TextOf(edit), L"7");
}

TEST(CompositeEditors, BeforeCreationNothingIsShownOrWritten) {
    KAM_ParameterList_ptr list = KAM_ParFactory::CreateRootParameterList("Uncreated", 1);
    KAM_ParameterBase_ptr distance = KAM_ParFactory::CreateDoubleParameter(list, "Distance", 2.0, 1);
    KAM_SpinEdit spin;
    KAM_SliderEdit se;
    for (KAM_UIComponent* c : std::initializer_list<KAM_UIComponent*>{&spin, &se}) {
        c->Bind(distance, KAM_ControlBase_ptr());
        c->UpdateFromParameter();
        c->WriteToParameter(EN_CHANGE, nullptr);
    }
    EXPECT_FALSE(spin.IsCreated());
    EXPECT_FALSE(se.IsCreated());
    EXPECT_DOUBLE_EQ(dynamic_cast<KAM_ValueParameter*>(distance.Get())->GetDoubleValue(), 2.0);
    spin.Unbind();
    se.Unbind();
    list->Invalidate();
}

}  // namespace
