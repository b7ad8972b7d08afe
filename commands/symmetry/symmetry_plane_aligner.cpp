// KAM_SymmetryPlaneAligner: pairing of mirrored control points and the plane targets of the
// alignment operators.
#include "commands/symmetry/symmetry_plane_aligner.h"

#include <algorithm>
#include <cmath>

#include "core/array.h"
#include "kernel/fitting/curve3d_align_operator.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// An end leaves the plane steeply enough when its tangent lies within 80 degrees of the normal.
constexpr double kMaxEndAngle = 1.3962634015954636;
// An edge runs along the plane when its tangents lie within 45 degrees of it at both corners.
constexpr double kMaxEdgeCosine = 0.7071067811865475;
constexpr double kKnotSymmetryTolerance = 1.1920928955078125e-07;
constexpr double kKnotPairTolerance = 2.220446049250313e-15;

double Sign(double v) { return v >= 0.0 ? 1.0 : -1.0; }

KAM_Point3d Project(const KAM_Plane& plane, const KAM_Point3d& p) {
    KAM_Point3d q;
    (void)plane.ClosestPointTo(p, q);  // always true
    return q;
}

KAM_Interval Ordered(const KAM_Interval& d) {
    if (KAM_IsUnset(d.Min()) || KAM_IsUnset(d.Max()) || d.Min() <= d.Max()) return d;
    return KAM_Interval(d.Max(), d.Min());
}

// The knots mirrored about the domain's middle: `edit` rewrites the pair (i, j = L - 1 - i).
template <class Edit>
void SymmetrizeKnots(KAM_KnotVector& knots, Edit edit) {
    if (knots.IsSymmetric(kKnotSymmetryTolerance)) return;
    KAM_Array<double> k;
    if (!knots.GetKnots(k)) return;
    const int L = k.GetCount();
    if (L == 0) return;
    const double mid = knots.Domain().Mid();
    if (L % 2 == 1) k[L / 2] = mid;
    for (int i = 0; i < L - 1 - i; ++i) edit(mid, k[i], k[L - 1 - i]);
    (void)knots.SetKnots(k);  // keeps the old knots when the new ones are no knot vector
}

struct NetView {
    KAM_Matrix<KAM_Point3d>& points;
    KAM_Matrix<double>* weights;
    bool transposed;
    NetView(KAM_Matrix<KAM_Point3d>& p, KAM_Matrix<double>* w, int direction)
        : points(p), weights(w), transposed(direction == 0) {
        // Pairs always run along the columns.
        if (transposed) {
            points.Transpose();
            if (weights) weights->Transpose();
        }
    }
    ~NetView() {
        if (transposed) {
            points.Transpose();
            if (weights) weights->Transpose();
        }
    }
};

}  // namespace

void SymmetrizeControlNetAverage(KAM_Matrix<KAM_Point3d>& points, KAM_KnotVector& knots, KAM_Matrix<double>* weights,
                                 const KAM_Plane& plane, int direction) {
    {
        NetView net(points, weights, direction);
        KAM_Matrix<KAM_Point3d>& M = net.points;
        const int n = M.Columns(), h = n / 2 - 1;
        const bool odd = n % 2 == 1;
        const KAM_Point3d &O = plane.origin, &X = plane.xAxis, &Y = plane.yAxis, &N = plane.zAxis;
        for (int r = 0; r < M.Rows() && n > 0; ++r) {
            KAM_Point3d mid;
            if (odd) {
                mid = M(r, h + 1);
                M(r, h + 1) = Project(plane, mid);
            } else {
                mid = 0.5 * (M(r, h) + M(r, h + 1));
            }
            const double dMid = plane.DistanceTo(mid);
            for (int k = 0; k <= h; ++k) {
                KAM_Point3d& P = M(r, k);
                KAM_Point3d& Q = M(r, n - 1 - k);
                const double dP = plane.DistanceTo(P) - dMid, dQ = plane.DistanceTo(Q) - dMid;
                const double hgt = (std::fabs(dP) + std::fabs(dQ)) / 2.0;
                const double x = (DotProduct3d(P - O, X) + DotProduct3d(Q - O, X)) / 2.0;
                const double y = (DotProduct3d(P - O, Y) + DotProduct3d(Q - O, Y)) / 2.0;
                const KAM_Point3d foot = O + x * X + y * Y;
                P = foot + (Sign(dP) * hgt) * N;
                Q = foot + (Sign(dQ) * hgt) * N;
            }
        }
        if (net.weights)
            for (int r = 0; r < net.weights->Rows(); ++r)
                for (int k = 0; k <= h; ++k) {
                    double& a = (*net.weights)(r, k);
                    double& b = (*net.weights)(r, n - 1 - k);
                    a = b = (a + b) / 2.0;
                }
    }
    SymmetrizeKnots(knots, [](double mid, double& ki, double& kj) {
        const double a = std::fabs(mid - ki), b = std::fabs(mid - kj);
        if (std::fabs(a - b) <= kKnotPairTolerance) return;
        const double s = (a + b) / 2.0;
        ki = mid - s;
        kj = mid + s;
    });
}

