// KAM_CurveStrip: a plain space curve used where a strip is expected (order 0).
#pragma once

#include "kernel/strips/strip.h"

// A plain space curve used where a strip is expected: an order-0 strip, a positional target with
// no adjacent surface. The knot, seam, speed, extension and join operations need a NURBS curve;
// ConvertCurveToNurbs turns ellipses, polyline and composite curves into one. GetNurbsCurve hands out
// the held curve itself, so editing it edits the strip.
class KAM_CurveStrip : public KAM_Strip {
    KAM_DECLARE_KIND(KAM_CurveStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Holds the given curve (a new reference, not a copy); order 0.
    explicit KAM_CurveStrip(const KAM_Curve3d_ptr& curve);
    // The strip part copied and a duplicate of the curve.
    KAM_CurveStrip(const KAM_CurveStrip& other);
    ~KAM_CurveStrip() override;

    // The held curve (a new reference).
    KAM_Curve3d_ptr Curve() const { return m_curve; }

    // Geometry: order >= 0 and a present, valid curve.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    bool Transform(const KAM_Xform& xform) override;
    bool IsPeriodic() const override;
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // (0, 0, 0) when invalid.
    KAM_Point3d PointAt(double t, int side) const override;
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Strip
    [[nodiscard]] bool SetClosedContinuity(int order) override;
    bool ChangeSeam(double t, bool toNearestKnot, double fraction) override;
    [[nodiscard]] bool MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) override;
    bool Prepare() override;
    [[nodiscard]] bool Extend(const KAM_Interval& interval) override;
    KAM_KnotVector GetKnotVector() const override;
    bool HasNurbsForm() const override;
    KAM_NurbsCurve3d_ptr GetNurbsCurve() const override;
    void ConvertCurveToNurbs() override;
    // The order-0 record at the curve point; order -1 when invalid or n < 0.
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override;
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override;
    // Joins another NURBS curve strip; false, with nothing changed, for other curves.
    [[nodiscard]] bool Append(const KAM_Strip_ptr& other, bool atStart, double tolerance) override;

protected:
    // For kinds that add cross data to a held curve: the curve and their own order.
    KAM_CurveStrip(const KAM_Curve3d_ptr& curve, int order);

private:
    KAM_NurbsCurve3d* Nurbs() const;

    KAM_Curve3d_ptr m_curve;
};
KAM_DECLARE_PTR(KAM_CurveStrip);
