// The typed, null-safe reads and writes on parameters and UI lists.
#include "framework/parameters/parameter_values.h"

#include <string>

KAM_String SideKey(const char* stem, int side) { return KAM_String(stem) + ((side & 1) ? "1" : "0"); }

int SideOf(const KAM_String& key, const char* stem) {
    if (key == SideKey(stem, 0)) return 0;
    if (key == SideKey(stem, 1)) return 1;
    return -1;
}

KAM_String NumberedKey(const char* stem, int number, const char* tail) {
    return KAM_String((stem + std::to_string(number) + tail).c_str());
}

KAM_ValueParameterUI_ptr ValueUI(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    KAM_ValueParameterUI_ptr out;
    if (list) (void)list->GetValueParameterUI(key, out);
    return out;
}

KAM_SelectionParameter_ptr Selection(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    return Find<KAM_SelectionParameter_ptr>(list, key);
}

KAM_ParameterList_ptr ToolList(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    return Find<KAM_ParameterList_ptr>(list, key);
}

KAM_ValueParameter_ptr ModelValue(const KAM_ParameterList_ptr& list, const KAM_String& key) {
    KAM_ParameterBase_ptr found;
    KAM_ValueParameter_ptr out;
    if (list && list->FindParameter(key, found, true)) out = found;
    return out;
}

bool IsOn(const KAM_ValueParameter_ptr& p) { return p && p->GetBoolValue(); }

bool IsEnabled(const KAM_ValueParameterUI_ptr& p) { return p && p->GetAttributes().m_enabled; }

int IntOf(const KAM_ValueParameter_ptr& p, int fallback) { return p ? p->GetIntValue() : fallback; }

double DoubleOf(const KAM_ValueParameter_ptr& p, double fallback) { return p ? p->GetDoubleValue() : fallback; }

KAM_Point3d PointOf(const KAM_ValueParameter_ptr& p) { return PointOf(p, KAM_Point3d(0, 0, 0)); }

KAM_Point3d PointOf(const KAM_ValueParameter_ptr& p, const KAM_Point3d& fallback) {
    KAM_Point3d v = fallback;
    if (p) p->GetPointValue(v);
    return v;
}

bool ReadBool(const KAM_ParameterListUI_ptr& list, const KAM_String& key) { return IsOn(ValueUI(list, key)); }

int ReadInt(const KAM_ParameterListUI_ptr& list, const KAM_String& key, int fallback) {
    return IntOf(ValueUI(list, key), fallback);
}

double ReadDouble(const KAM_ParameterListUI_ptr& list, const KAM_String& key, double fallback) {
    return DoubleOf(ValueUI(list, key), fallback);
}

KAM_Point3d ReadPoint(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    return PointOf(ValueUI(list, key));
}

bool IsEnabled(const KAM_ParameterListUI_ptr& list, const KAM_String& key) { return IsEnabled(ValueUI(list, key)); }

void WriteBool(const KAM_ParameterListUI_ptr& list, const KAM_String& key, bool value, bool notify) {
    if (const KAM_ValueParameterUI_ptr p = ValueUI(list, key)) p->SetBoolValue(value, notify);
}

void WriteInt(const KAM_ParameterListUI_ptr& list, const KAM_String& key, int value, bool notify) {
    if (const KAM_ValueParameterUI_ptr p = ValueUI(list, key)) p->SetIntValue(value, notify);
}

void WriteDouble(const KAM_ParameterListUI_ptr& list, const KAM_String& key, double value, bool notify) {
    if (const KAM_ValueParameterUI_ptr p = ValueUI(list, key)) p->SetDoubleValue(value, notify);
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

void Enable(const KAM_ParameterListUI_ptr& list, const KAM_String& key, bool enabled) {
    SetEnabled(ValueUI(list, key), enabled);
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
