// KAM_CurveOnSurfaceStrip: the strip of a surface boundary or of a curve lying on a surface.
#pragma once

#include "kernel/queries/curve_on_surface.h"
#include "kernel/strips/strip.h"

class KAM_NurbsSurface;

// The strip of a surface boundary or of any curve lying on a surface: the curve is a curve on
// surface and the strip frame comes from the surface itself, up to order 4. Along an exact iso line
// the frame is the surface's own record with its parameters permuted and negated (across first,
// along second, across x along like Su x Sv), keeping the surface's parametric speed; elsewhere, or
// with the general frame flag, the frame has unit first partials: the across direction T x N and
// the unit tangent T. Not serialisable.
class KAM_CurveOnSurfaceStrip : public KAM_Strip {
    KAM_DECLARE_KIND(KAM_CurveOnSurfaceStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry",
                     "KAM_Serializable")
public:
    // Construction: order 4, general frame flag clear.
    // The boundary curve of side 0..3 of the surface, running towards increasing parameter.
    KAM_CurveOnSurfaceStrip(int side, const KAM_Surface_ptr& surface);
    // Holds the given curve on surface (a further reference, not a copy).
    explicit KAM_CurveOnSurfaceStrip(const KAM_CurveOnSurface_ptr& curve);
    // The strip part, a duplicate of the curve on surface and the flag.
    KAM_CurveOnSurfaceStrip(const KAM_CurveOnSurfaceStrip& other);
    ~KAM_CurveOnSurfaceStrip() override;

    // Accessors
    KAM_CurveOnSurface_ptr CurveOnSurface() const { return m_curve; }
    int BoundarySide() const;  // KAM_CurveOnSurface::kNone unless the curve is present and valid
    int IsoDirection() const;  // KAM_CurveOnSurface::kNone unless the curve is present and valid
    bool UsesGeneralFrame() const { return m_generalFrame; }
    void SetGeneralFrame(bool on) { m_generalFrame = on; }
    // The adjacent NURBS surface cut to the strip, its direction along the strip running with the
    // strip's parameter; empty unless the strip has a NURBS form on a NURBS surface.
    KAM_Ptr<KAM_NurbsSurface> NurbsSurface() const;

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
    bool ChangeSeam(double t, bool toNearestKnot, double fraction) override;
    [[nodiscard]] bool MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) override;
    bool Prepare() override;
    [[nodiscard]] bool Extend(const KAM_Interval& domain) override;
    // The knots of the surface along an iso line, cut to the strip; of a general NURBS parameter
    // curve raised to the surface's degrees; empty when the kinds give none.
    KAM_KnotVector GetKnotVector() const override;
    bool HasNurbsForm() const override;
    KAM_NurbsCurve3d_ptr GetNurbsCurve() const override;
    void ConvertCurveToNurbs() override;
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override;
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override;
    // The general frame turns with the tangent and the tangent plane; the iso frame only translates.
    bool FrameTurnAt(double t, int n, int side, const KAM_SurfaceDerivatives& frame, const KAM_CurveDerivatives2d& c,
                     KAM_StripFrameTurn& turn) const override;
    // Joins another curve-on-surface strip on the same surface before the start or after the end.
    [[nodiscard]] bool Append(const KAM_Strip_ptr& other, bool atStart, double tolerance) override;

private:
    // The direction an exact iso line runs along (0 u, 1 v), KAM_CurveOnSurface::kNone otherwise.
    int ExactIsoDirection() const;
    // The direction the strip runs along for its knots: exact iso, else the one a near-iso curve
    // follows; KAM_CurveOnSurface::kNone for a general curve.
    int RunningDirection() const;
    // Start and end coordinates of the parameter curve in direction d.
    [[nodiscard]] bool EndCoordinates(int d, double& e, double& f) const;

    KAM_CurveOnSurface_ptr m_curve;
    bool m_generalFrame = false;
};
KAM_DECLARE_PTR(KAM_CurveOnSurfaceStrip);
