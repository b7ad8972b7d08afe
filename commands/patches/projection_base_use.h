// What the patch commands that take their reference from the global projection base share: whether
// the base holds objects, the reference following it, and the base's events that ask for that.
#pragma once

#include "core/event.h"
#include "framework/parameters/projection_base.h"
#include "framework/parameters/selection_parameter.h"

// The base is active and holds objects.
inline bool ProjectionBaseHoldsObjects() {
    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    return base && base->GetActive() && base->GetBaseList() && base->GetBaseList()->GetCount() > 0;
}

// The reference selection follows the base or lets it go, and the operator's flag says which, without
// an event.
inline void FollowProjectionBase(const KAM_SelectionParameter_ptr& reference, const KAM_ValueParameter_ptr& flag,
                                 bool use) {
    if (reference) reference->SetUseGlobalProjectionBase(use);
    if (flag) flag->SetBoolValue(use, false);
}

// An event of the base that asks a command to follow it again: its activity changed, or the options
// set it.
inline bool IsProjectionBaseSwitch(KAM_Event* event) {
    if (!event || !event->IsKindOf("KAM_GlobalProjectionBaseEvent")) return false;
    const int kind = static_cast<KAM_GlobalProjectionBaseEvent*>(event)->m_kind;
    return kind == KAM_GlobalProjectionBaseEvent::kActiveChanged ||
           kind == KAM_GlobalProjectionBaseEvent::kSetFromDialog;
}
