// The tool parameter views: child resolution, the operations that combine several children, and the
// views over the elements of tool arrays.
#include "framework/parameters/tool_parameter_access.h"

#include <cstring>
#include <iterator>

#include "framework/parameters/parameter_access.h"
#include "framework/parameters/projection_base.h"

namespace {

KAM_Point3d PointOf(const KAM_ValueParameter_ptr& parameter) {
    KAM_Point3d point(0.0, 0.0, 0.0);
    if (parameter) parameter->GetPointValue(point);
    return point;
}

bool HasType(const KAM_ParameterBase* child, int typeCode) { return child && child->GetTypeCode() == typeCode; }

// Toggles the bit of an int value when it differs from on, without notification.
void SetBit(const KAM_ValueParameter_ptr& value, int bit, bool on) {
    if (!value) return;
    const int bits = value->GetIntValue();
    if (((bits & bit) != 0) == on) return;
    value->SetIntValue(bits ^ bit, false);
}

}  // namespace

// KAM_ParameterCompoundAccess

KAM_ParameterCompoundAccess::KAM_ParameterCompoundAccess(const KAM_ParameterList_ptr& list)
    : m_list(list), m_valid(static_cast<bool>(list)) {}

KAM_ParameterBase* KAM_ParameterCompoundAccess::FindDirectChild(const KAM_String& key) const {
    if (!m_list) return nullptr;
    for (int i = 0; i < m_list->GetCount(); ++i) {
        KAM_ParameterBase* child = m_list->GetChild(i).Get();
        if (child && std::strcmp(child->GetKey().c_str(), key.c_str()) == 0) return child;
    }
    return nullptr;
}

void KAM_ParameterCompoundAccess::ResolveChildren(const ChildEntry* entries, int count) {
    if (!m_valid) return;
    const KAM_String key = m_list->GetKey();
    for (int i = 0; i < count; ++i) {
        KAM_ParameterBase* child = FindDirectChild(key + entries[i].suffix);
        *entries[i].target = KAM_ValueParameter_ptr(child);
        Narrow(*entries[i].target && HasType(child, entries[i].typeCode));
        if (!m_valid) return;
    }
}

void KAM_ParameterCompoundAccess::DispatchModified() {
    if (!m_list) return;
    KAM_ParameterArray* array = KAM_KindCast<KAM_ParameterArray>(m_list->GetFather().Get());
    if (array) {
        for (int i = 0; i < array->GetElementCount(); ++i) {
            const KAM_ParameterBase_ptr element = array->GetElement(i);
            if (element && element->IsSame(*m_list)) {
                array->HandleArrayModified(i, true);
                break;
            }
        }
    }
    m_list->DispatchModified();
}

// KAM_UiToolParameterAccess

KAM_UiToolParameterAccess::KAM_UiToolParameterAccess(const KAM_ParameterList_ptr& list)
    : KAM_ParameterCompoundAccess(list) {
    const ChildEntry entries[] = {
        {"UiTool_Event", &m_event, ParTypeIntValue},
        {"UiTool_Attributes", &m_attributes, ParTypeIntValue},
        {"UiTool_MovementIncrement", &m_movementIncrement, ParTypeDoubleValue},
        {"UiTool_UsedReferenceGeometry", &m_usedReferenceGeometry, ParTypeIntValue},
        {"UiTool_UsedReferenceGemetryParameters", &m_usedReferenceParameters, ParTypeDoubleListValue},
    };
    ResolveChildren(entries, static_cast<int>(std::size(entries)));
    if (!m_list) return;
    const KAM_String key = m_list->GetKey();
    KAM_ParameterBase* item = FindDirectChild("ItemId");
    m_itemUI = KAM_ValueParameterUI_ptr(item);
    Narrow(m_itemUI && HasType(item, ParTypeIntValue));
    KAM_ParameterBase* reference = m_list->FindChild(key + "UiTool_ReferenceGeometry", false);
    m_referenceGeometry = KAM_ObjListParameter_ptr(reference);
    Narrow(m_referenceGeometry && HasType(reference, ParTypeObjectList));
    KAM_ParameterBase* snapping = m_list->FindChild(key + "UiTool_SnappingGeometry", false);
    m_snappingGeometry = KAM_ObjListParameter_ptr(snapping);
    Narrow(m_snappingGeometry && HasType(snapping, ParTypeObjectList));
    KAM_ParameterBase* flag = FindDirectChild("ItemSelectionFlag");
    m_selectionFlag = KAM_ValueParameter_ptr(flag);
    Narrow(m_selectionFlag && HasType(flag, ParTypeBoolValue));
}

