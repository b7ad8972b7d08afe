// KAM_3DUIToolRegistry: the one list of active tools, which receives every view input event of the
// user-interface hub and gives it to the busy tool first, then to the tools in registration order.
#pragma once

#include "core/object_array.h"
#include "ui/tools/ui_3d_tool.h"

class KAM_3DUIToolRegistry : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_3DUIToolRegistry, "KAM_EventSubscriber")

public:
    KAM_3DUIToolRegistry();  // subscribes to the hub's KAM_UIToolEvent
    ~KAM_3DUIToolRegistry() override;

    void AddTool(const KAM_3DUIAbstractTool_ptr& tool);     // no duplicate test
    void RemoveTool(const KAM_3DUIAbstractTool_ptr& tool);  // the first entry of that object
    void DispatchEvent(KAM_UIToolEvent& event);

    // Queries
    int GetToolCount() const { return m_tools.GetCount(); }
    const KAM_3DUIAbstractTool_ptr& GetCurrentTool() const { return m_current; }

    static void OnRegistryUIToolEvent(KAM_EventSubscriber* subscriber, KAM_Event* event,
                                      KAM_EventSubscriber_ptr& publisher, int reserved);

private:
    KAM_ObjectArray<KAM_3DUIAbstractTool_ptr> m_tools{50};  // capacity and growth 50
    KAM_3DUIAbstractTool_ptr m_current;
};

// A counted pointer to the registry, made on first use and kept for the rest of the process.
class KAM_3DUIToolRegistry_ptr final : public KAM_SmartPointerBase {
public:
    KAM_3DUIToolRegistry_ptr();
    KAM_3DUIToolRegistry_ptr(const KAM_3DUIToolRegistry_ptr& other);
    KAM_3DUIToolRegistry_ptr& operator=(const KAM_3DUIToolRegistry_ptr&) = delete;
    ~KAM_3DUIToolRegistry_ptr() override;

    KAM_3DUIToolRegistry* Get() const { return static_cast<KAM_3DUIToolRegistry*>(m_object); }
    KAM_3DUIToolRegistry* operator->() const { return Get(); }
    KAM_3DUIToolRegistry& operator*() const { return *Get(); }
};
