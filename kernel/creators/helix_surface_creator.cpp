// KAM_HelixSurfaceCreator: profile limits, the arc knots and weights, the approximation; axis proposals.
#include "kernel/creators/helix_surface_creator.h"

#include <cmath>

#include "kernel/base/matrix.h"
#include "kernel/base/plane.h"
#include "kernel/fitting/surface_approx_operator.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/point_set_geometry.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/helix_surface.h"
#include "kernel/strips/strip.h"

namespace {

// One rational quadratic arc covers at most a third of a turn, one quartic two thirds.
constexpr double kThirdTurn = 2.0943951023931957;
constexpr double kTwoThirdsTurn = 4.188790204786391;
// Coordinates beyond this magnitude are not a usable circle centre.
constexpr double kHugeCoordinate = 8.988465674311579e307;
// A profile chord below this has no direction to rely on.
constexpr double kShortChord = 1e-5;
// The stop point counts as reached along the axis direction within this distance.
constexpr double kStopReach = 0.01;

// Angle direction: knots, weights and parameter mode for the range [from, to].
bool AngleDirection(double from, double to, double lift, KAM_KnotVector& knots, KAM_Array<double>& weights, int& mode) {
    const double w = to - from;
    const KAM_Interval range(from, to);
    weights.SetCount(0);
    if (w < kThirdTurn && KAM_IsExactly(lift, 0.0)) {
        knots = KAM_KnotVector(2, range);
        weights.Append(1.0);
        weights.Append(std::cos(w / 2));
        weights.Append(1.0);
        mode = KAM_SurfaceApproxOperator::kQuadraticArcAngle;
        return knots.IsValid(false);
    }
    if (w < kTwoThirdsTurn) {
        knots = KAM_KnotVector(4, range);
        const double c = std::cos(w / 4);
        weights.Append(1.0);
        weights.Append(c);
        weights.Append((std::cos(w / 2) + 2.0) / 3.0);
        weights.Append(c);
        weights.Append(1.0);
        mode = KAM_SurfaceApproxOperator::kQuarticArcAngle;
        return knots.IsValid(false);
    }
    const int n = 1 + int(std::floor(w / kThirdTurn));
    KAM_Array<double> values;
    KAM_Array<int> multiplicities;
    for (int i = 0; i <= n; ++i) {
        values.Append(double(i));
        multiplicities.Append(2);  // clamped ends and C0 arc joints alike
    }
    knots = KAM_KnotVector(2, values, multiplicities);
    if (!knots.IsValid(false) || !knots.SetDomainInterval(range)) return false;
    const double c = std::cos(w / (2 * n));
    for (int i = 0; i < 2 * n + 1; ++i) weights.Append(i % 2 == 0 ? 1.0 : c);
    mode = KAM_SurfaceApproxOperator::kQuadraticArcAngle;
    return true;
}

// Profile direction: knots and, when the profile is rational, its weights.
bool ProfileDirection(const KAM_Curve3d_ptr& profile, KAM_KnotVector& knots, KAM_Array<double>& weights) {
    weights.SetCount(0);
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(profile);
    KAM_NurbsCurve3d_ptr exact;
    if (!nurbs) {
        if (const KAM_Strip* strip = KAM_KindCast<KAM_Strip>(profile)) {
            if (strip->HasNurbsForm()) {
                exact = strip->GetNurbsCurve();
                nurbs = exact.Get();
            } else {
                knots = strip->GetKnotVector();
                return knots.IsValid(false);
            }
        }
    }
    if (nurbs) {
        knots = nurbs->Engine().Knots();
        if (nurbs->IsRational()) nurbs->Engine().GetWeights(weights);
        return knots.IsValid(false);
    }
    knots = KAM_KnotVector(4, profile->Domain());
    return knots.IsValid(false);
}

}  // namespace

KAM_HelixSurfaceCreator::KAM_HelixSurfaceCreator() = default;

KAM_HelixSurfaceCreator::~KAM_HelixSurfaceCreator() = default;

KAM_ArrayHolder<KAM_Surface_ptr> KAM_HelixSurfaceCreator::ResultSurfaces() const {
    KAM_ArrayHolder<KAM_Surface_ptr> out;
    *out = m_resultSurfaces;
    return out;
}