void KAM_UiToolParameterAccess::SetToolFlag2(bool on) {
    if (!m_attributes) return;
    const bool wasOn = (m_attributes->GetIntValue() & kToolFlag2) != 0;
    if (wasOn == on) return;
    SetBit(m_attributes, kToolFlag2, on);
    if (on || !m_itemUI || !m_itemUI->GetAttributes().m_selected) return;
    m_itemUI->GetAttributes().m_selected = false;
    m_itemUI->GetAttributes().m_changed = true;
    m_itemUI->SendAttributeChange(true);
    if (m_selectionFlag) m_selectionFlag->SetBoolValue(false, false);
}

void KAM_UiToolParameterAccess::SetToolFlagsBit16(bool on) {
    if (!m_attributes) return;
    if (((m_attributes->GetIntValue() & kToolFlagBit16) != 0) == on) return;
    SetBit(m_attributes, kToolFlagBit16, on);
}

void KAM_UiToolParameterAccess::SetReferenceGeometry(const KAM_FeatureList& features) {
    if (!m_referenceGeometry) return;
    SetObjListFeatures(*m_referenceGeometry, features, false);
    if (m_referenceGeometry->IsModified()) SetBit(m_attributes, kReferenceGeometryChanged, true);
}

void KAM_UiToolParameterAccess::SetUsedReferenceGeometry(int index, const KAM_Array<double>& values) {
    if (m_usedReferenceGeometry) m_usedReferenceGeometry->SetIntValue(index, true);
    if (m_usedReferenceParameters)
        m_usedReferenceParameters->SetDoubleListValue(index >= 0 ? values : KAM_Array<double>(), false);
}

int KAM_UiToolParameterAccess::TakeEvent() {
    if (!m_event) return 0;
    const int code = m_event->GetIntValue();
    m_event->SetIntValue(0, false);
    return code;
}

void KAM_UiToolParameterAccess::SetSelected(bool selected) {
    if (!m_itemUI || m_itemUI->GetAttributes().m_selected == selected) return;
    m_itemUI->GetAttributes().m_selected = selected;
    m_itemUI->GetAttributes().m_changed = true;
    m_itemUI->SendAttributeChange(true);
    if (m_selectionFlag) m_selectionFlag->SetBoolValue(selected, false);
}

// Point views

KAM_PointToolParameterAccess::KAM_PointToolParameterAccess(const KAM_ParameterList_ptr& list)
    : KAM_ParameterCompoundAccess(list) {
    const ChildEntry entries[] = {{"ToolPosition", &m_toolPosition, ParTypePoint}};
    ResolveChildren(entries, 1);
}

KAM_UiPointToolParameterAccess::KAM_UiPointToolParameterAccess(const KAM_ParameterList_ptr& list)
    : KAM_PointToolParameterAccess(list),
      m_uiTool(KAM_UiToolParameterAccess_ptr::Adopt(new KAM_UiToolParameterAccess(list))) {
    const ChildEntry entries[] = {
        {"Attributes", &m_attributes, ParTypeIntValue},
        {"ToolTextId", &m_text, ParTypewStringValue},
        {"ToolReferenceDirection", &m_referenceDirection, ParTypeVector},
    };
    ResolveChildren(entries, static_cast<int>(std::size(entries)));
}

void KAM_UiPointToolParameterAccess::SetLabel(const KAM_WString& text) {
    const KAM_ValueParameterUI_ptr& item = m_uiTool->GetItemUI();
    if (!item) return;
    KAM_UIAttributes& attributes = item->GetAttributes();
    if (attributes.m_label != text) {
        attributes.m_label = text;
        attributes.m_changed = true;
    }
    item->SendAttributeChange(true);
}

void KAM_UiPointToolParameterAccess::SetText(const KAM_WString& text) {
    SetLabel(text);
    if (m_text) m_text->SetWStringValue(text.GetBuffer() ? text.GetBuffer() : L"", false);
}

KAM_WString KAM_UiPointToolParameterAccess::GetText() const {
    const KAM_ValueParameterUI_ptr& item = m_uiTool->GetItemUI();
    return item ? item->GetAttributes().m_label : KAM_WString();
}

int KAM_UiPointToolParameterAccess::GetToolState() const {
    const KAM_ValueParameterUI_ptr& item = m_uiTool->GetItemUI();
    return item && item->GetAttributes().m_toolState ? 1 : 0;
}

// Plane views

KAM_PlaneToolParameterAccess::KAM_PlaneToolParameterAccess(const KAM_ParameterList_ptr& list)
    : KAM_ParameterCompoundAccess(list) {
    const ChildEntry entries[] = {{"PlaneToolPlane", &m_plane, ParTypePlane}};
    ResolveChildren(entries, 1);
}

