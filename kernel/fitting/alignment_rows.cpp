// Alignment row helpers: edge rows, corners, ApplyEdgeRows and the end-derivative coefficients.
#include "kernel/fitting/alignment_rows.h"

#include <cmath>

#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/control_point_relaxation.h"

namespace {

bool ValidEdge(int edge) { return edge >= 0 && edge <= 3; }

// Rows of edges 0 and 2 run along u; their distance counts across v.
int AlongCount(int edge, int countU, int countV) { return edge % 2 == 0 ? countU : countV; }
int AcrossCount(int edge, int countU, int countV) { return edge % 2 == 0 ? countV : countU; }

// Net index (i, j) of entry `position` of row k of an edge.
void NetIndex(int edge, int k, int position, int countU, int countV, int& i, int& j) {
    switch (edge) {
        case 0:
            i = position;
            j = k;
            break;
        case 1:
            i = countU - 1 - k;
            j = position;
            break;
        case 2:
            i = position;
            j = countV - 1 - k;
            break;
        default:
            i = k;
            j = position;
            break;
    }
}

template <class T, class Out>
bool CopyEdgeRow(int edge, int row, const KAM_Matrix<T>& net, Out& out) {
    out.SetCount(0);
    const int nu = net.Rows(), nv = net.Columns();
    if (!ValidEdge(edge) || row < 0 || row >= AcrossCount(edge, nu, nv)) return false;
    const int length = AlongCount(edge, nu, nv);
    out.SetCount(length);
    for (int p = 0; p < length; ++p) {
        int i = 0, j = 0;
        NetIndex(edge, row, p, nu, nv, i, j);
        out[p] = net(i, j);
    }
    return true;
}

// Position of the shared corner in a row of `edge` whose neighbour at that corner is `other`:
// edges 0 and 3 meet their neighbours at the start of the row, edges 1 and 2 at its end.
int CornerPosition(int other, int distance, int length) {
    return other == 0 || other == 3 ? distance : length - 1 - distance;
}

// The two copies of one corner point, or false when the edges do not meet or a position is outside.
bool CornerEntries(int e1, int a, int e2, int c, KAM_EdgeRowLevel* rows, KAM_Point3d*& first, KAM_Point3d*& second) {
    if (!rows || !ValidEdge(e1) || !ValidEdge(e2) || e1 % 2 == e2 % 2 || a < 0 || c < 0) return false;
    KAM_ObjectArray<KAM_Point3d>& row1 = rows[a][e1];
    KAM_ObjectArray<KAM_Point3d>& row2 = rows[c][e2];
    const int p1 = CornerPosition(e2, c, row1.GetCount());
    const int p2 = CornerPosition(e1, a, row2.GetCount());
    if (p1 < 0 || p1 >= row1.GetCount() || p2 < 0 || p2 >= row2.GetCount()) return false;
    first = &row1[p1];
    second = &row2[p2];
    return true;
}

void WriteRows(const int rowCounts[4], const KAM_EdgeRowLevel* rows, KAM_Matrix<KAM_Point3d>& net) {
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < rowCounts[e]; ++k)
            for (int p = 0; p < rows[k][e].GetCount(); ++p) {
                int i = 0, j = 0;
                NetIndex(e, k, p, net.Rows(), net.Columns(), i, j);
                net(i, j) = rows[k][e][p];
            }
}

}  // namespace

bool GetEdgeControlRow(int edge, int row, const KAM_Matrix<KAM_Point3d>& net, KAM_ObjectArray<KAM_Point3d>& out) {
    return CopyEdgeRow(edge, row, net, out);
}

bool GetEdgeWeightRow(int edge, int row, const KAM_Matrix<double>& weights, KAM_Array<double>& out) {
    return CopyEdgeRow(edge, row, weights, out);
}

