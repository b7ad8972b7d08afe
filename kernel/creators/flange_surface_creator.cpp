// KAM_FlangeSurfaceCreator: chaining, base curve, directions, mitred offsets and the ruled surfaces.
#include "kernel/creators/flange_surface_creator.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/fitting/approximate_curve_on_knots.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

KAM_FlangeSurfaceCreator::KAM_FlangeSurfaceCreator() = default;

KAM_FlangeSurfaceCreator::~KAM_FlangeSurfaceCreator() = default;

bool KAM_FlangeSurfaceCreator::Create() {
    KAM_CurveConnectOperator connect;
    connect.m_inputCurves.Clear();
    // Chaining prepares its input strips in place: hand it copies, the strips are the caller's.
    for (int i = 0; i < m_strips.GetCount(); ++i)
        if (m_strips[i]) connect.m_inputStrips.Append(KAM_Strip_ptr(KAM_KindCast<KAM_Strip>(m_strips[i]->Duplicate())));
    connect.m_gapTolerance = m_gapTolerance;
    connect.m_chainAngleTolerance = m_angleTolerance;
    // Plain curves at the ends of a chain take the cross direction of their neighbour, so a chain
    // that mixes them with surface edges keeps an order and its flange follows the surface normal.
    connect.m_convertCurveEnds = true;
    if (connect.Connect()) {
        KAM_ObjectArray<KAM_Strip_ptr> chained;
        for (int i = 0; i < connect.m_connectedStrips.GetCount(); ++i) {
            const KAM_Strip_ptr strip = connect.Strip(i);
            if (strip) chained.Append(strip);
        }
        if (!chained.IsEmpty()) m_strips = chained;
    }
    m_resultSurfaces.Clear();
    m_chainsBuilt.SetCount(0);
    for (int i = 0; i < m_strips.GetCount(); ++i) {
        if (!m_strips[i]) continue;
        const int before = m_resultSurfaces.GetCount();
        CreateFlangeSurface(*this, m_strips[i]);
        m_chainsBuilt.Append(m_resultSurfaces.GetCount() > before);
    }
    return !m_resultSurfaces.IsEmpty();
}

KAM_ArrayHolder<KAM_Surface_ptr> KAM_FlangeSurfaceCreator::ResultSurfaces() const {
    KAM_ArrayHolder<KAM_Surface_ptr> out;
    *out = m_resultSurfaces;
    return out;
}

namespace {

// Share of a joint or sample parameter taken from its neighbour when the normal there is unset.
constexpr double kNudge = 0.001;

KAM_NurbsCurve3d_ptr MakeBaseCurve(const KAM_FlangeSurfaceCreator& creator, const KAM_Strip_ptr& strip) {
    if (strip->HasNurbsForm()) return strip->GetNurbsCurve();
    const KAM_KnotVector knots = strip->GetKnotVector();
    if (creator.m_approximationTolerance > 0.0) {
        KAM_ObjectArray<KAM_KnotVector> pieces;
        if (!knots.SplitAtBreakpoints(pieces) || pieces.IsEmpty()) return KAM_NurbsCurve3d_ptr();
        const bool closed = pieces.GetCount() == 1 && strip->IsClosed(creator.m_gapTolerance);
        KAM_NurbsCurve3d_ptr base;
        for (int k = 0; k < pieces.GetCount(); ++k) {
            KAM_KnotVector pieceKnots = pieces[k];
            KAM_Curve3d_ptr fitted;
            double deviation = 0.0, weight1 = 0.0, weight2 = 0.0;
            ApproximateCurveOnKnots(strip, pieceKnots, fitted, deviation, 5, 100, 3, closed, creator.m_smoothKnots,
                                    creator.m_approximationTolerance, 0.1, weight1, weight2);
            KAM_NurbsCurve3d* nurbs = fitted ? KAM_KindCast<KAM_NurbsCurve3d>(fitted) : nullptr;
            if (!nurbs) return KAM_NurbsCurve3d_ptr();
            if (!base) {
                base = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(*nurbs));
            } else if (!base->Engine().Append(nurbs->Engine(), false, KAM_PARAMETER_TOLERANCE)) {
                return KAM_NurbsCurve3d_ptr();
            }
        }
        return base;
    }
    KAM_Curve3dApproxOperator approx;
    approx.KnotVector = knots;
    approx.SetCurve(strip);
    if (!approx.Approximate()) return KAM_NurbsCurve3d_ptr();
    KAM_NurbsCurve3d* nurbs = approx.ResultCurve() ? KAM_KindCast<KAM_NurbsCurve3d>(approx.ResultCurve()) : nullptr;
    return nurbs ? KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(*nurbs)) : KAM_NurbsCurve3d_ptr();
}

