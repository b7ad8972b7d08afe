// KAM_AverageStrip: the strip midway between two strips, kept as mean curves on one knot vector.
#pragma once

#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/strips/strip.h"

// The strip midway between two strips: its curve is the mean of theirs and its cross derivatives,
// up to the lower of their orders, the mean of theirs. Both strips are sampled once, at
// construction, and kept as five NURBS curves on one knot vector: C0 .. C4 are, at every
// parameter, the control points of the quartic Bezier curve r -> B(r, t) whose derivatives at
// r = 0 are the averaged point and cross derivatives (C0 = P, C1 = P + D1/4, C2 = P + D1/2 + D2/12,
// ...). Only C0 .. C(order) exist. Not serialisable.
class KAM_AverageStrip : public KAM_Strip {
    KAM_DECLARE_KIND(KAM_AverageStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    static constexpr int kCurveCount = 5;
    // Snapping fraction of the common knot vector: knots of the two strips closer than this share of
    // their neighbouring spans are taken as one.
    static constexpr double kMergeFraction = 0.001;

    // Construction. blendKind goes to AverageCurveDerivatives (1: the second strip takes the first's
    // speed, 2: the reverse, otherwise unit speed along the mean direction); mergeKnots chooses the
    // union of the two knot sets, else their intersection. Missing or invalid strips, a negative
    // order, or knots or fits that cannot be made leave the strip invalid (order -1, no curves).
    KAM_AverageStrip(const KAM_Strip_ptr& first, const KAM_Strip_ptr& second, int blendKind, bool mergeKnots);
    // The strip part and a duplicate of each present curve.
    KAM_AverageStrip(const KAM_AverageStrip& other);
    ~KAM_AverageStrip() override;

    // Curve k (0 .. 4) itself, empty beyond the order.
    KAM_NurbsCurve3d_ptr ControlCurve(int k) const;

    // Geometry
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    bool Transform(const KAM_Xform& xform) override;

    // Curve: C0's
    bool IsPeriodic() const override;
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    KAM_Point3d PointAt(double t, int side) const override;
    KAM_CurveDerivatives DerivativesAt(double t, int n, int side) const override;
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Strip. The edits walk C0 .. C4 and stop at the first curve that fails; the curves before it
    // keep the change.
    [[nodiscard]] bool SetClosedContinuity(int order) override;
    // Only for a strip closed within 0.001.
    [[nodiscard]] bool ChangeSeam(double t, bool toNearestKnot, double fraction) override;
    bool MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) override;
    [[nodiscard]] bool Prepare() override;
    bool Extend(const KAM_Interval& domain) override;
    KAM_KnotVector GetKnotVector() const override;
    bool HasNurbsForm() const override;
    // C0 itself, not a copy.
    KAM_NurbsCurve3d_ptr GetNurbsCurve() const override;
    // The partials at u = 0 of the patch whose u rows are the quartic Bezier curves on C0 .. C4:
    // first parameter across, second along. The order is held to the strip's.
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override;
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override;

private:
    void Clear();

    KAM_NurbsCurve3d_ptr m_curves[kCurveCount];
};
KAM_DECLARE_PTR(KAM_AverageStrip);
