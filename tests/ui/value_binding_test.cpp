// The binding of a value parameter to a number edit, per widget and parameter type: what each widget
// shows of the parameter, what it writes back from a typed text, and what it leaves alone (a plain
// edit takes no angle, a slider edit neither an angle nor a text, a bad number is never written).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "tests/support/parameter_fixtures.h"
#include "tests/ui/ui_fixtures.h"
#include "ui/edit.h"
#include "ui/multi_edit.h"
#include "ui/slider_edit.h"
#include "ui/spin_edit.h"

namespace {

using ui_fixture::FixtureDialog;
using ui_fixture::ListHolder;

constexpr double kPi = 3.14159265358979323846;

enum class Widget { kEdit, kSpinEdit, kSliderEdit };

// One widget of the kind, created on the dialog, with the edit that holds its text.
struct Made {
    std::unique_ptr<KAM_UIComponent> component;
    KAM_Edit* edit = nullptr;
};

KAM_Edit& EditOf(KAM_Edit& edit) { return edit; }
KAM_Edit& EditOf(KAM_EditComposite& composite) { return composite.GetEdit(); }

template <class W>
Made MakeOf(FixtureDialog& dialog) {
    auto widget = std::make_unique<W>();
    EXPECT_TRUE(widget->Create(&dialog));
    Made m;
    m.edit = &EditOf(*widget);
    m.component = std::move(widget);
    return m;
}

Made Make(Widget kind, FixtureDialog& dialog) {
    switch (kind) {
        case Widget::kEdit: return MakeOf<KAM_Edit>(dialog);
        case Widget::kSpinEdit: return MakeOf<KAM_SpinEdit>(dialog);
        case Widget::kSliderEdit: return MakeOf<KAM_SliderEdit>(dialog);
    }
    return {};
}

const char* Name(Widget w) {
    return w == Widget::kEdit ? "edit" : w == Widget::kSpinEdit ? "spin edit" : "slider edit";
}

struct TypeCase {
    const char* type;
    std::function<KAM_ParameterBase_ptr(const KAM_ParameterList_ptr&)> make;
    const wchar_t* typed;  // a valid text of the type
    std::function<bool(const KAM_ValueParameter&)> isInitial;
    std::function<bool(const KAM_ValueParameter&)> isTyped;  // the typed text's value arrived
    // What each widget shows; null: the widget does not take the type.
    const wchar_t* shown[3];
};

TEST(ValueBinding, EachWidgetShowsAndWritesTheTypesItTakesAndLeavesTheOthers) {
    const TypeCase cases[] = {
        {"int",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateIntParameter(l, "P", 7, 1); },
         L"12",
         [](const KAM_ValueParameter& p) { return p.GetIntValue() == 7; },
         [](const KAM_ValueParameter& p) { return p.GetIntValue() == 12; },
         {L"7", L"7", L"7"}},
        {"double",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateDoubleParameter(l, "P", 1.25, 1); },
         L"2,5",
         [](const KAM_ValueParameter& p) { return p.GetDoubleValue() == 1.25; },
         [](const KAM_ValueParameter& p) { return p.GetDoubleValue() == 2.5; },
         {L"1.25", L"1.25", L"1.25"}},
        {"angle",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateAngleParameter(l, "P", kPi / 2); },
         L"45",
         [](const KAM_ValueParameter& p) { return p.GetDoubleValue() == kPi / 2; },
         [](const KAM_ValueParameter& p) { return std::fabs(p.GetDoubleValue() - kPi / 4) < 1e-15; },
         {nullptr, L"90.0", nullptr}},
        {"text",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateStringParameter(l, "P", "ab\xE9"); },
         L"de",
         [](const KAM_ValueParameter& p) { return p.GetStringValue() == KAM_String("ab\xE9"); },
         [](const KAM_ValueParameter& p) { return p.GetStringValue() == KAM_String("de"); },
         {L"ab\u00E9", nullptr, nullptr}},
        {"wide text",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateWStringParameter(l, "P", L"xyz", 1); },
         L"uv",
         [](const KAM_ValueParameter& p) { return p.GetWStringValue() == KAM_WString(L"xyz"); },
         [](const KAM_ValueParameter& p) { return p.GetWStringValue() == KAM_WString(L"uv"); },
         {L"xyz", nullptr, nullptr}},
        {"long",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateLongParameter(l, "P", 5); },
         L"9",
         [](const KAM_ValueParameter& p) { return p.GetIntValue() == 5; },
         nullptr,
         {nullptr, nullptr, nullptr}},
        {"bool",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateBoolParameter(l, "P", true, 1); },
         L"0",
         [](const KAM_ValueParameter& p) { return p.GetBoolValue(); },
         nullptr,
         {nullptr, nullptr, nullptr}},
        {"point",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreatePointParameter(l, "P", 1); },
         L"3",
         [](const KAM_ValueParameter& p) { return p.GetDoubleListValue()[0] == 0.0 && p.GetListCount() == 3; },
         nullptr,
         {nullptr, nullptr, nullptr}},
    };
    FixtureDialog dialog;
    for (const TypeCase& c : cases) {
        for (Widget w : {Widget::kEdit, Widget::kSpinEdit, Widget::kSliderEdit}) {
            SCOPED_TRACE(std::string(c.type) + " in a " + Name(w));
            const wchar_t* shown = c.shown[static_cast<int>(w)];
            ui_fixture::ChangeCounter changes;  // outlives the list, whose end unsubscribes it
            ListHolder h;
            const KAM_ParameterBase_ptr parameter = c.make(h.list);
            const auto* value = dynamic_cast<const KAM_ValueParameter*>(parameter.Get());
            ASSERT_TRUE(value);
            changes.Watch(parameter);
            Made m = Make(w, dialog);
            ASSERT_TRUE(m.edit);
            m.component->Bind(parameter, KAM_ControlBase_ptr());
            m.component->UpdateFromParameter();
            EXPECT_EQ(std::wstring(ui_fixture::Text(*m.edit).GetString()), std::wstring(shown ? shown : L""));
            m.edit->SetText(c.typed, false);
            m.component->WriteToParameter(EN_CHANGE, nullptr);
            if (shown) {
                EXPECT_TRUE(c.isTyped(*value));
                EXPECT_EQ(changes.m_count, 1);
            } else {
                EXPECT_TRUE(c.isInitial(*value)) << "a type the widget does not take is left alone";
                EXPECT_EQ(changes.m_count, 0);
            }
            m.component->Unbind();
        }
    }
}

