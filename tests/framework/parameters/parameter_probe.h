// What the parameter suites share: a probe subscriber that records every event it hears, in order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/parameters/parameter_array.h"
#include "framework/parameters/parameter_ui.h"

namespace parameter_test {

// Records "key" for a model parameter's change, "ui:key" for a UI mirror's, "attr:key" for a UI
// attribute event and "invalidate:key" for an invalidation; onChange runs inside the handler.
class ProbeSubscriber : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(ProbeSubscriber, "KAM_EventSubscriber")

public:
    static KAM_Ptr<ProbeSubscriber> Make() { return KAM_Ptr<ProbeSubscriber>::Adopt(new ProbeSubscriber); }

    std::vector<std::string> events;
    std::function<void(KAM_ParameterBase& publisher)> onChange;

    void Watch(KAM_ParameterBase& parameter) {
        parameter.Subscribe(this, KAM_ParameterChangeEvent(), &OnChange);
        parameter.Subscribe(this, KAM_ParameterChangeAttributeEvent(), &OnAttributes);
        parameter.Subscribe(this, KAM_InvalidateEvent(), &OnInvalidate);
    }
    // Every parameter of the tree, the root included.
    void WatchTree(KAM_ParameterBase& root) {
        Watch(root);
        if (KAM_ParameterList* list = root.AsList()) {
            for (int i = 0; i < list->GetCount(); ++i)
                if (KAM_ParameterBase_ptr child = list->GetChild(i)) WatchTree(*child);
        }
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

private:
    static bool IsMirror(const KAM_EventSubscriber_ptr& publisher) {
        return publisher && (publisher->IsKindOf("KAM_ValueParameterUI") ||
                             publisher->IsKindOf("KAM_ParameterListUI") || publisher->IsKindOf("KAM_ParameterArrayUI"));
    }
    static std::string KeyOf(const KAM_EventSubscriber_ptr& publisher) {
        const KAM_ParameterBase* p = KAM_KindCast<KAM_ParameterBase>(publisher.Get());
        return p ? p->GetKey().c_str() : "?";
    }
    static void OnChange(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr& publisher, int) {
        auto* probe = static_cast<ProbeSubscriber*>(s);
        const auto* event = static_cast<KAM_ParameterChangeEvent*>(e);
        probe->events.push_back((IsMirror(publisher) ? "ui:" : "") + std::string(event->m_key.c_str()));
        if (probe->onChange)
            if (KAM_ParameterBase* p = KAM_KindCast<KAM_ParameterBase>(publisher.Get())) probe->onChange(*p);
    }
    static void OnAttributes(KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr& publisher, int) {
        static_cast<ProbeSubscriber*>(s)->events.push_back("attr:" + KeyOf(publisher));
    }
    static void OnInvalidate(KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr& publisher, int) {
        static_cast<ProbeSubscriber*>(s)->events.push_back("invalidate:" + KeyOf(publisher));
    }
};
using Probe_ptr = KAM_Ptr<ProbeSubscriber>;

// Releases a tree at the end of a test the way its owner must: invalidated first.
struct TreeGuard {
    KAM_ParameterBase_ptr root;
    explicit TreeGuard(const KAM_SmartPointerBase& r) : root(r) {}
    ~TreeGuard() {
        if (root) root->Invalidate();
    }
};

inline KAM_ValueParameter_ptr Value(const KAM_ParameterList& list, const char* key) {
    return KAM_ValueParameter_ptr(list.FindChild(KAM_String(key), true));
}

}  // namespace parameter_test
