// Curve tessellation: polylines kept as they are, other curves sampled span by span, the result
// wrapped as a free host curve object.
#include "display/displayables/curve_tessellate_operator.h"

#include <memory>

#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_polyline_curve.h"

bool KAM_CurveTessellateOperator::Tessellate() {
    m_result.Reset();
    if (m_input.IsEmpty()) return false;
    const auto impl = KAM_CurveTessellateOpImpl_ptr::Adopt(
        new KAM_CurveTessellateOpImpl(KAM_Rhino_Curve_Object_ptr(m_input), m_pointCount, m_tolerance));
    if (!impl->Tessellate()) return false;
    m_result = impl->GetResult();
    return m_result && m_result->HasGeometry();
}

bool KAM_CurveTessellateOpImpl::Tessellate() {
    m_result.Reset();
    const ON_Curve* curve = GetFeatureONCurve(KAM_FeatureObj_ptr(m_input));
    if (!curve) return false;
    std::unique_ptr<ON_PolylineCurve> polyline;
    ON_SimpleArray<ON_3dPoint> vertices;
    if (curve->IsPolyline(&vertices) > 0) {
        ON_3dPointArray points;
        for (int i = 0; i < vertices.Count(); ++i) points.Append(vertices[i]);
        polyline = std::make_unique<ON_PolylineCurve>(points);
    } else {
        polyline.reset(SampleCurveToPolyline(curve, m_pointCount));
    }
    if (!polyline) return false;
    const KAM_Rhino_Object_ptr wrapper = CreateRhinoObjectFromONGeometry(polyline.get());
    if (wrapper) (void)polyline.release();  // the wrapper took it over
    m_result = wrapper;
    return !m_result.IsEmpty();
}
