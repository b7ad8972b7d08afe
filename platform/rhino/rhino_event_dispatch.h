// The platform library's internal fan-out of document events to the registered watchers; not part
// of the exported interface.
#pragma once

#include <functional>

class CRhinoEventWatcher;

// Calls f for every registered and enabled watcher in registration order. A watcher registered or
// unregistered by a callback is heard, or not, from the next event on.
void RhinoForEachWatcher(const std::function<void(CRhinoEventWatcher&)>& f);
