// KAM_Event, base of every event, and KAM_InvalidateEvent sent when a publisher goes away.
#pragma once

#include "core/base_unknown.h"

// Base of every event. Events are built on the publisher's stack (count 1), published by address and
// never released through their count; handlers that keep one take a typed pointer, adding a reference.
class KAM_Event : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Event)

protected:
    KAM_Event() = default;
};

// Sent by a publisher to its subscribers when it is invalidated or destroyed, just before it drops them.
class KAM_InvalidateEvent : public KAM_Event {
    KAM_DECLARE_KIND(KAM_InvalidateEvent, "KAM_Event")

public:
    KAM_InvalidateEvent() = default;
};

KAM_DECLARE_PTR(KAM_Event);
KAM_DECLARE_PTR(KAM_InvalidateEvent);
