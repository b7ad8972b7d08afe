// KAM_GetObject: the host object getter with the program's own geometry filter (extrusions, block
// geometry, features that may not be picked, polysurface and NURBS restrictions, and the attribute
// test), set up from a selection info.
#pragma once

#include "document/model/doc_element.h"
#include "framework/parameters/selection_parameter.h"
#include "platform/rhino/rhino_get_object.h"

class KAM_GetObject : public CRhinoGetObject {
public:
    // Host object-type and attribute codes a selection info may ask for; others add nothing.
    static bool IsGeometryFilterCode(int code);
    static bool IsAttributeFilterCode(int code);
    // The OR of the info's passing codes (instance references added for block geometry).
    static unsigned int GeometryFilterOf(const KAM_SelectionInfo& info);
    static unsigned int AttributeBitsOf(const KAM_SelectionInfo& info);

    KAM_GetObject() = default;
    // The flags and attribute bits of the info.
    explicit KAM_GetObject(const KAM_SelectionInfo& info);
    ~KAM_GetObject() override = default;

    bool CustomGeometryFilter(const CRhinoObject* candidate, const ON_Geometry* geometry,
                              ON_COMPONENT_INDEX component_index) const override;
    // The attribute test alone; bits 0 or -1 accept everything.
    static bool PassesAttributes(unsigned int bits, const CRhinoObject& object, const ON_Geometry* geometry,
                                 const ON_COMPONENT_INDEX& component);

    KAM_FeatureList m_takenFeatures{10};  // may not be picked
    bool m_allowBlockGeometry = false;
    bool m_acceptPolysurfaces = true;
    bool m_acceptExtrusions = false;
    bool m_singleFaceOnly = false;
    bool m_nurbsOnly = false;
    unsigned int m_attributeBits = 0;
};
