// CRhinoDisplayConduit and the list of live conduits in construction order.
#include "platform/rhino/rhino_display_conduit.h"

#include <algorithm>
#include <vector>

#include "platform/rhino/rhino_display_host.h"

namespace {
struct ConduitList {
    std::vector<CRhinoDisplayConduit*> live;
    int next_serial = 1;
};

ConduitList& Conduits() {
    static ConduitList list;
    return list;
}
}  // namespace

CRhinoDisplayConduit::CRhinoDisplayConduit(unsigned int channel_mask, bool flag)
    : m_channel_mask(channel_mask), m_flag(flag), m_serial(Conduits().next_serial++) {
    Conduits().live.push_back(this);
    RhinoViewsChanged();
}

CRhinoDisplayConduit::~CRhinoDisplayConduit() {
    std::vector<CRhinoDisplayConduit*>& live = Conduits().live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    RhinoViewsChanged();
}

bool CRhinoDisplayConduit::Enable() {
    if (m_enabled) return false;
    m_enabled = true;
    RhinoViewsChanged();
    return true;
}

bool CRhinoDisplayConduit::Disable() {
    if (!m_enabled) return false;
    m_enabled = false;
    RhinoViewsChanged();
    return true;
}

void CRhinoDisplayConduit::NotifyConduit(notification, CRhinoDisplayPipeline&) {}

int CRhinoDisplayConduit::LiveCount() { return static_cast<int>(Conduits().live.size()); }

CRhinoDisplayConduit* CRhinoDisplayConduit::Live(int i) {
    return i >= 0 && i < LiveCount() ? Conduits().live[static_cast<size_t>(i)] : nullptr;
}

bool CRhinoDisplayConduit::IsLive(const CRhinoDisplayConduit* conduit) {
    const std::vector<CRhinoDisplayConduit*>& live = Conduits().live;
    return std::find(live.begin(), live.end(), conduit) != live.end();
}

bool CRhinoDisplayConduit::RestartSerialNumbers() {
    if (LiveCount() > 0) return false;
    Conduits().next_serial = 1;
    return true;
}
