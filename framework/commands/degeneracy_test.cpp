#include "framework/commands/degeneracy_test.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/commands/result_check.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/matrix.h"
#include "kernel/base/surface.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// Samples a direction: enough that a fold between samples turns a normal by well under 90 degrees on
// any smooth patch, few enough for a step's commit.
constexpr int kMinimumSamples = 17;
constexpr int kSamplesPerSpan = 4;
constexpr int kMaximumSamples = 129;

struct Grid {
    std::vector<double> u, v;
    std::vector<KAM_Point3d> points;  // row by row: u index first
    const KAM_Point3d& P(int i, int j) const { return points[static_cast<size_t>(i) * v.size() + j]; }
};

bool Sample(const KAM_Surface& s, Grid& g) {
    KAM_Array<double> u, v;
    s.GetSampleParameters(0, u, nullptr, kMinimumSamples, kSamplesPerSpan, kMaximumSamples);
    s.GetSampleParameters(1, v, nullptr, kMinimumSamples, kSamplesPerSpan, kMaximumSamples);
    if (u.GetCount() < 2 || v.GetCount() < 2) return false;
    for (int i = 0; i < u.GetCount(); ++i) g.u.push_back(u[i]);
    for (int j = 0; j < v.GetCount(); ++j) g.v.push_back(v[j]);
    for (double a : g.u)
        for (double b : g.v) {
            // Evaluated from inside at the far ends, so that the last span's values are used.
            const int su = a == g.u.back() ? -1 : 1, sv = b == g.v.back() ? -1 : 1;
            KAM_Point3d p;
            if (!s.EvPoint(a, b, p, su, sv) || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                return false;
            g.points.push_back(p);
        }
    return true;
}

double Area(const Grid& g) {
    double area = 0.0;
    for (size_t i = 0; i + 1 < g.u.size(); ++i)
        for (size_t j = 0; j + 1 < g.v.size(); ++j) {
            const int a = static_cast<int>(i), b = static_cast<int>(j);
            const KAM_Point3d &p00 = g.P(a, b), &p10 = g.P(a + 1, b), &p01 = g.P(a, b + 1), &p11 = g.P(a + 1, b + 1);
            area +=
                0.5 * (CrossProduct3d(p10 - p00, p01 - p00).Length() + CrossProduct3d(p01 - p11, p10 - p11).Length());
        }
    return area;
}

double Diameter(const Grid& g) {
    KAM_Point3d lo = g.points.front(), hi = g.points.front();
    for (const KAM_Point3d& p : g.points) {
        lo = KAM_Point3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = KAM_Point3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    return (hi - lo).Length();
}

bool CollapsedSide(const Grid& g, double tolerance) {
    const int nu = static_cast<int>(g.u.size()), nv = static_cast<int>(g.v.size());
    for (int side = 0; side < 4; ++side) {
        double length = 0.0;
        const int n = side < 2 ? nu : nv;
        for (int k = 0; k + 1 < n; ++k) {
            const KAM_Point3d& a = side == 0   ? g.P(k, 0)
                                   : side == 1 ? g.P(k, nv - 1)
                                   : side == 2 ? g.P(0, k)
                                               : g.P(nu - 1, k);
            const KAM_Point3d& b = side == 0   ? g.P(k + 1, 0)
                                   : side == 1 ? g.P(k + 1, nv - 1)
                                   : side == 2 ? g.P(0, k + 1)
                                               : g.P(nu - 1, k + 1);
            length += (b - a).Length();
        }
        if (length <= tolerance) return true;
    }
    return false;
}

// Su x Sv from the given sides; the zero vector where it is rounding noise of no direction (a pole).
KAM_Point3d Normal(const KAM_Surface& s, double u, double v, int su, int sv) {
    KAM_Point3d p(0, 0, 0), du(0, 0, 0), dv(0, 0, 0);
    if (!s.Ev1Der(u, v, p, du, dv, su, sv)) return KAM_Point3d(0, 0, 0);
    const KAM_Point3d n = CrossProduct3d(du, dv);
    const double scale = du.Length() + dv.Length();
    return n.Length() > KAM_ZERO_TOLERANCE * scale * scale ? n : KAM_Point3d(0, 0, 0);
}

// Neighbours are compared from within the span between them, so that a crease at a knot (a kinked
// chain) is no fold; a vanishing normal has no direction to turn from.
bool Folds(const KAM_Surface& s, const Grid& g) {
    const int nu = static_cast<int>(g.u.size()), nv = static_cast<int>(g.v.size());
    auto turns = [](const KAM_Point3d& a, const KAM_Point3d& b) {
        return a.SquaredLength() > 0.0 && b.SquaredLength() > 0.0 && DotProduct3d(a, b) < 0.0;
    };
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const int sv = j + 1 < nv ? 1 : -1, su = i + 1 < nu ? 1 : -1;
            if (i + 1 < nu && turns(Normal(s, g.u[i], g.v[j], 1, sv), Normal(s, g.u[i + 1], g.v[j], -1, sv)))
                return true;
            if (j + 1 < nv && turns(Normal(s, g.u[i], g.v[j], su, 1), Normal(s, g.u[i], g.v[j + 1], su, -1)))
                return true;
        }
    return false;
}

bool CoincidentNeighbours(const KAM_Matrix<KAM_Point3d>& net, double tolerance) {
    for (int r = 0; r < net.Rows(); ++r)
        for (int c = 0; c < net.Columns(); ++c) {
            if (r + 1 < net.Rows() && (net(r + 1, c) - net(r, c)).Length() <= tolerance) return true;
            if (c + 1 < net.Columns() && (net(r, c + 1) - net(r, c)).Length() <= tolerance) return true;
        }
    return false;
}

int FindOnCurve(const KAM_Curve3d& curve, double tolerance, int checks) {
    if (!(checks & (KAM_DegeneracyTest::kCoincidentPoints | KAM_DegeneracyTest::kZeroLength)))
        return KAM_DegeneracyTest::kNone;
    KAM_Ptr<KAM_NurbsCurve3d> form;
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&curve);
    if (!nurbs && curve.HasNurbsForm()) {
        form = curve.GetNurbsCurve();
        nurbs = form.Get();
    }
    KAM_Array<KAM_Point3d> P;
    if (!nurbs || !nurbs->GetCVs(P)) return KAM_DegeneracyTest::kNone;
    bool coincident = false, point = true;
    for (int i = 0; i + 1 < P.GetCount(); ++i) {
        if ((P[i + 1] - P[i]).Length() <= tolerance) coincident = true;
        if ((P[i + 1] - P[0]).Length() > tolerance) point = false;
    }
    if (coincident && (checks & KAM_DegeneracyTest::kCoincidentPoints)) return KAM_DegeneracyTest::kCoincidentPoints;
    if (point && (checks & KAM_DegeneracyTest::kZeroLength)) return KAM_DegeneracyTest::kZeroLength;
    return KAM_DegeneracyTest::kNone;
}

