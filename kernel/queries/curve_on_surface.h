// KAM_CurveOnSurface: a space curve given as a surface composed with a parameter-plane curve.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/object_array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/curve2d.h"

class KAM_CurveOnSurface;
KAM_DECLARE_PTR(KAM_CurveOnSurface);
class KAM_Polyline3d;

// A space curve given as a surface composed with a curve in the surface's parameter plane:
// t -> S(u(t), v(t)). The curve's parameter is the parameter curve's. Not serialisable.
//
// Besides the members it keeps the iso data, so that edge code need not test the geometry again:
// boundary side (0 v-min, 1 u-max, 2 v-max, 3 u-min, kNone); iso direction, the surface direction
// an exact iso line runs along (0 u, 1 v, kNone); reversed, whether it runs towards decreasing
// parameter; near-iso constant direction, the direction that stays nearly fixed on a curve close to
// an iso line (0 u, 1 v, kNone). The two int fields use opposite conventions on purpose.
class KAM_CurveOnSurface : public KAM_Curve3d {
    KAM_DECLARE_KIND(KAM_CurveOnSurface, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Evaluate snaps parameter points this far outside the surface's domain (parameter units) onto it.
    static constexpr double kDomainSnap = 0.001;
    // Parameter tolerances of a NURBS carrier are raised to this fraction of its domain lengths.
    static constexpr double kRelativeParameterTolerance = KAM_PARAMETER_TOLERANCE;
    // No boundary side, no iso direction.
    static constexpr int kNone = -1;

    // Construction
    KAM_CurveOnSurface();
    // Shares both members and may change them: straightening the parameter curve, raising a NURBS
    // surface's tolerances and, with extendSurface, extending a NURBS surface over the curve.
    KAM_CurveOnSurface(const KAM_Curve2d_ptr& curve, const KAM_Surface_ptr& surface, bool extendSurface,
                       bool straighten);
    // The line of constant u (fixedDirection 0) or v (1) equal to value; invalid outside the domain.
    KAM_CurveOnSurface(int fixedDirection, double value, const KAM_Surface_ptr& surface);
    // Boundary side 0..3; -1 (or any other value) leaves the curve without parameter curve.
    KAM_CurveOnSurface(int side, const KAM_Surface_ptr& surface);
    // Deep copies of both members.
    KAM_CurveOnSurface(const KAM_CurveOnSurface& other);
    KAM_CurveOnSurface& operator=(const KAM_CurveOnSurface& other);
    ~KAM_CurveOnSurface() override;

    // Members (further references, not copies)
    KAM_Curve2d_ptr Curve2d() const { return m_curve; }
    KAM_Surface_ptr Surface() const { return m_surface; }
    bool InDomain() const { return m_inDomain; }
    int BoundarySide() const { return m_boundarySide; }
    int IsoDirection() const { return m_isoDirection; }
    bool IsReversed() const { return m_reversed; }
    int NearIsoConstantDirection() const { return m_nearIsoConstantDirection; }

    // Serializable: no binary form.
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;
    int GetClassId() const override { return KAM_UnsetSerialValue; }
    int GetVersion() const override { return KAM_UnsetSerialValue; }
    KAM_SerializableBuilder* CreateBuilder() const override { return nullptr; }

    // Geometry
    bool IsValid() const override;
    // Follows the structure of its parameter-plane curve.
    void GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                             int maximum) const override;
    KAM_Geometry_ptr Duplicate() const override;
    // The surface's box: it encloses the whole surface, not only the curve.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Transforms the shared surface; the parameter curve stays.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Curve
    bool IsPeriodic() const override;
    bool IsLinear(double, double) const override { return false; }
    KAM_Interval Domain() const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    // The full chain rule to any order n.
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // The surface points of the vertices of a polyline parameter curve, replacing the polyline's points.
    // False for an invalid curve, another kind of parameter curve, or a vertex the surface cannot
    // evaluate (the points stop before it).
    bool ToPolyline3d(KAM_Polyline3d& polyline) const;
    // The surface's derivative record at the curve's point; order -1 on failure.
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int order, int side) const;
    // Extends a NURBS parameter curve, and a NURBS surface when the curve leaves its domain.
    [[nodiscard]] virtual bool Extend(const KAM_Interval& newDomain);
    // Joins other's parameter curve before the start (atStart) or after the end of this one: both on
    // the same surface, meeting within the tolerance in space, both parameter curves NURBS. The iso
    // data are recomputed; this curve is unchanged on failure.
    [[nodiscard]] virtual bool Append(const KAM_CurveOnSurface_ptr& other, bool atStart, double tolerance);

    // Closure continuity, KAM_KnotVector::kNotPeriodic when not closed: the parameter curve's, or
    // for an exact iso line spanning a closed direction, the surface's across its seam.
    int PeriodicContinuity() const;
    [[nodiscard]] bool SetPeriodicContinuity(int order);
    // Moves the start of a closed curve to t: through the parameter curve's own seam, or for a
    // curve that spans a closed direction of a NURBS surface, by moving the surface's seam (shared
    // with every holder) and rebuilding the parameter curve one period long over the new domain,
    // points on both the old and the new curve keeping their parameters.
    [[nodiscard]] bool ChangeSeam(double t, bool toNearestKnot, double relativeTolerance);
    bool MatchSpeedAtKinks(KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters);
    // Removes the parameter curve's knots where it is smoother than they say; recomputes the iso
    // data when that succeeds.
    [[nodiscard]] bool RemoveSmoothKnots();
    // Names of the same two operations in the strip code.
    [[nodiscard]] bool RemoveRedundantKnots() { return RemoveSmoothKnots(); }
    bool SpeedRatiosAtKinks(KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters) {
        return MatchSpeedAtKinks(oldParameters, newParameters);
    }

    // Steps of construction, open for the code that edits the members.
    bool IsCurveInDomain() const;
    bool StraightenCurve2d();
    void UpdateIsoData();

private:
    void MakeStraightLine(int fixedDirection, double value, const KAM_Interval& running);
    // Checks both members again and keeps what was found (at construction and after every edit
    // of this curve); NURBS members checked at an edit count they still have are not walked again.
    void KeepMemberChecks();
    bool CurveChecked() const;
    bool SurfaceChecked() const;
    [[nodiscard]] bool ChangeSeamOfSurface(double t, bool toNearestKnot, double relativeTolerance);
    [[nodiscard]] bool ChangeSeamOfMembers(double t, bool toNearestKnot, double relativeTolerance);
    [[nodiscard]] bool ExtendMembers(const KAM_Interval& newDomain);

    KAM_Curve2d_ptr m_curve;
    KAM_Surface_ptr m_surface;
    bool m_inDomain = false;
    int m_boundarySide = kNone;
    int m_isoDirection = kNone;
    bool m_reversed = false;
    int m_nearIsoConstantDirection = kNone;
    // The members as last checked, held so that another object can never take their place, with
    // their edit counts then (the curve's per engine, which its curve may replace) and validity.
    KAM_Curve2d_ptr m_checkedCurve;
    KAM_Surface_ptr m_checkedSurface;
    const void* m_checkedEngine = nullptr;  // compared only; null unless the curve is NURBS
    bool m_checkedNurbsSurface = false;
    uint64_t m_curveGeneration = 0, m_surfaceGeneration = 0;
    bool m_curveValid = false, m_surfaceValid = false;
};

using KAM_CurveOnSurfaceArray = KAM_ObjectArray<KAM_CurveOnSurface_ptr>;
