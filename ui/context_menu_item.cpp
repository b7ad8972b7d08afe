// Context-menu entries: ids, and the parameter an entry shows and writes.
#include "ui/context_menu_item.h"

#include <climits>

#include "framework/parameters/value_parameter.h"

KAM_ContextMenuItem::KAM_ContextMenuItem(int kind, const wchar_t* text) : m_text(text ? text : L""), m_kind(kind) {}

void KAM_ContextMenuItem::Set(CWnd* owner, int kind, const wchar_t* text, bool isDefault, int value, int id,
                              bool enabled, bool checked) {
    m_owner = owner;
    m_kind = kind;
    m_text = text ? text : L"";
    m_default = isDefault;
    m_value = value;
    m_enabled = enabled;
    m_checked = checked;
    m_controlId = id;
    if (id == -1 || id == INT_MAX) m_controlId = KAM_NextControlId(kind == kRadioGroup ? kRadioGroupIds : 1);
}

bool KAM_ContextMenuItem::HasControlId(int id) const {
    // In 64 bits: an id near the top of the range must not wrap.
    const long long first = m_controlId;
    return first <= id && id <= first + m_radioCount;
}

void KAM_ContextMenuItem::UpdateFromParameter() {
    const auto* p = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject());
    if (!p) return;
    switch (m_kind) {
        case kTitle: m_text = p->GetWStringValue(); break;
        case kCheck: m_checked = p->GetBoolValue(); break;
        case kRadioGroup:
        case kRadio: m_checked = p->GetIntValue() == m_value; break;
        default: break;
    }
}

void KAM_ContextMenuItem::WriteToParameter(int, NMHDR*) {
    auto* p = KAM_KindCast<KAM_ValueParameter>(m_parameter.RawObject());
    if (!p) return;
    switch (m_kind) {
        case kCommand:
        case kCheck: p->ToggleBoolValue(true); break;
        case kRadioGroup:
        case kRadio: p->SetIntValue(m_value, true); break;
        default: break;
    }
}
