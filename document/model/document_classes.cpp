// RegisterDocumentClasses: document, render and kernel geometry builders by class id.
#include "document/model/document_classes.h"

#include "display/render/base_material.h"
#include "display/render/render_data.h"
#include "display/render/render_mesh.h"
#include "document/model/doc_elem_properties.h"
#include "document/model/geo_feature_obj.h"
#include "kernel/base/polyline3d.h"
#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/nurbs/ellipse3d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/face.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"

namespace {

template <class... T>
bool EnsureAll() {
    return (T().EnsureRegistered() && ...);
}

}  // namespace

bool RegisterDocumentClasses() {
    return EnsureAll<KAM_DocElemProperties, KAM_DocGeoElemProperties, KAM_GeoFeatureObj, KAM_RenderMesh,
                     KAM_CurveRenderData, KAM_SurfaceRenderData, KAM_BaseMaterial, KAM_Vertex3d, KAM_NurbsCurve3d,
                     KAM_NurbsSurface, KAM_Face, KAM_Polyline3d, KAM_PolylineCurve3d, KAM_CompositeCurve3d,
                     KAM_Ellipse3d, KAM_RevolutionSurface, KAM_SumSurface>();
}
