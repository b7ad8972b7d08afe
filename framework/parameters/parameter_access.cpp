// The item-list and tool-array views: lookups by suffix, element selection, modified tool ids.
#include "framework/parameters/parameter_access.h"

namespace {

const KAM_String& ItemIdKey() {
    static const KAM_String key("ItemId");
    return key;
}
const KAM_String& SelectionFlagKey() {
    static const KAM_String key("ItemSelectionFlag");
    return key;
}

}  // namespace

KAM_ValueParameter_ptr KAM_ParameterListViewAccess::Get(const char* suffix) const {
    const KAM_ParameterList* list = m_parameter ? m_parameter->AsList() : nullptr;
    if (!list) return KAM_ValueParameter_ptr();
    return KAM_ValueParameter_ptr(list->FindChild(list->GetKey() + suffix, true));
}

int KAM_ParameterToolArrayAccess::IndexOfItemId(int itemId) const {
    const KAM_ParameterArray* array = Array();
    return array ? array->IndexOfItemId(itemId) : -1;
}

KAM_ParameterBase_ptr KAM_ParameterToolArrayAccess::FindChild(const KAM_String& name, int index) const {
    if (!m_parameter) return KAM_ParameterBase_ptr();
    if (KAM_KindCast<KAM_ValueParameter>(m_parameter.Get()))
        return m_parameter->GetKey() == name ? m_parameter : KAM_ParameterBase_ptr();
    if (const KAM_ParameterList* list = m_parameter->AsList())
        return KAM_ParameterBase_ptr(list->FindChild(name, true));
    const KAM_ParameterArray* array = Array();
    if (!array) return KAM_ParameterBase_ptr();
    const KAM_ParameterList_ptr element = array->GetElementList(index);
    return element ? KAM_ParameterBase_ptr(element->FindChild(name, true)) : KAM_ParameterBase_ptr();
}

KAM_ValueParameter_ptr KAM_ParameterToolArrayAccess::GetItemId(int index) const {
    return KAM_ValueParameter_ptr(FindChild(ItemIdKey(), index));
}

KAM_ValueParameter_ptr KAM_ParameterToolArrayAccess::GetItemSelectionFlag(int index) const {
    return KAM_ValueParameter_ptr(FindChild(SelectionFlagKey(), index));
}

KAM_ParameterList_ptr KAM_ParameterToolArrayAccess::GetElementList(int index) const {
    const KAM_ParameterArray* array = Array();
    return array ? array->GetElementList(index) : KAM_ParameterList_ptr();
}

KAM_ValueParameterUI_ptr KAM_ParameterToolArrayAccess::GetItemUI(int index) const {
    return KAM_ValueParameterUI_ptr(FindChild(ItemIdKey(), index));
}

KAM_ValueParameterUI_ptr KAM_ParameterToolArrayAccess::GetItemSelectionFlagUI(int index) const {
    return KAM_ValueParameterUI_ptr(FindChild(SelectionFlagKey(), index));
}

void KAM_ParameterToolArrayAccess::SendArrayAttributeChange() const {
    if (KAM_ParameterArrayUI* array = KAM_KindCast<KAM_ParameterArrayUI>(m_parameter.Get()))
        array->SendAttributeChange();
}

void KAM_ParameterToolArrayAccess::SelectElement(bool select, bool exclusive, int index) const {
    if (select && exclusive) ClearSelection();
    if (KAM_ValueParameterUI_ptr ui = GetItemUI(index)) {
        KAM_UIAttributes& attributes = ui->GetAttributes();
        if (attributes.m_selected != select) {
            attributes.m_selected = select;
            attributes.m_changed = true;
            ui->SendAttributeChange(true);
            SendArrayAttributeChange();
        }
    }
    if (KAM_ValueParameter_ptr flag = GetItemSelectionFlag(index)) {
        flag->SetBoolValue(select, false);
        if (flag->IsModified()) {
            if (KAM_ParameterArray* array = Array())
                array->HandleArrayModified(index, true);
            else
                flag->DispatchModified();
        }
    }
}

void KAM_ParameterToolArrayAccess::ClearSelection() const {
    const KAM_ParameterArray* array = Array();
    const int count = array ? array->GetElementCount() : 0;
    for (int i = 0; i < count; ++i) SelectElement(false, false, i);
}

bool KAM_ParameterToolArrayAccess::SyncWithIds(KAM_Array<int>& out, const KAM_String& suffix) const {
    const KAM_ParameterArray* array = Array();
    if (!array) return false;
    const KAM_ParameterBase_ptr& templateList = array->GetTemplate();
    const KAM_String name = (templateList ? templateList->GetKey() : KAM_String("")) + suffix;
    const KAM_Array<int> ids = array->GetModifiedElements();
    for (int id : ids) {
        const int index = array->IndexOfItemId(id);
        if (index < 0) continue;
        const KAM_ValueParameter_ptr child(FindChild(name, index));
        if (child && child->IsModified()) out.Append(id);
    }
    return !out.IsEmpty();
}
