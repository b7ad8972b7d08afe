// The curve displayables: an owned NURBS curve, and a brep edge drawn through its NURBS form with
// the control polygon and knot points of its first trim on the surface.
#pragma once

#include "display/displayables/displayable.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_nurbs_curve.h"

class ON_BrepEdge;

class KAM_DisplayableCurve : public KAM_DisplayablePrimitive {
    KAM_DECLARE_KIND(KAM_DisplayableCurve, "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // An empty curve and no parameter.
    KAM_DisplayableCurve();
    // Drawn with a KAM_DisplayParameterCurve.
    KAM_DisplayableCurve(const ON_NurbsCurve& curve, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override { return m_curve.IsValid(); }
    void SetChannelMask(int which, int mask) override;
    void UpdateBoundingBox() override;

    ON_NurbsCurve m_curve;

protected:
    explicit KAM_DisplayableCurve(const KAM_SmartPointerBase& parameter) : KAM_DisplayablePrimitive(parameter) {}
    KAM_DisplayableCurve(const KAM_DisplayableCurve&) = default;
};

class KAM_DisplayableBrepEdge : public KAM_DisplayableCurve {
    KAM_DECLARE_KIND(KAM_DisplayableBrepEdge, "KAM_DisplayableCurve", "KAM_DisplayablePrimitive", "KAM_Displayable")

public:
    // The edge is referenced and must outlive the displayable. Drawn with a KAM_DisplayParameterCurve
    // or KAM_DisplayParameterBrepEdge.
    KAM_DisplayableBrepEdge(const ON_BrepEdge& edge, const KAM_SmartPointerBase& parameter);

    KAM_Displayable_ptr Clone() const override;
    void Draw(KAM_DisplayContext& context) const override;
    bool IsValid() const override;  // the NURBS copy and the edge

    const ON_BrepEdge* m_edge = nullptr;
    ON_3dPointArray m_controlPoints;  // the first trim's control polygon on its surface
    ON_3dPointArray m_knotPoints;     // the surface points at the trim's span knots

private:
    KAM_DisplayableBrepEdge(const KAM_DisplayableBrepEdge&) = default;
};

KAM_DECLARE_PTR(KAM_DisplayableCurve);
KAM_DECLARE_PTR(KAM_DisplayableBrepEdge);
