// The factory: compound keys and their order, initial values and flags, locked and duplicate fathers.
#include <gtest/gtest.h>

#include "framework/parameters/par_factory.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;

namespace {

using F = KAM_ParFactory;

std::vector<std::string> Keys(const KAM_ParameterList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.GetChild(i)->GetKey().c_str());
    return out;
}

}  // namespace

TEST(ParFactory, ToolListKeysAndOrder) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    KAM_ParameterList_ptr tool = F::CreatePointToolParameter(root, "P", 0);
    EXPECT_EQ(
        Keys(*tool),
        (std::vector<std::string>{
            "ItemId", "ItemSelectionFlag", "PUiTool_Event", "PUiTool_Attributes", "PUiTool_ReferenceGeometry",
            "PUiTool_UsedReferenceGeometry", "PUiTool_UsedReferenceGemetryParameters", "PUiTool_SnappingGeometry",
            "PUiTool_MovementIncrement", "PToolPosition", "PAttributes", "PToolTextId", "PToolReferenceDirection"}));
    EXPECT_TRUE(tool->IsLocked());
    EXPECT_EQ(tool->GetPersistFlag(), 0);
    EXPECT_EQ(Value(*tool, "PToolPosition")->GetPersistFlag(), 1) << "the position persists whatever was asked";
    KAM_ValueParameter_ptr used = Value(*tool, "PUiTool_UsedReferenceGeometry");
    EXPECT_EQ(used->GetPersistFlag(), 1);
    EXPECT_EQ(used->GetIntValue(), 0);
    EXPECT_EQ(Value(*tool, "PAttributes")->GetIntValue(), 1024);
    EXPECT_EQ(tool->FindChild("PUiTool_ReferenceGeometry", false)->GetTypeCode(), ParTypeObjectList);

    KAM_ParameterList_ptr vector = F::CreateVectorToolParameter(root, "V", 1);
    EXPECT_EQ(vector->GetCount(), 9 + 8);
    EXPECT_EQ(Value(*vector, "VVectorTool_Attributes")->GetIntValue(), 0x7000);
    EXPECT_DOUBLE_EQ(Value(*vector, "VVectorTool_MovementAngleMinValue")->GetDoubleValue(), -3.141592653589793);
    KAM_ParameterList_ptr plane = F::CreatePlaneToolParameter(root, "Q");
    EXPECT_EQ(Value(*plane, "QPlaneToolAttributes")->GetIntValue(), 0xF00F);

    // A locked list takes nothing more: the new parameter is returned, unattached.
    KAM_ParameterBase_ptr late = F::CreateIntParameter(tool, "late", 1, 1);
    ASSERT_TRUE(late);
    EXPECT_FALSE(tool->FindChild("late", false));

    KAM_ParameterArray_ptr array = F::CreatePointToolArrayParameter(root, "A");
    EXPECT_EQ(array->GetKey(), KAM_String("A"));
    ASSERT_TRUE(array->GetTemplate());
    EXPECT_EQ(array->GetTemplate()->GetKey(), KAM_String("APosToolParList"));
    KAM_ParameterArray_ptr vectors = F::CreateVectorToolArrayParameter(root, "B");
    EXPECT_EQ(vectors->GetTemplate()->GetKey(), KAM_String("BVectorToolParameterList"));
    KAM_ParameterBase_ptr element = array->GetOrAddElement(6, -1, false);
    EXPECT_EQ(element->GetElementId(), 6);
    EXPECT_EQ(Value(*element->AsList(), "ItemId")->GetIntValue(), 6) << "the ItemId and the element id agree";
}

TEST(ParFactory, CompoundLists) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    KAM_ParameterList_ptr items = F::CreateItemListParameter(root, "I");
    EXPECT_EQ(Keys(*items), (std::vector<std::string>{"IItemList", "ISelItems", "IDelItems", "IItemRsc",
                                                      "IItemDblClick", "IItemAttr", "IAttrModifiedFlag"}));
    EXPECT_TRUE(items->IsLocked());

    KAM_Array<int> columns;
    for (int t : {1, 3, 7}) columns.Append(t);
    KAM_ParameterList_ptr custom = F::CreateCustomListParameter(root, "C", columns);
    EXPECT_EQ(Keys(*custom), (std::vector<std::string>{"CColumnIds", "CColumnTypes", "CColumnExtIds", "CColumnSelId",
                                                       "CColumnIds0", "CColumnIds1"}));
    EXPECT_EQ(Value(*custom, "CColumnIds0")->GetTypeCode(), ParTypeIntListValue);
    EXPECT_EQ(Value(*custom, "CColumnIds1")->GetTypeCode(), ParTypeDoubleListValue);
    EXPECT_EQ(Value(*custom, "CColumnTypes")->GetIntListValue(), columns);
    EXPECT_FALSE(custom->IsLocked());

    KAM_ParameterList_ptr bar = F::CreateColorBarParameter(root, "Bar");
    EXPECT_EQ(Keys(*bar), (std::vector<std::string>{"BarValuesId", "BarlabelsIds"}));
}

TEST(ParFactory, InitialValuesFlagWithoutEvents) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*root);
    F::CreateIntParameter(root, "zero", 0, 1);
    EXPECT_FALSE(root->IsModified());
    KAM_ParameterBase_ptr three = F::CreateIntParameter(root, "three", 3, 1);
    EXPECT_TRUE(three->IsModified() && root->IsModified());
    EXPECT_TRUE(probe->Take().empty());
    root->DispatchModified();
    EXPECT_EQ(probe->Take(), (std::vector<std::string>{"root"}));

    // A duplicate key: the second is returned, FindParameter finds the first.
    KAM_ParameterBase_ptr second = F::CreateIntParameter(root, "three", 4, 1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(root->FindChild("three", false) == three.Get());
    EXPECT_TRUE(second->GetFather() == root) << "created with the father all the same";
    second->Invalidate();

    // Codes no value class holds make nothing; an empty father makes a root.
    for (int code : {0, 14, 15, 16, 17, 18, 19, 25})
        EXPECT_TRUE(F::CreateValueParameter(root, "x", code, 1, 10).IsEmpty()) << code;
    KAM_ParameterBase_ptr loose = F::CreateDoubleParameter(KAM_ParameterList_ptr(), "loose", 1.0, 1);
    EXPECT_TRUE(loose->GetFather().IsEmpty());
    EXPECT_EQ(F::CreateStringListParameter(root, "names")->GetPersistFlag(), 0);
    EXPECT_EQ(F::CreatePlaneListParameter(root, "planes")->GetPersistFlag(), 1);
    EXPECT_TRUE(F::Instance() == F::Instance());

    // UI-only parameters go into a UI list unless it is locked.
    KAM_ParameterListUI_ptr ui = F::CreateParameterListUI(KAM_ParameterListUI_ptr(), "ui");
    TreeGuard uiGuard(ui);
    F::CreateDoubleParameterUI(ui, "d", 2.0);
    F::CreatePointParameterUI(ui, "p");
    KAM_ParameterListUI_ptr bar = F::CreateColorBarParameterUI(ui, "Bar");
    EXPECT_EQ(Keys(*ui), (std::vector<std::string>{"d", "p", "Bar"}));
    EXPECT_EQ(Keys(*bar), (std::vector<std::string>{"BarValuesId", "BarlabelsIds"}));
    ui->SetLocked(true);
    F::CreateIntParameterUI(ui, "late", 1);
    EXPECT_EQ(ui->GetCount(), 3);
}
