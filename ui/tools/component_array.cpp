#include "ui/tools/component_array.h"

#include "framework/parameters/parameter_access.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/parameter_ui.h"

namespace {

int ItemIdAt(const KAM_ParameterToolArrayAccess& access, int index) {
    const KAM_ValueParameter_ptr id = access.GetItemId(index);
    return id && id->GetTypeCode() == ParTypeIntValue ? id->GetIntValue() : -1;
}

}  // namespace

KAM_3DUIComponentArray::~KAM_3DUIComponentArray() { ReleaseElements(); }

KAM_3DUIComponent_ptr KAM_3DUIComponentArray::GetElement(int index) const {
    return index >= 0 && index < m_elements.GetCount() ? m_elements[index] : KAM_3DUIComponent_ptr();
}

KAM_3DUIComponent_ptr KAM_3DUIComponentArray::FindElement(int id) const {
    for (int i = 0; i < m_elements.GetCount(); ++i)
        if (m_elements[i] && m_elements[i]->GetId() == id) return m_elements[i];
    return {};
}

void KAM_3DUIComponentArray::CreateElement(int id) {
    if (!m_prototype) return;
    KAM_3DUIComponent_ptr element = m_prototype->NewInstance();
    if (!element) return;
    element->Activate();
    m_elements.Append(element);
    element->BindWithId(m_parameter, m_control, id);
    element->SetContextMenu(m_prototype->GetContextMenu());
    element->UpdateFromParameters();
    element->UpdateDisplay();
}

void KAM_3DUIComponentArray::UpdateFromParameters() {
    if (!m_parameter || !m_parameter->IsKindOf("KAM_ParameterArrayUI")) return;
    const auto* array = KAM_KindCast<KAM_ParameterArray>(m_parameter.Get());
    const KAM_ParameterToolArrayAccess access(m_parameter);
    // Copies: an element's update may change the array's change lists.
    const KAM_Array<int> modified = array->GetModifiedElements();
    for (int i = 0; i < modified.GetCount(); ++i)
        if (KAM_3DUIComponent_ptr element = FindElement(modified[i])) {
            element->m_updating = true;
            element->UpdateFromParameters();
            element->m_updating = false;
        }
    if (array->GetAddedElements().GetCount() > 0)
        for (int i = 0; i < array->GetElementCount(); ++i) {
            const int id = ItemIdAt(access, i);
            if (!FindElement(id)) CreateElement(id);
        }
    if (array->GetDeletedElements().GetCount() > 0)
        for (int e = m_elements.GetCount() - 1; e >= 0; --e) {
            const KAM_3DUIComponent_ptr element = m_elements[e];
            bool present = false;
            for (int i = 0; i < array->GetElementCount() && !present; ++i)
                present = ItemIdAt(access, i) == element->GetId();
            if (present) continue;
            element->Deactivate();
            m_elements.RemoveAt(e);
        }
}

KAM_3DUIComponent_ptr KAM_3DUIComponentArray::NewInstance() const {
    return KAM_3DUIComponent_ptr::Adopt(new KAM_3DUIComponentArray(m_prototype));
}

void KAM_3DUIComponentArray::SetVisible(bool, bool redraw) {
    const auto* array = KAM_KindCast<KAM_ParameterArray>(m_parameter.Get());
    if (!array) return;
    const KAM_ParameterToolArrayAccess access(m_parameter);
    for (int i = 0; i < array->GetElementCount(); ++i) {
        const KAM_3DUIComponent_ptr element = FindElement(ItemIdAt(access, i));
        const KAM_ValueParameterUI_ptr flag = access.GetItemSelectionFlagUI(i);
        if (!element || !flag) continue;
        if (flag->GetAttributes().m_visible != element->IsVisible())
            element->SetVisible(flag->GetAttributes().m_visible, redraw);
    }
}

void KAM_3DUIComponentArray::SetEnabled(bool, bool redraw) {
    const auto* array = KAM_KindCast<KAM_ParameterArray>(m_parameter.Get());
    if (!array) return;
    const KAM_ParameterToolArrayAccess access(m_parameter);
    for (int i = 0; i < array->GetElementCount(); ++i) {
        const KAM_3DUIComponent_ptr element = FindElement(ItemIdAt(access, i));
        const KAM_ValueParameterUI_ptr flag = access.GetItemSelectionFlagUI(i);
        if (!element || !flag) continue;
        if (flag->GetAttributes().m_enabled != element->IsEnabled())
            element->SetEnabled(flag->GetAttributes().m_enabled, redraw);
    }
}

void KAM_3DUIComponentArray::UpdateDisplay() {
    for (int i = 0; i < m_elements.GetCount(); ++i)
        if (m_elements[i]) m_elements[i]->UpdateDisplay();
}

void KAM_3DUIComponentArray::Deactivate() {
    const KAM_ObjectArray<KAM_3DUIComponent_ptr> elements = m_elements;
    m_elements.FreeAll();
    for (int i = 0; i < elements.GetCount(); ++i)
        if (elements[i]) elements[i]->Deactivate();
}

void KAM_3DUIComponentArray::ReleaseElements() {
    m_prototype.Reset();
    const KAM_ObjectArray<KAM_3DUIComponent_ptr> elements = m_elements;
    m_elements.FreeAll();
    for (int i = 0; i < elements.GetCount(); ++i)
        if (elements[i]) elements[i]->Deactivate();
}

void KAM_3DUIComponentArray::SyncSelection(bool flag) {
    const auto* array = KAM_KindCast<KAM_ParameterArray>(m_parameter.Get());
    if (!array) return;
    const KAM_ParameterToolArrayAccess access(m_parameter);
    for (int i = 0; i < array->GetElementCount(); ++i) {
        const KAM_3DUIComponent_ptr element = FindElement(ItemIdAt(access, i));
        const KAM_ValueParameterUI_ptr flag_ui = access.GetItemSelectionFlagUI(i);
        if (!element || !flag_ui) continue;
        const bool dragging = (element->GetFlags() & kDragging) != 0;
        if (flag_ui->GetAttributes().m_selected != dragging) access.SelectElement(!flag, false, i);
    }
}
