// The document fuzz target's readers: elements of the document model and the display layer's render
// data, and the host-object record of the memory archives.
#include "fuzz/document_elements_readers.h"

#include <memory>
#include <sstream>

#include "core/binary_writer.h"
#include "display/render/base_material.h"
#include "display/render/render_data.h"
#include "display/render/render_mesh.h"
#include "document/model/doc_elem_properties.h"
#include "document/model/document_classes.h"
#include "document/model/geo_feature_obj.h"
#include "document/model/on_memory_archive.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_arc_curve.h"
#include "platform/opennurbs/on_curve_on_surface.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_line_curve.h"
#include "platform/opennurbs/on_material.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_poly_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "platform/opennurbs/on_surface_proxy.h"

namespace {

template <class T>
int ReadAs(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_Ptr<T> object;
    const int n = reader.ReadElement(object);
    if (n > 0) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        if (object->WriteElement(writer) <= 0) __builtin_trap();  // read, yet cannot be written
        *rewritten = out.str();
    }
    return n;
}

// A host-object record; an object that reads must write a record that reads back the same.
int ReadHostRecord(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_ON_ReadArchive archive(&reader);
    ON_Object* object = nullptr;
    const int n = ReadONObjectFromStream(archive, object);
    const std::unique_ptr<ON_Object> owned(object);
    if (n > 0 && owned) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        KAM_ON_WriteArchive write(&writer);
        if (WriteONObjectToStream(write, *owned) > 0) *rewritten = out.str();
    }
    return n;
}

const DocumentFuzzReader kReaders[] = {
    {"kernel-geometry feature", ReadAs<KAM_GeoFeatureObj>},
    {"element properties", ReadAs<KAM_DocElemProperties>},
    {"render mesh", ReadAs<KAM_RenderMesh>},
    {"curve render data", ReadAs<KAM_CurveRenderData>},
    {"surface render data", ReadAs<KAM_SurfaceRenderData>},
    {"base material", ReadAs<KAM_BaseMaterial>},
    {"host-object record", ReadHostRecord},
    {"surface wrapper", ReadAs<KAM_Rhino_Surface_Object>},
    {"mesh wrapper", ReadAs<KAM_Rhino_Mesh_Object>},
    {"point wrapper", ReadAs<KAM_Rhino_Point_Object>},
    {"brep wrapper", ReadAs<KAM_Rhino_Brep_Object>},
    {"curve wrapper", ReadAs<KAM_Rhino_Curve_Object>},
};

}  // namespace

// Names every openNURBS class a host record may hold, so that the linker keeps their class records
// (which register the classes) in the fuzz target.
bool DocumentFuzzRegister() {
    const ON_ClassId* const classes[] = {
        ON_CLASS_RTTI(ON_ArcCurve),   ON_CLASS_RTTI(ON_CurveOnSurface), ON_CLASS_RTTI(ON_CurveProxy),
        ON_CLASS_RTTI(ON_Extrusion),  ON_CLASS_RTTI(ON_LineCurve),      ON_CLASS_RTTI(ON_Material),
        ON_CLASS_RTTI(ON_Mesh),       ON_CLASS_RTTI(ON_NurbsCurve),     ON_CLASS_RTTI(ON_NurbsSurface),
        ON_CLASS_RTTI(ON_PolyCurve),  ON_CLASS_RTTI(ON_PolylineCurve),  ON_CLASS_RTTI(ON_RevSurface),
        ON_CLASS_RTTI(ON_SumSurface), ON_CLASS_RTTI(ON_SurfaceProxy),   ON_CLASS_RTTI(ON_Texture)};
    for (const ON_ClassId* id : classes)
        if (!id->ClassName()) return false;
    return RegisterDocumentClasses() && RegisterWrapperClasses();
}

const DocumentFuzzReader* DocumentFuzzReaders(int* count) {
    *count = static_cast<int>(sizeof(kReaders) / sizeof(kReaders[0]));
    return kReaders;
}

int DocumentFuzzSelector(int reader, int stream) {
    int count = 0;
    DocumentFuzzReaders(&count);
    return reader + count * stream;
}
