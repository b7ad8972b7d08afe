// The platform library's fan-out of document events to the registered watchers: a host hook, not of
// the SDK. Exported for the host engine, which raises the document events of opening and saving.
#pragma once

#include <functional>

#include "platform/opennurbs/opennurbs_api.h"

class CRhinoEventWatcher;

// Calls f for every registered and enabled watcher in registration order. A watcher registered or
// unregistered by a callback is heard, or not, from the next event on.
KAM_PLATFORM_API void RhinoForEachWatcher(const std::function<void(CRhinoEventWatcher&)>& f);