// Directions along one strip: the adjacent surface's normal or a fixed vector, turned about the
// tangent by the creator's angle.
class FlangeDirections {
public:
    FlangeDirections(const KAM_FlangeSurfaceCreator& creator, const KAM_Strip_ptr& strip)
        : m_strip(strip), m_angle(creator.m_angle) {
        m_surfaceNormal = creator.m_directionMode == KAM_FlangeSurfaceCreator::kSurfaceNormal && strip->Order() > 0;
        switch (creator.m_directionMode) {
            case KAM_FlangeSurfaceCreator::kAlongX: m_fixed = {1, 0, 0}; break;
            case KAM_FlangeSurfaceCreator::kAlongY: m_fixed = {0, 1, 0}; break;
            case KAM_FlangeSurfaceCreator::kAlongVector:
                if (creator.m_directionVector.SquaredLength() > KAM_ZERO_TOLERANCE) m_fixed = creator.m_directionVector;
                break;
            default: break;
        }
    }

    // The unturned direction at t from a side; `nudged` is tried when the normal is unset there.
    // The unset point when neither gives a normal.
    KAM_Point3d Raw(double t, int side, double nudged) const {
        if (!m_surfaceNormal) return m_fixed;
        KAM_Point3d n = NormalAt(t, side);
        if (n == KAM_UNSET_POINT) n = NormalAt(nudged, side);
        return n;
    }

    KAM_Point3d Turned(const KAM_Point3d& n, const KAM_Point3d& tangent) const {
        if (!(std::fabs(m_angle) > KAM_ZERO_TOLERANCE) || n == KAM_UNSET_POINT || tangent == KAM_UNSET_POINT) return n;
        KAM_Point3d b = CrossProduct3d(tangent, n);
        if (!(b.SquaredLength() > KAM_ZERO_TOLERANCE)) return n;
        (void)b.UnitizeAndGetLength();  // the length is known to be positive
        return n * std::cos(m_angle) + b * std::sin(m_angle);
    }

private:
    KAM_Point3d NormalAt(double t, int side) const {
        KAM_SurfaceDerivatives record = m_strip->StripDerivativesAt(t, 1, side);
        if (record.order < 0) return KAM_UNSET_POINT;
        record.ComputeNormal();
        return record.normal;
    }

    const KAM_Strip_ptr& m_strip;
    double m_angle;
    bool m_surfaceNormal = false;
    KAM_Point3d m_fixed{0.0, 0.0, 1.0};
};

struct Joint {
    double s = 0.0;  // extension of the piece before the joint along its end tangent
    double r = 0.0;  // extension of the piece after it along its start tangent
};

// The joint extensions that make the two offset tangent lines meet as closely as they can.
Joint MitreJoint(const KAM_NurbsCurve3d& curve, const FlangeDirections& directions, double length, double tL,
                 double tR) {
    Joint joint;
    const KAM_Point3d TL = curve.TangentAt(tL, 0);
    const KAM_Point3d TR = curve.TangentAt(tR, 1);
    if (TL == KAM_UNSET_POINT || TR == KAM_UNSET_POINT) return joint;
    const KAM_Point3d nL = directions.Turned(directions.Raw(tL, 0, (1.0 - kNudge) * tL + kNudge * tR), TL);
    const KAM_Point3d nR = directions.Turned(directions.Raw(tR, 1, (1.0 - kNudge) * tR + kNudge * tL), TR);
    // An unset normal gives no defined offset: that corner stays without extension.
    if (nL == KAM_UNSET_POINT || nR == KAM_UNSET_POINT) return joint;
    const KAM_Point3d A = curve.PointAt(tL, 0) + length * nL;
    const KAM_Point3d B = curve.PointAt(tR, 1) + length * nR;
    const KAM_Point3d w = B - A;
    const double a = DotProduct3d(TL, TL), c = DotProduct3d(TR, TR), d = DotProduct3d(TL, TR);
    const double det = a * c - d * d;
    if (det > KAM_ZERO_TOLERANCE) {
        const double wl = DotProduct3d(w, TL), wr = DotProduct3d(w, TR);
        joint.s = (c * wl - d * wr) / det;
        joint.r = (d * wl - a * wr) / det;
    }
    return joint;
}

