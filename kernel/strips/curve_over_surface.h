// KAM_CurveOverSurface: a space curve projected onto a surface; foot points in curve_over_surface_foot_points.cpp.
#pragma once

#include <atomic>
#include <mutex>

#include "core/array.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/point2d.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "kernel/queries/curve_on_surface.h"

// A space curve defined as the projection of a 3D curve onto a surface, along a fixed direction or
// along the surface normal (closest point). It keeps the 3D curve, trimmed to the first run of its
// samples that lies over the surface, and the foot points (u, v) of those samples, which only seed
// the refinement at each evaluation. Not serialisable; an object whose foot points were not found
// stays invalid, and every operation then answers its failure.
class KAM_CurveOverSurface : public KAM_Curve3d {
    KAM_DECLARE_KIND(KAM_CurveOverSurface, "KAM_Curve3d", "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
public:
    // Orders EvaluateDerivatives handles without the heap; it refuses higher ones.
    static constexpr int kMaxOrder = 8;
    // The smallest maximum distance a curve sample may lie from its foot point.
    static constexpr double kMinimumDistance = 0.001;
    // Newton steps that take a refined foot point to rounding: quadratic convergence needs few.
    static constexpr int kPolishSteps = 3;

    // Construction: each runs the foot-point computation when curve and surface are valid, and with
    // an end flag set extends the curve to the surface boundary and runs it again. endFlags: (start,
    // end), null for none; a maximum extension unset or not positive means no limit; the maximum
    // distance is raised to kMinimumDistance.
    // Along the direction; the unset point, or one of squared length within the zero tolerance,
    // selects normal projection.
    KAM_CurveOverSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface, const KAM_Point3d& direction,
                         const char* endFlags, double maximumExtension, double maximumDistance);
    // Normal projection, foot points kept inside the limiting curve; a missing polygon is sampled from
    // the limiting curve's parameter curve.
    KAM_CurveOverSurface(const KAM_Curve3d_ptr& curve, const KAM_Surface_ptr& surface,
                         const KAM_CurveOnSurface_ptr& limitingCurve, const KAM_PolylineCurve2d_ptr& limitingPolygon,
                         const char* endFlags, double maximumExtension, double maximumDistance);
    // Duplicates curve, surface, limiting curve and polygon.
    KAM_CurveOverSurface(const KAM_CurveOverSurface& other);
    KAM_CurveOverSurface& operator=(const KAM_CurveOverSurface&) = delete;
    ~KAM_CurveOverSurface() override;

    // Accessors
    KAM_Curve3d_ptr Curve() const { return m_curve; }
    KAM_Surface_ptr Surface() const { return m_surface; }
    KAM_Point3d Direction() const { return m_direction; }
    bool HasDirection() const;
    double MaximumDistance() const { return m_maximumDistance; }
    bool StartOnBoundary() const { return m_startOnBoundary; }
    bool EndOnBoundary() const { return m_endOnBoundary; }
    // 1 when every foot point has the same u (the curve runs along v), 0 for the same v, else -1.
    int IsoDirection() const { return m_isoDirection; }
    bool IsReversed() const { return m_reversed; }
    // 1 when the curve runs nearly along u, 0 nearly along v, else -1.
    int NearIsoDirection() const { return m_nearIsoDirection; }
    const KAM_Array<double>& Parameters() const { return m_parameters; }
    const KAM_Array<KAM_Point2d>& FootPoints() const { return m_footPoints; }

    // Geometry
    bool IsValid() const override;
    KAM_Geometry_ptr Duplicate() const override;
    // Grown by the surface points of the stored foot points.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Curve, surface and the projection direction; the stored foot points stay.
    bool Transform(const KAM_Xform& xform) override;

    // Curve
    bool IsPeriodic() const override;
    KAM_Interval Domain() const override;  // unset when not valid
    // As smooth as the curve it projects.
    void SpanAtParameter(double t, KAM_Interval& window) const override;
    [[nodiscard]] bool SetDomain(const KAM_Interval& domain) override;
    KAM_Point3d PointAt(double t, int side) const override;  // (0, 0, 0) when not valid
    KAM_CurveDerivatives DerivativesAt(double t, int n, int side) const override;
    [[nodiscard]] bool Evaluate(double t, double* values, int n, int side) const override;
    bool Reverse() override;
    [[nodiscard]] bool Trim(const KAM_Interval& domain, double tolerance) override;

