// Parameter tables: a list made from rows equals the one the single creators make by hand, rows are
// found by their keys (both sides of a sided row), and the ranges and resets reach the UI mirror.
#include <gtest/gtest.h>

#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_values.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;

namespace {

using F = KAM_ParFactory;
using Events = std::vector<std::string>;

KAM_ParameterListUI_ptr Mirror(const KAM_ParameterList_ptr& model) {
    return KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
}

constexpr KAM_ParameterRange kUnit = {0.0, 1.0, 0.1};

constexpr KAM_ParameterRow kRows[] = {
    {.key = "Objects", .type = ParTypeObjectList, .persist = 0, .sided = true},
    {.key = "Count", .type = ParTypeIntValue, .value = -1, .persist = 0, .range = {0, 3, 1}},
    {.key = "Flag", .type = ParTypeBoolValue, .value = 1, .sided = true},
    GapToleranceRow("Gap"),
    {.key = "Factor", .type = ParTypeDoubleValue, .value = 0.02, .sided = true, .range = kUnit},
    {.key = "Angle", .type = ParTypeAngleValue, .value = 1.5, .persist = 0},
    {.key = "Where", .type = ParTypePoint, .valued = true},
    {.key = "Unset", .type = ParTypePoint, .persist = 0},
    {.key = "Towards", .type = ParTypeVector, .value = 1, .valued = true, .z = 2},
    {.key = "Plane", .type = ParTypePlane},
    {.key = "Factors", .type = ParTypeDoubleListValue, .persist = 0, .capacity = 4},
    {.key = "Limits", .type = ParTypeBoolListValue, .persist = 0},
    {.key = "Tool", .type = kRowVectorTool, .sided = true},
    {.key = "Array", .type = kRowPointToolArray},
    {.key = "Long", .type = ParTypeLongValue, .value = 7},
    {.key = "Scale", .type = ParTypeDoubleValue, .value = 1, .range = kUnit, .side = 1},
    {.key = "Scale", .type = ParTypeDoubleValue, .value = 2, .side = 0},
};

// The same list through the single creators, as commands wrote it before tables.
KAM_ParameterList_ptr ByHand() {
    KAM_ParameterList_ptr l = F::CreateRootParameterList("L", 1);
    F::CreateObjListParameter(l, "Objects0", 0);
    F::CreateObjListParameter(l, "Objects1", 0);
    F::CreateIntParameter(l, "Count", -1, 0);
    F::CreateBoolParameter(l, "Flag0", true, 1);
    F::CreateBoolParameter(l, "Flag1", true, 1);
    F::CreateDoubleParameter(l, "Gap", 0.01, 1);
    F::CreateDoubleParameter(l, "Factor0", 0.02, 1);
    F::CreateDoubleParameter(l, "Factor1", 0.02, 1);
    KAM_ValueParameter_ptr angle(F::CreateValueParameter(l, "Angle", ParTypeAngleValue, 0, 10));
    angle->SetDoubleValue(1.5, false);
    KAM_ValueParameter_ptr(F::CreatePointParameter(l, "Where", 1))->SetPointValue(KAM_Point3d(0, 0, 0), false);
    F::CreatePointParameter(l, "Unset", 0);
    KAM_ValueParameter_ptr(F::CreateVectorParameter(l, "Towards", 1))->SetVectorValue(KAM_Point3d(1, 0, 2), false);
    F::CreatePlaneParameter(l, "Plane", 1);
    F::CreateDoubleListParameter(l, "Factors", 0, 4);
    F::CreateBoolListParameter(l, "Limits");
    F::CreateVectorToolParameter(l, "Tool0", 1);
    F::CreateVectorToolParameter(l, "Tool1", 1);
    F::CreatePointToolArrayParameter(l, "Array");
    F::CreateLongParameter(l, "Long", 7);
    F::CreateDoubleParameter(l, "Scale1", 1, 1);
    F::CreateDoubleParameter(l, "Scale0", 2, 1);
    return l;
}

void ExpectSame(const KAM_ParameterBase& a, const KAM_ParameterBase& b, const std::string& at) {
    const std::string where = at + "/" + a.GetKey().c_str();
    ASSERT_EQ(a.GetKey(), b.GetKey()) << where;
    EXPECT_EQ(a.GetTypeCode(), b.GetTypeCode()) << where;
    EXPECT_EQ(a.GetPersistFlag(), b.GetPersistFlag()) << where;
    EXPECT_EQ(a.IsModified(), b.IsModified()) << where;
    const auto* va = KAM_KindCast<KAM_ValueParameter>(&a);
    const auto* vb = KAM_KindCast<KAM_ValueParameter>(&b);
    ASSERT_EQ(va == nullptr, vb == nullptr) << where;
    if (va) {
        EXPECT_EQ(va->GetListCount(), vb->GetListCount()) << where;
        EXPECT_EQ(va->GetIntValue(), vb->GetIntValue()) << where;
        EXPECT_EQ(va->GetDoubleValue(), vb->GetDoubleValue()) << where;
        KAM_Point3d pa(9, 9, 9), pb(9, 9, 9);
        va->GetPointValue(pa);
        vb->GetPointValue(pb);
        EXPECT_TRUE(pa == pb) << where;
    }
    const KAM_ParameterList* la = a.AsList();
    const KAM_ParameterList* lb = b.AsList();
    ASSERT_EQ(la == nullptr, lb == nullptr) << where;
    if (!la) return;
    ASSERT_EQ(la->GetCount(), lb->GetCount()) << where;
    for (int i = 0; i < la->GetCount(); ++i) ExpectSame(*la->GetChild(i), *lb->GetChild(i), where);
}

}  // namespace