double FitBendingWeight(const KAM_KnotVector& knots) {
    if (knots.Degree() < 6) return 0.0;
    if (knots.Degree() <= 7 && knots.SpanCount() == 1) return 0.0;
    return 0.01;
}

}  // namespace

namespace {

// The free edge's control points on the base curve's knots: per piece, a fit to the base points
// moved `length` along the turned direction and, at mitred joints, along the tangent. The largest
// distance of the fitted pieces from their targets midway between the fit's samples goes to
// `deviation`. False when a piece cannot be fitted.
bool FitOffset(const KAM_FlangeSurfaceCreator& creator, const KAM_NurbsCurve3d& curve,
               const FlangeDirections& directions, KAM_Array<KAM_Point3d>& offset, double& deviation) {
    const double length = creator.m_length;
    KAM_ObjectArray<KAM_KnotVector> pieces;
    if (!curve.Engine().Knots().SplitAtBreakpoints(pieces) || pieces.IsEmpty()) return false;
    const int pieceCount = pieces.GetCount();
    const bool closed = curve.IsClosed(creator.m_gapTolerance);
    const KAM_Interval domain = curve.Domain();

    // Joint j lies after piece j; with a closed curve joint pieceCount - 1 is the seam.
    KAM_Array<Joint> joints;
    const int jointCount = closed ? pieceCount : pieceCount - 1;
    for (int j = 0; j < jointCount; ++j) {
        const double tL = pieces[j].Domain().Max();
        const double tR = j == pieceCount - 1 ? domain.Min() : tL;
        joints.Append(MitreJoint(curve, directions, length, tL, tR));
    }

    const int G = curve.Count();
    const bool rational = curve.IsRational();
    KAM_Array<double> weights;
    if (rational) curve.Engine().GetWeights(weights);
    const int seam = pieceCount == 1 ? curve.Engine().PeriodicContinuity() : -1;

    offset.SetCount(G);
    deviation = 0.0;
    int start = 0;
    for (int k = 0; k < pieceCount; ++k) {
        const KAM_KnotVector& V = pieces[k];
        const KAM_Interval pieceDomain = V.Domain();
        const double a = pieceDomain.Min(), b = pieceDomain.Max();
        const int K = V.Count();
        double e0 = 0.0, e1 = 0.0;
        if (k > 0)
            e0 = joints[k - 1].r;
        else if (closed)
            e0 = joints[jointCount - 1].r;
        if (k < pieceCount - 1)
            e1 = joints[k].s;
        else if (closed)
            e1 = joints[jointCount - 1].s;
        // The target at p from a side, nudged towards `towards` where the normal is unset.
        auto target = [&](double p, int side, double towards, KAM_Point3d& out) {
            const double nudged = (1.0 - kNudge) * p + kNudge * towards;
            const KAM_Point3d T = curve.TangentAt(p, side);
            const KAM_Point3d n = directions.Turned(directions.Raw(p, side, nudged), T);
            if (n == KAM_UNSET_POINT || T == KAM_UNSET_POINT) return false;
            const double h = std::fabs(b - a) > 0.0 ? ((p - a) * e1 + (b - p) * e0) / std::fabs(b - a) : 0.0;
            out = curve.PointAt(p, side) + length * n + h * T;
            return true;
        };

        KAM_Array<double> samples;
        (void)V.GetSpanParameters(samples, seam, 2);  // an empty list makes the fit below fail
        KAM_ArrayHolder<KAM_Point3d> targets;
        KAM_Array<double> targetParameters;
        const int m = samples.GetCount();
        for (int i = 0; i < m; ++i) {
            const double p = samples[i];
            const int side = i + 1 < m ? 1 : 0;
            const double towards = i > 0 ? samples[i - 1] : (m > 1 ? samples[1] : p);
            KAM_Point3d q;
            // A sample without a defined direction is left out of the fit.
            if (!target(p, side, towards, q)) continue;
            targets.Append(q);
            targetParameters.Append(p);
        }

        KAM_Array<double> pieceWeights;
        if (rational)
            for (int i = 0; i < K; ++i) pieceWeights.Append(weights[start + i]);
        KAM_ArrayHolder<KAM_Point3d> fitted;
        fitted.SetCount(K);
        const KAM_ArrayHolder<KAM_Point3d> noDerivatives;
        const KAM_Array<double> noDerivativeParameters;
        if (!SolveCurveFit(targets.GetCount() > 0 ? 3 : 0, targets, targetParameters, noDerivatives,
                           noDerivativeParameters, V, seam, rational ? &pieceWeights : nullptr, fitted,
                           FitBendingWeight(V), 0.0, 0.0, 10.0, 1.0, 1.0, 0.1) ||
            fitted.GetCount() < K || start + K > G)
            return false;
        for (int i = 0; i < K; ++i) offset[start + i] = fitted[i];
        // How far the fitted piece strays from its targets between the samples.
        KAM_Array<KAM_Point3d> cvs;
        for (int i = 0; i < K; ++i) cvs.Append(fitted[i]);
        const KAM_NurbsCurve3d piece(V, &cvs, rational ? &pieceWeights : nullptr);
        for (int i = 0; i + 1 < m; ++i) {
            const double p = 0.5 * (samples[i] + samples[i + 1]);
            KAM_Point3d q;
            if (target(p, 1, samples[i], q)) deviation = std::max(deviation, Distance3d(piece.PointAt(p, 1), q));
        }
        start += K - 1;
    }
    return true;
}

}  // namespace

