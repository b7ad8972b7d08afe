// KAM_CylinderStrip: the records of the swept curve C(v) + u D.
#include "kernel/strips/cylinder_strip.h"

#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "kernel/strips/strip_calculus.h"

KAM_CylinderStrip::KAM_CylinderStrip(const KAM_Curve3d_ptr& curve, const KAM_Point3d& direction)
    : KAM_CurveStrip(curve, kMaxOrder), m_direction(direction) {}

KAM_CylinderStrip::KAM_CylinderStrip(const KAM_CylinderStrip& other)
    : KAM_CurveStrip(other), m_direction(other.m_direction), m_perpendicularCross(other.m_perpendicularCross) {}

KAM_CylinderStrip::~KAM_CylinderStrip() = default;

bool KAM_CylinderStrip::IsValid() const {
    // Written so that a NaN direction fails too.
    return KAM_CurveStrip::IsValid() && m_direction.SquaredLength() > KAM_DOUBLE_EPSILON;
}

KAM_Geometry_ptr KAM_CylinderStrip::Duplicate() const { return KAM_Geometry_ptr::Adopt(new KAM_CylinderStrip(*this)); }

bool KAM_CylinderStrip::Transform(const KAM_Xform& xform) {
    m_direction = xform.TransformVector(m_direction);
    return KAM_CurveStrip::Transform(xform);
}

KAM_SurfaceDerivatives KAM_CylinderStrip::SurfaceDerivativesAt(double t, int n, int side) const {
    if (!IsValid() || n < 0) return KAM_SurfaceDerivatives(-1);
    const int order = n < kMaxOrder ? n : kMaxOrder;
    double v[3 * (kMaxOrder + 1)];
    if (!Evaluate(t, v, order, side)) return KAM_SurfaceDerivatives(-1);
    KAM_SurfaceDerivatives r(order);
    KAM_Point3d* along[kMaxOrder + 1] = {&r.point, &r.sv, &r.svv, &r.svvv, &r.svvvv};
    for (int k = 0; k <= order; ++k) *along[k] = KAM_Point3d(v[3 * k], v[3 * k + 1], v[3 * k + 2]);
    if (order >= 1) r.su = m_direction;
    return r;
}

KAM_SurfaceDerivatives KAM_CylinderStrip::StripDerivativesAt(double t, int n, int side) const {
    KAM_SurfaceDerivatives r = SurfaceDerivativesAt(t, n, side);
    if (r.order < 1 || !m_perpendicularCross) return r;
    const KAM_Point3d tangent = TangentAt(t, side);
    if (!tangent.IsSet()) return KAM_SurfaceDerivatives(-1);
    r.ComputeNormal();
    if (!r.normal.IsSet()) return KAM_SurfaceDerivatives(-1);
    KAM_Point3d across = CrossProduct3d(tangent, r.normal);
    across.Normalize();
    r.ComputeDualBasis();
    const KAM_Point2d w{DotProduct3d(r.dualU, across), DotProduct3d(r.dualV, across)};
    const KAM_Point2d tau{DotProduct3d(r.dualU, tangent), DotProduct3d(r.dualV, tangent)};
    StripLinearReparametrize(r, w, tau);
    return r;
}

bool KAM_CylinderStrip::FrameTurnAt(double, int n, int, const KAM_SurfaceDerivatives& frame,
                                    const KAM_CurveDerivatives2d& c, KAM_StripFrameTurn& turn) const {
    return m_perpendicularCross && StripUnitFrameTurn(frame, c, false, n, turn);
}