TEST(ParameterTable, MakesTheListTheSingleCreatorsMake) {
    KAM_ParameterList_ptr table = F::CreateRootParameterList("L", 1);
    TreeGuard guard(table);
    F::CreateParameters(table, kRows);
    KAM_ParameterList_ptr hand = ByHand();
    TreeGuard handGuard(hand);
    ExpectSame(*table, *hand, "");

    // A locked father takes nothing, as with the single creators.
    table->SetLocked(true);
    const int count = table->GetCount();
    F::CreateParameters(table, kRows);
    EXPECT_EQ(table->GetCount(), count);
}

TEST(ParameterTable, RowsByKey) {
    static_assert(RowOf(kRows, "Gap").value == kDefaultGapTolerance);
    static_assert(RowOf(kRows, "Factor1").key == RowOf(kRows, "Factor0").key, "both sides name one row");
    static_assert(FindRow(kRows, "Count1") == nullptr, "an unsided row has one key");
    struct Case {
        const char* key;
        const char* row;  // null: none
    };
    for (const Case& c : {Case{"Flag0", "Flag"}, Case{"Flag1", "Flag"}, Case{"Flag", "Flag"}, Case{"Flag2", nullptr},
                          Case{"Flag00", nullptr}, Case{"Fla0", nullptr}, Case{"Count", "Count"}, Case{"", nullptr},
                          Case{"Scale", nullptr} /* one-side rows only by side */}) {
        const KAM_ParameterRow* row = FindRow(kRows, c.key);
        if (!c.row) {
            EXPECT_EQ(row, nullptr) << c.key;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_STREQ(row->key, c.row);
    }
    EXPECT_EQ(RowOf(kRows, "missing").type, 0) << "a missing key at run time is the empty row";
    EXPECT_EQ(RowOf(kRows, "Scale0").value, 2.0) << "each side of an interleaved pair has its row";
    EXPECT_EQ(RowOf(kRows, "Scale1").value, 1.0);
}

TEST(ParameterTable, RangesAndResetsReachTheMirror) {
    KAM_ParameterList_ptr model = F::CreateRootParameterList("L", 1);
    TreeGuard guard(model);
    F::CreateParameters(model, kRows);
    KAM_ParameterListUI_ptr ui = Mirror(model);
    TreeGuard uiGuard(ui);
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*ui);

    ApplyRanges(ui, kRows);
    EXPECT_EQ(probe->Take(), (Events{"attr:Count", "attr:Gap", "attr:Factor0", "attr:Factor1", "attr:Scale1"}));
    const KAM_UIAttributes& factor1 = ValueUI(ui, "Factor1")->GetAttributes();
    EXPECT_EQ(factor1.m_maximum, 1.0);
    EXPECT_EQ(factor1.m_step, 0.1);
    EXPECT_EQ(ValueUI(ui, "Gap")->GetAttributes().m_minimum, 0.001);
    EXPECT_EQ(ValueUI(ui, "Angle")->GetAttributes().m_step, 0.0) << "a row without a range keeps the default";
    ApplyRange(KAM_ParameterListUI_ptr(), RowOf(kRows, "Gap"));  // no list: nothing

    WriteDouble(ui, "Factor0", 0.5);
    WriteDouble(ui, "Factor1", 0.6);
    WriteInt(ui, "Count", 2);
    (void)probe->Take();
    ResetToDefault(ui, RowOf(kRows, "Factor1"), "Factor1");
    EXPECT_EQ(ReadDouble(ui, "Factor0"), 0.5) << "a reset of one side leaves the other";
    EXPECT_EQ(ReadDouble(ui, "Factor1"), 0.02);
    EXPECT_EQ(Value(*model, "Factor1")->GetDoubleValue(), 0.02) << "and writes through to the model";
    ResetToDefault(ui, RowOf(kRows, "Factor0"));
    ResetToDefault(ui, RowOf(kRows, "Count"));
    EXPECT_EQ(ReadDouble(ui, "Factor0"), 0.02);
    EXPECT_EQ(ReadInt(ui, "Count"), -1);
    const Events events = probe->Take();
    EXPECT_NE(std::find(events.begin(), events.end(), "ui:Count"), events.end()) << "a reset notifies";
}

