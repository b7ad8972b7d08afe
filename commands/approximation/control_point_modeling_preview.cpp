// The hover getter's picks.
#include "commands/approximation/control_point_modeling_preview.h"

#include <memory>

#include "document/geometry/surface_cv_editing.h"
#include "document/wrappers/host_services.h"

void KAM_RhinoDynModelingPreview::SetCurve(const ON_NurbsCurve* curve) {
    if (!curve) return;
    m_curve = curve;
    m_surface = nullptr;
    m_pick.ResetIndices();
}

void KAM_RhinoDynModelingPreview::SetSurface(const ON_NurbsSurface* surface) {
    if (!surface) return;
    m_surface = surface;
    m_curve = nullptr;
    m_pick.ResetIndices();
    m_pick.corner = false;
}

void KAM_RhinoDynModelingPreview::SetMode(int mode) {
    m_mode = mode;
    m_pick.ResetIndices();
    m_pick.corner = false;
}

void KAM_RhinoDynModelingPreview::Clear() {
    m_curve = nullptr;
    m_surface = nullptr;
    m_pick.ResetIndices();
    m_pick.corner = false;
}

void KAM_RhinoDynModelingPreview::PickAt(const ON_Line& pick) {
    ON_3dPoint at;
    if (m_curve) {
        m_pick.curveCV = PickCurveCV(pick, *m_curve, at);
        m_pick.leg = PickCurveSegment(pick, *m_curve, at);
        return;
    }
    if (!m_surface) return;
    const bool extrapolate = m_mode == kModelingExtrapolate;
    KAM_IndexPair cv(-1, -1), neighbour(-1, -1);
    const KAM_IndexPair row = PickSurfaceCVRow(pick, *m_surface, extrapolate, at, cv, neighbour);
    m_pick.row = row;
    m_pick.neighbour = neighbour;
    m_pick.surfaceCV = cv;
    m_pick.corner = false;
    m_pick.cornerAtStart = true;
    if (extrapolate && row.first >= 0) {
        bool at_start = true;
        m_pick.corner = PickExtrapolationEnd(*m_surface, at_start, at, row.first, row.second);
        m_pick.cornerAtStart = at_start;
    }
    if (row.first >= 0) {
        std::unique_ptr<ON_Polyline> polygon(GetControlPolygonPolylines(*m_surface, row.first, row.second));
        ON_3dPoint on;
        m_pick.leg = polygon ? IntersectLineWithPolyline(pick, polygon.get(), on) : -1;
    }
    if ((m_mode == kModelingSingle && !m_flags.tangent) || m_mode == kModelingAll)
        m_pick.surfaceCV = PickSurfaceCV(pick, *m_surface, at);
}

void KAM_RhinoDynModelingPreview::OnMouseMove(CRhinoViewport&, unsigned int, const ON_3dPoint& point,
                                              const ON_2dPoint*) {
    PickAt(GetActiveViewFrustumLine(&point));
}

void KAM_RhinoDynModelingPreview::OnMouseDown(CRhinoViewport&, unsigned int, const ON_3dPoint& point,
                                              const ON_2dPoint*) {
    PickAt(GetActiveViewFrustumLine(&point));  // a press without a move before it picks too
}
