// KAM_CurveOnStrip: a strip read through a scalar parameter map s = m(t), by the chain rule.
#pragma once

#include "kernel/nurbs/curve1d.h"
#include "kernel/strips/strip.h"

// A strip obtained from another by a change of parameter: s = m(t) maps the new parameter onto the
// underlying strip's, so the object is the underlying strip restricted to the map's image and
// reparametrised by it. An optional inverse map t = m^-1(s) carries parameters back; without it a
// closest-value search on the map does. The maps and the underlying strip are shared with every copy
// (SetDomain, Reverse or Trim on one copy changes the map the others see). Where the map decreases,
// the underlying strip is evaluated from the other side. Surface and strip records are the
// underlying strip's, in its own parameters. Not serialisable.
class KAM_CurveOnStrip : public KAM_Strip {
    KAM_DECLARE_KIND(KAM_CurveOnStrip, "KAM_Strip", "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Construction: the strip part is copied from the underlying strip (invalid without one).
    KAM_CurveOnStrip(const KAM_Curve1d_ptr& map, const KAM_Strip_ptr& strip);
    KAM_CurveOnStrip(const KAM_Curve1d_ptr& map, const KAM_Curve1d_ptr& inverseMap, const KAM_Strip_ptr& strip);
    // Copies the strip part and shares the maps and the underlying strip.
    KAM_CurveOnStrip(const KAM_CurveOnStrip& other);
    ~KAM_CurveOnStrip() override;

    // Members (further references)
    KAM_Curve1d_ptr ParameterMap() const { return m_map; }
    KAM_Curve1d_ptr InverseMap() const { return m_inverse; }
    KAM_Strip_ptr BaseStrip() const { return m_strip; }
    // The t whose map value is s (through the inverse map when there is one); unset when invalid.
    double CarryBack(double s) const;

    // Geometry. Valid: order not negative, map and underlying strip present and valid, and the map's
    // end values inside the underlying strip's domain (widened by its length times the zero
    // tolerance), so that every evaluation stays on the underlying strip.
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The underlying strip's whole box.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Curve
    bool IsPeriodic() const override { return false; }
    bool IsLinear(double, double) const override { return false; }
    // The map's domain; unset when invalid.
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    [[nodiscard]] bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Strip
    [[nodiscard]] bool GetDiscontinuities(KAM_Array<double>& out, int order, bool knotsOnly,
                                          bool geometric) const override;
    [[nodiscard]] bool SetClosedContinuity(int order) override;
    // The seam of a reparametrised strip cannot be moved: always false.
    [[nodiscard]] bool ChangeSeam(double t, bool toNearestKnot, double fraction) override;
    // NURBS maps only; the inverse map is dropped when the parameters change.
    [[nodiscard]] bool MatchSpeedAtKinks(KAM_Array<double>* oldKinks, KAM_Array<double>* newKinks) override;
    // The map's redundant knots removed; false for other map kinds.
    [[nodiscard]] bool Prepare() override;
    // NURBS maps only; the underlying strip grows with the map's image when it lies inside it.
    [[nodiscard]] bool Extend(const KAM_Interval& interval) override;
    // The underlying strip's knots cut to the map's image and carried back to t.
    KAM_KnotVector GetKnotVector() const override;
    bool HasNurbsForm() const override { return false; }
    // The underlying strip's records at s = m(t); order -1 when invalid or n < 0.
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const override;
    KAM_SurfaceDerivatives StripDerivativesAt(double t, int n, int side) const override;
    // The underlying strip's turn at m(t), carried through the map.
    bool FrameTurnAt(double t, int n, int side, const KAM_SurfaceDerivatives& frame, const KAM_CurveDerivatives2d& c,
                     KAM_StripFrameTurn& turn) const override;

private:
    // s = m(t) and the side to evaluate the underlying strip with; false when the map fails.
    [[nodiscard]] bool MapParameter(double t, int side, double& s, int& baseSide) const;
    KAM_SurfaceDerivatives BaseRecord(double t, int n, int side, bool surface) const;

    KAM_Curve1d_ptr m_map;
    KAM_Curve1d_ptr m_inverse;
    KAM_Strip_ptr m_strip;
};
KAM_DECLARE_PTR(KAM_CurveOnStrip);