bool AverageEdgeRowCorner(int e1, int a, int e2, int c, KAM_EdgeRowLevel* rows) {
    KAM_Point3d *first = nullptr, *second = nullptr;
    if (!CornerEntries(e1, a, e2, c, rows, first, second)) return false;
    const KAM_Point3d mean = 0.5 * (*first + *second);
    *first = mean;
    *second = mean;
    return true;
}

bool CopyEdgeRowCorner(int e1, int a, int e2, int c, KAM_EdgeRowLevel* rows) {
    KAM_Point3d *first = nullptr, *second = nullptr;
    if (!CornerEntries(e1, a, e2, c, rows, first, second)) return false;
    *second = *first;
    return true;
}

bool ApplyEdgeRows(const int rowCounts[4], const KAM_EdgeRowLevel* rows, KAM_Matrix<KAM_Point3d>& net,
                   const KAM_KnotVector& knotsU, const KAM_KnotVector& knotsV, double factor) {
    const int nu = net.Rows(), nv = net.Columns();
    if (!rowCounts) return false;
    for (int e = 0; e < 4; ++e) {
        if (rowCounts[e] < 0 || rowCounts[e] > AcrossCount(e, nu, nv)) return false;
        if (rowCounts[e] > 0 && !rows) return false;
        for (int k = 0; k < rowCounts[e]; ++k)
            if (rows[k][e].GetCount() != AlongCount(e, nu, nv)) return false;
    }
    if (!std::isfinite(factor)) return false;
    if (factor == 0.0) {  // exact: 0 asks for the rows alone
        WriteRows(rowCounts, rows, net);
        return true;
    }
    if (knotsU.Count() != nu || knotsV.Count() != nv) return false;
    const bool clampedU = knotsU.IsClamped(-1), clampedV = knotsV.IsClamped(-1);
    if (!clampedU && !clampedV) return false;
    // The displacement surface: the rows' changes on their bands, the rest relaxed from them.
    KAM_Matrix<KAM_Point3d> zero(nu, nv);
    KAM_NurbsSurface_ptr displacement =
        KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(knotsU, knotsV, &zero, nullptr));
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k < rowCounts[e]; ++k)
            for (int p = 0; p < rows[k][e].GetCount(); ++p) {
                int i = 0, j = 0;
                NetIndex(e, k, p, nu, nv, i, j);
                if (!displacement->SetCV(i, j, rows[k][e][p] - net(i, j))) return false;
            }
    const int start[2] = {rowCounts[3], rowCounts[0]}, end[2] = {rowCounts[1], rowCounts[2]};
    bool relaxed = false;
    if (clampedU && clampedV)
        relaxed = RelaxInteriorControlNet(displacement, start[0], end[0], start[1], end[1]);
    else if (clampedU)
        relaxed = RelaxControlNetInDirection(0, displacement, start[0], end[0]);
    else
        relaxed = RelaxControlNetInDirection(1, displacement, start[1], end[1]);
    KAM_Matrix<KAM_Point3d> moved;
    if (!relaxed || !displacement->GetCVs(moved) || moved.Rows() != nu || moved.Columns() != nv) return false;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j)
            if (!std::isfinite(moved(i, j).x) || !std::isfinite(moved(i, j).y) || !std::isfinite(moved(i, j).z))
                return false;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const bool band = i < start[0] || i > nu - end[0] - 1 || j < start[1] || j > nv - end[1] - 1;
            if (!band) net(i, j) += factor * moved(i, j);
        }
    // The rows land exactly where the step put them, also where the relaxation kept fewer of them.
    WriteRows(rowCounts, rows, net);
    return true;
}

bool EndKnotFactors(int end, const KAM_KnotVector& knots, int count, double* out) {
    const int p = knots.Degree(), n = knots.Count();
    if ((end != 0 && end != 1) || !out || count < 1 || count > n - 1 || knots.KnotCount() == 0) return false;
    const double* k = knots.Knots();
    for (int i = 0; i < count; ++i) out[i] = end == 0 ? 1.0 / (k[p + i] - k[p - 1]) : 1.0 / (k[n - 1] - k[n - 2 - i]);
    return true;
}

