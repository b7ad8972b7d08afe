// The tool parameter views: child resolution over model and UI lists and array elements, the
// operations that combine children (flags, labels, reference geometry, events), vector geometry
// against its own arithmetic, and the dispatch of a view over an array element.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "document/model/geo_feature_obj.h"
#include "document/model/id_pair.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/tool_parameter_access.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;
using F = KAM_ParFactory;
using Events = std::vector<std::string>;

namespace {

// A point-tool array "T" with elements of the ids, and its UI mirror.
struct PointTools {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    KAM_ParameterArray_ptr array = F::CreatePointToolArrayParameter(root, "T");
    KAM_ParameterArrayUI_ptr ui;
    TreeGuard guard{root};
    explicit PointTools(std::initializer_list<int> ids) {
        for (int id : ids) array->GetOrAddElement(id, -1, false);
        root->DispatchModified();
        ui = KAM_ParameterArrayUI_ptr(array->CreateUIParameter(KAM_EventSubscriber_ptr()));
        ui->SyncData(*array);
        ui->DispatchModified();
    }
    ~PointTools() {
        if (ui) ui->Invalidate();
    }
};

// A UI mirror of a single tool list built under a root; the mirror is released with the fixture.
struct MirroredTool {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    KAM_ParameterList_ptr model;
    KAM_ParameterListUI_ptr ui;
    TreeGuard guard{root};
    explicit MirroredTool(KAM_ParameterList_ptr (*build)(const KAM_ParameterList_ptr& father)) {
        model = build(root);
        ui = KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), root));
    }
    ~MirroredTool() { ui->Invalidate(); }
    KAM_ParameterList_ptr UiTool() const { return KAM_ParameterList_ptr(ui->FindChild(model->GetKey(), false)); }
};

KAM_ParameterList_ptr PointTool(const KAM_ParameterList_ptr& father) {
    return F::CreatePointToolParameter(father, "P", 0);
}
KAM_ParameterList_ptr VectorTool(const KAM_ParameterList_ptr& father) {
    return F::CreateVectorToolParameter(father, "V", 0);
}
KAM_ParameterList_ptr PlaneTool(const KAM_ParameterList_ptr& father) {
    return F::CreatePlaneToolParameter(father, "Q");
}

const char* KeyOf(const KAM_SmartPointerBase& p) {
    const KAM_ParameterBase* parameter = KAM_KindCast<KAM_ParameterBase>(p.RawObject());
    return parameter ? parameter->GetKey().c_str() : "";
}

}  // namespace