KAM_UiPlaneToolParameterAccess::KAM_UiPlaneToolParameterAccess(const KAM_ParameterList_ptr& list)
    : KAM_PlaneToolParameterAccess(list),
      m_uiTool(KAM_UiToolParameterAccess_ptr::Adopt(new KAM_UiToolParameterAccess(list))) {
    const ChildEntry entries[] = {
        {"PlaneToolAttributes", &m_attributes, ParTypeIntValue},
        {"PlaneToolText", &m_text, ParTypewStringValue},
    };
    ResolveChildren(entries, static_cast<int>(std::size(entries)));
}

// Vector views

KAM_VectorToolParameterAccess::KAM_VectorToolParameterAccess(const KAM_ParameterList_ptr& list)
    : KAM_ParameterCompoundAccess(list) {
    const ChildEntry entries[] = {
        {"VectorTool_OriginPosition", &m_origin, ParTypePoint},
        {"VectorTool_Direction", &m_direction, ParTypeVector},
    };
    ResolveChildren(entries, static_cast<int>(std::size(entries)));
}

KAM_Point3d KAM_VectorToolParameterAccess::GetOriginValue() const { return PointOf(m_origin); }

KAM_Point3d KAM_VectorToolParameterAccess::GetDirectionValue() const { return PointOf(m_direction); }

KAM_Point3d KAM_VectorToolParameterAccess::GetTipPosition() const { return GetOriginValue() + GetDirectionValue(); }

void KAM_VectorToolParameterAccess::SetTipPosition(const KAM_Point3d& point) {
    if (m_direction) m_direction->SetVectorValue(point - GetOriginValue(), false);
}

double KAM_VectorToolParameterAccess::GetLength() const {
    const KAM_Point3d direction = GetDirectionValue();
    return direction.SquaredLength() > 0.0 ? direction.Length() : 0.0;
}

void KAM_VectorToolParameterAccess::SetLength(double length) {
    if (!m_direction) return;
    KAM_Point3d direction = GetDirectionValue();
    direction.Normalize();
    m_direction->SetVectorValue(direction * length, true);
}

KAM_UiVectorToolParameterAccess::KAM_UiVectorToolParameterAccess(const KAM_ParameterList_ptr& list)
    : KAM_VectorToolParameterAccess(list),
      m_uiTool(KAM_UiToolParameterAccess_ptr::Adopt(new KAM_UiToolParameterAccess(list))) {
    const ChildEntry entries[] = {
        {"VectorTool_Attributes", &m_attributes, ParTypeIntValue},
        {"VectorTool_RotationPlane", &m_rotationPlane, ParTypePlane},
        {"VectorTool_MovementAngleIncrement", &m_angleIncrement, ParTypeDoubleValue},
        {"VectorTool_MovementAngleMaxValue", &m_angleMaxValue, ParTypeDoubleValue},
        {"VectorTool_MovementAngleMinValue", &m_angleMinValue, ParTypeDoubleValue},
        {"VectorTool_Text", &m_text, ParTypewStringValue},
    };
    ResolveChildren(entries, static_cast<int>(std::size(entries)));
}

KAM_Plane KAM_UiVectorToolParameterAccess::GetRotationPlane() const {
    KAM_Plane plane;
    if (m_rotationPlane && m_rotationPlane->GetListCount() == 12 && m_rotationPlane->GetPlaneValue(plane)) return plane;
    return KAM_Plane();
}

void KAM_UiVectorToolParameterAccess::SetToolFlag8(bool on) { SetBit(m_attributes, kToolFlag8, on); }

KAM_WString KAM_UiVectorToolParameterAccess::GetText() const {
    return m_text ? m_text->GetWStringValue() : KAM_WString();
}

// Views over array elements

KAM_PointToolParameterAccess_ptr MakePointToolParameterAccess(const KAM_ParameterArray_ptr& array, int index) {
    const KAM_ParameterList_ptr element = array ? array->GetElementList(index) : KAM_ParameterList_ptr();
    if (!element) return KAM_PointToolParameterAccess_ptr();
    return KAM_PointToolParameterAccess_ptr::Adopt(new KAM_PointToolParameterAccess(element));
}

KAM_UiPointToolParameterAccess_ptr GetPointToolAccess(const KAM_ParameterArrayUI_ptr& array, int index) {
    const KAM_ParameterListUI_ptr element(array ? array->GetElement(index) : KAM_ParameterBase_ptr());
    if (!element) return KAM_UiPointToolParameterAccess_ptr();
    return KAM_UiPointToolParameterAccess_ptr::Adopt(
        new KAM_UiPointToolParameterAccess(KAM_ParameterList_ptr(element)));
}

