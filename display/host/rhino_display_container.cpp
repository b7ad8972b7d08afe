// The host display container: its conduit calls and the process-wide list.
#include "display/host/rhino_display_container.h"

#include "display/displayables/display_options.h"
#include "display/host/host_drawing.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"

namespace {

KAM_RhinoDisplayContainer* g_first = nullptr;
KAM_RhinoDisplayContainer* g_last = nullptr;

}  // namespace

KAM_RhinoDisplayContainer::KAM_RhinoDisplayContainer()
    : CRhinoDisplayConduit(kChannelMask, false), m_context(std::make_unique<KAM_RhinoDisplayContext>(m_clip ? 1 : 0)) {
    m_previous = g_last;
    if (g_last) g_last->m_next = this;
    g_last = this;
    if (!g_first) g_first = this;
}

KAM_RhinoDisplayContainer::~KAM_RhinoDisplayContainer() {
    m_context.reset();
    if (m_previous) m_previous->m_next = m_next;
    if (m_next) m_next->m_previous = m_previous;
    if (g_first == this) g_first = m_next;
    if (g_last == this) g_last = m_previous;
    m_displayables.clear();
    (void)Disable();
}

KAM_RhinoDisplayContainer* KAM_RhinoDisplayContainer::First() { return g_first; }

void KAM_RhinoDisplayContainer::Redraw() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

void KAM_RhinoDisplayContainer::UpdateConduit(bool enable) {
    if (enable && !IsEnabled())
        (void)Enable();
    else if (!enable && IsEnabled())
        (void)Disable();
}

bool KAM_RhinoDisplayContainer::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool& terminate) {
    (void)terminate;
    if (drawChannel == channel_bounding_box) {
        if (m_pChannelAttrs && m_box.IsValid()) m_pChannelAttrs->m_BoundingBox.Union(m_box);
        return true;
    }
    if (!m_context) m_context = std::make_unique<KAM_RhinoDisplayContext>(m_clip ? 1 : 0);
    m_context->m_channel = drawChannel;
    m_context->m_pipeline = &dp;
    m_context->m_clip = m_clip ? 1 : 0;
    m_context->m_clippingPlanes = ViewClippingPlanes(dp);
    m_context->m_displayScale = KAM_PlyraDisplayOptions::Instance()->m_displayScale;
    const CDisplayPipelineAttributes* attributes = dp.DisplayAttrs();
    const bool pushed = attributes && !attributes->m_bXrayAllObjects;
    if (pushed) dp.PushDepthTesting(true);
    if (m_context->IsValid()) Draw(*m_context);
    if (pushed) dp.PopDepthTesting();
    return true;
}