TEST(ParameterTable, UiOnlyRowsAndRangedCreators) {
    KAM_ParameterListUI_ptr ui =
        KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), "U"));
    TreeGuard guard(ui);
    constexpr KAM_ParameterRow kButtons[] = {
        {.key = "Show", .type = ParTypeBoolValue},
        {.key = "Side", .type = ParTypeIntValue, .value = 2, .sided = true},
        {.key = "Size", .type = ParTypeDoubleValue, .value = 0.5},
        {.key = "Turn", .type = ParTypeAngleValue, .value = 0.25},
        {.key = "Skipped", .type = ParTypePoint},
    };
    F::CreateParametersUI(ui, kButtons);
    ASSERT_EQ(ui->GetCount(), 5);
    EXPECT_EQ(ReadInt(ui, "Side1"), 2);
    EXPECT_EQ(ReadDouble(ui, "Size"), 0.5);
    EXPECT_EQ(ValueUI(ui, "Turn")->GetTypeCode(), ParTypeAngleValue);
    EXPECT_FALSE(ValueUI(ui, "Skipped"));

    KAM_ValueParameterUI_ptr d(F::CreateDoubleParameterUI(ui, "D", 3.0, kUnit));
    KAM_ValueParameterUI_ptr i(F::CreateIntParameterUI(ui, "I", 4, KAM_ParameterRange{1, 5, 1}));
    ASSERT_TRUE(d && i);
    EXPECT_EQ(d->GetDoubleValue(), 3.0) << "the value is kept even outside the range";
    EXPECT_EQ(d->GetAttributes().m_maximum, 1.0);
    EXPECT_FALSE(d->GetAttributes().m_changed) << "the range was published";
    EXPECT_EQ(i->GetAttributes().m_minimum, 1.0);
}