KAM_UiPointToolParameterAccess_ptr GetPointToolAccessById(const KAM_ParameterArrayUI_ptr& array, int id) {
    if (!array) return KAM_UiPointToolParameterAccess_ptr();
    const int index = array->IndexOfElementId(id);
    return index < 0 ? KAM_UiPointToolParameterAccess_ptr() : GetPointToolAccess(array, index);
}

KAM_Array<int> GetSelectedToolIds(const KAM_ParameterArrayUI_ptr& array) {
    KAM_Array<int> ids(10);
    const int count = array ? array->GetElementCount() : 0;
    for (int i = 0; i < count; ++i) {
        const KAM_UiPointToolParameterAccess_ptr view = GetPointToolAccess(array, i);
        if (view && view->GetUiTool()->IsSelected()) ids.Append(array->GetElement(i)->GetElementId());
    }
    return ids;
}

KAM_Array<int> GetToolEventIds(const KAM_ParameterArrayUI_ptr& array) {
    KAM_Array<int> ids(10);
    const int count = array ? array->GetElementCount() : 0;
    for (int i = 0; i < count; ++i) {
        const KAM_UiPointToolParameterAccess_ptr view = GetPointToolAccess(array, i);
        if (view && view->GetUiTool()->PeekEvent() != 0) ids.Append(array->GetElement(i)->GetElementId());
    }
    return ids;
}

bool AnyElementExtraFlag(const KAM_ParameterArrayUI_ptr& array) {
    const int count = array ? array->GetElementCount() : 0;
    for (int i = 0; i < count; ++i) {
        const KAM_UiPointToolParameterAccess_ptr view = GetPointToolAccess(array, i);
        const KAM_ValueParameterUI_ptr item = view ? view->GetUiTool()->GetItemUI() : KAM_ValueParameterUI_ptr();
        if (item && item->GetAttributes().m_selected) return true;
    }
    return false;
}

KAM_VectorToolParameterAccess_ptr MakeVectorToolParameterAccess(const KAM_ParameterArray_ptr& array, int index) {
    const KAM_ParameterList_ptr element = array ? array->GetElementList(index) : KAM_ParameterList_ptr();
    if (!element) return KAM_VectorToolParameterAccess_ptr();
    return KAM_VectorToolParameterAccess_ptr::Adopt(new KAM_VectorToolParameterAccess(element));
}

KAM_UiVectorToolParameterAccess_ptr GetVectorToolAccess(const KAM_ParameterArrayUI_ptr& array, int position) {
    const KAM_ParameterListUI_ptr element(array ? array->GetElement(position) : KAM_ParameterBase_ptr());
    if (!element) return KAM_UiVectorToolParameterAccess_ptr();
    return KAM_UiVectorToolParameterAccess_ptr::Adopt(
        new KAM_UiVectorToolParameterAccess(KAM_ParameterList_ptr(element)));
}

KAM_UiVectorToolParameterAccess_ptr GetVectorToolAccessById(const KAM_ParameterArrayUI_ptr& array, int id) {
    if (!array) return KAM_UiVectorToolParameterAccess_ptr();
    const int index = array->IndexOfElementId(id);
    return index < 0 ? KAM_UiVectorToolParameterAccess_ptr() : GetVectorToolAccess(array, index);
}

bool AnyToolSelected(const KAM_ParameterArrayUI_ptr& array) {
    const int count = array ? array->GetElementCount() : 0;
    for (int i = 0; i < count; ++i) {
        const KAM_UiVectorToolParameterAccess_ptr view = GetVectorToolAccess(array, i);
        if (view && view->GetUiTool()->IsSelected()) return true;
    }
    return false;
}

KAM_Array<int> SelectedToolItemIds(const KAM_ParameterArrayUI_ptr& array) {
    KAM_Array<int> ids(10);
    const int count = array ? array->GetElementCount() : 0;
    for (int i = 0; i < count; ++i) {
        const KAM_UiVectorToolParameterAccess_ptr view = GetVectorToolAccess(array, i);
        if (view && view->GetUiTool()->IsSelected()) ids.Append(array->GetElement(i)->GetElementId());
    }
    return ids;
}

void SetToolFlagsBit18(const KAM_UiToolParameterAccess_ptr& tool) {
    constexpr int kSnapBit = 0x40000;
    const KAM_ValueParameter_ptr attributes = tool ? tool->GetAttributes() : KAM_ValueParameter_ptr();
    if (!attributes || (attributes->GetIntValue() & kSnapBit) != 0) return;
    attributes->SetIntValue(attributes->GetIntValue() | kSnapBit, false);
}
