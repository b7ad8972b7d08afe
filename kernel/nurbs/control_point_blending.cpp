// Knots spread by span length and control-point blending of NURBS curves and surfaces.
#include "kernel/nurbs/control_point_blending.h"

#include <cmath>
#include <vector>

#include "kernel/base/frame.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/xform.h"

namespace {

// Inserts t into the surface's u knots and into the breakpoints after index j, as the insertion
// snapped it.
bool InsertBreak(KAM_NurbsSurface& surface, std::vector<double>& breaks, std::size_t j, double t) {
    if (!surface.InsertKnotAt(0, t, KAM_PARAMETER_TOLERANCE)) return false;
    std::size_t k = j + 1;
    while (k < breaks.size() && breaks[k] < t) ++k;
    breaks.insert(breaks.begin() + std::ptrdiff_t(k), t);
    return true;
}

}  // namespace

bool InsertKnotsBySpanLength(int count, const KAM_NurbsSurface_ptr& surface) {
    if (count < 0 || !surface || !surface->IsValid()) return false;
    if (count == 0) return true;
    KAM_Array<double> b;
    if (!surface->Knots(0).GetBreakpoints(b) || b.GetCount() < 2) return false;
    std::vector<double> breaks(b.GetData(), b.GetData() + b.GetCount());
    const std::size_t spans = breaks.size() - 1;
    std::vector<double> length(spans), ratio(spans);
    double longest = 0;
    for (std::size_t j = 0; j < spans; ++j) longest = std::max(longest, length[j] = breaks[j + 1] - breaks[j]);
    if (!(longest > 0)) return false;

    double f = longest / (count + 1);
    // Each round lengthens f to the next value at which some span loses a part, so the loop ends
    // after at most one round per planned part.
    for (int round = 0; round < 1000000; ++round) {
        double planned = 0, grow = KAM_UNSET_VALUE;
        for (std::size_t j = 0; j < spans; ++j) {
            const double r = ratio[j] = length[j] / f;
            if (r < 2) continue;
            planned += std::trunc(r - 1);
            const double w = std::floor(r) == r ? r - 1 : std::floor(r);
            grow = std::min(grow, r / w);
        }
        if (planned <= count || !(grow > 1)) break;
        f *= grow;
    }

    int inserted = 0;
    for (std::size_t j = spans; j-- > 0;) {
        if (ratio[j] < 2) continue;
        const int q = int(std::trunc(ratio[j]));
        const double b0 = breaks[j], step = (breaks[j + 1] - breaks[j]) / q;
        // From the last part down, so that index j still names the span's start.
        for (int l = q - 1; l >= 1; --l) {
            if (!InsertBreak(*surface, breaks, j, b0 + l * step)) return false;
            ++inserted;
        }
    }
    while (inserted < count) {
        std::size_t longestSpan = 0;
        for (std::size_t j = 1; j + 1 < breaks.size(); ++j)
            if (breaks[j + 1] - breaks[j] > breaks[longestSpan + 1] - breaks[longestSpan]) longestSpan = j;
        if (!InsertBreak(*surface, breaks, longestSpan, 0.5 * (breaks[longestSpan] + breaks[longestSpan + 1])))
            return false;
        ++inserted;
    }
    return true;
}

bool LerpNurbsCurves(double factor, const KAM_NurbsCurve3d_ptr& a, const KAM_NurbsCurve3d_ptr& b,
                     const KAM_NurbsCurve3d_ptr& out) {
    if (!a || !b || !out) return false;
    const KAM_NurbsCurveBase &ea = a->Engine(), &eb = b->Engine();
    KAM_NurbsCurveBase& eo = out->Engine();
    if (ea.Dimension() != eb.Dimension() || ea.Dimension() != eo.Dimension() || ea.IsRational() != eb.IsRational() ||
        ea.IsRational() != eo.IsRational() || ea.Count() != eb.Count() || ea.Count() != eo.Count())
        return false;
    if (!ea.Values() || !eb.Values() || !eo.Values()) return false;
    const int width = ea.Dimension() + (ea.IsRational() ? 1 : 0);
    for (int i = 0; i < ea.Count(); ++i) {
        const double* pa = ea.Values() + std::size_t(i) * std::size_t(ea.Stride());
        const double* pb = eb.Values() + std::size_t(i) * std::size_t(eb.Stride());
        double* po = eo.Values() + std::size_t(i) * std::size_t(eo.Stride());
        for (int k = 0; k < width; ++k) po[k] = (1 - factor) * pa[k] + factor * pb[k];
    }
    eo.InvalidateCache();
    return true;
}

