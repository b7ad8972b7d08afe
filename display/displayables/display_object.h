// KAM_DisplayObject (a group name, the object to show and its display parameter) and
// KAM_DisplayObjectContainer, the list through which a control states what to show and announces
// each change with a KAM_DisplayEvent.
#pragma once

#include <vector>

#include "core/event_subscriber.h"
#include "core/string.h"
#include "display/displayables/display_parameter.h"

class KAM_DisplayObject : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_DisplayObject)

public:
    // A null name is an absent name, which differs from "".
    KAM_DisplayObject(const char* name, const KAM_BaseUnknown_ptr& source, const KAM_DisplayParameter_ptr& parameter,
                      bool keepParameter);

    // Queries
    KAM_BaseUnknown_ptr GetSource() const { return m_source; }
    // Same source (both empty, or the same object) and same name (both absent, or equal bytes).
    bool IsSameAs(const KAM_DisplayObject& other) const;
    bool HasSource(const KAM_BaseUnknown* source) const;
    bool HasName(const char* name) const { return m_name == name; }

    KAM_String m_name;
    bool m_keepParameter = false;  // drawn with its parameter as it is, without the display options
    KAM_BaseUnknown_ptr m_source;
    KAM_DisplayParameter_ptr m_parameter;
};
KAM_DECLARE_PTR(KAM_DisplayObject);

// Names are "name or none": a null name stands for objects without a name; "" means every name
// where an operation says so.
class KAM_DisplayObjectContainer : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_DisplayObjectContainer, "KAM_EventSubscriber")

public:
    static constexpr int kInitialCapacity = 10;

    KAM_DisplayObjectContainer();

    // Edits; none publishes unless it says so.
    // Appends unless an object IsSameAs it is listed already; false then, or for an empty pointer.
    bool Add(const KAM_DisplayObject_ptr& object);
    // "": RemoveAll with the redraw flag (which publishes). Otherwise removes every object of the name.
    bool RemoveByName(const char* name, bool redraw);
    // Removes every object of the source whose name also matches ("" matches every name); publishes
    // PublishChange(name, no redraw) when anything was removed.
    bool RemoveBySource(const char* name, const KAM_BaseUnknown_ptr& source);
    // Releases every object and publishes one change of every name; false, and no event, when empty.
    bool RemoveAll(bool redraw);

    // Queries
    // The objects of the name, in list order; the output is emptied first.
    void FindByName(const char* name, std::vector<KAM_DisplayObject_ptr>& out) const;
    int GetCount() const { return static_cast<int>(m_objects.size()); }
    KAM_DisplayObject_ptr GetAt(int index) const;  // empty out of range

    // Events
    void PublishChange(const char* name, bool redraw);
    void RequestRedraw(const char* name);

private:
    void PublishDisplayEvent(bool single, bool redraw, bool all, const char* name);

    std::vector<KAM_DisplayObject_ptr> m_objects;
};
KAM_DECLARE_PTR(KAM_DisplayObjectContainer);
