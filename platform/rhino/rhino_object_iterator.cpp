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
    m_position = -1;
    m_last_serial = 0;
    return Next();
}

CRhinoObject* CRhinoObjectIterator::Next() {
    // Find the slot of the last object handed out again, in case slots moved since (a replacement
    // inserted before it, a purge removed one); a vanished object resumes at the old position.
    const int count = m_doc.ObjectSlotCount();
    if (m_last_serial != 0 && !(m_position >= 0 && m_position < count &&
                                m_doc.ObjectSlot(m_position)->RuntimeSerialNumber() == m_last_serial)) {
        for (int i = 0; i < count; ++i) {
            if (m_doc.ObjectSlot(i)->RuntimeSerialNumber() == m_last_serial) {
                m_position = i;
                break;
            }
        }
    }
    for (int i = m_position + 1; i < count; ++i) {
        CRhinoObject* object = m_doc.ObjectSlot(i);
        if (!Passes(*object)) continue;
        m_position = i;
        m_last_serial = object->RuntimeSerialNumber();
        return object;
    }
    m_position = count;
    return nullptr;
}
