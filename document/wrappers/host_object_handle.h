// KAM_HostObjectHandle: a wrapper's pointer to its host object that answers null once the object is
// gone (purged, or its document closed), so that a wrapper outliving its object never reads freed
// memory.
#pragma once

#include <cstddef>

class CRhinoObject;

class KAM_HostObjectHandle {
public:
    KAM_HostObjectHandle() = default;
    // Remembers the object's document and serial; the object must be alive here.
    KAM_HostObjectHandle& operator=(CRhinoObject* object);
    KAM_HostObjectHandle& operator=(std::nullptr_t) { return *this = static_cast<CRhinoObject*>(nullptr); }

    // The object while its document holds it, deleted or not (undo may bring it back); null once it
    // is gone. An object outside a document's table (a block part) is answered as it was set.
    CRhinoObject* Get() const;
    operator CRhinoObject*() const { return Get(); }
    CRhinoObject* operator->() const { return Get(); }
    CRhinoObject& operator*() const { return *Get(); }
    // An object was set and is gone now.
    bool IsGone() const { return m_object && !Get(); }

private:
    CRhinoObject* m_object = nullptr;
    unsigned int m_document = 0;  // 0: not checked
    unsigned int m_serial = 0;
};
