// A listener on the user-interface event hub that records what it hears and takes tool or selection
// events when told to; the hub and application tests share it.
#pragma once

#include <string>
#include <vector>

#include "core/event_classes.h"
#include "core/event_subscriber.h"

namespace ui_fixture {

// Records the events it hears; takes tool or selection events when told to.
class Listener : public KAM_EventSubscriber {
public:
    static void OnTool(KAM_EventSubscriber* self, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        static_cast<Listener*>(self)->Hear("tool", *static_cast<KAM_UIEvent*>(e),
                                           static_cast<Listener*>(self)->takeTools);
    }
    static void OnSelection(KAM_EventSubscriber* self, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        static_cast<Listener*>(self)->Hear("sel", *static_cast<KAM_UIEvent*>(e),
                                           static_cast<Listener*>(self)->takeSelection);
    }
    void Hear(const char* what, KAM_UIEvent& e, bool take) {
        heard.push_back(std::string(what) + " " + std::to_string(e.m_kind) + " " + std::to_string(e.m_x) + " " +
                        std::to_string(e.m_y));
        if (take) e.m_consumed = true;
    }
    std::vector<std::string> heard;
    bool takeTools = false, takeSelection = false;
};

}  // namespace ui_fixture
