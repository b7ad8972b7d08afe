// Surface proxies.
#include "platform/opennurbs/on_surface_proxy.h"

ON_OBJECT_IMPLEMENT(ON_SurfaceProxy, ON_Surface, "b2c6f0a4-3e1d-4a97-8c5b-7d9e2f4a6c18")

bool ON_SurfaceProxy::GetSpanVector(int dir, double* span_vector) const {
    return m_surface && m_surface->GetSpanVector(dir, span_vector);
}
bool ON_SurfaceProxy::Evaluate(double s, double t, int der_count, int v_stride, double* v, int quadrant,
                               int* hint) const {
    return m_surface && m_surface->Evaluate(s, t, der_count, v_stride, v, quadrant, hint);
}
bool ON_SurfaceProxy::GetBBox(double* box_min, double* box_max, bool grow) const {
    return m_surface && m_surface->GetBBox(box_min, box_max, grow);
}
int ON_SurfaceProxy::GetNurbForm(ON_NurbsSurface& nurbs, double tolerance) const {
    return m_surface ? m_surface->GetNurbForm(nurbs, tolerance) : 0;
}
bool ON_SurfaceProxy::GetNurbFormParameterFromSurfaceParameter(double s, double t, double* nurbs_s,
                                                               double* nurbs_t) const {
    return m_surface && m_surface->GetNurbFormParameterFromSurfaceParameter(s, t, nurbs_s, nurbs_t);
}