void SymmetrizeControlNetMasterSlave(KAM_Matrix<KAM_Point3d>& points, KAM_KnotVector& knots,
                                     KAM_Matrix<double>* weights, const KAM_Plane& plane, int direction) {
    bool masterFirst = false;
    {
        NetView net(points, weights, direction);
        KAM_Matrix<KAM_Point3d>& M = net.points;
        const int n = M.Columns(), h = n / 2 - 1;
        const bool odd = n % 2 == 1;
        if (M.Count() == 0) return;
        // The half on the first point's side leads when that side is the positive one.
        masterFirst = plane.DistanceTo(M(0, 0)) > 0.0;
        const KAM_Point3d& N = plane.zAxis;
        for (int r = 0; r < M.Rows(); ++r) {
            if (odd) M(r, h + 1) = Project(plane, M(r, h + 1));
            for (int k = 0; k <= h; ++k) {
                KAM_Point3d& P = M(r, k);
                KAM_Point3d& Q = M(r, n - 1 - k);
                KAM_Point3d& master = masterFirst ? P : Q;
                double dm = plane.DistanceTo(master);
                if (dm < 0.0) {
                    master = Project(plane, master);
                    dm = 0.0;
                }
                const KAM_Point3d F = Project(plane, master);
                P = F + ((masterFirst ? 1.0 : -1.0) * dm) * N;
                Q = F + ((masterFirst ? -1.0 : 1.0) * dm) * N;
            }
        }
        if (net.weights)
            for (int r = 0; r < net.weights->Rows(); ++r)
                for (int k = 0; k <= h; ++k) {
                    double& a = (*net.weights)(r, k);
                    double& b = (*net.weights)(r, n - 1 - k);
                    if (masterFirst)
                        b = a;
                    else
                        a = b;
                }
    }
    SymmetrizeKnots(knots, [masterFirst](double mid, double& ki, double& kj) {
        if (masterFirst)
            kj = std::max(2.0 * mid - ki, mid);
        else
            ki = std::min(2.0 * mid - kj, mid);
    });
}

KAM_SymmetryPlaneAligner::KAM_SymmetryPlaneAligner() = default;

bool KAM_SymmetryPlaneAligner::MakeCurvesMeetSymmetryPlane() {
    m_result.output.Empty();
    m_result.targets.SetCount(0);
    m_result.changed = false;
    bool all = true;
    for (int i = 0; i < m_input.GetCount(); ++i) {
        const KAM_Geometry3d_ptr& element = m_input[i];
        KAM_Geometry3d_ptr made;
        int targets = 0;
        if (const KAM_NurbsCurve3d* c = KAM_KindCast<KAM_NurbsCurve3d>(element)) {
            made = m_mode == 2 ? AlignCurveToSymmetryPlane(*c, targets) : SymmetrizeCurve(*c);
        } else if (const KAM_NurbsSurface* s = KAM_KindCast<KAM_NurbsSurface>(element)) {
            made = m_mode == 2 ? AlignSurfaceToSymmetryPlane(*s, targets) : SymmetrizeSurface(*s);
        }
        m_result.targets.Append(targets);
        if (made) {
            m_result.output.Append(made);
            m_result.changed = true;
        } else {
            m_result.output.Append(element);
            all = false;
        }
    }
    return all;
}