double SecondDerivativeEndCoefficients(int degree, const double f[2], const double w[3], double out[2]) {
    const double p = degree, f0 = f[0], f1 = f[1];
    const double r1 = w[1] / w[0], r2 = w[2] / w[0];
    out[0] = -p * f0 * r1 * (2.0 * p * f0 * (r1 - 1.0) + (f0 + f1) * (p - 1.0));
    out[1] = p * (p - 1.0) * f0 * f1 * r2;
    return r2;
}

namespace {

// The quantities shared by the third- and fourth-derivative coefficients.
struct EndTerms {
    double m, s2, t;
};

EndTerms ThirdOrderTerms(double p, double f0, double f1, double r1, double r2) {
    EndTerms e;
    e.m = p * f0 * (r1 - 1.0);
    e.s2 = f0 * f0 + f0 * f1 + f1 * f1;
    e.t = ((r2 - 1.0) * f1 - (f0 + f1) * (r1 - 1.0)) * p * (p - 1.0) * f0;
    return e;
}

}  // namespace

double ThirdDerivativeEndCoefficients(int degree, const double f[3], const double w[4], double out[3]) {
    const double p = degree, f0 = f[0], f1 = f[1], f2 = f[2];
    const double r1 = w[1] / w[0], r2 = w[2] / w[0], r3 = w[3] / w[0];
    const EndTerms e = ThirdOrderTerms(p, f0, f1, r1, r2);
    const double E = (p - 1.0) * (p - 2.0), G = p * (p - 1.0);
    out[0] = p * f0 * r1 * (E * e.s2 + 3.0 * (p - 1.0) * (f0 + f1) * e.m - 3.0 * (e.t - 2.0 * e.m * e.m));
    out[1] = -G * f0 * f1 * r2 * ((f0 + f1 + f2) * (p - 2.0) + 3.0 * e.m);
    out[2] = E * p * f0 * f1 * f2 * r3;
    return r3;
}

double FourthDerivativeEndCoefficients(int degree, const double f[4], const double w[5], double out[4]) {
    const double p = degree, f0 = f[0], f1 = f[1], f2 = f[2], f3 = f[3];
    const double r1 = w[1] / w[0], r2 = w[2] / w[0], r3 = w[3] / w[0], r4 = w[4] / w[0];
    const EndTerms e = ThirdOrderTerms(p, f0, f1, r1, r2);
    const double H = p - 1.0, E4 = (p - 3.0) * (p - 2.0), U = p * (p - 1.0) * (p - 2.0);
    const double q = e.t - 2.0 * e.m * e.m;
    const double cubic = f0 * f0 * f0 + f0 * f0 * f1 + f0 * f1 * f1 + f1 * f1 * f1;
    const double ratios = (r3 - 1.0) * f2 * f1 - (f2 + f0 + f1) * f1 * (r2 - 1.0) + e.s2 * (r1 - 1.0);
    out[0] = -p * f0 * r1 *
             (cubic * E4 * H + 4.0 * H * (p - 2.0) * e.s2 * e.m - 6.0 * (p - 1.0) * (f0 + f1) * q +
              4.0 * U * f0 * ratios - 24.0 * e.m * (e.t - e.m * e.m));
    const double quadratic = f0 * f0 + f1 * f1 + f2 * f2 + f0 * f1 + f1 * f2 + f0 * f2;
    out[1] = p * H * f0 * f1 * r2 * (quadratic * E4 + 4.0 * (p - 2.0) * (f0 + f1 + f2) * e.m - 6.0 * q);
    out[2] = -U * f0 * f1 * f2 * r3 * ((f0 + f1 + f2 + f3) * (p - 3.0) + 4.0 * e.m);
    out[3] = E4 * H * p * f0 * f1 * f2 * f3 * r4;
    return r4;
}