    // Foot points
    // The stored foot point interpolated at t; unset when t is not comparable or nothing is stored.
    KAM_Point2d FootPointSeedAt(double t) const;
    // The refined foot point of C(t); unset when not valid or t lies outside the domain.
    KAM_Point2d FootPointAt(double t) const;
    // FootPointAt of every parameter; false, footPoints emptied, when not valid.
    [[nodiscard]] bool ProjectPoints(const KAM_Array<double>& parameters, KAM_Array<KAM_Point2d>& footPoints) const;
    // The surface partials of order n at the foot point of t; order -1 when not valid or n < 0.
    KAM_SurfaceDerivatives SurfaceDerivativesAt(double t, int n, int side) const;
    // The parameter-plane curve (u(t), v(t)) with derivatives 1 to n (uv, 2 (n + 1) doubles, may be
    // null) and the space curve S(u(t), v(t)) (xyz, 3 (n + 1) doubles). False when not valid, n is
    // negative or above kMaxOrder, the surface is degenerate at the foot point, the direction lies
    // within 0.1 degree of the tangent plane, or the normal-mode system is singular.
    [[nodiscard]] bool EvaluateDerivatives(double t, double* uv, double* xyz, int n, int side) const;

    // Recomputes the foot points, the boundary and iso flags and trims the curve to the run found.
    void ComputeFootPointCurve();
    // Extends a NURBS curve at the flagged ends so that its projection crosses the surface boundary.
    void ExtendToSurfaceBoundary(const char* endFlags, double maximumExtension);

    // NURBS-curve operations (false, or -1, for other curve kinds and when not valid)
    int ClosedContinuity() const;
    [[nodiscard]] bool SetClosedContinuity(int order);
    [[nodiscard]] bool ChangeSeam(double t, bool toNearestKnot, double fraction);
    [[nodiscard]] bool MatchSpeedAtKinks(KAM_Array<double>* oldParameters, KAM_Array<double>* newParameters);
    [[nodiscard]] bool RemoveRedundantKnots();
    // Extends the NURBS curve, and a NURBS surface where the projection leaves it, then recomputes.
    [[nodiscard]] bool Extend(const KAM_Interval& domain);
    // Joins another curve over the same surface whose foot points meet within the tolerance.
    [[nodiscard]] bool Append(const KAM_CurveOverSurface& other, bool atStart, double tolerance);

private:
    void Initialise(const char* endFlags, double maximumExtension);
    // Clears the valid flag when an edit left the curve or the surface invalid.
    void RecheckGeometry();
    // Drops the remembered points: every edit calls it.
    void ForgetPoints();
    // Step A: the refined foot point (u, v) and, when s is not null, the surface point of the curve
    // point c from the seed.
    void Project(const KAM_Point3d& c, const KAM_Point2d& seed, KAM_Point2d& uv, KAM_Point3d* s) const;
    // Full Newton steps on the projection condition from a refined foot point.
    void Polish(const KAM_Point3d& c, KAM_Point2d& uv) const;
    KAM_Point3d UnitDirection() const;

    KAM_Curve3d_ptr m_curve;
    KAM_Surface_ptr m_surface;
    KAM_CurveOnSurface_ptr m_limitingCurve;
    KAM_PolylineCurve2d_ptr m_limitingPolygon;
    KAM_Point3d m_direction{KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    double m_maximumDistance = kMinimumDistance;
    // Foot points found on a valid curve and surface; kept up to date by every edit.
    bool m_valid = false;
    bool m_startOnBoundary = false;
    bool m_endOnBoundary = false;
    int m_isoDirection = -1;
    bool m_reversed = false;
    int m_nearIsoDirection = -1;
    KAM_Array<double> m_parameters;
    KAM_Array<KAM_Point2d> m_footPoints;

    // Points already projected, by parameter: sampling queries ask for the same parameters again
    // and again, and each projection costs a surface refinement. A point is the one PointAt
    // computes, so answers do not change. Filled on demand: writers take the lock, readers do not
    // (a slot is written once, then published).
    struct RememberedTable;
    mutable std::mutex m_rememberedMutex;
    mutable std::atomic<RememberedTable*> m_remembered{nullptr};
    bool Recall(double t, int side, KAM_Point3d& point) const;
    void Remember(double t, int side, const KAM_Point3d& point) const;
};
KAM_DECLARE_PTR(KAM_CurveOverSurface);