// The text of a number the edit cannot read is never written, whichever widget holds it; the text of
// a text parameter is written whatever it reads like.
TEST(ValueBinding, ABadNumberIsNotWrittenByAnyWidget) {
    FixtureDialog dialog;
    for (Widget w : {Widget::kEdit, Widget::kSpinEdit, Widget::kSliderEdit}) {
        for (const wchar_t* bad : {L"1x", L"4-", L"."}) {
            SCOPED_TRACE(std::string(Name(w)));
            ListHolder h;
            const KAM_ParameterBase_ptr parameter = KAM_ParFactory::CreateDoubleParameter(h.list, "P", 3.5, 1);
            Made m = Make(w, dialog);
            m.component->Bind(parameter, KAM_ControlBase_ptr());
            m.component->UpdateFromParameter();
            m.edit->SetText(bad, false);
            m.component->WriteToParameter(EN_CHANGE, nullptr);
            EXPECT_EQ(dynamic_cast<const KAM_ValueParameter&>(*parameter).GetDoubleValue(), 3.5);
            m.component->Unbind();
        }
    }
    ListHolder h;
    const KAM_ParameterBase_ptr text = KAM_ParFactory::CreateWStringParameter(h.list, "T", L"", 1);
    Made m = Make(Widget::kEdit, dialog);
    m.component->Bind(text, KAM_ControlBase_ptr());
    m.component->UpdateFromParameter();
    m.edit->SetText(L"1x", false);
    m.component->WriteToParameter(EN_CHANGE, nullptr);
    EXPECT_EQ(dynamic_cast<const KAM_ValueParameter&>(*text).GetWStringValue(), KAM_WString(L"1x"));
    m.component->Unbind();
}

// Every number a value holds, in order: its int or real, or its list's entries; a text's length.
std::vector<double> Numbers(const KAM_ValueParameter& p) {
    std::vector<double> numbers;
    switch (p.GetStorageType()) {
        case ParTypeIntValue: numbers.push_back(p.GetIntValue()); break;
        case ParTypeDoubleValue: numbers.push_back(p.GetDoubleValue()); break;
        case ParTypewStringValue: numbers.push_back(static_cast<double>(p.GetWStringValue().GetLength())); break;
        case ParTypeIntListValue:
            for (int x : p.GetIntListValue()) numbers.push_back(x);
            break;
        case ParTypeDoubleListValue:
            for (double x : p.GetDoubleListValue()) numbers.push_back(x);
            break;
        default: break;
    }
    return numbers;
}

