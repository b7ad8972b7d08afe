// KAM_RhinoDisplayContainer: a display container that is also the host display conduit drawing its
// displayables through its own host display context; every instance is in one process-wide list.
#pragma once

#include <memory>

#include "display/host/display_container.h"
#include "display/host/rhino_display_context.h"
#include "platform/rhino/rhino_display_conduit.h"

class KAM_RhinoDisplayContainer : public CRhinoDisplayConduit, public KAM_DisplayContainer {
    KAM_DECLARE_KIND(KAM_RhinoDisplayContainer, "KAM_DisplayContainer")

public:
    // Channels 0x8, 0x200, 0x400 and 0x800.
    static constexpr unsigned int kChannelMask = 0xE08;

    KAM_RhinoDisplayContainer();
    ~KAM_RhinoDisplayContainer() override;

    // A deferred redraw of the active document.
    void Redraw() override;
    void UpdateConduit(bool enable) override;
    bool ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool& terminate) override;

    KAM_RhinoDisplayContext* GetContext() const { return m_context.get(); }
    // The process-wide list, oldest first.
    static KAM_RhinoDisplayContainer* First();
    KAM_RhinoDisplayContainer* Next() const { return m_next; }

private:
    std::unique_ptr<KAM_RhinoDisplayContext> m_context;
    KAM_RhinoDisplayContainer* m_previous = nullptr;
    KAM_RhinoDisplayContainer* m_next = nullptr;
};
KAM_DECLARE_PTR(KAM_RhinoDisplayContainer);
