// KAM_ParFactory: the typed creators and the compound-list builders with their fixed child keys.
#include "framework/parameters/par_factory.h"

#include "framework/parameters/parameter_values.h"

#include <numbers>

namespace {

// Adds the new parameter to the father when it exists and is unlocked (a duplicate key is refused
// by AddParameter); the parameter is kept by the caller either way.
template <class Father>
void Attach(const Father& father, const KAM_ParameterBase_ptr& parameter) {
    if (father && !father->IsLocked()) (void)father->AddParameter(parameter);
}

KAM_ValueParameter* NewValue(const KAM_ParameterList_ptr& father, const KAM_String& key, int typeCode, int persist,
                             int capacity, KAM_ParameterBase_ptr& out) {
    KAM_ValueParameter* p = new KAM_ValueParameter(typeCode, KAM_EventSubscriber_ptr(father), key, persist, capacity);
    out = KAM_ParameterBase_ptr::Adopt(p);
    Attach(father, out);
    return p;
}

KAM_ValueParameterUI* NewValueUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key, int typeCode,
                                 KAM_ParameterBase_ptr& out) {
    KAM_ValueParameterUI* p = new KAM_ValueParameterUI(KAM_EventSubscriber_ptr(father), typeCode, key);
    out = KAM_ParameterBase_ptr::Adopt(p);
    Attach(father, out);
    return p;
}

}  // namespace

KAM_ParFactory_ptr KAM_ParFactory::Instance() {
    // Never destroyed: the one instance of the process.
    static KAM_ParFactory* instance = new KAM_ParFactory;
    return KAM_ParFactory_ptr(instance);
}

// Lists and arrays

KAM_ParameterList_ptr KAM_ParFactory::CreateParameterList(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                          int persist) {
    KAM_ParameterList_ptr list =
        KAM_ParameterList_ptr::Adopt(new KAM_ParameterList(KAM_EventSubscriber_ptr(father), key, persist));
    Attach(father, KAM_ParameterBase_ptr(list));
    return list;
}

KAM_ParameterList_ptr KAM_ParFactory::CreateRootParameterList(const KAM_String& key, int persist) {
    return CreateParameterList(KAM_ParameterList_ptr(), key, persist);
}

KAM_ParameterListUI_ptr KAM_ParFactory::CreateParameterListUI(const KAM_ParameterListUI_ptr& father,
                                                              const KAM_String& key) {
    KAM_ParameterListUI_ptr list =
        KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(father), key));
    Attach(father, KAM_ParameterBase_ptr(list));
    return list;
}

KAM_ParameterArray_ptr KAM_ParFactory::CreateParameterArray(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                            const KAM_ParameterBase_ptr& templateList) {
    constexpr int kArrayCapacity = 10;
    KAM_ParameterArray_ptr array = KAM_ParameterArray_ptr::Adopt(
        new KAM_ParameterArray(KAM_EventSubscriber_ptr(father), key, templateList, kArrayCapacity));
    Attach(father, KAM_ParameterBase_ptr(array));
    return array;
}

// Value parameters