TEST(ToolParameterAccess, ViewsOverArrayElementsFindPrefixedAndBareKeys) {
    PointTools tools({4, 7});
    ASSERT_EQ(tools.ui->GetElementCount(), 2);
    EXPECT_STREQ(tools.array->GetElement(0)->GetKey().c_str(), "TPosToolParList");

    const KAM_UiPointToolParameterAccess_ptr view = GetPointToolAccess(tools.ui, 1);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsValid());
    EXPECT_TRUE(view->GetUiTool()->IsValid());
    EXPECT_TRUE(view->IsKindOf("KAM_PointToolParameterAccess"));
    EXPECT_TRUE(view->IsKindOf("KAM_ParameterCompoundAccess"));
    EXPECT_STREQ(KeyOf(view->GetToolPosition()), "TPosToolParListToolPosition");
    EXPECT_STREQ(KeyOf(view->GetAttributes()), "TPosToolParListAttributes");
    EXPECT_STREQ(KeyOf(view->GetTextParameter()), "TPosToolParListToolTextId");
    EXPECT_STREQ(KeyOf(view->GetReferenceDirection()), "TPosToolParListToolReferenceDirection");
    const KAM_UiToolParameterAccess_ptr& tool = view->GetUiTool();
    EXPECT_STREQ(KeyOf(tool->GetItemUI()), "ItemId");
    EXPECT_EQ(tool->GetItemUI()->GetIntValue(), 7);
    EXPECT_STREQ(KeyOf(tool->GetSelectionFlag()), "ItemSelectionFlag");
    EXPECT_STREQ(KeyOf(tool->GetEvent()), "TPosToolParListUiTool_Event");
    EXPECT_STREQ(KeyOf(tool->GetReferenceGeometry()), "TPosToolParListUiTool_ReferenceGeometry");
    EXPECT_STREQ(KeyOf(tool->GetSnappingGeometry()), "TPosToolParListUiTool_SnappingGeometry");
    EXPECT_STREQ(KeyOf(tool->GetUsedReferenceParameters()), "TPosToolParListUiTool_UsedReferenceGemetryParameters");

    // Out of range, no array, and model elements, whose "ItemId" is no UI parameter.
    EXPECT_FALSE(GetPointToolAccess(tools.ui, 2));
    EXPECT_FALSE(GetPointToolAccess(tools.ui, -1));
    EXPECT_FALSE(GetPointToolAccess(KAM_ParameterArrayUI_ptr(), 0));
    EXPECT_FALSE(GetPointToolAccess(KAM_ParameterArrayUI_ptr(tools.array), 0));
    const KAM_PointToolParameterAccess_ptr plain = MakePointToolParameterAccess(tools.array, 0);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->IsValid());
    EXPECT_FALSE(KAM_UiPointToolParameterAccess_ptr(plain));
    EXPECT_FALSE(MakePointToolParameterAccess(tools.array, 2));
    EXPECT_FALSE(MakePointToolParameterAccess(KAM_ParameterArray_ptr(), 0));
    KAM_UiToolParameterAccess onModel(tools.array->GetElementList(0));
    EXPECT_FALSE(onModel.IsValid());
    KAM_PointToolParameterAccess none{KAM_ParameterList_ptr()};
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.GetToolPosition());
}

// Each child of the UI tool left out, or of another type, makes the view invalid; the others stay.
TEST(ToolParameterAccess, AMissingOrMistypedChildMakesTheViewInvalid) {
    const std::vector<std::string> suffixes = {"ItemId",
                                               "ItemSelectionFlag",
                                               "UiTool_Event",
                                               "UiTool_Attributes",
                                               "UiTool_ReferenceGeometry",
                                               "UiTool_UsedReferenceGeometry",
                                               "UiTool_UsedReferenceGemetryParameters",
                                               "UiTool_SnappingGeometry",
                                               "UiTool_MovementIncrement",
                                               ""};
    for (const bool mistyped : {false, true}) {
        for (const std::string& odd : suffixes) {
            SCOPED_TRACE((mistyped ? "mistyped " : "missing ") + odd);
            KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
            TreeGuard guard(root);
            KAM_ParameterList_ptr list = F::CreateParameterList(root, "L", 0);
            for (const std::string& s : suffixes) {
                if (s.empty()) continue;
                const bool bare = s.rfind("Item", 0) == 0;
                const KAM_String key = bare ? KAM_String(s.c_str()) : KAM_String("L") + s.c_str();
                if (s == odd) {
                    if (mistyped) F::CreateWStringParameter(list, key, L"", 0);
                    continue;
                }
                if (s == "ItemSelectionFlag")
                    F::CreateBoolParameter(list, key, false, 0);
                else if (s == "UiTool_ReferenceGeometry" || s == "UiTool_SnappingGeometry")
                    F::CreateObjListParameter(list, key, 0);
                else if (s == "UiTool_UsedReferenceGemetryParameters")
                    F::CreateDoubleListParameter(list, key, 0, 10);
                else if (s == "UiTool_MovementIncrement")
                    F::CreateDoubleParameter(list, key, 0.0, 0);
                else
                    F::CreateIntParameter(list, key, 0, 0);
            }
            KAM_ParameterListUI_ptr ui =
                KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), root));
            TreeGuard uiGuard(ui);
            KAM_UiToolParameterAccess view(KAM_ParameterList_ptr(ui->FindChild(KAM_String("L"), false)));
            EXPECT_EQ(view.IsValid(), odd.empty());
            // The bare and object-list children are found by their own lookups whatever came before.
            if (odd != "ItemId") EXPECT_TRUE(view.GetItemUI());
            EXPECT_EQ(static_cast<bool>(view.GetSnappingGeometry()), odd != "UiTool_SnappingGeometry");
        }
    }
}

