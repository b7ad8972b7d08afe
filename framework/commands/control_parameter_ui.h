// The small lookups and edits the command controls make on their UI parameters. Each takes an empty
// pointer or a missing key quietly: the lookups answer an empty pointer, the reads their fallback,
// the edits do nothing.
#pragma once

#include "core/string.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"
#include "kernel/base/point3d.h"

// Lookups in a UI list: a value parameter among its direct children, a selection or a tool list
// anywhere below it.
KAM_ValueParameterUI_ptr ValueUI(const KAM_ParameterListUI_ptr& list, const KAM_String& key);
KAM_SelectionParameter_ptr Selection(const KAM_ParameterListUI_ptr& list, const KAM_String& key);
KAM_ParameterList_ptr ToolList(const KAM_ParameterListUI_ptr& list, const KAM_String& key);

// Reads
bool IsOn(const KAM_ValueParameterUI_ptr& p);
bool IsEnabled(const KAM_ValueParameterUI_ptr& p);
int IntOf(const KAM_ValueParameterUI_ptr& p, int fallback = 0);
double DoubleOf(const KAM_ValueParameterUI_ptr& p, double fallback);
KAM_Point3d PointOf(const KAM_ValueParameter_ptr& p);  // the origin when empty

// Attribute edits. SetEnabled publishes whatever attribute change is pending, also one made before
// it; SetEnabledIfChanged publishes only when the enabled flag itself changes.
void SetEnabled(const KAM_ValueParameterUI_ptr& p, bool enabled);
void SetEnabledIfChanged(const KAM_ValueParameterUI_ptr& p, bool enabled);
void SetRange(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step);

// Flag edits of an integer parameter; a value that does not change is not written again.
void SetBits(const KAM_ValueParameter_ptr& p, int set, int clear, bool notify = false);
void SetBit(const KAM_ValueParameter_ptr& p, int bit, bool on, bool notify = false);
