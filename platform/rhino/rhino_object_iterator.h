// CRhinoObjectIterator: the document's live objects in insertion order (a replacement takes the slot
// after the object it replaces), filtered by state, category, visibility and layer.
//
// A walk begins at First (or the first Next) and visits the objects that are in the table when it
// reaches their slots and were made before it began: an object added or made by a replacement during
// the walk is never visited, so a walk that replaces what it visits ends. An object that undo brings
// back ahead of the walk is visited.
#pragma once

#include "platform/opennurbs/opennurbs_api.h"

class CRhinoDoc;
class CRhinoObject;

class KAM_PLATFORM_API CRhinoObjectIterator {
public:
    // States and categories combine as bits; deleted objects never come out.
    enum object_state : int {
        normal_objects = 1,
        locked_objects = 2,
        hidden_objects = 4,
        normal_or_locked_objects = 3,
        undeleted_objects = 7
    };
    enum object_category : int { active_objects = 1, reference_objects = 2, active_and_reference_objects = 3 };

    CRhinoObjectIterator(CRhinoDoc& doc, int state = normal_or_locked_objects,
                         int category = active_and_reference_objects);

    // Filters, read at each step: visible only when enabled; one layer when the index is 0 or more.
    void EnableVisibleFilter(bool enable = true) { m_visible_only = enable; }
    void SetLayerFilter(int layer_index) { m_layer = layer_index; }
    void SetObjectFilter(unsigned int type_mask) { m_types = type_mask; }  // ON::object_type bits

    CRhinoObject* First();
    CRhinoObject* Next();  // null at the end

private:
    bool Passes(const CRhinoObject& object) const;
    CRhinoDoc& m_doc;
    int m_state;
    int m_category;
    bool m_visible_only = false;
    int m_layer = -1;
    unsigned int m_types = 0xFFFFFFFFu;
    unsigned int m_last_serial = 0;  // the last slot looked at: the walk resumes after it
    unsigned int m_end_serial = 0;   // objects of this serial or later were made during the walk
    bool m_started = false;
};