bool LerpNurbsSurfaces(double factor, const KAM_NurbsSurface_ptr& a, const KAM_NurbsSurface_ptr& b,
                       const KAM_NurbsSurface_ptr& out) {
    if (!a || !b || !out) return false;
    const bool rational = a->IsRational();
    const int nu = a->Count(0), nv = a->Count(1);
    if (b->IsRational() != rational || out->IsRational() != rational || b->Count(0) != nu || b->Count(1) != nv ||
        out->Count(0) != nu || out->Count(1) != nv || !a->Net() || !b->Net() || !out->Net())
        return false;
    // Blended first, written after: a refused weight leaves out unchanged.
    std::vector<double> net(std::size_t(nu) * std::size_t(nv) * 4);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double* pa =
                a->Net() + (std::size_t(i) * std::size_t(nv) + std::size_t(j)) * std::size_t(a->Stride());
            const double* pb =
                b->Net() + (std::size_t(i) * std::size_t(nv) + std::size_t(j)) * std::size_t(b->Stride());
            double* h = &net[(std::size_t(i) * std::size_t(nv) + std::size_t(j)) * 4];
            for (int k = 0; k < (rational ? 4 : 3); ++k) h[k] = (1 - factor) * pa[k] + factor * pb[k];
            h[3] = rational ? h[3] : 1.0;
            if (!(h[3] > 0) || !std::isfinite(h[3])) return false;
        }
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double* h = &net[(std::size_t(i) * std::size_t(nv) + std::size_t(j)) * 4];
            if (rational && !out->SetWeight(i, j, h[3])) return false;
            if (!out->SetCV(i, j, {h[0] / h[3], h[1] / h[3], h[2] / h[3]})) return false;
        }
    return true;
}

namespace {

// The frame of row i: origin at its first control point, x to its last, y along the sum of the u
// derivatives at both v ends (unit when not zero), z = x cross y.
KAM_Frame RowFrame(const KAM_NurbsSurface& s, int i, double g) {
    const int nv = s.Count(1);
    KAM_Frame f;
    KAM_Point3d last;
    if (!s.GetCV(i, 0, f.origin) || !s.GetCV(i, nv - 1, last)) return KAM_Frame{KAM_UNSET_POINT};
    f.xAxis = last - f.origin;
    const KAM_Interval dv = s.Domain(1);
    KAM_Point3d p, su0, sv, su1;
    f.yAxis = {0, 0, 0};
    if (s.Ev1Der(g, dv.t0, p, su0, sv, 0, 0)) f.yAxis += su0;
    if (s.Ev1Der(g, dv.t1, p, su1, sv, 0, 0)) f.yAxis += su1;
    if (f.yAxis.SquaredLength() > 0) f.yAxis.Normalize();
    const KAM_Point3d &x = f.xAxis, &y = f.yAxis;
    f.zAxis = {x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
    return f;
}

}  // namespace

bool BlendInteriorSections(const KAM_NurbsSurface_ptr& surface) {
    if (!surface || !surface->IsValid()) return true;
    KAM_NurbsSurface& s = *surface;
    const int nu = s.Count(0), nv = s.Count(1);
    if (nu < 3 || nv < 3) return true;
    const int p = s.PeriodicContinuity(0);
    const int r = std::max(p, 0);
    const int first = p == 0 ? 0 : r, last = p == 0 ? nu : nu - 1 - r;  // last == nu: one reference row
    if (last - first < 2 && p != 0) return true;
    KAM_Array<double> g;
    if (!s.Knots(0).GetGrevilleAbscissae(g) || g.GetCount() < nu) return true;
    const KAM_Interval du = s.Domain(0);
    const KAM_Frame standard;

    // The reference rows, homogeneous, relative to their own frames.
    std::vector<double> ref[2];
    const int refRows[2] = {first, p == 0 ? first : last};
    for (int k = 0; k < (p == 0 ? 1 : 2); ++k) {
        KAM_Xform toRow;
        toRow.ChangeOfFrame(standard, RowFrame(s, refRows[k], g[refRows[k]]));
        ref[k].resize(std::size_t(nv) * 4);
        for (int j = 0; j < nv; ++j) {
            KAM_Point3d q;
            if (!s.GetCV(refRows[k], j, q)) return true;
            const double w = s.Weight(refRows[k], j);
            const double h[4] = {q.x * w, q.y * w, q.z * w, w};
            toRow.TransformHomogeneous(4, h, &ref[k][std::size_t(j) * 4]);
        }
    }
    const int end = p == 0 ? nu : last;
    for (int i = first + 1; i < end; ++i) {
        // Exactly 0 and 1 at the domain ends (compared exactly on purpose).
        const double sfrac = g[i] == du.t0 ? 0.0 : g[i] == du.t1 ? 1.0 : (g[i] - du.t0) / (du.t1 - du.t0);
        KAM_Xform toWorld;
        toWorld.ChangeOfFrame(RowFrame(s, i, g[i]), standard);
        for (int j = 1; j + 1 < nv; ++j) {
            double h[4];
            for (int c = 0; c < 4; ++c) {
                const double a = ref[0][std::size_t(j) * 4 + std::size_t(c)];
                h[c] = p == 0 ? a : (1 - sfrac) * a + sfrac * ref[1][std::size_t(j) * 4 + std::size_t(c)];
            }
            double world[4];
            toWorld.TransformHomogeneous(4, h, world);
            if (!(world[3] != 0)) continue;  // a zero weight has no point to place
            if (s.IsRational() && !s.SetWeight(i, j, world[3])) continue;
            (void)s.SetCV(i, j,
                          {world[0] / world[3], world[1] / world[3], world[2] / world[3]});  // finite by the test above
        }
    }
    return true;
}
