// KAM_HelixSurfaceCreator: the helical sweep of a profile as a NURBS surface, and helix axis proposals.
#pragma once

#include "core/array_holder.h"
#include "core/base_unknown.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/line.h"
#include "kernel/base/point3d.h"
#include "kernel/base/surface.h"

// The exact helical sweep (KAM_HelixSurface) approximated on rational circle-arc knots in the angle
// direction and the profile's knots in the other, with the deviation from the exact sweep. The
// caller writes the fields, calls Create and copies the results out. The profile is not changed:
// limits trim a copy.
class KAM_HelixSurfaceCreator : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_HelixSurfaceCreator)
public:
    KAM_HelixSurfaceCreator();
    ~KAM_HelixSurfaceCreator() override;

    // False, with no results, for a missing or invalid profile, an invalid axis, an angle range
    // that is unset or not increasing, or a failed approximation.
    [[nodiscard]] bool Create();
    // A copy of the results.
    KAM_ArrayHolder<KAM_Surface_ptr> ResultSurfaces() const;

    KAM_Curve3d_ptr m_profile;
    KAM_Point3d m_profileStartLimit = KAM_UNSET_POINT;
    KAM_Point3d m_profileEndLimit = KAM_UNSET_POINT;
    KAM_Line m_axis;
    double m_angleFrom = KAM_UNSET_VALUE;  // radians
    double m_angleTo = KAM_UNSET_VALUE;
    double m_lift = 0.0;  // advance along the axis per radian
    KAM_ObjectArray<KAM_Surface_ptr> m_resultSurfaces;
    double m_deviation = 0.0;
    KAM_Point3d m_deviationResultPosition{0, 0, 0};
    KAM_Point3d m_deviationExactPosition{0, 0, 0};
};
KAM_DECLARE_PTR(KAM_HelixSurfaceCreator);

// An axis for the profile: through the centre of the circle through its start, middle and end
// points along end - start, else parallel to end - start at half the profile's chord from the start
// (through the origin for a chord under 1e-5).
void SuggestHelixAxis(const KAM_Curve3d_ptr& profile, KAM_Point3d& axisPoint, KAM_Point3d& axisDirection);

// The axis, centre, lift and angle range of a helix that carries the profile end nearer to the stop
// point S onto S, from the profile ends A and B and the current axis through O along D.
void ComputeHelixAxisFromPoints(const KAM_Point3d& A, const KAM_Point3d& B, const KAM_Point3d& S, const KAM_Point3d& O,
                                const KAM_Point3d& D, KAM_Point3d& axisPoint, KAM_Point3d& centre, double& lift,
                                double& angleFrom, double& angleTo);