KAM_ParameterBase_ptr KAM_ParFactory::CreateValueParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                           int typeCode, int persist, int capacity) {
    KAM_ParameterBase_ptr out;
    if (!KAM_ValueParameter::IsValueType(typeCode)) return out;
    NewValue(father, key, typeCode, persist, capacity, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateIntParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                         int value, int persist) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeIntValue, persist, 10, out)->SetIntValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateLongParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                          int value) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeLongValue, 1, 10, out)->SetLongValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateBoolParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                          bool value, int persist) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeBoolValue, persist, 10, out)->SetBoolValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateDoubleParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                            double value, int persist) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeDoubleValue, persist, 10, out)->SetDoubleValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateAngleParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                           double value) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeAngleValue, 1, 10, out)->SetDoubleValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateStringParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                            const char* text) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeStringValue, 1, 10, out)->SetStringValue(text, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateWStringParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                             const wchar_t* text, int persist) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypewStringValue, persist, 10, out)->SetWStringValue(text, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateBoolListParameter(const KAM_ParameterList_ptr& father,
                                                              const KAM_String& key) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeBoolListValue, 0, 10, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateIntListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                             int persist, int capacity) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeIntListValue, persist, capacity, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateDoubleListParameter(const KAM_ParameterList_ptr& father,
                                                                const KAM_String& key, int persist, int capacity) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeDoubleListValue, persist, capacity, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreatePointParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                           int persist) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypePoint, persist, 10, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreatePointListParameter(const KAM_ParameterList_ptr& father,
                                                               const KAM_String& key) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypePointList, 0, 10, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreatePlaneParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                           int persist) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypePlane, persist, 10, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreatePlaneListParameter(const KAM_ParameterList_ptr& father,
                                                               const KAM_String& key) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypePlaneList, 1, 10, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateVectorParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                            int persist) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeVector, persist, 10, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateVectorListParameter(const KAM_ParameterList_ptr& father,
                                                                const KAM_String& key) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeVectorList, 0, 10, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateStringListParameter(const KAM_ParameterList_ptr& father,
                                                                const KAM_String& key) {
    constexpr int kStringListCapacity = 200;
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeStringListValue, 0, kStringListCapacity, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateWStringListParameter(const KAM_ParameterList_ptr& father,
                                                                 const KAM_String& key, int persist, int capacity) {
    KAM_ParameterBase_ptr out;
    NewValue(father, key, ParTypeWstringListValue, persist, capacity, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateObjListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                             int persist) {
    KAM_ParameterBase_ptr out =
        KAM_ParameterBase_ptr::Adopt(new KAM_ObjListParameter(KAM_EventSubscriber_ptr(father), key, persist));
    Attach(father, out);
    return out;
}

// From a parameter table

KAM_ParameterBase_ptr KAM_ParFactory::CreateParameter(const KAM_ParameterList_ptr& father, const KAM_ParameterRow& row,
                                                      const KAM_String& key) {
    const KAM_Point3d xyz(row.value, row.y, row.z);
    switch (row.type) {
        case ParTypeIntValue: return CreateIntParameter(father, key, row.IntValue(), row.persist);
        case ParTypeLongValue: return CreateLongParameter(father, key, row.IntValue());
        case ParTypeBoolValue: return CreateBoolParameter(father, key, row.BoolValue(), row.persist);
        case ParTypeDoubleValue: return CreateDoubleParameter(father, key, row.value, row.persist);
        case ParTypeAngleValue: {
            KAM_ParameterBase_ptr out;
            NewValue(father, key, ParTypeAngleValue, row.persist, 10, out)->SetDoubleValue(row.value, false);
            return out;
        }
        case ParTypePoint: {
            KAM_ParameterBase_ptr out = CreatePointParameter(father, key, row.persist);
            if (row.valued) KAM_KindCast<KAM_ValueParameter>(out)->SetPointValue(xyz, false);
            return out;
        }
        case ParTypeVector: {
            KAM_ParameterBase_ptr out = CreateVectorParameter(father, key, row.persist);
            if (row.valued) KAM_KindCast<KAM_ValueParameter>(out)->SetVectorValue(xyz, false);
            return out;
        }
        case ParTypePlane: return CreatePlaneParameter(father, key, row.persist);
        case ParTypeObjectList: return CreateObjListParameter(father, key, row.persist);
        case ParTypeBoolListValue: return CreateBoolListParameter(father, key);
        case ParTypeIntListValue: return CreateIntListParameter(father, key, row.persist, row.capacity);
        case ParTypeDoubleListValue: return CreateDoubleListParameter(father, key, row.persist, row.capacity);
        case ParTypePointList: return CreatePointListParameter(father, key);
        case ParTypeVectorList: return CreateVectorListParameter(father, key);
        case ParTypePlaneList: return CreatePlaneListParameter(father, key);
        case ParTypeStringListValue: return CreateStringListParameter(father, key);
        case ParTypeWstringListValue: return CreateWStringListParameter(father, key, row.persist, row.capacity);
        case kRowPointTool: return KAM_ParameterBase_ptr(CreatePointToolParameter(father, key, row.persist));
        case kRowVectorTool: return KAM_ParameterBase_ptr(CreateVectorToolParameter(father, key, row.persist));
        case kRowPointToolArray: return KAM_ParameterBase_ptr(CreatePointToolArrayParameter(father, key));
        case kRowVectorToolArray: return KAM_ParameterBase_ptr(CreateVectorToolArrayParameter(father, key));
        case kRowPlaneTool: return KAM_ParameterBase_ptr(CreatePlaneToolParameter(father, key));
        default: return CreateValueParameter(father, key, row.type, row.persist, row.capacity);
    }
}

void KAM_ParFactory::CreateParameters(const KAM_ParameterList_ptr& father, KAM_ParameterTable rows) {
    // Unattached compound lists would keep themselves alive through their children.
    if (!father || father->IsLocked()) return;
    for (const KAM_ParameterRow& row : rows)
        for (int i = 0; i < RowKeyCount(row); ++i) (void)CreateParameter(father, row, RowKey(row, i));
}

void KAM_ParFactory::CreateParametersUI(const KAM_ParameterListUI_ptr& father, KAM_ParameterTable rows) {
    for (const KAM_ParameterRow& row : rows)
        for (int i = 0; i < RowKeyCount(row); ++i) {
            const KAM_String key = RowKey(row, i);
            switch (row.type) {
                case ParTypeIntValue: (void)CreateIntParameterUI(father, key, row.IntValue()); break;
                case ParTypeBoolValue: (void)CreateBoolParameterUI(father, key, row.BoolValue()); break;
                case ParTypeDoubleValue: (void)CreateDoubleParameterUI(father, key, row.value); break;
                case ParTypeAngleValue:
                    KAM_KindCast<KAM_ValueParameter>(CreateValueParameterUI(father, key, ParTypeAngleValue))
                        ->SetDoubleValue(row.value, false);
                    break;
                default: break;
            }
        }
}

// UI-only parameters

KAM_ParameterBase_ptr KAM_ParFactory::CreateValueParameterUI(const KAM_ParameterListUI_ptr& father,
                                                             const KAM_String& key, int typeCode) {
    KAM_ParameterBase_ptr out;
    if (!KAM_ValueParameter::IsValueType(typeCode)) return out;
    NewValueUI(father, key, typeCode, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateIntParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                           int value) {
    KAM_ParameterBase_ptr out;
    NewValueUI(father, key, ParTypeIntValue, out)->SetIntValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateBoolParameterUI(const KAM_ParameterListUI_ptr& father,
                                                            const KAM_String& key, bool value) {
    KAM_ParameterBase_ptr out;
    NewValueUI(father, key, ParTypeBoolValue, out)->SetBoolValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateDoubleParameterUI(const KAM_ParameterListUI_ptr& father,
                                                              const KAM_String& key, double value) {
    KAM_ParameterBase_ptr out;
    NewValueUI(father, key, ParTypeDoubleValue, out)->SetDoubleValue(value, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateIntParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                           int value, const KAM_ParameterRange& range) {
    KAM_ParameterBase_ptr out;
    KAM_ValueParameterUI* p = NewValueUI(father, key, ParTypeIntValue, out);
    p->SetIntValue(value, false);
    p->SetRealRange(range.minimum, range.maximum, range.step);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateDoubleParameterUI(const KAM_ParameterListUI_ptr& father,
                                                              const KAM_String& key, double value,
                                                              const KAM_ParameterRange& range) {
    KAM_ParameterBase_ptr out;
    KAM_ValueParameterUI* p = NewValueUI(father, key, ParTypeDoubleValue, out);
    p->SetDoubleValue(value, false);
    p->SetRealRange(range.minimum, range.maximum, range.step);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateWStringParameterUI(const KAM_ParameterListUI_ptr& father,
                                                               const KAM_String& key, const wchar_t* text) {
    KAM_ParameterBase_ptr out;
    NewValueUI(father, key, ParTypewStringValue, out)->SetWStringValue(text, false);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateDoubleListParameterUI(const KAM_ParameterListUI_ptr& father,
                                                                  const KAM_String& key) {
    KAM_ParameterBase_ptr out;
    NewValueUI(father, key, ParTypeDoubleListValue, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreatePointParameterUI(const KAM_ParameterListUI_ptr& father,
                                                             const KAM_String& key) {
    KAM_ParameterBase_ptr out;
    NewValueUI(father, key, ParTypePoint, out);
    return out;
}

KAM_ParameterBase_ptr KAM_ParFactory::CreateWStringListParameterUI(const KAM_ParameterListUI_ptr& father,
                                                                   const KAM_String& key) {
    KAM_ParameterBase_ptr out;
    NewValueUI(father, key, ParTypeWstringListValue, out);
    return out;
}

// Compound lists

KAM_ParameterList_ptr KAM_ParFactory::CreateItemListParameter(const KAM_ParameterList_ptr& father,
                                                              const KAM_String& key) {
    KAM_ParameterList_ptr list = CreateParameterList(father, key, 1);
    CreateWStringListParameter(list, key + "ItemList", 1, 10);
    CreateIntListParameter(list, key + "SelItems", 1, 10);
    CreateIntListParameter(list, key + "DelItems", 1, 10);
    CreateIntListParameter(list, key + "ItemRsc", 1, 10);
    CreateBoolParameter(list, key + "ItemDblClick", true, 1);
    CreateIntListParameter(list, key + "ItemAttr", 1, 10);
    CreateBoolParameter(list, key + "AttrModifiedFlag", false, 1);
    list->SetLocked(true);
    return list;
}

KAM_ParameterList_ptr KAM_ParFactory::CreateColorBarParameter(const KAM_ParameterList_ptr& father,
                                                              const KAM_String& key) {
    KAM_ParameterList_ptr list = CreateParameterList(father, key, 0);
    CreateDoubleListParameter(list, key + "ValuesId", 0, 10);
    CreateWStringListParameter(list, key + "labelsIds", 0, 10);
    return list;
}

KAM_ParameterListUI_ptr KAM_ParFactory::CreateColorBarParameterUI(const KAM_ParameterListUI_ptr& father,
                                                                  const KAM_String& key) {
    KAM_ParameterListUI_ptr list = CreateParameterListUI(father, key);
    CreateDoubleListParameterUI(list, key + "ValuesId");
    CreateWStringListParameterUI(list, key + "labelsIds");
    return list;
}

KAM_ParameterList_ptr KAM_ParFactory::CreateCustomListParameter(const KAM_ParameterList_ptr& father,
                                                                const KAM_String& key,
                                                                const KAM_Array<int>& columnTypes) {
    constexpr int kColumnCapacity = 200;
    KAM_ParameterList_ptr list = CreateParameterList(father, key, 0);
    CreateIntListParameter(list, key + "ColumnIds", 0, 10);
    KAM_ValueParameter_ptr types(CreateIntListParameter(list, key + "ColumnTypes", 0, 10));
    types->SetIntListValue(columnTypes, true);
    CreateIntListParameter(list, key + "ColumnExtIds", 0, 10);
    CreateIntListParameter(list, key + "ColumnSelId", 0, 10);
    for (int i = 0; i < columnTypes.GetCount(); ++i) {
        const KAM_String columnKey = key + "ColumnIds" + KAM_String(i);
        switch (columnTypes[i]) {
            case ParTypeIntValue: CreateIntListParameter(list, columnKey, 0, kColumnCapacity); break;
            case ParTypeDoubleValue: CreateDoubleListParameter(list, columnKey, 0, kColumnCapacity); break;
            case ParTypeStringValue:
                CreateValueParameter(list, columnKey, ParTypeStringListValue, 0, kColumnCapacity);
                break;
            case ParTypewStringValue: CreateWStringListParameter(list, columnKey, 0, kColumnCapacity); break;
            default: break;
        }
    }
    return list;
}

void KAM_ParFactory::AddItemIdParameter(const KAM_ParameterList_ptr& toolList, int persist) {
    CreateIntParameter(toolList, "ItemId", 0, persist);
}

void KAM_ParFactory::AddUiToolParameters(const KAM_ParameterList_ptr& toolList, int persist) {
    const KAM_String key = toolList ? toolList->GetKey() : KAM_String("");
    CreateBoolParameter(toolList, "ItemSelectionFlag", false, persist);
    CreateIntParameter(toolList, key + "UiTool_Event", 0, persist);
    CreateIntParameter(toolList, key + "UiTool_Attributes", 0, persist);
    CreateObjListParameter(toolList, key + "UiTool_ReferenceGeometry", persist);
    CreateIntParameter(toolList, key + "UiTool_UsedReferenceGeometry", persist, 1);
    CreateDoubleListParameter(toolList, key + "UiTool_UsedReferenceGemetryParameters", persist, 10);
    CreateObjListParameter(toolList, key + "UiTool_SnappingGeometry", persist);
    CreateDoubleParameter(toolList, key + "UiTool_MovementIncrement", 0.0, persist);
}

KAM_ParameterList_ptr KAM_ParFactory::CreatePointToolParameter(const KAM_ParameterList_ptr& father,
                                                               const KAM_String& key, int persist) {
    constexpr int kPointToolAttributes = 1024;
    KAM_ParameterList_ptr list = CreateParameterList(father, key, persist);
    AddItemIdParameter(list, persist);
    AddUiToolParameters(list, persist);
    CreatePointParameter(list, key + "ToolPosition", 1);
    CreateIntParameter(list, key + "Attributes", kPointToolAttributes, persist);
    CreateWStringParameter(list, key + "ToolTextId", L"", persist);
    CreateVectorParameter(list, key + "ToolReferenceDirection", persist);
    list->SetLocked(true);
    return list;
}

KAM_ParameterList_ptr KAM_ParFactory::CreateVectorToolParameter(const KAM_ParameterList_ptr& father,
                                                                const KAM_String& key, int persist) {
    constexpr int kVectorToolAttributes = 0x7000;
    KAM_ParameterList_ptr list = CreateParameterList(father, key, persist);
    AddItemIdParameter(list, persist);
    AddUiToolParameters(list, persist);
    CreatePointParameter(list, key + "VectorTool_OriginPosition", persist);
    CreateVectorParameter(list, key + "VectorTool_Direction", persist);
    CreateIntParameter(list, key + "VectorTool_Attributes", kVectorToolAttributes, persist);
    CreatePlaneParameter(list, key + "VectorTool_RotationPlane", persist);
    CreateDoubleParameter(list, key + "VectorTool_MovementAngleIncrement", 0.0, persist);
    CreateDoubleParameter(list, key + "VectorTool_MovementAngleMinValue", -std::numbers::pi, persist);
    CreateDoubleParameter(list, key + "VectorTool_MovementAngleMaxValue", std::numbers::pi, persist);
    CreateWStringParameter(list, key + "VectorTool_Text", L"", persist);
    list->SetLocked(true);
    return list;
}

KAM_ParameterList_ptr KAM_ParFactory::CreatePlaneToolParameter(const KAM_ParameterList_ptr& father,
                                                               const KAM_String& key) {
    constexpr int kPlaneToolAttributes = 0xF00F;
    KAM_ParameterList_ptr list = CreateParameterList(father, key, 0);
    AddItemIdParameter(list, 0);
    AddUiToolParameters(list, 0);
    CreateIntParameter(list, key + "PlaneToolAttributes", kPlaneToolAttributes, 0);
    CreatePlaneParameter(list, key + "PlaneToolPlane", 0);
    CreateWStringParameter(list, key + "PlaneToolText", L"", 0);
    list->SetLocked(true);
    return list;
}

namespace {

// An array under the father whose template is a tool list built without a father; the array keeps a
// clone, and the list built here is invalidated and released.
template <class BuildTool>
KAM_ParameterArray_ptr CreateToolArray(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                       const KAM_String& templateKey, BuildTool build) {
    KAM_ParameterList_ptr tool = build(templateKey);
    KAM_ParameterArray_ptr array = KAM_ParFactory::CreateParameterArray(father, key, KAM_ParameterBase_ptr(tool));
    tool->Invalidate();
    return array;
}

}  // namespace

KAM_ParameterArray_ptr KAM_ParFactory::CreatePointToolArrayParameter(const KAM_ParameterList_ptr& father,
                                                                     const KAM_String& key) {
    return CreateToolArray(father, key, key + "PosToolParList",
                           [](const KAM_String& k) { return CreatePointToolParameter(KAM_ParameterList_ptr(), k, 0); });
}

KAM_ParameterArray_ptr KAM_ParFactory::CreateVectorToolArrayParameter(const KAM_ParameterList_ptr& father,
                                                                      const KAM_String& key) {
    return CreateToolArray(father, key, key + "VectorToolParameterList", [](const KAM_String& k) {
        return CreateVectorToolParameter(KAM_ParameterList_ptr(), k, 0);
    });
}