void CreateFlangeSurface(KAM_FlangeSurfaceCreator& creator, const KAM_Strip_ptr& strip) {
    // A length or angle that is not a number gives no defined offset.
    if (!strip || !std::isfinite(creator.m_length) || !std::isfinite(creator.m_angle)) return;
    KAM_NurbsCurve3d_ptr base = MakeBaseCurve(creator, strip);
    if (!base || !base->IsValid()) return;
    const FlangeDirections directions(creator, strip);
    // The free edge is an offset the base curve's knots may not hold: the base is refined at its
    // span middles until the fit meets the approximation tolerance (a few halvings at most).
    const double tolerance = creator.m_approximationTolerance > 0.0 ? creator.m_approximationTolerance : 0.001;
    KAM_Array<KAM_Point3d> offset;
    for (int pass = 0;; ++pass) {
        double deviation = 0.0;
        if (!FitOffset(creator, *base, directions, offset, deviation)) return;
        if (!(deviation > tolerance) || pass == 5) break;
        KAM_Array<double> middles;
        const KAM_KnotVector& knots = base->Engine().Knots();
        KAM_Array<double> spans;
        (void)knots.GetSpanParameters(spans, -1, 0);
        for (int i = 0; i + 1 < spans.GetCount(); ++i)
            if (spans[i + 1] > spans[i]) middles.Append(0.5 * (spans[i] + spans[i + 1]));
        KAM_NurbsCurve3d_ptr refined = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(*base));
        if (middles.IsEmpty() || !InsertKnotsAt(refined->Engine(), middles, KAM_PARAMETER_TOLERANCE)) break;
        base = refined;
    }
    const KAM_NurbsCurve3d& curve = *base;
    const int G = curve.Count();
    const bool rational = curve.IsRational();
    KAM_Array<double> weights;
    if (rational) curve.Engine().GetWeights(weights);

    const KAM_KnotVector& uKnots = curve.Engine().Knots();
    KAM_KnotVector vKnots(1, KAM_Interval(0.0, 1.0));
    KAM_Array<KAM_Point3d> edge;
    if (!curve.GetCVs(edge) || edge.GetCount() != G) return;
    auto ruled = [&](bool fromMirror, bool toOffset) {
        KAM_Matrix<KAM_Point3d> net(G, 2);
        KAM_Matrix<double> netWeights(G, 2);
        for (int i = 0; i < G; ++i) {
            const KAM_Point3d mirror = 2.0 * edge[i] - offset[i];
            net(i, 0) = fromMirror ? mirror : edge[i];
            net(i, 1) = toOffset ? offset[i] : edge[i];
            netWeights(i, 0) = netWeights(i, 1) = rational ? weights[i] : 1.0;
        }
        creator.m_resultSurfaces.Append(
            KAM_Surface_ptr::Adopt(new KAM_NurbsSurface(uKnots, vKnots, &net, rational ? &netWeights : nullptr)));
    };
    const bool bothSides = creator.m_bothSides != 0.0;
    const bool single = creator.m_singleSurface != 0.0;
    if (bothSides && !single) {
        ruled(true, false);
        ruled(false, true);
    } else {
        ruled(bothSides, true);
    }
}
