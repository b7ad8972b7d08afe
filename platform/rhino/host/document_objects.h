// The engine's adds and replacements of document objects by the kind of their geometry (scenes,
// .k3dm files, @move), over the one switch of kinds the document shares (rhino_geometry_kinds.h).
#pragma once

class CRhinoDoc;
class CRhinoObject;
class CRhinoObjRef;
class ON_3dmObjectAttributes;
class ON_Geometry;

namespace kamhost {

// A copy of the geometry as a new object of its kind with the attributes; null for a kind the
// document cannot hold, or when the document refuses it.
CRhinoObject* AddGeometryObject(CRhinoDoc& doc, const ON_Geometry& geometry, const ON_3dmObjectAttributes& attributes);
// The object replaced by one of the geometry's kind holding a copy of it; null as above.
CRhinoObject* ReplaceGeometryObject(CRhinoDoc& doc, const CRhinoObjRef& ref, const ON_Geometry& geometry);

}  // namespace kamhost