bool KAM_HelixSurfaceCreator::Create() {
    m_resultSurfaces.Clear();
    m_deviation = 0.0;
    if (!m_profile || !m_profile->IsValid() || !m_axis.IsValid() || !std::isfinite(m_axis.origin.x) ||
        !std::isfinite(m_axis.origin.y) || !std::isfinite(m_axis.origin.z))
        return false;
    if (!KAM_IsSet(m_angleFrom) || !KAM_IsSet(m_angleTo) || !std::isfinite(m_angleFrom) || !std::isfinite(m_angleTo) ||
        !(m_angleFrom < m_angleTo) || !std::isfinite(m_lift))
        return false;

    // Limits trim a copy: the profile belongs to the caller.
    KAM_Curve3d_ptr profile = m_profile;
    if (m_profileStartLimit != KAM_UNSET_POINT && m_profileEndLimit != KAM_UNSET_POINT &&
        m_profileStartLimit != m_profileEndLimit) {
        KAM_Point3d q;
        double t0 = KAM_UNSET_VALUE, t1 = KAM_UNSET_VALUE;
        ClosestPointOnCurve(m_profileStartLimit, m_profile, q, &t0, nullptr);
        ClosestPointOnCurve(m_profileEndLimit, m_profile, q, &t1, nullptr);
        if (KAM_IsSet(t0) && KAM_IsSet(t1) && t0 != t1) {
            KAM_Curve3d_ptr trimmed(m_profile->Duplicate());
            if (trimmed && trimmed->Trim(KAM_Interval(std::fmin(t0, t1), std::fmax(t0, t1)), KAM_PARAMETER_TOLERANCE))
                profile = trimmed;
        }
    }

    const KAM_Surface_ptr exact =
        KAM_Surface_ptr::Adopt(new KAM_HelixSurface(profile, m_axis, m_lift, m_angleFrom, m_angleTo));
    KAM_SurfaceApproxOperator approx;
    approx.Surface = exact;
    approx.AlwaysFit = true;
    approx.MeasureDeviation = true;
    KAM_Array<double> angleWeights, profileWeights;
    if (!AngleDirection(m_angleFrom, m_angleTo, m_lift, approx.KnotVectors[0], angleWeights,
                        approx.ParameterModes[0]) ||
        !ProfileDirection(profile, approx.KnotVectors[1], profileWeights))
        return false;
    approx.Intervals[0] = KAM_Interval(m_angleFrom, m_angleTo);
    approx.Intervals[1] = profile->Domain();
    approx.ParameterModes[1] = KAM_SurfaceApproxOperator::kFollowInput;
    const int nu = approx.KnotVectors[0].Count(), nv = approx.KnotVectors[1].Count();
    const bool profileRational = profileWeights.GetCount() == nv;
    if (!approx.Weights.SetSize(nu, nv)) return false;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            approx.Weights(i, j) = angleWeights[i] * (profileRational ? profileWeights[j] : 1.0);

    if (!approx.Approximate() || !approx.ResultSurface()) return false;
    m_resultSurfaces.Append(approx.ResultSurface());
    m_deviation = approx.MaxDeviation;
    m_deviationResultPosition = approx.ResultPointAtMax;
    m_deviationExactPosition = approx.InputPointAtMax;
    return true;
}

void SuggestHelixAxis(const KAM_Curve3d_ptr& profile, KAM_Point3d& axisPoint, KAM_Point3d& axisDirection) {
    axisPoint = {0, 0, 0};
    axisDirection = {0, 0, 1};
    if (!profile) return;
    const KAM_Interval d = profile->Domain();
    KAM_Point3d A, M, B;
    if (!profile->EvPoint(d.Min(), A, 1) || !profile->EvPoint(d.ParameterAt(0.5), M, 1) ||
        !profile->EvPoint(d.Max(), B, 0))
        return;
    KAM_Point3d dir = B - A;
    const double g = dir.Length();
    if (g > 0.0) dir = (1.0 / g) * dir;
    KAM_Point3d centre;
    double radius = 0.0;
    if (CircleThroughPoints(A, M, B, centre, radius) && std::fabs(centre.x) <= kHugeCoordinate &&
        std::fabs(centre.y) <= kHugeCoordinate && std::fabs(centre.z) <= kHugeCoordinate) {
        axisPoint = centre;
        axisDirection = dir;
        return;
    }
    axisDirection = dir;
    if (g < kShortChord) return;
    KAM_Plane plane;
    if (plane.CreateFromNormal(A, dir)) axisPoint = A + (g / 2) * plane.xAxis;
}

void ComputeHelixAxisFromPoints(const KAM_Point3d& A, const KAM_Point3d& B, const KAM_Point3d& S, const KAM_Point3d& O,
                                const KAM_Point3d& D, KAM_Point3d& axisPoint, KAM_Point3d& centre, double& lift,
                                double& angleFrom, double& angleTo) {
    const bool bFarther = (B - S).SquaredLength() >= (A - S).SquaredLength();
    const KAM_Point3d N = bFarther ? A : B;
    const KAM_Line L(O, D);
    KAM_Point3d fN = N, fS = S;
    (void)L.ClosestPointTo(N, fN);  // an invalid axis leaves the points as their own feet
    (void)L.ClosestPointTo(S, fS);
    const double r = (N - fN).Length();
    const KAM_Point3d S1 = S - fS + fN;
    const double h = (S1 - N).Length() / 2;
    const double R = r * r - h * h > 0.0 ? std::sqrt(r * r - h * h) : std::sqrt(h * h - r * r);
    KAM_Point3d u = S1 - N;
    const double ul = u.Length();
    if (ul > 0.0) u = (1.0 / ul) * u;
    const KAM_Point3d m = 0.5 * (N + S1);
    const KAM_Point3d q = R * CrossProduct3d(D, u);
    const KAM_Point3d c1 = m + q, c2 = m - q;
    const bool second = (fN - c1).Length() > (fN - c2).Length();
    const KAM_Point3d C = second ? c2 : c1;
    axisPoint = C - D;
    centre = C;
    const double alpha = AngleBetween3d(S1 - C, N - C);
    const double l = (S - S1).Length();
    lift = alpha > 0.0 ? l / alpha : 0.0;
    if ((S1 + l * D - S).Length() >= kStopReach) lift = -lift;
    angleFrom = 0.0;
    angleTo = alpha;
    if (second) {
        angleFrom = -alpha;
        angleTo = 0.0;
        lift = -lift;
    }
}
