// The typed, null-safe reads and writes that operators and controls make on parameters: value
// readers on one parameter, key-based readers and writers on a UI list, the enabled flag, flag bits
// of an int parameter and the per-side keys. Each takes an empty pointer or a missing key quietly:
// the lookups answer an empty pointer, the reads their fallback, the edits do nothing.
#pragma once

#include "core/string.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"
#include "kernel/base/point3d.h"

// Keys of the two sides (or ends) of a command: the stem followed by "0" or "1" (by the side's
// lowest bit), and the side of such a key, -1 for any other key.
KAM_String SideKey(const char* stem, int side);
int SideOf(const KAM_String& key, const char* stem);
// The stem, the number and a tail: "Reference" 1 "GeoType" gives "Reference1GeoType".
KAM_String NumberedKey(const char* stem, int number, const char* tail = "");

// Lookups in a UI list: a value parameter, a selection or a tool list anywhere below it, or any
// kind of parameter through Find<P>.
KAM_ValueParameterUI_ptr ValueUI(const KAM_ParameterListUI_ptr& list, const KAM_String& key);
KAM_SelectionParameter_ptr Selection(const KAM_ParameterListUI_ptr& list, const KAM_String& key);
KAM_ParameterList_ptr ToolList(const KAM_ParameterListUI_ptr& list, const KAM_String& key);
template <class P>
P Find(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    KAM_ParameterBase_ptr found;
    P out;
    if (list && list->FindParameter(key, found, true)) out = found;
    return out;
}
// A value parameter anywhere below a model list.
KAM_ValueParameter_ptr ModelValue(const KAM_ParameterList_ptr& list, const KAM_String& key);

// Reads of one parameter, model or UI.
bool IsOn(const KAM_ValueParameter_ptr& p);
bool IsEnabled(const KAM_ValueParameterUI_ptr& p);
int IntOf(const KAM_ValueParameter_ptr& p, int fallback = 0);
double DoubleOf(const KAM_ValueParameter_ptr& p, double fallback = 0.0);
KAM_Point3d PointOf(const KAM_ValueParameter_ptr& p);  // the origin when empty or not a point
KAM_Point3d PointOf(const KAM_ValueParameter_ptr& p, const KAM_Point3d& fallback);

// Reads by key in a UI list.
bool ReadBool(const KAM_ParameterListUI_ptr& list, const KAM_String& key);
int ReadInt(const KAM_ParameterListUI_ptr& list, const KAM_String& key, int fallback = 0);
double ReadDouble(const KAM_ParameterListUI_ptr& list, const KAM_String& key, double fallback = 0.0);
KAM_Point3d ReadPoint(const KAM_ParameterListUI_ptr& list, const KAM_String& key);  // the origin when none
bool IsEnabled(const KAM_ParameterListUI_ptr& list, const KAM_String& key);

// Writes by key in a UI list; each notifies unless told otherwise.
void WriteBool(const KAM_ParameterListUI_ptr& list, const KAM_String& key, bool value, bool notify = true);
void WriteInt(const KAM_ParameterListUI_ptr& list, const KAM_String& key, int value, bool notify = true);
void WriteDouble(const KAM_ParameterListUI_ptr& list, const KAM_String& key, double value, bool notify = true);

// Attribute edits. SetEnabled publishes whatever attribute change is pending, also one made before
// it; SetEnabledIfChanged publishes only when the enabled flag itself changes. Enable is SetEnabled
// by key.
void SetEnabled(const KAM_ValueParameterUI_ptr& p, bool enabled);
void SetEnabledIfChanged(const KAM_ValueParameterUI_ptr& p, bool enabled);
void Enable(const KAM_ParameterListUI_ptr& list, const KAM_String& key, bool enabled);
void SetRange(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step);

// Flag edits of an int parameter; a value that does not change is not written again.
void SetBits(const KAM_ValueParameter_ptr& p, int set, int clear, bool notify = false);
void SetBit(const KAM_ValueParameter_ptr& p, int bit, bool on, bool notify = false);
