// What the selector and the control ask of a selection parameter, in one place: its feedback, its
// start parameter and chain partner, its prompt and counts. A parameter that is no selection
// parameter answers as one without any of these.
#pragma once

#include "display/displayables/display_object.h"
#include "framework/parameters/parameter_base.h"
#include "framework/parameters/parameter_list.h"

namespace kam_selection {

bool IsSelectionParameter(const KAM_ParameterBase_ptr& parameter);
// Every parameter of the list at all levels, in iteration order (collected first, so that callers may
// iterate other lists meanwhile).
void CollectParameters(const KAM_ParameterList_ptr& list, KAM_ObjectArray<KAM_ParameterBase_ptr>& out);

// Feedback: false for a parameter without one.
bool ShowFeedback(const KAM_ParameterBase_ptr& parameter, bool redraw);
bool RemoveFeedback(const KAM_ParameterBase_ptr& parameter);
void AttachFeedbackContainer(const KAM_ParameterBase_ptr& parameter, const KAM_DisplayObjectContainer_ptr& container);

// The bool parameter that shows that this selection runs: set to false with notification.
void ResetStartParameter(const KAM_ParameterBase_ptr& parameter);
// Lets go of the start parameter and the chain partner.
void ReleaseStartAndPartner(const KAM_ParameterBase_ptr& parameter);
KAM_WString Prompt(const KAM_ParameterBase_ptr& parameter);
// Chain completion is on (mode bit 4) and the selection has room for more objects.
bool ChainHasRoom(const KAM_ParameterBase_ptr& parameter);
bool IsReferenceSelection(const KAM_ParameterBase_ptr& parameter);

}  // namespace kam_selection
