// Display objects and their container: matching by name and source, removal, and the display events.
#include "display/displayables/display_object.h"

#include "core/event_classes.h"

KAM_DisplayObject::KAM_DisplayObject(const char* name, const KAM_BaseUnknown_ptr& source,
                                     const KAM_DisplayParameter_ptr& parameter, bool keepParameter)
    : m_name(name), m_keepParameter(keepParameter), m_source(source), m_parameter(parameter) {}

bool KAM_DisplayObject::HasSource(const KAM_BaseUnknown* source) const {
    const KAM_BaseUnknown* own = m_source.Get();
    if (!own || !source) return !own && !source;
    return own->IsSame(source);
}

bool KAM_DisplayObject::IsSameAs(const KAM_DisplayObject& other) const {
    return HasSource(other.m_source.Get()) && m_name == other.m_name;
}

KAM_DisplayObjectContainer::KAM_DisplayObjectContainer() { m_objects.reserve(kInitialCapacity); }

bool KAM_DisplayObjectContainer::Add(const KAM_DisplayObject_ptr& object) {
    if (object.IsEmpty()) return false;
    for (const KAM_DisplayObject_ptr& listed : m_objects)
        if (listed->IsSameAs(*object)) return false;
    m_objects.push_back(object);
    return true;
}

bool KAM_DisplayObjectContainer::RemoveByName(const char* name, bool redraw) {
    if (name && !*name) return RemoveAll(redraw);
    bool removed = false;
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_objects[i]->HasName(name)) {
            m_objects.erase(m_objects.begin() + i);
            removed = true;
        }
    return removed;
}

bool KAM_DisplayObjectContainer::RemoveBySource(const char* name, const KAM_BaseUnknown_ptr& source) {
    const bool anyName = name && !*name;
    bool removed = false;
    for (int i = GetCount() - 1; i >= 0; --i) {
        const KAM_DisplayObject& object = *m_objects[i];
        if (object.HasSource(source.Get()) && (anyName || object.HasName(name))) {
            m_objects.erase(m_objects.begin() + i);
            removed = true;
        }
    }
    if (removed) PublishChange(name, false);
    return removed;
}

bool KAM_DisplayObjectContainer::RemoveAll(bool redraw) {
    if (m_objects.empty()) return false;
    m_objects.clear();
    PublishDisplayEvent(true, redraw, false, "");
    return true;
}

void KAM_DisplayObjectContainer::FindByName(const char* name, std::vector<KAM_DisplayObject_ptr>& out) const {
    out.clear();
    for (const KAM_DisplayObject_ptr& object : m_objects)
        if (object->HasName(name)) out.push_back(object);
}

KAM_DisplayObject_ptr KAM_DisplayObjectContainer::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_objects[index] : KAM_DisplayObject_ptr();
}

void KAM_DisplayObjectContainer::PublishChange(const char* name, bool redraw) {
    PublishDisplayEvent(true, redraw, false, name);
}

void KAM_DisplayObjectContainer::RequestRedraw(const char* name) { PublishDisplayEvent(false, true, false, name); }

void KAM_DisplayObjectContainer::PublishDisplayEvent(bool single, bool redraw, bool all, const char* name) {
    KAM_DisplayEvent event;
    event.m_objectChanged = single;
    event.m_value = redraw;
    event.m_allChanged = all;
    event.m_objectName = name;
    Publish(event);
}
