// KAM_CurveOnCurve3d: a space curve C(m(t)), a base curve through a scalar parameter map.
#pragma once

#include "kernel/base/curve3d.h"
#include "kernel/nurbs/curve1d.h"

// A space curve C(m(t)): a base curve composed with a scalar parameter map. It describes a piece of
// a curve, or the curve with a new parametrisation, without touching the base curve. Both members
// are shared with every copy: Reverse, Trim and SetDomain act on the map, Transform on the base
// curve, and every curve holding the same member sees the change. Not serialisable.
class KAM_CurveOnCurve3d : public KAM_Curve3d {
    KAM_DECLARE_KIND(KAM_CurveOnCurve3d, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Orders evaluated without touching the heap.
    static constexpr int kStackOrder = 8;

    KAM_CurveOnCurve3d() = default;
    KAM_CurveOnCurve3d(const KAM_Curve1d_ptr& map, const KAM_Curve3d_ptr& baseCurve);
    KAM_CurveOnCurve3d(const KAM_CurveOnCurve3d& other);
    KAM_CurveOnCurve3d& operator=(const KAM_CurveOnCurve3d& other);
    ~KAM_CurveOnCurve3d() override = default;

    // Members (further references, not copies)
    KAM_Curve1d_ptr ParameterMap() const { return m_map; }
    KAM_Curve3d_ptr BaseCurve() const { return m_curve; }

    // Both members valid, and the map's end values inside the base curve's domain widened on each
    // side by its length times the zero tolerance.
    bool IsValid() const override;
    // Shares the members.
    KAM_Geometry_ptr Duplicate() const override;
    // The base curve's whole box.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    bool Transform(const KAM_Xform& xform) override;

    bool IsPeriodic() const override { return false; }
    bool IsLinear(double distanceTolerance, double angleTolerance) const override;
    // The map's domain; unset without a map.
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // The chain rule to any order. Where the map decreases the base curve is evaluated from the
    // other side, so that the one-sided limits of this curve are the ones asked for.
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

private:
    KAM_Curve1d_ptr m_map;
    KAM_Curve3d_ptr m_curve;
};
KAM_DECLARE_PTR(KAM_CurveOnCurve3d);