TEST(ToolParameterAccess, ToolFlag2DeselectsOnlyWhenClearingASelectedTool) {
    struct Case {
        const char* name;
        bool bitBefore;
        bool selectedBefore;
        bool on;
        bool bitAfter;
        bool selectedAfter;
        Events events;
    };
    const Case cases[] = {
        {"clear on a selected tool", true, true, false, false, false, {"attr:ItemId"}},
        {"set on a tool without the bit", false, true, true, true, true, {}},
        {"clear on an unselected tool", true, false, false, false, false, {}},
        {"already clear", false, true, false, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirroredTool t(PointTool);
        KAM_UiToolParameterAccess view(t.UiTool());
        ASSERT_TRUE(view.IsValid());
        view.GetAttributes()->SetIntValue(c.bitBefore ? 0x402 : 0x400, false);
        view.GetItemUI()->GetAttributes().m_selected = c.selectedBefore;
        view.GetSelectionFlag()->SetBoolValue(c.selectedBefore, false);
        Probe_ptr probe = ProbeSubscriber::Make();
        probe->WatchTree(*t.UiTool());
        view.SetToolFlag2(c.on);
        EXPECT_EQ(view.GetAttributes()->GetIntValue(), c.bitAfter ? 0x402 : 0x400);
        EXPECT_EQ(view.GetItemUI()->GetAttributes().m_selected, c.selectedAfter);
        EXPECT_EQ(view.GetSelectionFlag()->GetBoolValue(), c.selectedAfter);
        EXPECT_EQ(probe->Take(), c.events);
    }
}

TEST(ToolParameterAccess, ReferenceGeometryAndItsUsedParameters) {
    MirroredTool t(PointTool);
    KAM_UiToolParameterAccess view(t.UiTool());
    ASSERT_TRUE(view.IsValid());
    KAM_FeatureList features;
    for (unsigned char n = 1; n <= 2; ++n) {
        KAM_FeatureObj_ptr feature = KAM_FeatureObj_ptr::Adopt(new KAM_GeoFeatureObj());
        KAM_IdPair ids;
        reinterpret_cast<unsigned char*>(&ids.m_uuid)[0] = n;  // distinct features have distinct ids
        feature->SetIds(ids);
        features.Append(feature);
    }
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*t.UiTool());

    view.SetReferenceGeometry(features);
    EXPECT_TRUE(IsEqual(view.GetReferenceGeometry()->GetFeatures(), features));
    EXPECT_EQ(view.GetAttributes()->GetIntValue(), KAM_UiToolParameterAccess::kReferenceGeometryChanged);
    EXPECT_TRUE(probe->Take().empty());
    // The same features again on a list that is no longer marked leave the attributes alone.
    t.UiTool()->ResetModifiedFlags();
    view.GetAttributes()->SetIntValue(0, false);
    view.SetReferenceGeometry(features);
    EXPECT_EQ(view.GetAttributes()->GetIntValue(), 0);

    KAM_Array<double> values;
    values.Append(0.25);
    values.Append(0.75);
    view.SetUsedReferenceGeometry(1, values);
    EXPECT_EQ(probe->Take(), (Events{"ui:PUiTool_UsedReferenceGeometry"}));
    EXPECT_EQ(view.GetUsedReferenceGeometry()->GetIntValue(), 1);
    EXPECT_EQ(view.GetUsedReferenceParameters()->GetDoubleListValue(), values);
    view.SetUsedReferenceGeometry(-1, values);
    EXPECT_EQ(view.GetUsedReferenceParameters()->GetListCount(), 0);
    EXPECT_EQ(probe->Take(), (Events{"ui:PUiTool_UsedReferenceGeometry"}));
}

