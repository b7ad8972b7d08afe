// CRhinoEventWatcher: the registry of watchers and the fan-out of events to them.
#include "platform/rhino/rhino_event_watcher.h"

#include <algorithm>
#include <vector>

#include "platform/rhino/rhino_display_host.h"
#include "platform/rhino/rhino_event_dispatch.h"

namespace {
std::vector<CRhinoEventWatcher*>& Watchers() {
    static std::vector<CRhinoEventWatcher*> watchers;
    return watchers;
}
}  // namespace

CRhinoEventWatcher::~CRhinoEventWatcher() { UnRegister(); }

void CRhinoEventWatcher::Register() {
    if (!IsRegistered()) Watchers().push_back(this);
}

void CRhinoEventWatcher::UnRegister() {
    auto& w = Watchers();
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

bool CRhinoEventWatcher::IsRegistered() const {
    const auto& w = Watchers();
    return std::find(w.begin(), w.end(), this) != w.end();
}

void RhinoForEachWatcher(const std::function<void(CRhinoEventWatcher&)>& f) {
    RhinoViewsChanged();  // every event tells of a change the views may show
    // A snapshot, so that callbacks may register and unregister; a watcher that left (or was freed)
    // since is found missing from the live list by address alone, never dereferenced.
    const std::vector<CRhinoEventWatcher*> snapshot = Watchers();
    for (CRhinoEventWatcher* watcher : snapshot) {
        const auto& live = Watchers();
        if (std::find(live.begin(), live.end(), watcher) == live.end()) continue;
        if (watcher->IsEnabled()) f(*watcher);
    }
}

int CRhinoEventWatcher::RegisteredCount() { return static_cast<int>(Watchers().size()); }
