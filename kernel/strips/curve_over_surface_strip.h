// KAM_CurveOverSurfaceStrip: the strip of a space curve over a surface, and CreateCurveOverSurfaceStrips.
#pragma once

#include "core/object_array.h"
#include "kernel/strips/curve_over_surface.h"
#include "kernel/strips/strip.h"

// An order-4 strip along a space curve that runs over a surface: positions from the foot-point
// curve (or the curve itself), cross derivatives from the surface at the foot points. Along an iso
// line the frame is the surface's record with its parameters permuted and negated; elsewhere the
// across direction is T x N in the tangent plane, snapped to a parameter axis for a near-iso curve.
// Not serialisable.
class KAM_CurveOverSurfaceStrip : public KAM_Strip {
    KAM_DECLARE_KIND(KAM_CurveOverSurfaceStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry",
                     "KAM_Serializable")
public:
    // Construction: order 4, both flags clear. Normal projection; the other arguments as the curve
    // over surface takes them (endFlags may be null).
    KAM_CurveOverSurfaceStrip(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, const char* endFlags,
                              double maximumExtension, double maximumDistance);
    KAM_CurveOverSurfaceStrip(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                              const KAM_CurveOnSurface_ptr& limitingCurve,
                              const KAM_PolylineCurve2d_ptr& limitingPolygon, const char* endFlags,
                              double maximumExtension, double maximumDistance);
    // The strip part, a duplicate of the curve over surface and both flags.
    KAM_CurveOverSurfaceStrip(const KAM_CurveOverSurfaceStrip& other);
    ~KAM_CurveOverSurfaceStrip() override;

    // Accessors
    KAM_CurveOverSurface_ptr CurveOverSurface() const { return m_curve; }
    KAM_Surface_ptr Surface() const;  // empty unless valid
    int IsoDirection() const;         // -1 unless valid
    bool ForcePerpendicularCross() const { return m_forcePerpendicular; }
    void SetForcePerpendicularCross(bool on) { m_forcePerpendicular = on; }
    bool UseCurvePosition() const { return m_useCurvePosition; }
    void SetUseCurvePosition(bool on) { m_useCurvePosition = on; }

    // Geometry
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    bool Transform(const KAM_Xform& xform) override;

    // Curve
    bool IsPeriodic() const override;
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    KAM_Point3d PointAt(double t, int side) const override;
    KAM_CurveDerivatives DerivativesAt(double t, int n, int side) const override;
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Strip
    int ClosedContinuity() const override;
    [[nodiscard]] bool SetClosedContinuity(int order) override;
    [[nodiscard]] bool ChangeSeam(double t, bool toNearestKnot, double fraction) override;
    [[nodiscard]] bool MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) override;
    [[nodiscard]] bool Prepare() override;
    [[nodiscard]] bool Extend(const KAM_Interval& domain) override;
    // The 3D curve's knots when it is NURBS; empty otherwise.
    KAM_KnotVector GetKnotVector() const override;
    // Only with the curve's own position, for a NURBS or polyline curve.
    bool HasNurbsForm() const override;
    KAM_NurbsCurve3d_ptr GetNurbsCurve() const override;
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override;
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override;
    // Joins another curve-over-surface strip over the same surface; the other strip's domain and
    // samples are taken over, so it is changed.
    [[nodiscard]] bool Append(const KAM_Strip_ptr& other, bool atStart, double tolerance) override;

private:
    KAM_CurveOverSurface_ptr m_curve;
    bool m_forcePerpendicular = false;
    bool m_useCurvePosition = false;
};
KAM_DECLARE_PTR(KAM_CurveOverSurfaceStrip);

// Strips of one curve over each surface in turn, appended to strips; where a strip ends before the
// curve does, further strips over the same surface from the rest of the curve. Invalid strips are
// dropped.
void CreateCurveOverSurfaceStrips(const KAM_Curve3d_ptr& curve, const KAM_ObjectArray<KAM_Surface_ptr>& surfaces,
                                  KAM_ObjectArray<KAM_Strip_ptr>& strips, const char* endFlags, double maximumExtension,
                                  double maximumDistance);