KAM_Geometry3d_ptr KAM_SymmetryPlaneAligner::AlignCurveToSymmetryPlane(const KAM_NurbsCurve3d& curve,
                                                                       int& targets) const {
    const KAM_Interval d = Ordered(curve.Domain());
    const double t[2] = {d.Min(), d.Max()};
    KAM_Curve3dAlignOperator op;
    bool any = false;
    for (int i = 0; i < 2; ++i) {
        const double dist = m_plane.DistanceTo(curve.PointAt(t[i], 0));
        if (!(std::fabs(dist) <= m_distanceTolerance)) continue;
        KAM_Point3d T = curve.TangentAt(t[i], 0);
        if (!T.IsSet()) continue;
        T.Normalize();
        if (!(std::acos(std::min(1.0, std::fabs(DotProduct3d(T, m_plane.zAxis)))) < kMaxEndAngle)) continue;
        op.SetTargetPlane(i, m_plane);
        op.m_continuity[i] = std::min(m_continuity, 4);
        targets |= 1 << i;
        any = true;
    }
    if (!any) return KAM_Geometry3d_ptr();
    op.m_curve = KAM_Curve3d_ptr(CopyNurbsCurve3d(curve));
    op.m_blendFactor = m_blendFactor;
    if (!op.Align()) return KAM_Geometry3d_ptr();
    const KAM_Curve3d_ptr result = op.ResultCurve();
    if (!KAM_KindCast<KAM_NurbsCurve3d>(result)) return KAM_Geometry3d_ptr();
    return KAM_Geometry3d_ptr(result);
}

KAM_Geometry3d_ptr KAM_SymmetryPlaneAligner::AlignSurfaceToSymmetryPlane(const KAM_NurbsSurface& surface,
                                                                         int& targets) const {
    const KAM_Interval du = Ordered(surface.Domain(0)), dv = Ordered(surface.Domain(1));
    const double cu[4] = {du.Min(), du.Max(), du.Max(), du.Min()};
    const double cv[4] = {dv.Min(), dv.Min(), dv.Max(), dv.Max()};
    KAM_Point3d point[4], su[4], sv[4];
    double dist[4];
    for (int k = 0; k < 4; ++k) {
        KAM_SurfaceDerivatives r = surface.DerivativesAt(cu[k], cv[k], 1, 0, 0);
        point[k] = r.point;
        su[k] = r.order >= 1 ? *r.Partial(1, 0) : KAM_Point3d(0, 0, 0);
        sv[k] = r.order >= 1 ? *r.Partial(0, 1) : KAM_Point3d(0, 0, 0);
        dist[k] = r.order >= 0 ? std::fabs(m_plane.DistanceTo(point[k])) : KAM_UNSET_VALUE;
    }
    KAM_SurfaceAlignOperator op;
    op.Surface = KAM_Surface_ptr(KAM_Geometry_ptr(surface.Duplicate()));
    op.BlendFactor = m_blendFactor;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        if (!(std::max(dist[i], dist[j]) <= m_distanceTolerance)) continue;
        KAM_Point3d ta = i % 2 == 0 ? su[i] : sv[i], tb = i % 2 == 0 ? su[j] : sv[j];
        ta.Normalize();
        tb.Normalize();
        const double c =
            std::max(std::fabs(DotProduct3d(ta, m_plane.zAxis)), std::fabs(DotProduct3d(tb, m_plane.zAxis)));
        if (!(c < kMaxEdgeCosine)) continue;
        op.SetTargetPlane(i, m_plane);
        op.Continuity[i] = std::min(m_continuity, 4);
        targets |= 1 << i;
        any = true;
    }
    // A surface with no edge on the plane is not aligned: a copy of it would pass for a result.
    if (!any) return KAM_Geometry3d_ptr();
    if (!op.Align()) return KAM_Geometry3d_ptr();
    const KAM_Surface_ptr result = op.ResultSurface();
    if (!KAM_KindCast<KAM_NurbsSurface>(result)) return KAM_Geometry3d_ptr();
    return KAM_Geometry3d_ptr(result);
}

