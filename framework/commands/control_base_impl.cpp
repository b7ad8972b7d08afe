#include "framework/commands/control_base_impl.h"

#include "core/event_classes.h"
#include "display/displayables/display_options.h"

void KAM_ControlBaseImpl::OnDisplayEventCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    static_cast<KAM_ControlBaseImpl*>(self)->OnDisplayEvent(event);
}

void KAM_ControlBaseImpl::UnsubscribeDisplay() {
    m_container->Unsubscribe(this);
    if (KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance()) options->Unsubscribe(this);
}

void KAM_ControlBaseImpl::AttachContainer(const KAM_DisplayObjectContainer_ptr& container) {
    if (m_container) UnsubscribeDisplay();
    if (!container) return;
    m_container = container;
    m_container->Subscribe(this, KAM_DisplayEvent(), &OnDisplayEventCB);
    if (KAM_PlyraDisplayOptions_ptr options = KAM_PlyraDisplayOptions::Instance())
        options->Subscribe(this, KAM_DisplayEvent(), &OnDisplayEventCB);
}

void KAM_ControlBaseImpl::DetachContainer() {
    if (m_container) {
        UnsubscribeDisplay();
        m_container.Reset();
    }
    PublishInvalidate();
}
