// Adds and replacements of document objects by geometry kind.
#include "platform/rhino/host/document_objects.h"

#include <type_traits>

#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_geometry_kinds.h"
#include "platform/rhino/rhino_obj_ref.h"

namespace kamhost {

CRhinoObject* AddGeometryObject(CRhinoDoc& doc, const ON_Geometry& geometry, const ON_3dmObjectAttributes& attributes) {
    const ON_3dmObjectAttributes* a = &attributes;
    return VisitDocumentGeometry<CRhinoObject*>(geometry, nullptr, [&](const auto& g) -> CRhinoObject* {
        using Kind = std::decay_t<decltype(g)>;
        if constexpr (std::is_same_v<Kind, ON_Point>)
            return doc.AddPointObject(g.point, a);
        else if constexpr (std::is_same_v<Kind, ON_Curve>)
            return doc.AddCurveObject(g, a);
        else if constexpr (std::is_same_v<Kind, ON_Extrusion>)
            return doc.AddExtrusionObject(g, a);
        else if constexpr (std::is_same_v<Kind, ON_Surface>)
            return doc.AddSurfaceObject(g, a);
        else if constexpr (std::is_same_v<Kind, ON_Brep>)
            return doc.AddBrepObject(g, a);
        else if constexpr (std::is_same_v<Kind, ON_TextDot>)
            return doc.AddTextDot(g, a);
        else
            return doc.AddMeshObject(g, a);
    });
}

CRhinoObject* ReplaceGeometryObject(CRhinoDoc& doc, const CRhinoObjRef& ref, const ON_Geometry& geometry) {
    return VisitDocumentGeometry<CRhinoObject*>(geometry, nullptr, [&](const auto& g) -> CRhinoObject* {
        if constexpr (std::is_same_v<std::decay_t<decltype(g)>, ON_Point>)
            return doc.ReplaceObject(ref, g.point);
        else
            return doc.ReplaceObject(ref, g);  // an extrusion as the surface it is
    });
}

}  // namespace kamhost
