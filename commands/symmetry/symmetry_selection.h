// The main selection both symmetry commands share: one or more curves or surfaces, single faces only,
// highlighted, the host objects hidden while they are picked.
#pragma once

#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

// Nothing for an empty selection; startKey is the button of list that starts it.
void SetUpSymmetrySelection(const KAM_SelectionParameter_ptr& selection, const KAM_ParameterListUI_ptr& list,
                            const char* startKey);
