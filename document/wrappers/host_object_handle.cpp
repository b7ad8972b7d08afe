#include "document/wrappers/host_object_handle.h"

#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"

KAM_HostObjectHandle& KAM_HostObjectHandle::operator=(CRhinoObject* object) {
    m_object = object;
    m_document = 0;
    m_serial = 0;
    const CRhinoDoc* doc = object ? object->Document() : nullptr;
    if (doc && doc->LookupObjectByRuntimeSerialNumber(object->RuntimeSerialNumber()) == object) {
        m_document = doc->RuntimeSerialNumber();
        m_serial = object->RuntimeSerialNumber();
    }
    return *this;
}

CRhinoObject* KAM_HostObjectHandle::Get() const {
    if (!m_object || m_document == 0) return m_object;
    // Only the serials are read until the document's table vouches for the object: an object freed
    // and another made at its address differ in serial.
    const CRhinoDoc* doc = CRhinoDoc::FromRuntimeSerialNumber(m_document);
    return doc && doc->LookupObjectByRuntimeSerialNumber(m_serial) == m_object ? m_object : nullptr;
}
