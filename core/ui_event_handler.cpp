// The view input hub: created on first use, never freed.
#include "core/ui_event_handler.h"

namespace {

// User-interface thread only. An object of static duration, which keeps its creation reference:
// never freed while the module that holds it is loaded, and no leak when a plug-in is unloaded.
KAM_UIEventHandler* Hub() {
    static KAM_UIEventHandler hub;
    return &hub;
}

}  // namespace

KAM_UIEventHandler_ptr::KAM_UIEventHandler_ptr() {
    m_object = Hub();
    m_object->AddRef();
}

KAM_UIEventHandler_ptr::KAM_UIEventHandler_ptr(const KAM_UIEventHandler_ptr& other) : KAM_SmartPointerBase() {
    m_object = other.m_object;
    m_object->AddRef();
}

KAM_UIEventHandler_ptr::~KAM_UIEventHandler_ptr() { m_object->Release(); }
