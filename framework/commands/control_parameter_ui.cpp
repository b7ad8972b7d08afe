#include "framework/commands/control_parameter_ui.h"

namespace {

template <class Found>
Found FindBelow(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    KAM_ParameterBase_ptr found;
    Found out;
    if (list && list->FindParameter(key, found, true)) out = found;
    return out;
}

}  // namespace

KAM_ValueParameterUI_ptr ValueUI(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    KAM_ValueParameterUI_ptr out;
    if (list) (void)list->GetValueParameterUI(key, out);
    return out;
}

KAM_SelectionParameter_ptr Selection(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    return FindBelow<KAM_SelectionParameter_ptr>(list, key);
}

KAM_ParameterList_ptr ToolList(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    return FindBelow<KAM_ParameterList_ptr>(list, key);
}

bool IsOn(const KAM_ValueParameterUI_ptr& p) { return p && p->GetBoolValue(); }

bool IsEnabled(const KAM_ValueParameterUI_ptr& p) { return p && p->GetAttributes().m_enabled; }

int IntOf(const KAM_ValueParameterUI_ptr& p, int fallback) { return p ? p->GetIntValue() : fallback; }

double DoubleOf(const KAM_ValueParameterUI_ptr& p, double fallback) { return p ? p->GetDoubleValue() : fallback; }

KAM_Point3d PointOf(const KAM_ValueParameter_ptr& p) {
    KAM_Point3d v(0, 0, 0);
    if (p) p->GetPointValue(v);
    return v;
}

void SetEnabled(const KAM_ValueParameterUI_ptr& p, bool enabled) {
    if (!p) return;
    KAM_UIAttributes& a = p->GetAttributes();
    if (a.m_enabled != enabled) {
        a.m_enabled = enabled;
        a.m_changed = true;
    }
    p->SendAttributeChange(true);
}

void SetEnabledIfChanged(const KAM_ValueParameterUI_ptr& p, bool enabled) {
    if (p && p->GetAttributes().m_enabled != enabled) SetEnabled(p, enabled);
}

void SetRange(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step) {
    if (p) p->SetRealRange(minimum, maximum, step);
}

void SetBits(const KAM_ValueParameter_ptr& p, int set, int clear, bool notify) {
    if (!p) return;
    const int value = (p->GetIntValue() | set) & ~clear;
    if (value != p->GetIntValue()) p->SetIntValue(value, notify);
}

void SetBit(const KAM_ValueParameter_ptr& p, int bit, bool on, bool notify) {
    SetBits(p, on ? bit : 0, on ? 0 : bit, notify);
}
