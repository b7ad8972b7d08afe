// Range edits of a UI parameter that leave a range alone when it is the one asked for, so that an
// unchanged range publishes no attribute change.
#pragma once

#include "framework/parameters/parameter_ui.h"

// Nothing for an empty pointer.
void SetRangeIfDifferent(const KAM_ValueParameterUI_ptr& p, double minimum, double maximum, double step);
void SetIntRangeIfDifferent(const KAM_ValueParameterUI_ptr& p, int minimum, int maximum, int step);
