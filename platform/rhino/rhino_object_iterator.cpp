// CRhinoObjectIterator: the walk over the document's slots and its filters.
#include "platform/rhino/rhino_object_iterator.h"

#include "platform/rhino/rhino_doc.h"

CRhinoObjectIterator::CRhinoObjectIterator(CRhinoDoc& doc, int state, int category)
    : m_doc(doc), m_state(state), m_category(category) {}

bool CRhinoObjectIterator::Passes(const CRhinoObject& object) const {
    if (object.IsDeleted()) return false;
    const int state = object.IsHidden() ? hidden_objects : (object.IsLocked() ? locked_objects : normal_objects);
    if (!(m_state & state)) return false;
    if (!(m_category & (object.IsReference() ? reference_objects : active_objects))) return false;
    if (m_visible_only && !object.IsVisible()) return false;
    if (m_layer >= 0 && object.Attributes().m_layer_index != m_layer) return false;
    return (static_cast<unsigned int>(object.ObjectType()) & m_types) != 0;
}

CRhinoObject* CRhinoObjectIterator::First() {
    m_started = false;
    return Next();
}

CRhinoObject* CRhinoObjectIterator::Next() {
    if (!m_started) {
        m_started = true;
        m_last_serial = 0;
        m_end_serial = m_doc.m_next_serial;
    }
    // The slot after the last one looked at, found by its serial: slots may have come and gone around
    // it since. A walk at its end stays there at no cost.
    auto slot = m_last_serial == 0 ? m_doc.m_objects.cbegin() : m_doc.WalkAfter(m_last_serial);
    for (; slot != m_doc.m_objects.cend(); ++slot) {
        CRhinoObject* object = slot->get();
        m_last_serial = object->RuntimeSerialNumber();
        if (object->RuntimeSerialNumber() < m_end_serial && Passes(*object)) return object;
    }
    return nullptr;
}