// A multi edit binds one entry a part, of an int or real list, a point, a vector or a plane, and only
// when the parts fit the value; every other type it leaves alone, and a bad number is not written.
TEST(ValueBinding, AMultiEditShowsAndWritesEntryByEntry) {
    using parameter_fixture::ListOf;
    const struct {
        const char* type;
        std::function<KAM_ParameterBase_ptr(const KAM_ParameterList_ptr&)> make;
        std::function<void(KAM_ValueParameter&)> fill;  // null: as made
        const wchar_t* shown[3];                        // null: the parts keep their first text
        bool takes;
    } cases[] = {
        {"int list of three",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateIntListParameter(l, "P", 1, 10); },
         [](KAM_ValueParameter& p) {
             p.SetIntListValue(ListOf({4, -5, 6}), false);
         },
         {L"4", L"-5", L"6"},
         true},
        {"real list of three",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateDoubleListParameter(l, "P", 1, 10); },
         [](KAM_ValueParameter& p) {
             p.SetDoubleListValue(ListOf({0.5, 1.5, -2.5}), false);
         },
         {L"0.5", L"1.5", L"-2.5"},
         true},
        {"point",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreatePointParameter(l, "P", 1); },
         [](KAM_ValueParameter& p) { p.SetPointValue(KAM_Point3d(1, 2, 3), false); },
         {L"1.0", L"2.0", L"3.0"},
         true},
        {"vector",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateVectorParameter(l, "P", 1); },
         nullptr,
         {L"1.0", L"0.0", L"0.0"},
         true},
        {"real list of two: the parts do not fit",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateDoubleListParameter(l, "P", 1, 10); },
         [](KAM_ValueParameter& p) {
             p.SetDoubleListValue(ListOf({7.0, 8.0}), false);
         },
         {nullptr, nullptr, nullptr},
         true},
        {"int",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateIntParameter(l, "P", 7, 1); },
         nullptr,
         {nullptr, nullptr, nullptr},
         false},
        {"double",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateDoubleParameter(l, "P", 2.5, 1); },
         nullptr,
         {nullptr, nullptr, nullptr},
         false},
        {"angle",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateAngleParameter(l, "P", 0.5); },
         nullptr,
         {nullptr, nullptr, nullptr},
         false},
        {"wide text",
         [](const KAM_ParameterList_ptr& l) { return KAM_ParFactory::CreateWStringParameter(l, "P", L"9", 1); },
         nullptr,
         {nullptr, nullptr, nullptr},
         false},
    };
    FixtureDialog dialog;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        ui_fixture::ChangeCounter changes;
        ListHolder h;
        const KAM_ParameterBase_ptr parameter = c.make(h.list);
        auto* value = dynamic_cast<KAM_ValueParameter*>(parameter.Get());
        ASSERT_TRUE(value);
        if (c.fill) c.fill(*value);
        changes.Watch(parameter);
        KAM_MultiEdit multi;
        ASSERT_TRUE(multi.Create(&dialog, 4));
        multi.Bind(parameter, KAM_ControlBase_ptr());
        multi.UpdateFromParameter();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(std::wstring(ui_fixture::Text(multi.GetSpinEdit(i)->GetEdit()).GetString()),
                      std::wstring(c.shown[i] ? c.shown[i] : L"0.0"))
                << "part " << i;
        EXPECT_EQ(changes.m_count, 0) << "showing writes nothing";
        const std::vector<double> before = Numbers(*value);
        NMHDR second{nullptr, 0, 1};
        multi.GetSpinEdit(1)->GetEdit().SetText(L"1x", false);
        multi.WriteToParameter(EN_CHANGE, &second);
        EXPECT_EQ(Numbers(*value), before) << "a bad number is not written";
        multi.GetSpinEdit(1)->GetEdit().SetText(L"-7", false);
        multi.WriteToParameter(EN_CHANGE, &second);
        std::vector<double> expected = before;
        if (c.takes && expected.size() > 1) expected[1] = -7;
        EXPECT_EQ(Numbers(*value), expected) << "only the part's own entry";
        EXPECT_EQ(changes.m_count, expected == before ? 0 : 1);
        NMHDR third{nullptr, 0, 2};
        multi.GetSpinEdit(2)->GetEdit().SetText(L"5", false);
        multi.WriteToParameter(EN_CHANGE, &third);
        if (c.takes && expected.size() > 2) expected[2] = 5;
        EXPECT_EQ(Numbers(*value), expected) << "an entry past the list is not added";
        multi.Unbind();
    }
}

// Before its windows exist a composite neither shows nor writes.
TEST(ValueBinding, AnUncreatedCompositeNeitherShowsNorWrites) {
    ui_fixture::ChangeCounter changes;
    ListHolder h;
    const KAM_ParameterBase_ptr parameter = KAM_ParFactory::CreateIntParameter(h.list, "P", 7, 1);
    changes.Watch(parameter);
    KAM_SpinEdit spin;
    KAM_SliderEdit slider;
    for (KAM_EditComposite* c : {static_cast<KAM_EditComposite*>(&spin), static_cast<KAM_EditComposite*>(&slider)}) {
        c->Bind(parameter, KAM_ControlBase_ptr());
        c->UpdateFromParameter();
        EXPECT_EQ(c->GetEdit().GetMode(), KAM_Edit::kUnset);
        c->WriteToParameter(EN_CHANGE, nullptr);
        c->Unbind();
    }
    EXPECT_EQ(changes.m_count, 0);
}

}  // namespace
