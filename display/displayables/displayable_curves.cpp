// Curve and brep-edge displayables.
#include "display/displayables/displayable_curves.h"

#include "display/displayables/display_context.h"
#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_brep.h"

KAM_DisplayableCurve::KAM_DisplayableCurve() : KAM_DisplayablePrimitive(KAM_DisplayParameter_ptr()) {}

KAM_DisplayableCurve::KAM_DisplayableCurve(const ON_NurbsCurve& curve, const KAM_SmartPointerBase& parameter)
    : KAM_DisplayablePrimitive(parameter), m_curve(curve) {
    UpdateBoundingBox();
}

KAM_Displayable_ptr KAM_DisplayableCurve::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableCurve(*this));
}

void KAM_DisplayableCurve::Draw(KAM_DisplayContext& context) const { context.DrawCurve(*this); }

void KAM_DisplayableCurve::SetChannelMask(int which, int mask) {
    if (auto* p = ParameterAs<KAM_DisplayParameterCurve>())
        WriteMasks(which, mask, *p, &p->m_controlPointMask, nullptr);
}

void KAM_DisplayableCurve::UpdateBoundingBox() { m_boundingBox = m_curve.BoundingBox(); }

KAM_DisplayableBrepEdge::KAM_DisplayableBrepEdge(const ON_BrepEdge& edge, const KAM_SmartPointerBase& parameter)
    : KAM_DisplayableCurve(parameter), m_edge(&edge) {
    if (edge.NurbsCurve(&m_curve)) UpdateBoundingBox();
    const ON_BrepTrim* trim = edge.Trim(0);
    if (!trim) return;
    // The knot points only follow a complete control polygon.
    if (GetTrimControlPointsOnSurface(*trim, m_controlPoints)) (void)GetTrimSpanPointsOnSurface(*trim, m_knotPoints);
}

KAM_Displayable_ptr KAM_DisplayableBrepEdge::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableBrepEdge(*this));
}

void KAM_DisplayableBrepEdge::Draw(KAM_DisplayContext& context) const { context.DrawBrepEdge(*this); }

bool KAM_DisplayableBrepEdge::IsValid() const { return m_curve.IsValid() && m_edge && m_edge->IsValid(); }
