// KAM_UIEventHandler: the one process-wide publisher of view input (KAM_UIToolEvent for the in-view
// tools, KAM_UISelEvent for the selectors), reached only through KAM_UIEventHandler_ptr.
#pragma once

#include "core/event_classes.h"
#include "core/event_subscriber.h"

class KAM_UIEventHandler : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_UIEventHandler, "KAM_EventSubscriber")

public:
    KAM_UIEventHandler() = default;
};

// A counted pointer to the hub. The default constructor creates the hub on first use (a process-wide
// reference keeps it for the rest of the process) and takes one reference of its own.
class KAM_UIEventHandler_ptr final : public KAM_SmartPointerBase {
public:
    KAM_UIEventHandler_ptr();
    KAM_UIEventHandler_ptr(const KAM_UIEventHandler_ptr& other);
    KAM_UIEventHandler_ptr& operator=(const KAM_UIEventHandler_ptr&) = delete;
    ~KAM_UIEventHandler_ptr() override;

    KAM_UIEventHandler* Get() const { return static_cast<KAM_UIEventHandler*>(m_object); }
    KAM_UIEventHandler* operator->() const { return Get(); }
    KAM_UIEventHandler& operator*() const { return *Get(); }
    static constexpr const char* ClassName() { return KAM_UIEventHandler::KindName(); }
};