TEST(ToolParameterAccess, PointToolLabelsStateAndEvents) {
    MirroredTool t(PointTool);
    KAM_UiPointToolParameterAccess view(t.UiTool());
    ASSERT_TRUE(view.IsValid());
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*t.UiTool());

    view.SetText(L"P1");
    EXPECT_TRUE(view.GetText() == L"P1");
    EXPECT_TRUE(view.GetTextParameter()->GetWStringValue() == L"P1");
    EXPECT_EQ(probe->Take(), (Events{"attr:ItemId"}));
    view.SetLabel(L"P1");
    EXPECT_TRUE(probe->Take().empty()) << "an unchanged label publishes nothing";

    EXPECT_EQ(view.GetToolState(), 0);
    view.GetUiTool()->GetItemUI()->GetAttributes().m_toolState = true;
    EXPECT_EQ(view.GetToolState(), 1);

    view.GetUiTool()->GetEvent()->SetIntValue(17, false);
    EXPECT_EQ(view.TakeEvent(), 17);
    EXPECT_EQ(view.TakeEvent(), 0);
    EXPECT_TRUE(probe->Take().empty());
}

TEST(ToolParameterAccess, VectorToolLengthAndTip) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    KAM_ParameterList_ptr list = VectorTool(root);
    KAM_VectorToolParameterAccess view(list);
    ASSERT_TRUE(view.IsValid());
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*list);

    view.GetOrigin()->SetPointValue(KAM_Point3d(1, 1, 1), false);
    view.GetDirection()->SetVectorValue(KAM_Point3d(0, 0, 2), false);
    view.SetLength(5.0);
    KAM_Point3d direction;
    view.GetDirection()->GetPointValue(direction);
    EXPECT_TRUE(direction == KAM_Point3d(0, 0, 5));
    EXPECT_EQ(probe->Take(), (Events{"VVectorTool_Direction"}));
    EXPECT_EQ(view.GetLength(), 5.0);
    EXPECT_TRUE(view.GetTipPosition() == KAM_Point3d(1, 1, 6));
    view.SetTipPosition(KAM_Point3d(4, 5, 1));
    view.GetDirection()->GetPointValue(direction);
    EXPECT_TRUE(direction == KAM_Point3d(3, 4, 0));
    EXPECT_TRUE(probe->Take().empty()) << "moving the tip publishes nothing";

    // A zero direction stays zero; a value that is no 3 doubles counts as the origin.
    view.GetDirection()->SetVectorValue(KAM_Point3d(0, 0, 0), false);
    view.SetLength(3.0);
    EXPECT_EQ(view.GetLength(), 0.0);
    KAM_Array<double> two;
    two.Append(1.0);
    two.Append(2.0);
    view.GetOrigin()->SetDoubleListValue(two, false);
    view.GetDirection()->SetVectorValue(KAM_Point3d(1, 2, 3), false);
    EXPECT_TRUE(view.GetTipPosition() == KAM_Point3d(1, 2, 3));

    // Against the arithmetic of the test: the tip round-trips, the length is met and the direction
    // keeps its sense.
    std::mt19937 random(48);
    std::uniform_real_distribution<double> coordinate(-100.0, 100.0);
    std::uniform_real_distribution<double> length(1e-6, 1e3);
    view.GetOrigin()->SetPointValue(KAM_Point3d(0, 0, 0), false);
    for (int i = 0; i < 500; ++i) {
        const KAM_Point3d origin(coordinate(random), coordinate(random), coordinate(random));
        const KAM_Point3d tip(coordinate(random), coordinate(random), coordinate(random));
        view.GetOrigin()->SetPointValue(origin, false);
        view.SetTipPosition(tip);
        const KAM_Point3d back = view.GetTipPosition();
        ASSERT_NEAR(Distance3d(back, tip), 0.0, 1e-11) << i;
        const double l = length(random);
        const KAM_Point3d before = tip - origin;
        view.SetLength(l);
        KAM_Point3d after;
        view.GetDirection()->GetPointValue(after);
        ASSERT_NEAR(std::sqrt(after.SquaredLength()), l, 1e-12 * l) << i;
        const double cosine = (before.x * after.x + before.y * after.y + before.z * after.z) /
                              (std::sqrt(before.SquaredLength()) * std::sqrt(after.SquaredLength()));
        ASSERT_NEAR(cosine, 1.0, 1e-12) << i;
    }
}

