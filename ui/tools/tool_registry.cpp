#include "ui/tools/tool_registry.h"

#include "core/ui_event_handler.h"

namespace {

// User-interface thread only. Of static duration, made after the hub (its constructor makes it), so
// destroyed before it: the destructor leaves the hub first.
KAM_3DUIToolRegistry* Registry() {
    static KAM_3DUIToolRegistry registry;
    return &registry;
}

}  // namespace

KAM_3DUIToolRegistry::KAM_3DUIToolRegistry() {
    KAM_UIEventHandler_ptr hub;
    const KAM_UIToolEvent prototype;
    hub->Subscribe(this, prototype, &KAM_3DUIToolRegistry::OnRegistryUIToolEvent);
}

KAM_3DUIToolRegistry::~KAM_3DUIToolRegistry() {
    KAM_UIEventHandler_ptr hub;
    hub->Unsubscribe(this);
    m_current.Reset();
    m_tools.FreeAll();
}

void KAM_3DUIToolRegistry::OnRegistryUIToolEvent(KAM_EventSubscriber* subscriber, KAM_Event* event,
                                                 KAM_EventSubscriber_ptr&, int) {
    auto* registry = KAM_KindCast<KAM_3DUIToolRegistry>(subscriber);
    auto* toolEvent = KAM_KindCast<KAM_UIToolEvent>(event);
    if (registry && toolEvent) registry->DispatchEvent(*toolEvent);
}

void KAM_3DUIToolRegistry::AddTool(const KAM_3DUIAbstractTool_ptr& tool) {
    if (tool) m_tools.Append(tool);
}

void KAM_3DUIToolRegistry::RemoveTool(const KAM_3DUIAbstractTool_ptr& tool) {
    if (!tool) return;
    if (m_current && m_current->IsSame(tool.Get())) m_current.Reset();
    for (int i = 0; i < m_tools.GetCount(); ++i)
        if (m_tools[i] && m_tools[i]->IsSame(tool.Get())) {
            m_tools.RemoveAt(i);
            return;
        }
}

void KAM_3DUIToolRegistry::DispatchEvent(KAM_UIToolEvent& event) {
    // Counted copies: a tool may leave the registry while it handles the event.
    if (m_current) {
        const KAM_3DUIAbstractTool_ptr current = m_current;
        if (current->IsBusy()) current->HandleUIEvent(event);
        if (!current->IsBusy() && m_current == current) m_current.Reset();
    }
    const int n = m_tools.GetCount();
    if (event.m_consumed) return;
    for (int i = 0; !m_current && i < n && i < m_tools.GetCount(); ++i) {
        const KAM_3DUIAbstractTool_ptr tool = m_tools[i];
        if (!tool) continue;
        tool->HandleUIEvent(event);
        if (m_tools.GetCount() == n && tool->IsBusy()) m_current = tool;
        if (event.m_consumed) return;
    }
}

KAM_3DUIToolRegistry_ptr::KAM_3DUIToolRegistry_ptr() {
    m_object = Registry();
    m_object->AddRef();
}

KAM_3DUIToolRegistry_ptr::KAM_3DUIToolRegistry_ptr(const KAM_3DUIToolRegistry_ptr& other) : KAM_SmartPointerBase() {
    m_object = other.m_object;
    m_object->AddRef();
}

KAM_3DUIToolRegistry_ptr::~KAM_3DUIToolRegistry_ptr() { m_object->Release(); }
