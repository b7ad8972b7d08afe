// The typed reads and writes: every one quiet on an empty pointer or a missing key, writes through
// the mirror to the model, and the per-side keys.
#include <gtest/gtest.h>

#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;

namespace {

using F = KAM_ParFactory;
using Events = std::vector<std::string>;

}  // namespace

TEST(ParameterValues, EmptyAndMissingAnswerTheFallback) {
    const KAM_ValueParameter_ptr none;
    const KAM_ValueParameterUI_ptr noUI;
    const KAM_ParameterListUI_ptr noList;
    EXPECT_FALSE(IsOn(none));
    EXPECT_EQ(IntOf(none), 0);
    EXPECT_EQ(IntOf(none, -1), -1);
    EXPECT_EQ(DoubleOf(none), 0.0);
    EXPECT_EQ(DoubleOf(none, 2.5), 2.5);
    EXPECT_TRUE(PointOf(none) == KAM_Point3d(0, 0, 0));
    EXPECT_TRUE(PointOf(none, KAM_Point3d(1, 2, 3)) == KAM_Point3d(1, 2, 3));
    EXPECT_FALSE(IsEnabled(noUI));
    EXPECT_FALSE(ValueUI(noList, "x"));
    EXPECT_FALSE(Find<KAM_ParameterBase_ptr>(noList, "x"));
    EXPECT_FALSE(ModelValue(KAM_ParameterList_ptr(), "x"));
    EXPECT_EQ(ReadInt(noList, "x", 7), 7);
    EXPECT_EQ(ReadDouble(noList, "x", 0.5), 0.5);
    EXPECT_FALSE(ReadBool(noList, "x"));
    EXPECT_FALSE(IsEnabled(noList, "x"));
    WriteInt(noList, "x", 1);
    Enable(noList, "x", true);
    SetEnabled(noUI, false);
    SetRange(noUI, 0, 1, 1);
    SetBit(none, 4, true);

    KAM_ParameterList_ptr l = F::CreateRootParameterList("L", 1);
    TreeGuard guard(l);
    KAM_ValueParameter_ptr(F::CreatePointParameter(l, "P", 1))->SetPointValue(KAM_Point3d(4, 5, 6), false);
    F::CreateIntParameter(l, "I", 3, 1);
    EXPECT_TRUE(PointOf(ModelValue(l, "P"), KAM_Point3d(1, 1, 1)) == KAM_Point3d(4, 5, 6));
    EXPECT_TRUE(PointOf(ModelValue(l, "I"), KAM_Point3d(1, 1, 1)) == KAM_Point3d(1, 1, 1)) << "not a point";
    EXPECT_EQ(IntOf(ModelValue(l, "I")), 3);
}

TEST(ParameterValues, WritesReachTheModelAndEnableTheAttributes) {
    KAM_ParameterList_ptr model = F::CreateRootParameterList("L", 1);
    TreeGuard guard(model);
    KAM_ParameterList_ptr inner = F::CreateParameterList(model, "Inner", 1);
    F::CreateBoolParameter(inner, "B", false, 1);
    F::CreateIntParameter(model, "Flags", 0, 1);
    F::CreateDoubleParameter(model, "D", 0, 1);
    KAM_ValueParameter_ptr(F::CreatePointParameter(model, "P", 1))->SetPointValue(KAM_Point3d(1, 2, 3), false);
    KAM_ParameterListUI_ptr ui =
        KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), model));
    TreeGuard uiGuard(ui);
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*ui);

    WriteBool(ui, "B", true);  // below a sub-list
    WriteDouble(ui, "D", 0.25, false);
    EXPECT_TRUE(ReadBool(ui, "B"));
    EXPECT_TRUE(IsOn(Value(*model, "B")));
    EXPECT_EQ(DoubleOf(Value(*model, "D")), 0.25);
    EXPECT_TRUE(ReadPoint(ui, "P") == KAM_Point3d(1, 2, 3));
    Events events = probe->Take();
    EXPECT_EQ(std::count(events.begin(), events.end(), "ui:B"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "ui:D"), 0) << "a write without notification";

    EXPECT_TRUE(IsEnabled(ui, "D"));
    Enable(ui, "D", false);
    EXPECT_FALSE(IsEnabled(ui, "D"));
    EXPECT_EQ(probe->Take(), (Events{"attr:D"}));
    SetEnabledIfChanged(ValueUI(ui, "D"), false);
    EXPECT_TRUE(probe->Take().empty()) << "an unchanged flag publishes nothing";

    const KAM_ValueParameter_ptr flags = ValueUI(ui, "Flags");
    SetBit(flags, 4, true);
    SetBits(flags, 1 | 2, 4);
    EXPECT_EQ(IntOf(Value(*model, "Flags")), 3);
}

TEST(ParameterValues, SideKeys) {
    EXPECT_EQ(SideKey("Edge", 0), KAM_String("Edge0"));
    EXPECT_EQ(SideKey("Edge", 1), KAM_String("Edge1"));
    EXPECT_EQ(SideKey("Edge", 3), KAM_String("Edge1")) << "by the lowest bit";
    EXPECT_EQ(SideOf("Edge0", "Edge"), 0);
    EXPECT_EQ(SideOf("Edge1", "Edge"), 1);
    EXPECT_EQ(SideOf("Edge2", "Edge"), -1);
    EXPECT_EQ(SideOf("Edge", "Edge"), -1);
    EXPECT_EQ(NumberedKey("Reference", 1, "GeoType"), KAM_String("Reference1GeoType"));
    EXPECT_EQ(NumberedKey("SA_Side", 12), KAM_String("SA_Side12"));
}
