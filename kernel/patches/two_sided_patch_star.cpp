// The two-sided patch's star points and inner edges (the patch itself is in two_sided_patch.cpp).
#include "kernel/patches/two_sided_patch_star.h"

#include <cmath>

#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"
#include "kernel/fitting/bezier_interpolation.h"
#include "kernel/nurbs/nurbs_curve_base.h"
#include "kernel/patches/bezier_rows.h"
#include "kernel/patches/patch_corner_data.h"

namespace {

using Net = KAM_Matrix<KAM_Point3d>;

// The parameters of the two star points on the curve through the corners and the third points
// when the patch matches position only, and the scale of its derivative there.
constexpr double kStarParameter0 = 0.4;
constexpr double kStarParameter1 = 0.6;
constexpr double kStarTangentScale = 0.2;

bool IsFinitePoint(const KAM_Point3d& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

// A line of control points of one net: point k is net(i0 + k di, j0 + k dj).
struct NetLine {
    Net* net;
    int i0, j0, di, dj;
    KAM_Point3d& operator[](int k) const { return (*net)(i0 + k * di, j0 + k * dj); }
};

// The lowest-degree fill of a line from its kept end points, written back into every line given.
bool ReduceLine(int p, int a, int b, const NetLine* lines, int lineCount, KAM_ObjectArray<KAM_Point3d>& row) {
    row.SetCount(p + 1);
    for (int k = 0; k <= p; ++k) row[k] = lines[0][k];
    if (!ReduceToHermiteRow(row, a, b)) return false;
    for (int l = 0; l < lineCount; ++l)
        for (int k = a; k <= p - b; ++k) lines[l][k] = row[k];
    return true;
}

// The data that one star point needs from the boundary: the ends Pa, Pb of its edges a and b with
// the first and second derivatives there.
struct EdgeEnds {
    KAM_Point3d Pa, da, dda, Pb, db, ddb;
};

EdgeEnds ReadEdgeEnds(const Net& n, int p) {
    const double dp = p, dpp = p * (p - 1.0);
    EdgeEnds e;
    e.Pa = n(p, 0);
    e.da = dp * (n(p, 0) - n(p - 1, 0));
    e.dda = dpp * (n(p, 0) - 2.0 * n(p - 1, 0) + n(p - 2, 0));
    e.Pb = n(0, p);
    e.db = dp * (n(0, p) - n(0, p - 1));
    e.ddb = dpp * (n(0, p) - 2.0 * n(0, p - 1) + n(0, p - 2));
    return e;
}

// The second derivative at the star end of the Hermite edge from S with tangent T to the boundary
// end P with derivatives d, dd, of degree c + 2.
KAM_Point3d EdgeSecondDerivative(int c, const KAM_Point3d& S, const KAM_Point3d& T, const KAM_Point3d& P,
                                 const KAM_Point3d& d, const KAM_Point3d& dd) {
    if (c >= 2) {
        const KAM_Point3d cv1 = S + 0.25 * T, cv2 = P - 0.5 * d + (1.0 / 12.0) * dd;
        return 12.0 * (cv2 - 2.0 * cv1 + S);
    }
    if (c == 1) {
        const KAM_Point3d cv1 = S + (1.0 / 3.0) * T, cv2 = P - (1.0 / 3.0) * d;
        return 6.0 * (cv2 - 2.0 * cv1 + S);
    }
    const KAM_Point3d cv1 = S + 0.5 * T;
    return 2.0 * (P - 2.0 * cv1 + S);
}

// Turns the three tangents about the star point so that Ta x Tb points along n, unless they are
// already within a tenth of a degree of it.
void TurnTangentsToNormal(const KAM_Point3d& S, const KAM_Point3d& n, KAM_Point3d& Ta, KAM_Point3d& Tb,
                          KAM_Point3d& Tc) {
    if (!n.IsSet() || !(DotProduct3d(n, n) > KAM_ZERO_TOLERANCE)) return;
    KAM_Point3d m = CrossProduct3d(Ta, Tb);
    if (AreParallel3d(m, n, KAM_ANGLE_TOLERANCE)) return;
    if (DotProduct3d(m, n) < 0.0) m = -m;
    KAM_Xform turn;
    turn.Rotation(S, CrossProduct3d(m, n), AngleBetween3d(m, n));
    Ta = turn.TransformVector(Ta);
    Tb = turn.TransformVector(Tb);
    Tc = turn.TransformVector(Tc);
}

}  // namespace

bool SetTwoSidedStarPointsAndInnerEdges(int p, int c, KAM_ObjectArray<KAM_Matrix<KAM_Point3d>>& nets,
                                        const KAM_Point3d innerPoints[2], const KAM_Point3d starPositions[2],
                                        const KAM_Point3d starNormals[2],
                                        const KAM_ArrayHolder<KAM_Geometry3d_ptr>& references) {
    if (p < 3 || c < 0 || c > 2 || nets.GetCount() < 4) return false;
    for (int i = 0; i < 4; ++i)
        if (nets[i].Rows() != p + 1 || nets[i].Columns() != p + 1) return false;
    Net* corner[2] = {&nets[0], &nets[1]};
    Net* middle[2] = {&nets[3], &nets[2]};  // middle patch of strip g

    EdgeEnds ends[2] = {ReadEdgeEnds(*corner[0], p), ReadEdgeEnds(*corner[1], p)};
    KAM_Point3d S[2], Ta[2], Tb[2], Tc[2];

    // 1. Default star points and their three tangents, which sum to zero.
    if (c >= 1) {
        const KAM_Point3d O = 0.5 * (innerPoints[0] + innerPoints[1]);
        for (int g = 0; g < 2; ++g) {
            const KAM_Point3d Ea = ends[g].Pa - 0.5 * ends[g].da, Eb = ends[g].Pb - 0.5 * ends[g].db;
            S[g] = (1.0 / 3.0) * (Ea + Eb + O);
            Ta[g] = 2.0 * (Ea - S[g]);
            Tb[g] = 2.0 * (Eb - S[g]);
            Tc[g] = 2.0 * (O - S[g]);
        }
    } else {
        const Net& n0 = *corner[0];
        const Net& n1 = *corner[1];
        KAM_ArrayHolder<KAM_Point3d> through, bezier;
        through.Append(n0(p, p));
        through.Append(0.5 * (n0(p, 0) + n0(0, p)));
        through.Append(0.5 * (n1(p, 0) + n1(0, p)));
        through.Append(n1(p, p));
        if (!FitBezierThroughPoints(through, bezier)) return false;
        const double t[2] = {kStarParameter0, kStarParameter1};
        const double scale[2] = {kStarTangentScale, -kStarTangentScale};
        for (int g = 0; g < 2; ++g) {
            double out[6];
            if (!KAM_NurbsCurveBase::EvaluateBezierSegment(&bezier[0].x, 3, 3, KAM_Interval(0.0, 1.0), t[g], 1, out,
                                                           KAM_PARAMETER_TOLERANCE, nullptr))
                return false;
            S[g] = KAM_Point3d(out[0], out[1], out[2]);
            Tc[g] = scale[g] * KAM_Point3d(out[3], out[4], out[5]);
            Ta[g] = ends[g].Pa - S[g];
            Tb[g] = ends[g].Pb - S[g];
            const KAM_Point3d h = 0.5 * (Ta[g] + Tb[g] + Tc[g]);
            Ta[g] -= h;
            Tb[g] -= h;
        }
    }

    // Given or projected positions; a given or found normal turns the tangents into its plane.
    for (int g = 0; g < 2; ++g) {
        KAM_Point3d candidate = KAM_UNSET_POINT;
        if (!starPositions[g].IsSet()) {
            KAM_Point3d projected, normal;
            if (ProjectStarPoint(S[g], references, projected, normal)) {
                S[g] = projected;
                candidate = normal;
            }
        } else {
            S[g] = starPositions[g];
        }
        KAM_Point3d n = starNormals[g].IsSet() ? starNormals[g] : candidate;
        if (!n.IsSet()) n = KAM_Point3d();
        TurnTangentsToNormal(S[g], n, Ta[g], Tb[g], Tc[g]);
    }
    for (int g = 0; g < 2; ++g)
        if (!IsFinitePoint(S[g]) || !IsFinitePoint(Ta[g]) || !IsFinitePoint(Tb[g]) || !IsFinitePoint(Tc[g]))
            return false;

    // 2. Control points at the star points: tangents, the second edge points and the sector twists.
    const double dp = p, dpp = p * (p - 1.0);
    for (int g = 0; g < 2; ++g) {
        const int h = 1 - g;
        const EdgeEnds& e = ends[g];
        const KAM_Point3d dda = EdgeSecondDerivative(c, S[g], Ta[g], e.Pa, e.da, e.dda);
        const KAM_Point3d ddb = EdgeSecondDerivative(c, S[g], Tb[g], e.Pb, e.db, e.ddb);
        const KAM_Point3d cv1 = S[g] + (1.0 / 3.0) * Tc[g], cv2 = S[h] + (1.0 / 3.0) * Tc[h];
        const KAM_Point3d ddc = 6.0 * (cv2 - 2.0 * cv1 + S[g]);
        const KAM_Point3d A = Ta[g] - dda, B = Tb[g] - ddb, C = 2.0 * Tc[g] - ddc;
        const KAM_Point3d K1 = 0.5 * (A + B - C), K2 = 0.5 * (B + C - A), K3 = 0.5 * (C + A - B);

        Net& cn = *corner[g];
        Net& mine = *middle[g];
        Net& other = *middle[h];
        cn(0, 0) = S[g];
        cn(1, 0) = S[g] + (1.0 / dp) * Ta[g];
        cn(0, 1) = S[g] + (1.0 / dp) * Tb[g];
        cn(1, 1) = cn(1, 0) + cn(0, 1) - cn(0, 0) + (1.0 / (dp * dp)) * K1;
        other(0, 0) = S[g];
        other(1, 0) = S[g] + (1.0 / dp) * Tb[g];
        other(0, 1) = S[g] + (1.0 / dp) * Tc[g];
        other(1, 1) = other(1, 0) + other(0, 1) - other(0, 0) + (1.0 / (dp * dp)) * K2;
        mine(0, p) = S[g];
        mine(1, p) = S[g] + (1.0 / dp) * Ta[g];
        mine(0, p - 1) = S[g] + (1.0 / dp) * Tc[g];
        mine(1, p - 1) = mine(1, p) + mine(0, p - 1) - mine(0, p) + (1.0 / (dp * dp)) * K3;
        if (p - c > 2) {
            cn(2, 0) = mine(2, p) = 2.0 * cn(1, 0) - cn(0, 0) + (1.0 / dpp) * dda;
            other(2, 0) = cn(0, 2) = 2.0 * other(1, 0) - other(0, 0) + (1.0 / dpp) * ddb;
        }
        if (p > 3) mine(0, p - 2) = other(0, 2) = 2.0 * other(0, 1) - other(0, 0) + (1.0 / dpp) * ddc;
    }

    // 3. Inner edges as the lowest-degree curves with their end data, and the rows beside them made
    // to satisfy N1 + N2 - 2 E = -lambda (E(j+1) - E(j)) + mu (E(j) - E(j-1)).
    struct Edge {
        NetLine E[2], N1, N2;
        int keptEnd, rowKeptEnd, lastJ;
        bool middleEdge;
    };
    Edge edges[5];
    int edgeCount = 0;
    for (int g = 0; g < 2; ++g) {
        Net* cn = corner[g];
        Net* mine = middle[g];
        Net* other = middle[1 - g];
        edges[edgeCount++] = {{{cn, 0, 0, 1, 0}, {mine, 0, p, 1, 0}},
                              {mine, 0, p - 1, 1, 0},
                              {cn, 0, 1, 1, 0},
                              c + 1,
                              c + 1,
                              p - c - 1,
                              false};
        edges[edgeCount++] = {{{cn, 0, 0, 0, 1}, {other, 0, 0, 1, 0}},
                              {cn, 1, 0, 0, 1},
                              {other, 0, 1, 1, 0},
                              c + 1,
                              c + 1,
                              p - c - 1,
                              false};
    }
    edges[edgeCount++] = {{{middle[1], 0, 0, 0, 1}, {middle[0], 0, p, 0, -1}},
                          {middle[1], 1, 0, 0, 1},
                          {middle[0], 1, p, 0, -1},
                          3,
                          2,
                          p - 2,
                          true};
    KAM_ObjectArray<KAM_Point3d> row(p + 1);
    for (int k = 0; k < edgeCount; ++k) {
        const Edge& edge = edges[k];
        if (!ReduceLine(p, 3, edge.keptEnd, edge.E, 2, row)) return false;
        if (!ReduceLine(p, 2, edge.rowKeptEnd, &edge.N1, 1, row)) return false;
        if (!ReduceLine(p, 2, edge.rowKeptEnd, &edge.N2, 1, row)) return false;
        const NetLine& E = edge.E[0];
        for (int j = 2; j <= edge.lastJ; ++j) {
            const double lambda = (p - j) / dp, mu = edge.middleEdge ? j / dp : 0.0;
            const KAM_Point3d h =
                0.5 * ((edge.N1[j] - E[j]) + (edge.N2[j] - E[j]) + lambda * (E[j + 1] - E[j]) - mu * (E[j] - E[j - 1]));
            edge.N1[j] -= h;
            edge.N2[j] -= h;
        }
    }
    return true;
}