TEST(ToolParameterAccess, UiVectorAndPlaneViews) {
    MirroredTool t(VectorTool);
    KAM_UiVectorToolParameterAccess view(t.UiTool());
    ASSERT_TRUE(view.IsValid());
    EXPECT_TRUE(view.GetUiTool()->IsValid());
    EXPECT_STREQ(KeyOf(view.GetAngleMinValue()), "VVectorTool_MovementAngleMinValue");

    // A rotation plane never set is the world XY plane; a set one comes back.
    const KAM_Plane world = view.GetRotationPlane();
    EXPECT_TRUE(world == KAM_Plane());
    KAM_Plane tilted;
    tilted.origin = KAM_Point3d(1, 2, 3);
    tilted.yAxis = KAM_Point3d(0, 0, 1);
    tilted.zAxis = KAM_Point3d(0, -1, 0);
    view.GetRotationPlaneParameter()->SetPlaneValue(tilted, false);
    EXPECT_TRUE(view.GetRotationPlane() == tilted);

    const int before = view.GetAttributes()->GetIntValue();
    view.SetToolFlag8(true);
    EXPECT_EQ(view.GetAttributes()->GetIntValue(), before | 8);
    view.SetToolFlag8(true);
    EXPECT_EQ(view.GetAttributes()->GetIntValue(), before | 8);
    view.SetToolFlag8(false);
    EXPECT_EQ(view.GetAttributes()->GetIntValue(), before & ~8);

    EXPECT_TRUE(view.GetText() == L"");
    view.GetTextParameter()->SetWStringValue(L"dir", false);
    EXPECT_TRUE(view.GetText() == L"dir");
    view.GetUiTool()->GetEvent()->SetIntValue(3, false);
    EXPECT_EQ(view.TakeEvent(), 3);
    EXPECT_EQ(view.TakeEvent(), 0);

    MirroredTool p(PlaneTool);
    KAM_UiPlaneToolParameterAccess plane(p.UiTool());
    EXPECT_TRUE(plane.IsValid());
    EXPECT_STREQ(KeyOf(plane.GetPlane()), "QPlaneToolPlane");
    EXPECT_EQ(plane.GetAttributes()->GetIntValue(), 0xF00F);
    EXPECT_TRUE(KAM_PlaneToolParameterAccess(p.model).IsValid());
    EXPECT_FALSE(KAM_UiPlaneToolParameterAccess(p.model).GetUiTool()->IsValid());
}

TEST(ToolParameterAccess, DispatchOfAnElementRecordsItBeforeTheArraysEvent) {
    PointTools tools({2, 5, 9});
    const KAM_PointToolParameterAccess_ptr view = MakePointToolParameterAccess(tools.array, 1);
    ASSERT_TRUE(view);
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*tools.array);
    std::vector<int> seen;
    probe->onChange = [&](KAM_ParameterBase& p) {
        if (&p != tools.array.Get()) return;
        for (int id : tools.array->GetModifiedElements()) seen.push_back(id);
    };
    view->GetToolPosition()->SetPointValue(KAM_Point3d(1, 2, 3), false);
    view->DispatchModified();
    EXPECT_EQ(seen, (std::vector<int>{5}));

    // A view over a list outside any array dispatches the list alone.
    MirroredTool t(PointTool);
    KAM_PointToolParameterAccess single(t.model);
    Probe_ptr listProbe = ProbeSubscriber::Make();
    listProbe->Watch(*t.model);
    single.GetToolPosition()->SetPointValue(KAM_Point3d(0, 0, 1), false);
    single.DispatchModified();
    EXPECT_EQ(listProbe->Take(), (Events{"P"}));
}