KAM_Geometry3d_ptr KAM_SymmetryPlaneAligner::SymmetrizeCurve(const KAM_NurbsCurve3d& curve) const {
    const int n = curve.Count();
    KAM_ObjectArray<KAM_Point3d> polygon(n);
    KAM_Matrix<KAM_Point3d> M;
    KAM_Matrix<double> W;
    if (n <= 0 || !M.SetSize(1, n) || !W.SetSize(1, n)) return KAM_Geometry3d_ptr();
    for (int i = 0; i < n; ++i) {
        KAM_Point3d p;
        if (!curve.GetCV(i, p)) return KAM_Geometry3d_ptr();
        polygon.Append(p);
        M(0, i) = p;
        W(0, i) = curve.Engine().Weight(i);
    }
    int crossings = 0;
    m_plane.CountCrossings(polygon, crossings);
    if (crossings != 1) return KAM_Geometry3d_ptr();
    const bool rational = curve.IsRational();
    KAM_KnotVector K = curve.Engine().Knots();
    if (m_mode == 1)
        SymmetrizeControlNetMasterSlave(M, K, rational ? &W : nullptr, m_plane, 1);
    else
        SymmetrizeControlNetAverage(M, K, rational ? &W : nullptr, m_plane, 1);
    KAM_Array<KAM_Point3d> points;
    KAM_Array<double> weights;
    for (int i = 0; i < n; ++i) {
        points.Append(M(0, i));
        weights.Append(W(0, i));
    }
    KAM_NurbsCurve3d_ptr out =
        KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(K, &points, rational ? &weights : nullptr));
    if (!out->IsValid() || out->Count() != n) return KAM_Geometry3d_ptr();
    return KAM_Geometry3d_ptr(out);
}

KAM_Geometry3d_ptr KAM_SymmetryPlaneAligner::SymmetrizeSurface(const KAM_NurbsSurface& surface) const {
    const int nu = surface.Count(0), nv = surface.Count(1);
    KAM_Matrix<KAM_Point3d> M;
    if (nu <= 0 || nv <= 0 || !surface.GetCVs(M) || M.Rows() != nu || M.Columns() != nv) return KAM_Geometry3d_ptr();
    auto crossings = [&](bool alongU, int k) {
        KAM_ObjectArray<KAM_Point3d> row(alongU ? nu : nv);
        for (int i = 0; i < (alongU ? nu : nv); ++i) row.Append(alongU ? M(i, k) : M(k, i));
        int count = 0;
        m_plane.CountCrossings(row, count);
        return count;
    };
    int direction;
    if (crossings(true, 0) == 1 && crossings(true, nv - 1) == 1)
        direction = 0;
    else if (crossings(false, 0) == 1 && crossings(false, nu - 1) == 1)
        direction = 1;
    else
        return KAM_Geometry3d_ptr();
    const bool rational = surface.IsRational();
    KAM_Matrix<double> W;
    if (rational && (!surface.GetWeights(W) || W.Rows() != nu || W.Columns() != nv)) return KAM_Geometry3d_ptr();
    // The knot vector along the pairs is made symmetric too, so that the result is its own mirror image.
    KAM_KnotVector K[2] = {surface.Knots(0), surface.Knots(1)};
    if (m_mode == 1)
        SymmetrizeControlNetMasterSlave(M, K[direction], rational ? &W : nullptr, m_plane, direction);
    else
        SymmetrizeControlNetAverage(M, K[direction], rational ? &W : nullptr, m_plane, direction);
    const KAM_Geometry3d_ptr out =
        KAM_Geometry3d_ptr::Adopt(new KAM_NurbsSurface(K[0], K[1], &M, rational ? &W : nullptr));
    if (!out->IsValid()) return KAM_Geometry3d_ptr();
    return out;
}

int KAM_SymmetryPlaneAligner::AlignInto(KAM_ObjectArray<KAM_Geometry3d_ptr>& output, KAM_SymmetryResult& result) {
    (void)MakeCurvesMeetSymmetryPlane();
    GetResult(result);
    int unchanged = 0;
    for (int i = 0; i < result.output.GetCount(); ++i) {
        output.Append(result.output[i]);
        if (i < m_input.GetCount() && result.output[i].Get() == m_input[i].Get()) ++unchanged;
    }
    return unchanged;
}