int FindOnSurface(const KAM_Surface& surface, double tolerance, int checks) {
    Grid g;
    const bool sampled =
        (checks & (KAM_DegeneracyTest::kZeroArea | KAM_DegeneracyTest::kCollapsedEdge | KAM_DegeneracyTest::kFold)) !=
            0 &&
        Sample(surface, g);
    if (sampled && (checks & KAM_DegeneracyTest::kZeroArea)) {
        // Narrower than the tolerance everywhere: its area is under the tolerance times its size.
        const double diameter = Diameter(g);
        if (diameter <= tolerance || Area(g) <= tolerance * diameter) return KAM_DegeneracyTest::kZeroArea;
    }
    if (sampled && (checks & KAM_DegeneracyTest::kCollapsedEdge) && CollapsedSide(g, tolerance))
        return KAM_DegeneracyTest::kCollapsedEdge;
    if (checks & KAM_DegeneracyTest::kCoincidentPoints) {
        const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(&surface);
        KAM_Matrix<KAM_Point3d> net;
        if (nurbs && nurbs->GetCVs(net) && CoincidentNeighbours(net, tolerance))
            return KAM_DegeneracyTest::kCoincidentPoints;
    }
    if (sampled && (checks & KAM_DegeneracyTest::kFold) && Folds(surface, g)) return KAM_DegeneracyTest::kFold;
    return KAM_DegeneracyTest::kNone;
}

}  // namespace

int KAM_DegeneracyTest::Find(const KAM_Geometry3d& geometry, double tolerance, int checks) {
    if (const auto* curve = KAM_KindCast<KAM_Curve3d>(&geometry)) return FindOnCurve(*curve, tolerance, checks);
    if (const auto* surface = KAM_KindCast<KAM_Surface>(&geometry)) return FindOnSurface(*surface, tolerance, checks);
    return kNone;
}

const wchar_t* KAM_DegeneracyTest::Cause(int kind) {
    switch (kind) {
        case kZeroArea: return L"the result has zero area";
        case kCollapsedEdge: return L"an edge of the result collapses to a point";
        case kCoincidentPoints: return L"consecutive control points of the result coincide";
        case kFold: return L"the result folds (its normals turn by more than 90\u00b0)";
        case kZeroLength: return L"the curve has zero length";
        default: return L"";
    }
}

bool KAM_DegeneracyTest::Refuse(const KAM_Geometry3d& geometry, double tolerance, KAM_ResultCheck& check, int checks) {
    const int kind = Find(geometry, tolerance, checks);
    if (kind == kNone) return false;
    check.Fail(Cause(kind));
    return true;
}