TEST(ToolParameterAccess, SetSelectedPublishesOnlyAChange) {
    struct Case {
        const char* name;
        bool before;
        bool flag;
        Events events;
    };
    const Case cases[] = {
        {"select", false, true, {"attr:ItemId"}},
        {"deselect", true, false, {"attr:ItemId"}},
        {"already selected", true, true, {}},
        {"already clear", false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MirroredTool t(PointTool);
        KAM_UiToolParameterAccess view(t.UiTool());
        ASSERT_TRUE(view.IsValid());
        view.GetItemUI()->GetAttributes().m_selected = c.before;
        view.GetSelectionFlag()->SetBoolValue(c.before, false);
        Probe_ptr probe = ProbeSubscriber::Make();
        probe->WatchTree(*t.UiTool());
        view.SetSelected(c.flag);
        EXPECT_EQ(view.IsSelected(), c.flag);
        EXPECT_EQ(view.GetSelectionFlag()->GetBoolValue(), c.flag);
        EXPECT_EQ(probe->Take(), c.events) << "the selection flag itself is written silently";
    }
    // Without the item nothing is selected.
    EXPECT_FALSE(KAM_UiToolParameterAccess(KAM_ParameterList_ptr()).IsSelected());
}

TEST(ToolParameterAccess, ToolsOfAnArrayByIdSelectionAndPendingEvent) {
    PointTools tools({7, 3, 12, 5});
    ASSERT_EQ(tools.ui->GetElementCount(), 4);
    // By element id, whatever the order; an unknown id or no array gives nothing.
    for (int id : {7, 3, 12, 5}) {
        const KAM_UiPointToolParameterAccess_ptr view = GetPointToolAccessById(tools.ui, id);
        ASSERT_TRUE(view) << id;
        EXPECT_EQ(view->GetList()->GetElementId(), id);
    }
    EXPECT_FALSE(GetPointToolAccessById(tools.ui, 4));
    EXPECT_FALSE(GetPointToolAccessById(KAM_ParameterArrayUI_ptr(), 7));
    EXPECT_EQ(GetSelectedToolIds(tools.ui).GetCount(), 0);
    EXPECT_EQ(GetToolEventIds(tools.ui).GetCount(), 0);
    EXPECT_EQ(GetSelectedToolIds(KAM_ParameterArrayUI_ptr()).GetCount(), 0);

    // Selected: 12 and 7, listed in element order; events on 5 and 3, in element order.
    GetPointToolAccessById(tools.ui, 12)->GetUiTool()->SetSelected(true);
    GetPointToolAccessById(tools.ui, 7)->GetUiTool()->SetSelected(true);
    GetPointToolAccessById(tools.ui, 5)->GetUiTool()->GetEvent()->SetIntValue(0x20000000, false);
    GetPointToolAccessById(tools.ui, 3)->GetUiTool()->GetEvent()->SetIntValue(0x10000000, false);
    const KAM_Array<int> selected = GetSelectedToolIds(tools.ui);
    ASSERT_EQ(selected.GetCount(), 2);
    EXPECT_EQ(selected[0], 7);
    EXPECT_EQ(selected[1], 12);
    const KAM_Array<int> events = GetToolEventIds(tools.ui);
    ASSERT_EQ(events.GetCount(), 2);
    EXPECT_EQ(events[0], 3);
    EXPECT_EQ(events[1], 5);
    // Taking an event ends its pending state.
    EXPECT_EQ(GetPointToolAccessById(tools.ui, 3)->TakeEvent(), 0x10000000);
    const KAM_Array<int> left = GetToolEventIds(tools.ui);
    ASSERT_EQ(left.GetCount(), 1);
    EXPECT_EQ(left[0], 5);
}
