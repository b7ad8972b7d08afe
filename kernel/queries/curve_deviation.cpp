// The largest deviation between two curves, from samples refined to a facing pair of points.
#include "kernel/queries/curve_deviation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "kernel/base/newton.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/bezier_spans.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/curve_query_ops.h"
#include "kernel/queries/query_conventions.h"

using namespace kam_query;

namespace {

constexpr double kStepBound = 0.25;
constexpr double kSmallGradient = 1e-5;
// Half width, as a fraction of the sample range, of the windows of the parameter-matched seedings.
constexpr double kMatchedWindow = 0.05;

template <class P>
struct Deviation {
    P pa{}, pb{};
    double a = KAM_UNSET_VALUE, b = KAM_UNSET_VALUE, value = KAM_UNSET_VALUE;
    Deviation() { SetUnset(pa), SetUnset(pb); }
};

template <class P>
double Write(const Deviation<P>& d, P* pointA, P* pointB, double* a, double* b) {
    if (pointA) *pointA = d.pa;
    if (pointB) *pointB = d.pb;
    if (a) *a = d.a;
    if (b) *b = d.b;
    return d.value;
}

// The nearest point of a curve to p from t0 in a window; false when nothing evaluates.
template <class Ops, class P>
bool Project(const Ops& ops, const P& p, double t0, KAM_Interval& window, P& q, double& t, double& distance) {
    if (!Refine(ops, p, t0, window, PointTolerance(ops), q, t)) return false;
    distance = Norm(p - q);
    return true;
}

// The distance from p to the curve by the global closest-point query, whose search of the curve's
// Bezier pieces passes over none that could hold a nearer point; its point and parameter.
double GlobalDistance(const KAM_Curve3d& curve, const KAM_Point3d& p, KAM_Point3d& q, double& t) {
    double d = KAM_UNSET_VALUE;
    ClosestPointOnCurve(p, curve, q, &t, &d);
    return KAM_IsSet(d) ? d : std::numeric_limits<double>::infinity();
}
double GlobalDistance(const KAM_Curve2d& curve, const KAM_Point2d& p, KAM_Point2d& q, double& t) {
    double d = KAM_UNSET_VALUE;
    ClosestPointOnCurve2d(p, curve, q, &t, &d);
    return KAM_IsSet(d) ? d : std::numeric_limits<double>::infinity();
}

template <class Ops, class P>
Deviation<P> RefineDeviation(const Ops& opsA, const Ops& opsB, double a0, double b0, KAM_Interval& wA,
                             KAM_Interval& wB) {
    Deviation<P> out;
    if (!opsA.curve.IsValid() || !opsB.curve.IsValid()) return out;
    if (!WindowHolds(wA, a0)) opsA.Span(a0, wA);
    if (!WindowHolds(wB, b0)) opsB.Span(b0, wB);
    const double lA = wA.Length(), lB = wB.Length();
    if (!KAM_IsSet(lA) || !KAM_IsSet(lB)) return out;
    P A{}, A1{}, A2{}, B{}, B1{}, B2{};
    if (!opsA.Ev2(a0, A, A1, A2, 0) || !opsB.Ev2(b0, B, B1, B2, 0)) return out;
    const P A0 = A, B0 = B;
    P f1{}, f2{};
    double b1 = KAM_UNSET_VALUE, a2 = KAM_UNSET_VALUE, e1 = -1.0, e2 = -1.0;
    if (!Project(opsB, A0, b0, wB, f1, b1, e1)) e1 = -1.0;
    if (!Project(opsA, B0, a0, wA, f2, a2, e2)) e2 = -1.0;
    double a = a0, b = b0;
    struct Iterate {
        P A, A1, A2, B, B1, B2;
    } at{A, A1, A2, B, B1, B2};
    kam_newton::Refine2d(
        wA, wB, KAM_QUERY_MAX_STEPS, KAM_QUERY_POINT_TOLERANCE, KAM_QUERY_PARAMETER_FRACTION * lA,
        KAM_QUERY_PARAMETER_FRACTION * lB, a, b, at,
        [&](double atA, double atB, const Iterate& it, double& an, double& bn) {
            const P d = it.B - it.A;
            const double w = Dot(it.A1, it.B1), sa = Dot(d, it.A1), sb = Dot(d, it.B1);
            const double haa = Dot(it.A1, it.A1) - Dot(d, it.A2), hbb = Dot(it.B1, it.B1) + Dot(d, it.B2);
            const double x = haa * hbb - w * w;
            if (std::fabs(x) > 0.0) {
                const double da = (sa * hbb - sb * w) / x, db = -(sb * haa - sa * w) / x;
                if ((std::fabs(w) * kSmallGradient * lA > std::fabs(sb) || da * sb * w >= 0.0) &&
                    (std::fabs(w) * kSmallGradient * lB > std::fabs(sa) || db * sa * w <= 0.0) &&
                    std::fabs(da) < kStepBound * lA && std::fabs(db) < kStepBound * lB) {
                    an = atA + da, bn = atB + db;
                    return kam_newton::Proposal::kStep;
                }
            }
            if (!(std::fabs(w) > 0.0)) return kam_newton::Proposal::kNone;
            // Half-way towards the pair whose connecting vector has no component along the curves.
            an = atA + sb / (2.0 * w), bn = atB - sa / (2.0 * w);
            return kam_newton::Proposal::kStep;
        },
        [&](double an, double bn, Iterate& to) {
            return opsA.Ev2(an, to.A, to.A1, to.A2, 0) && opsB.Ev2(bn, to.B, to.B1, to.B2, 0);
        },
        // Converged when both points moved by at most the tolerance: the larger motion, NaN kept.
        [](const Iterate& from, const Iterate& to) {
            const double mA = Norm(to.A - from.A), mB = Norm(to.B - from.B);
            return std::isnan(mA + mB) ? mA + mB : std::max(mA, mB);
        });
    A = at.A, B = at.B;
    const double facing = Norm(A - B);
    if (e1 > facing && e1 >= e2) {
        out.pa = A0, out.pb = f1, out.a = a0, out.b = b1, out.value = e1;
    } else if (e2 > facing && e2 >= e1) {
        out.pa = f2, out.pb = B0, out.a = a2, out.b = b0, out.value = e2;
    } else {
        out.pa = A, out.pb = B, out.a = a, out.b = b, out.value = facing;
    }
    return out;
}

// Sample points stray from their chords by at most a parametric sag, h^2 / 8 times the curve's
// second derivative, estimated from second differences of the samples with this margin.
constexpr double kSagMargin = 2.0;
// An interval whose bound beats the best gap so far by no more than this fraction is passed over.
constexpr double kBoundSlack = 1e-9;
// Halvings of an interval whose ends do not bracket a peak while its bound still beats the best,
// and further searches beside a peak found below its bracket's ends.
constexpr int kMaxSplits = 3;
constexpr int kMaxValleys = 3;
constexpr int kMaxJumpSplits = 20;
// Halvings across jumps on one side of a search, in all: where the gap ties between two branches
// all along (a curve on the middle line of a fold) every half jumps again.
constexpr int kJumpSplitBudget = 256;
// Such an interval is halved only when the cubic through its ends' gaps and slopes (probed at
// this many points), with this share of the sag bound, beats the best.
constexpr int kCubicProbes = 8;
constexpr double kCubicShare = 0.05;
constexpr int kMaxPeakSteps = 40;
// Feet that move this many times farther than their points have jumped between branches of the
// other curve (across a ridge of its nearest points): there the gap may peak in a corner that
// neither the sags nor the slopes at the ends show.
constexpr double kJumpRatio = 2.0;
constexpr double kJumpPieces = 2.0;

// A bound on the gap between two points x0, x1 of X with gaps g0, g1, from the gap changing no
// faster than the point moves: the higher of the two cones meets at most half the chord above the
// mean gap, and X strays `sag` from its chord.
inline double ConeBound(double g0, double g1, double chord, double sag) { return 0.5 * (g0 + g1 + chord) + sag; }
// A piece of curve between samples whose sag exceeds a tenth of its chord may hold several local
// nearest points: it is halved, down to this depth.
constexpr double kFlatPiece = 0.01;
constexpr int kMaxPieceSplits = 5;
// Factors on the sags when closest points are searched: lighter while the gap is searched, wider
// for the answer.
constexpr double kSearchCare = 0.75;
constexpr double kAnswerCare = 4.0;
// Newton on the other curve stops when its step is below this share of the gap.
constexpr double kStepShare = 0.03;
// The half width, in gaps over the speed, of the window in which the answer's foot is polished.
constexpr double kNarrowGaps = 10.0;

// Second derivative estimates at the samples, and from them each interval's sag bound.
template <class P>
void SagBounds(const KAM_Array<double>& t, const P* v, int n, std::vector<P>& V, std::vector<double>& D,
               std::vector<double>& sag) {
    D.assign(std::max(n, 0), 0.0);
    V.assign(std::max(n, 0), P{});
    for (int j = 1; j + 1 < n; ++j) {
        const double h0 = t[j] - t[j - 1], h1 = t[j + 1] - t[j];
        if (!(h0 > 0.0) || !(h1 > 0.0)) continue;
        const P d = (2.0 / (h0 + h1)) * ((1.0 / h1) * (v[j + 1] - v[j]) - (1.0 / h0) * (v[j] - v[j - 1]));
        if (!std::isfinite(Norm(d))) continue;
        V[j] = d, D[j] = Norm(d);
    }
    // At the ends, extrapolated from the two nearest estimates: an end may bend away faster.
    if (n >= 4) {
        V[0] = 2.0 * V[1] - V[2], V[n - 1] = 2.0 * V[n - 2] - V[n - 3];
        D[0] = std::max(Norm(V[0]), D[1]), D[n - 1] = std::max(Norm(V[n - 1]), D[n - 2]);
    } else if (n == 3) {
        D[0] = D[1], D[n - 1] = D[n - 2], V[0] = V[1], V[n - 1] = V[n - 2];
    }
    sag.assign(std::max(n - 1, 0), 0.0);
    for (int i = 0; i + 1 < n; ++i) {
        const double h = t[i + 1] - t[i];
        double top = 0.0;
        for (int j = std::max(i - 1, 0); j <= std::min(i + 2, n - 1); ++j) top = std::max(top, D[j]);
        sag[i] = kSagMargin * 0.125 * h * h * top;
    }
}

// Runs of kGroup chords of a polyline inside bounding balls, with the largest sag of each run, so
// that a scan passes over the runs that cannot hold the nearest chord.
constexpr int kGroup = 8;

template <class P>
struct ChordGroups {
    std::vector<P> centre;
    std::vector<double> radius, sag;
    void Build(const P* v, int n, const std::vector<double>& chordSag) {
        const int groups = n > 1 ? (n - 2) / kGroup + 1 : 0;
        centre.assign(groups, P{}), radius.assign(groups, 0.0), sag.assign(groups, 0.0);
        for (int g = 0; g < groups; ++g) {
            const int j0 = g * kGroup, j1 = std::min(j0 + kGroup, n - 1);
            P c = v[j0];
            for (int j = j0 + 1; j <= j1; ++j) c = c + v[j];
            c = (1.0 / (j1 - j0 + 1)) * c;
            double r = 0.0, top = 0.0;
            for (int j = j0; j <= j1; ++j) r = std::max(r, Norm(v[j] - c));
            for (int j = j0; j < j1; ++j) top = std::max(top, chordSag[j]);
            centre[g] = c, radius[g] = r, sag[g] = top;
        }
    }
    // The chords of group g.
    static int First(int g) { return g * kGroup; }
    static int End(int g, int n) { return std::min(g * kGroup + kGroup, n - 1); }
};

// The nearest point of the polyline v (n > 1 points) to p: its chord, fraction and distance.
template <class P>
void NearestChord(const P& p, const P* v, int n, const ChordGroups<P>& groups, int hint, int& chord, double& u,
                  double& distance) {
    double best = KAM_UNSET_VALUE;  // squared
    chord = 0, u = 0.0;
    auto scan = [&](int g) {
        for (int j = ChordGroups<P>::First(g), e = ChordGroups<P>::End(g, n); j < e; ++j) {
            const P ab = v[j + 1] - v[j], ap = p - v[j];
            const double l2 = Dot(ab, ab);
            double f = l2 > 0.0 ? Dot(ap, ab) / l2 : 0.0;
            f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
            const double d2 = Norm2(ap - f * ab);
            if (d2 < best) best = d2, chord = j, u = f;
        }
    };
    const int count = int(groups.radius.size());
    const int first = std::clamp(hint / kGroup, 0, count - 1);
    scan(first);
    for (int g = 0; g < count; ++g) {
        if (g == first) continue;
        const double lower = Norm(p - groups.centre[g]) - groups.radius[g];
        if (lower > 0.0 && lower * lower >= best) continue;
        scan(g);
    }
    distance = std::sqrt(best);
}

// The one-sided gap from curve X (samples tx, X) to curve Y (samples ty, Y): the distance from a
// point of X to its closest point on Y, maximised along X.
template <class Ops, class P>
struct GapSide {
    const Ops& opsX;
    const Ops& opsY;
    const KAM_Array<double>& tx;
    const P* X;
    int n;
    const KAM_Array<double>& ty;
    const P* Y;
    int m;
    double tolerance;
    std::vector<double> DX, sagX, sagY;
    std::vector<P> VX, VY;  // second derivative estimates at the samples
    ChordGroups<P> groupsY;
    mutable int hint = 0;        // the chord of the last nearest point, where the next scan starts
    mutable int jumpSplits = 0;  // halvings across jumps so far
    double care = 1.0;           // a factor on the sags when the closest point is searched
    bool narrow = false;         // each foot refined again in a window of a few gaps around it
    bool precise = false;        // Newton's last step within the tolerance, not a share of the gap
    bool global = false;         // a gap that would raise the best is checked by the global query

    struct Foot {
        P point{}, foot{}, d1{}, d2{};
        double t = 0.0, b = 0.0, k = 0.0, gap = -1.0, slope = 0.0;
        bool ok = false, done = false;
    };

    // A nearer foot than q (at b, d from p) just past the held stretch of a knot near b.
    void HeldKnots(const P& p, P& q, double& b, double& d) const { RetryPastHeldKnots(opsY, p, tolerance, q, b, d); }

    // The closest point of Y to p, global: every chord of Y's polyline that, less its sag, comes
    // nearer than the best so far, nearest first; a piece that bends far from its chord is halved.
    bool Closest(const P& p, Foot& f) const {
        bool found = false;
        double step = tolerance;
        double gap = KAM_UNSET_VALUE;
        auto newton = [&](double t0, KAM_Interval window, double k) {
            P q{};
            double b = 0.0;
            if (!Refine(opsY, p, t0, window, step, q, b, true)) return;
            double d = Norm(p - q);
            // Newton's last step need only be small beside the gap: a foot off by e changes the
            // distance by about e^2 / gap; a gap below the first guess is refined again.
            const double fine = precise ? tolerance : std::max(tolerance, kStepShare * d);
            if (fine < step) {
                P q2{};
                double b2 = b;
                if (Refine(opsY, p, b, window, fine, q2, b2, true)) q = q2, b = b2, d = Norm(p - q);
            }
            // The refinement stops on a share of its window's length; a foot on a fast stretch
            // of a long window is polished in a window a few gaps wide, for a gap near zero.
            P q1{}, q2{};
            if (narrow && opsY.Ev2(b, q, q1, q2, WindowSide(window, b)) && Norm(q1) > 0.0) {
                const double reach = kNarrowGaps * std::max(d, tolerance) / Norm(q1);
                const KAM_Interval domain = opsY.Domain();
                KAM_Interval close(std::max(b - reach, domain.Min()), std::min(b + reach, domain.Max()));
                P q3{};
                double b3 = b;
                if (Refine(opsY, p, b, close, tolerance, q3, b3, true) && Norm(p - q3) < d)
                    q = q3, b = b3, d = Norm(p - q);
            }
            HeldKnots(p, q, b, d);
            if (found && !(d < gap)) return;
            found = true, gap = d, f.foot = q, f.b = b, f.k = k;
            // The foot's position among the samples, where Newton moved it off its piece.
            if (m > 1 && (b < ty[int(k)] || b > ty[std::min(int(k) + 1, m - 1)])) {
                const double* first = ty.GetData();
                const int j = std::clamp(int(std::upper_bound(first, first + m, b) - first) - 1, 0, m - 2);
                f.k = j + std::clamp((b - ty[j]) / (ty[j + 1] - ty[j]), 0.0, 1.0);
            }
        };
        if (m == 1) {
            newton(ty[0], KAM_Interval(), 0.0);
            return found;
        }
        int nearest = 0;
        double fraction = 0.0, least = 0.0;
        NearestChord(p, Y, m, groupsY, hint, nearest, fraction, least);
        step = std::clamp(kStepShare * least, tolerance, KAM_QUERY_POINT_TOLERANCE);
        hint = nearest;
        // The piece of Y over [t0, t1] between points y0 and y1, straying at most `sag` from them.
        auto piece = [&](auto& self, int j, double t0, double t1, const P& y0, const P& y1, double sag,
                         int depth) -> void {
            if (found && !(ChordDistance(p, y0, y1) - sag < gap)) return;
            const P ab = y1 - y0;
            const double l2 = Dot(ab, ab);
            if (depth >= kMaxPieceSplits || !(sag * sag > kFlatPiece * l2)) {
                const double u = l2 > 0.0 ? std::clamp(Dot(p - y0, ab) / l2, 0.0, 1.0) : 0.0;
                const double t = t0 + u * (t1 - t0);
                // A flat chord at full length is searched together with its neighbours.
                KAM_Interval window(t0, t1);
                if (depth == 0) window = KAM_Interval(ty[std::max(j - 1, 0)], ty[std::min(j + 2, m - 1)]);
                newton(t, window, std::clamp(j + (t - ty[j]) / (ty[j + 1] - ty[j]), 0.0, m - 1.0));
                return;
            }
            const double tm = 0.5 * (t0 + t1);
            P ym{}, d1{}, d2{};
            if (!opsY.Ev2(tm, ym, d1, d2, 0)) return;
            self(self, j, t0, tm, y0, ym, 0.25 * sag, depth + 1);
            self(self, j, tm, t1, ym, y1, 0.25 * sag, depth + 1);
        };
        piece(piece, nearest, ty[nearest], ty[nearest + 1], Y[nearest], Y[nearest + 1], care * sagY[nearest], 0);
        for (int g = 0; g < int(groupsY.radius.size()); ++g) {
            const double lower = Norm(p - groupsY.centre[g]) - groupsY.radius[g] - care * groupsY.sag[g];
            if (!(lower < gap)) continue;
            for (int j = groupsY.First(g), e = groupsY.End(g, m); j < e; ++j) {
                if (j == nearest) continue;
                if (ChordDistance(p, Y[j], Y[j + 1]) - care * sagY[j] < gap)
                    piece(piece, j, ty[j], ty[j + 1], Y[j], Y[j + 1], care * sagY[j], 0);
            }
        }
        return found;
    }

    // The gap at parameter t of X (derivatives from side `side`) and the slope of half its square.
    bool At(double t, int side, Foot& f) const {
        f.ok = false, f.done = true;
        if (!opsX.Ev2(t, f.point, f.d1, f.d2, side) || !Closest(f.point, f)) return false;
        f.t = t;
        f.gap = Norm(f.point - f.foot);
        f.slope = Dot(f.point - f.foot, f.d1);
        f.ok = std::isfinite(f.gap) && std::isfinite(f.slope);
        return f.ok;
    }

    // The second derivative of half the squared gap at f, the foot moving with the point.
    double Curvature(const Foot& f) const {
        P q{}, q1{}, q2{};
        const P &c1 = f.d1, &c2 = f.d2;
        if (!opsY.Ev2(f.b, q, q1, q2, 0)) return 0.0;
        const P d = f.point - f.foot;
        double h = Dot(c1, c1) + Dot(d, c2);
        const KAM_Interval domain = opsY.Domain();
        const double hb = Dot(q1, q1) - Dot(d, q2);
        if (f.b > domain.Min() && f.b < domain.Max() && hb > 0.0) {
            const double w = Dot(c1, q1);
            h -= w * w / hb;
        }
        return h;
    }

    // Y's second derivative estimate at polyline position k.
    P SecondAt(double k) const {
        const int j = std::clamp(int(std::floor(k)), 0, m - 1), j1 = std::min(j + 1, m - 1);
        const double u = std::clamp(k - j, 0.0, 1.0);
        return (1.0 - u) * VY[j] + u * VY[j1];
    }

    // How far the gap may rise above the higher end of [lo, hi] of X: between the ends, X and Y
    // (at the feet moving linearly) stray from their chords by h^2 X'' / 8 and db^2 Y'' / 8, and
    // only their difference counts, with the change of either along the interval.
    double Slack(const Foot& lo, const Foot& hi) const {
        const double h = hi.t - lo.t, db = hi.b - lo.b, h2 = h * h, b2 = db * db;
        const P ylo = SecondAt(lo.k), yhi = SecondAt(hi.k);
        const double differ = std::max(Norm(h2 * lo.d2 - b2 * ylo), Norm(h2 * hi.d2 - b2 * yhi));
        const double change = h2 * Norm(lo.d2 - hi.d2) + b2 * Norm(ylo - yhi);
        return kSagMargin * 0.125 * (differ + change);
    }

    // Whether the feet of lo and hi lie on different branches of Y: far apart beside the points'
    // motion, or apart by more than the neighbouring pieces of Y's samples (two branches of a fold
    // may lie close together).
    static bool Jumped(const Foot& lo, const Foot& hi) {
        return std::fabs(hi.k - lo.k) > kJumpPieces || Norm(hi.foot - lo.foot) > kJumpRatio * Norm(hi.point - lo.point);
    }

    // How high the gap may rise over [lo, hi]: the sags' slack over the higher end while the feet
    // move on one branch, and never more than the cone bound; where the feet jumped, the slack
    // tells nothing and the cone bound alone holds.
    double Rise(const Foot& lo, const Foot& hi) const {
        const double h = hi.t - lo.t;
        const double sag = kSagMargin * 0.125 * h * h * std::max(Norm(lo.d2), Norm(hi.d2));
        const double cone = ConeBound(lo.gap, hi.gap, Norm(hi.point - lo.point), sag);
        if (Jumped(lo, hi)) return cone;
        return std::min(std::max(lo.gap, hi.gap) + Slack(lo, hi), cone);
    }
};

// The largest gap found on either side, with its points and parameters on A and B.
template <class P>
struct Best {
    double value = -1.0, t = 0.0;
    int side = 0, from = 0;
    Deviation<P> at;
    template <class Foot>
    void Offer(const Foot& f, int onSide, int fromSide = 0) {
        if (!f.ok || !(f.gap > value)) return;
        value = f.gap, t = f.t, side = onSide, from = fromSide;
        if (side == 0)
            at.pa = f.point, at.pb = f.foot, at.a = f.t, at.b = f.b;
        else
            at.pa = f.foot, at.pb = f.point, at.a = f.b, at.b = f.t;
        at.value = f.gap;
    }
};

template <class Side, class P>
void SearchInterval(const Side& s, int side, const typename Side::Foot& lo, const typename Side::Foot& hi, int depth,
                    Best<P>& best);

// The peak of the gap inside [lo, hi] of X, whose slopes bracket it: Newton on the slope kept
// inside the bracket, bisection where a step leaves it or fails to halve.
template <class Side, class P>
void ClimbPeak(const Side& s, int side, typename Side::Foot lo, typename Side::Foot hi, int depth, Best<P>& best) {
    typename Side::Foot f;
    const typename Side::Foot lo0 = lo, hi0 = hi;
    const double stop = KAM_QUERY_PARAMETER_FRACTION * 1e-3 * (hi.t - lo.t);
    double t = lo.t + (hi.t - lo.t) * lo.slope / (lo.slope - hi.slope), previous = hi.t - lo.t;
    bool climbed = false;
    for (int step = 0; step < kMaxPeakSteps; ++step) {
        if (!(t > lo.t && t < hi.t)) t = 0.5 * (lo.t + hi.t);
        if (!s.At(t, 0, f)) return;
        climbed = true;
        best.Offer(f, side);
        // Rising at both ends of [lo, f], yet lower at f: a peak and a valley between them, and
        // the same the other way round.
        const bool rising = f.slope > 0.0;
        if (depth < kMaxSplits + kMaxValleys && f.gap < (rising ? lo.gap : hi.gap)) {
            if (rising)
                SearchInterval(s, side, lo, f, depth + 1, best);
            else
                SearchInterval(s, side, f, hi, depth + 1, best);
        }
        (rising ? lo : hi) = f;
        const double h = s.Curvature(f);
        double next = h < 0.0 ? t - f.slope / h : 0.5 * (lo.t + hi.t);
        if (!(next > lo.t && next < hi.t) || std::fabs(next - t) > 0.5 * previous) next = 0.5 * (lo.t + hi.t);
        previous = std::fabs(next - t);
        if (previous <= stop || hi.t - lo.t <= stop) break;
        t = next;
    }
    // A peak below an end of the bracket is not its highest: another lies on one side of it.
    if (climbed && depth < kMaxSplits + kMaxValleys && f.gap < std::max(lo0.gap, hi0.gap)) {
        SearchInterval(s, side, lo0, f, depth + 1, best);
        SearchInterval(s, side, f, hi0, depth + 1, best);
    }
}

// The interval [lo, hi] of X (ends evaluated, slopes from inside the interval), searched while its
// bound beats the best gap: a bracketed peak is climbed, else the interval is halved.
template <class Side, class P>
void SearchInterval(const Side& s, int side, const typename Side::Foot& lo, const typename Side::Foot& hi, int depth,
                    Best<P>& best) {
    if (!(s.Rise(lo, hi) > best.value * (1.0 + kBoundSlack))) return;
    if (lo.slope > 0.0 && hi.slope < 0.0) {
        ClimbPeak(s, side, lo, hi, depth, best);
        return;
    }
    // Across a jump of the feet the cone bound shrinks with the interval, so halving goes deeper.
    if (depth >= (Side::Jumped(lo, hi) ? kMaxJumpSplits : kMaxSplits)) return;
    // Past the ordinary depth (only across a jump), a halving must beat the best by the tolerance
    // and fit in the side's budget.
    if (depth >= kMaxSplits) {
        if (s.jumpSplits >= kJumpSplitBudget || !(s.Rise(lo, hi) > best.value + s.tolerance)) return;
        ++s.jumpSplits;
    }
    // Ends that do not bracket a peak: a hidden one must show in the cubic through the ends' gaps
    // and slopes, give or take a share of the bound.
    const double h = hi.t - lo.t;
    const double s0 = lo.gap > 0.0 ? h * lo.slope / lo.gap : 0.0, s1 = hi.gap > 0.0 ? h * hi.slope / hi.gap : 0.0;
    double cubic = std::max(lo.gap, hi.gap);
    for (int i = 1; i < kCubicProbes; ++i) {
        const double u = double(i) / kCubicProbes, v = 1.0 - u;
        cubic = std::max(cubic, (1.0 + 2.0 * u) * v * v * lo.gap + u * v * v * s0 + (3.0 - 2.0 * u) * u * u * hi.gap -
                                    u * u * v * s1);
    }
    // After a jump of the feet the ends' slopes tell nothing of the corner between them, nor
    // where the curves may stray from their chords by more than the gap.
    const double slack = s.Slack(lo, hi);
    if (!Side::Jumped(lo, hi) && slack < std::max(lo.gap, hi.gap) &&
        !(cubic + kCubicShare * slack > best.value * (1.0 + kBoundSlack)))
        return;
    typename Side::Foot mid;
    if (!s.At(0.5 * (lo.t + hi.t), 0, mid)) return;
    best.Offer(mid, side);
    SearchInterval(s, side, lo, mid, depth + 1, best);
    SearchInterval(s, side, mid, hi, depth + 1, best);
}

struct Candidate {
    double bound;
    int side, i;
};

// The knots of a NURBS curve; none for other kinds.
const KAM_KnotVector* KnotsOf(const KAM_Curve3d& c) {
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&c);
    return nurbs ? &nurbs->Engine().Knots() : nullptr;
}
const KAM_KnotVector* KnotsOf(const KAM_Curve2d& c) {
    const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(&c);
    return nurbs ? &nurbs->Engine().Knots() : nullptr;
}

// The NURBS form of a curve; none for other kinds.
const KAM_NurbsCurveBase* EngineOf(const KAM_Curve3d& c) {
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(&c);
    return nurbs ? &nurbs->Engine() : nullptr;
}
const KAM_NurbsCurveBase* EngineOf(const KAM_Curve2d& c) {
    const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(&c);
    return nurbs ? &nurbs->Engine() : nullptr;
}

// The sags of a polyline's sample intervals from its own spans: the finite differences of
// SagBounds see each corner as a bend, so beside short spans the closest-point search would halve
// every straight chord near the point. An interval inside one span of a polynomial degree 1 curve
// is a segment between the curve's ends there (held stretches at knots stay on it), so its sag is
// at most how far those ends lie from the samples.
template <class Ops, class P>
void StraightSpanSags(const Ops& ops, const KAM_Array<double>& t, const P* v, int n, std::vector<double>& sag) {
    const KAM_NurbsCurveBase* engine = EngineOf(ops.curve);
    if (!engine || engine->Degree() != 1 || engine->IsRational() || n < 2) return;
    KAM_Array<double> breaks;
    if (!engine->Knots().GetBreakpoints(breaks)) return;
    const double* first = breaks.GetData();
    const int nb = breaks.GetCount();
    for (int i = 0; i + 1 < n; ++i) {
        const double* k = std::upper_bound(first, first + nb, t[i]);
        if (k != first + nb && *k < t[i + 1]) continue;
        P c0{}, c1{}, d1{}, d2{};
        if (!ops.Ev2(t[i], c0, d1, d2, 1) || !ops.Ev2(t[i + 1], c1, d1, d2, 0)) continue;
        const double off = std::max(Norm(c0 - v[i]), Norm(c1 - v[i + 1]));
        if (std::isfinite(off)) sag[size_t(i)] = std::min(sag[size_t(i)], off);
    }
}

// A knot closer than this share of its sample interval to a sample counts as that sample.
constexpr double kKnotOnSample = 1e-9;

// The samples with every knot between them added: the sag and slack bounds come from second
// differences of the samples, which hold only where no sample interval straddles a change of the
// curve's polynomial piece (a span far shorter than the sample spacing hides a fold or a turn
// there). False, and nothing written, when no knot needs adding.
template <class Ops, class P>
bool ResolveSpans(const Ops& ops, const KAM_Array<double>& t, const P* v, int n, KAM_Array<double>& tOut,
                  std::vector<P>& vOut) {
    const KAM_KnotVector* knots = KnotsOf(ops.curve);
    if (!knots || n < 2) return false;
    KAM_Array<double> breaks;
    if (!knots->GetBreakpoints(breaks) || breaks.GetCount() < 3) return false;
    const double* bFirst = breaks.GetData();
    const int nb = breaks.GetCount();
    bool added = false;
    for (int i = 0; i + 1 < n && !added; ++i) {
        const double h = t[i + 1] - t[i];
        const double* k = std::upper_bound(bFirst, bFirst + nb, t[i] + kKnotOnSample * h);
        added = k != bFirst + nb && *k < t[i + 1] - kKnotOnSample * h;
    }
    if (!added) return false;
    tOut.SetCount(0);
    tOut.Reserve(n + nb);
    vOut.clear();
    vOut.reserve(n + nb);
    for (int i = 0; i + 1 < n; ++i) {
        tOut.Append(t[i]), vOut.push_back(v[i]);
        const double h = t[i + 1] - t[i];
        for (const double* k = std::upper_bound(bFirst, bFirst + nb, t[i] + kKnotOnSample * h);
             k != bFirst + nb && *k < t[i + 1] - kKnotOnSample * h; ++k) {
            P c{}, c1{}, c2{};
            if (!ops.Ev2(*k, c, c1, c2, 0)) continue;
            tOut.Append(*k), vOut.push_back(c);
        }
    }
    tOut.Append(t[n - 1]), vOut.push_back(v[n - 1]);
    return true;
}

// The bounded search of NURBS pairs. The gap from X(s) to Y is at most |X(s) - Y(t(s))| for any path
// t(s) on Y, so over an interval of X a path between the feet at its ends (or one continued from an
// end at the foot's rate, which holds where the feet jump between branches) bounds the gap; the
// squared distance along a path is a rational Bezier function of the interval's parameter, bounded
// by the quotients of its coefficients, which converge to the function as the interval shrinks. An interval whose bound
// can beat the best gap by more than the tolerance is split (at its climbed peak, where its end slopes bracket one)
// until none can, so that the answer lies within the tolerance of the true largest gap.

// A bound on |X - Y| for Bezier pieces x (degree p) and y (degree q) over one parameter range: the
// squared distance |N|^2 / W^2 (N = x_h w_y - y_h w_x, W = w_x w_y; N = x - y raised to the larger
// degree when neither is rational) has Bezier numerator and denominator of one degree, and their
// quotient lies below the largest quotient of their coefficients (the denominator's are positive).
// Bounding the scalar square rather than the vector N keeps a gap that turns at a constant length
// exact. Infinite when a denominator coefficient is not positive.
template <int D>
double DifferenceBound(const double* x, int p, const double* y, int q) {
    constexpr int H = D + 1;
    constexpr int kMax = 2 * KAM_KnotVector::kMaxDegree + 1;
    double n[kMax][D], w[kMax];
    bool rational = false;  // a weight other than exactly 1 (BezierSpans writes 1 for polynomial spans)
    for (int j = 0; j <= p && !rational; ++j) rational = x[j * H + D] != 1.0;
    for (int j = 0; j <= q && !rational; ++j) rational = y[j * H + D] != 1.0;
    int r = 0;
    if (!rational) {
        r = std::max(p, q);
        for (int k = 0; k <= r; ++k) {
            const double scale = 1.0 / BinomialCoefficient(r, k);
            for (int c = 0; c < D; ++c) n[k][c] = 0.0;
            w[k] = 1.0;
            for (int i = std::max(0, k - (r - p)); i <= std::min(p, k); ++i) {
                const double f = scale * BinomialCoefficient(p, i) * BinomialCoefficient(r - p, k - i);
                for (int c = 0; c < D; ++c) n[k][c] += f * x[i * H + c];
            }
            for (int i = std::max(0, k - (r - q)); i <= std::min(q, k); ++i) {
                const double f = scale * BinomialCoefficient(q, i) * BinomialCoefficient(r - q, k - i);
                for (int c = 0; c < D; ++c) n[k][c] -= f * y[i * H + c];
            }
        }
    } else {
        r = p + q;
        for (int k = 0; k <= r; ++k) {
            const double scale = 1.0 / BinomialCoefficient(r, k);
            for (int c = 0; c < D; ++c) n[k][c] = 0.0;
            w[k] = 0.0;
            for (int i = std::max(0, k - q); i <= std::min(p, k); ++i) {
                const double* a = x + i * H;
                const double* b = y + (k - i) * H;
                const double f = scale * BinomialCoefficient(p, i) * BinomialCoefficient(q, k - i);
                for (int c = 0; c < D; ++c) n[k][c] += f * (a[c] * b[D] - b[c] * a[D]);
                w[k] += f * a[D] * b[D];
            }
        }
    }
    double bound = 0.0;
    for (int k = 0; k <= 2 * r; ++k) {
        const double scale = 1.0 / BinomialCoefficient(2 * r, k);
        double a = 0.0, b = 0.0;
        for (int i = std::max(0, k - r); i <= std::min(r, k); ++i) {
            const double f = scale * BinomialCoefficient(r, i) * BinomialCoefficient(r, k - i);
            double dot = 0.0;
            for (int c = 0; c < D; ++c) dot += n[i][c] * n[k - i][c];
            a += f * dot, b += f * w[i] * w[k - i];
        }
        if (!(b > 0.0)) return std::numeric_limits<double>::infinity();
        bound = std::max(bound, a / b);
    }
    return std::sqrt(bound);
}

// A path on Y over an interval of X, t(u) = c0 + c1 u for u in [0, 1] held inside Y's domain.
struct FootPath {
    double c0 = 0.0, c1 = 0.0;
};

// Halvings of an interval's parameter range by which its bound is sharpened before the interval
// itself is split (which costs closest points).
constexpr int kBoundDepth = 4;

template <int D>
struct GapBounds {
    const BezierSpans<D>& X;
    const BezierSpans<D>& Y;
    static constexpr int H = D + 1;

    // The bound of |X(s(u)) - Y(path(u))| over [u0, u1], s(u) = sa + (sb - sa) u in X's span kx, with
    // Y as it evaluates: held at a knot within its snap distance. Infinite when the path crosses
    // more spans than its breaks have room for.
    double PathBound(int kx, double sa, double sb, const FootPath& path, double u0, double u1) const {
        constexpr int kMaxCuts = 3 * 48 + 4;
        double x[(KAM_KnotVector::kMaxDegree + 1) * H], y[(KAM_KnotVector::kMaxDegree + 1) * H];
        const double lo = Y.Min(), hi = Y.Max(), snap = Y.snap;
        double cuts[kMaxCuts];
        int n = 0;
        cuts[n++] = u0;
        const double t0 = path.c0 + path.c1 * u0, t1 = path.c0 + path.c1 * u1;
        if (path.c1 != 0.0) {
            // Where the path crosses a span end or the edge of its snap zone (the domain's ends among
            // them, beyond which it is held).
            const double tmin = std::min(t0, t1) - snap, tmax = std::max(t0, t1) + snap;
            const int first = Y.SpanAt(std::max(tmin, lo), false), last = Y.SpanAt(std::min(tmax, hi), true) + 1;
            if (3 * (last - first + 1) + 6 > kMaxCuts) return std::numeric_limits<double>::infinity();
            for (int k = first; k <= last; ++k)
                for (const double b : {Y.ends[k] - snap, Y.ends[k], Y.ends[k] + snap}) {
                    const double u = (b - path.c0) / path.c1;
                    if (u > u0 && u < u1) cuts[n++] = u;
                }
        }
        // And where X enters or leaves the snap zones of its span's ends.
        for (const double e : {X.ends[kx], X.ends[kx + 1]})
            for (const double b : {e - X.snap, e + X.snap}) {
                const double u = (b - sa) / (sb - sa);
                if (u > u0 && u < u1) cuts[n++] = u;
            }
        std::sort(cuts + 1, cuts + n);
        cuts[n++] = u1;
        double bound = 0.0;
        for (int i = 0; i + 1 < n; ++i) {
            const double ua = cuts[i], ub = cuts[i + 1];
            if (!(ub > ua) && n > 2) continue;
            double ta = std::clamp(path.c0 + path.c1 * ua, lo, hi), tb = std::clamp(path.c0 + path.c1 * ub, lo, hi);
            bool held = false;
            const double at = Y.Snapped(0.5 * (ta + tb), &held);
            if (held) ta = tb = at;
            const int ky = Y.SpanAt(0.5 * (ta + tb), true);
            double xa = sa + (sb - sa) * ua, xb = sa + (sb - sa) * ub;
            const double xm = 0.5 * (xa + xb);
            if (std::fabs(xm - X.ends[kx]) <= X.snap) xa = xb = X.ends[kx];
            if (std::fabs(xm - X.ends[kx + 1]) <= X.snap) xa = xb = X.ends[kx + 1];
            X.Piece(kx, xa, xb, x);
            Y.Piece(ky, ta, tb, y);
            bound = std::max(bound, DifferenceBound<D>(x, X.degree, y, Y.degree));
        }
        return bound;
    }

    // A bound on the gap over [sa, sb] (inside X's span kx) from the smallest of the paths' bounds,
    // sharpened by halving the parameter range where it exceeds the threshold and the paths' own
    // distances at the middle do not.
    template <class P>
    double Bound(int kx, double sa, double sb, const FootPath* paths, int count, double threshold, double u0 = 0.0,
                 double u1 = 1.0, int depth = 0) const {
        double bound = std::numeric_limits<double>::infinity();
        for (int i = 0; i < count; ++i) bound = std::min(bound, PathBound(kx, sa, sb, paths[i], u0, u1));
        if (!(bound > threshold) || depth >= kBoundDepth) return bound;
        const double um = 0.5 * (u0 + u1);
        const P xm = X.template At<P>(X.Snapped(sa + (sb - sa) * um));
        double lower = std::numeric_limits<double>::infinity();
        for (int i = 0; i < count; ++i)
            lower = std::min(
                lower,
                Norm(xm - Y.template At<P>(Y.Snapped(std::clamp(paths[i].c0 + paths[i].c1 * um, Y.Min(), Y.Max())))));
        if (!(lower <= threshold)) return bound;
        const double left = Bound<P>(kx, sa, sb, paths, count, threshold, u0, um, depth + 1);
        if (left > threshold) return bound;
        return std::min(bound, std::max(left, Bound<P>(kx, sa, sb, paths, count, threshold, um, u1, depth + 1)));
    }
};

// Passes of the bounded search, each after its best gap was found too high.
constexpr int kMaxBoundedPasses = 3;
// Evaluations of closest points one bounded search may spend; past them the best gap found stands.
constexpr int kMaxBoundedEvaluations = 4096;
// An interval shorter than this share of its curve's domain is not split further.
constexpr double kNarrowestInterval = 1e-13;
// A climbed peak closer than this share of its interval to an end splits nothing: the middle does.
constexpr double kPeakOffEnd = 1e-6;
// The climb stops when its step falls below this share of its bracket, as the unbounded one does.
constexpr double kClimbStop = KAM_QUERY_PARAMETER_FRACTION * 1e-3;

// The rate at which the foot on Y moves with the point of X at f: from (X - Y(t)) . Y'(t) = 0; 0 where
// Y's curvature term leaves no positive denominator (any rate gives a valid path).
template <class P, class Side, class Foot>
double FootRate(const Side& s, const Foot& f) {
    P q{}, q1{}, q2{};
    if (!s.opsY.Ev2(f.b, q, q1, q2, 0)) return 0.0;
    const double denominator = Dot(q1, q1) - Dot(f.point - f.foot, q2);
    const double rate = Dot(f.d1, q1) / denominator;
    return denominator > 0.0 && std::isfinite(rate) ? rate : 0.0;
}

template <class Side, class P, int D>
struct BoundedSearch {
    using Foot = typename Side::Foot;
    Side* sides;                     // 0: A to B, 1: B to A
    const BezierSpans<D>* spans[2];  // of X on each side
    double tolerance;
    Best<P>& best;
    int evaluations = 0;

    BoundedSearch(Side* s, const BezierSpans<D>& a, const BezierSpans<D>& b, double t, Best<P>& into)
        : sides(s), spans{&a, &b}, tolerance(t), best(into) {}

    struct Node {
        double bound;
        int side, kx;
        int lo, hi;        // feet at the ends; -1: the ends are samples with estimated feet
        int sample;        // the lower sample, while the ends are estimated
        double threshold;  // the threshold the bound was sharpened for
        bool climbed;      // the interval ends at a climbed peak: split at its middle
        bool operator<(const Node& o) const { return bound < o.bound; }
    };
    std::vector<Node> heap;
    std::vector<Foot> feet;
    std::vector<double> rates;
    std::vector<int> sampleFeet[2][2];  // per side and derivative side, -1 until evaluated

    double Threshold() const { return best.value + tolerance; }

    int Evaluate(int s, double t, int from) {
        Foot f;
        ++evaluations;
        if (!sides[s].At(t, from, f)) return -1;
        if (sides[s].global && f.gap > best.value) {
            P q{};
            double b = KAM_UNSET_VALUE;
            const double d = GlobalDistance(sides[s].opsY.curve, f.point, q, b);
            if (d < f.gap) f.gap = d, f.foot = q, f.b = b, f.slope = Dot(f.point - q, f.d1);
        }
        best.Offer(f, s, from);
        feet.push_back(f);
        rates.push_back(FootRate<P>(sides[s], f));
        return int(feet.size()) - 1;
    }
    int SampleFoot(int s, int i, int from) {
        int& slot = sampleFeet[s][from][i];
        if (slot < 0) slot = Evaluate(s, sides[s].tx[i], from);
        return slot;
    }
    GapBounds<D> Bounds(int s) const { return {*spans[s], *spans[1 - s]}; }

    void Push(int s, int kx, int lo, int hi, bool climbed) {
        const Foot &a = feet[lo], &b = feet[hi];
        const double h = b.t - a.t;
        const FootPath paths[3] = {{a.b, b.b - a.b}, {a.b, rates[lo] * h}, {b.b - rates[hi] * h, rates[hi] * h}};
        const double threshold = Threshold();
        const double bound = Bounds(s).template Bound<P>(kx, a.t, b.t, paths, 3, threshold);
        if (!(bound > threshold)) return;
        heap.push_back({bound, s, kx, lo, hi, -1, threshold, climbed});
        std::push_heap(heap.begin(), heap.end());
    }

    // A bound cheaper than the Bezier one, for the many sample intervals far below the best: the
    // gap along the path between estimated feet b0, b1 strays from the chord of its end values by
    // at most (h^2 |X''| + (b1 - b0)^2 |Y''|) / 8 where both lie in one polynomial span, and the
    // evaluation's holding at knots moves either point by at most its speed times the snap
    // distance (counted for the ends' samples too). Infinite where it does not apply.
    double QuickBound(int s, int kx, int i, const std::vector<double>& b) const {
        const BezierSpans<D>& X = *spans[s];
        const BezierSpans<D>& Y = *spans[1 - s];
        const double lo = std::min(b[i], b[i + 1]), hi = std::max(b[i], b[i + 1]);
        const double none = std::numeric_limits<double>::infinity();
        const int ky = Y.SpanAt(lo, true);
        if (ky != Y.SpanAt(hi, false) || !(lo >= Y.Min()) || !(hi <= Y.Max()) || !std::isfinite(X.bend[kx]) ||
            !std::isfinite(Y.bend[ky]))
            return none;
        const double h = sides[s].tx[i + 1] - sides[s].tx[i], db = hi - lo;
        const double d0 = Norm(sides[s].X[i] - Y.template At<P>(b[i]));
        const double d1 = Norm(sides[s].X[i + 1] - Y.template At<P>(b[i + 1]));
        const double held = 3.0 * (X.speed[kx] * X.snap + Y.speed[ky] * Y.snap);
        const double bound = std::max(d0, d1) + 0.125 * (h * h * X.bend[kx] + db * db * Y.bend[ky]) + held;
        return std::isnan(bound) ? none : bound;
    }

    // The highest gap inside (lo, hi), whose slopes bracket a peak: Newton on the slope kept inside
    // the bracket, bisection where a step leaves it or fails to halve. -1 when nothing evaluates.
    int Climb(int s, int loIndex, int hiIndex) {
        const Side& side = sides[s];
        Foot lo = feet[loIndex], hi = feet[hiIndex];
        const double stop = kClimbStop * (hi.t - lo.t);
        double t = lo.t + (hi.t - lo.t) * lo.slope / (lo.slope - hi.slope), previous = hi.t - lo.t;
        int top = -1;
        for (int step = 0; step < kMaxPeakSteps && evaluations < kMaxBoundedEvaluations; ++step) {
            if (!(t > lo.t && t < hi.t)) t = 0.5 * (lo.t + hi.t);
            const int at = Evaluate(s, t, 0);
            if (at < 0) break;
            const Foot f = feet[at];
            if (top < 0 || f.gap > feet[top].gap) top = at;
            (f.slope > 0.0 ? lo : hi) = f;
            const double c = side.Curvature(f);
            double next = c < 0.0 ? t - f.slope / c : 0.5 * (lo.t + hi.t);
            if (!(next > lo.t && next < hi.t) || std::fabs(next - t) > 0.5 * previous) next = 0.5 * (lo.t + hi.t);
            previous = std::fabs(next - t);
            if (previous <= stop || hi.t - lo.t <= stop) break;
            t = next;
        }
        return top;
    }

    void Run(const std::vector<double>* estimates) {
        for (int s = 0; s < 2; ++s) {
            const Side& side = sides[s];
            sampleFeet[s][0].assign(side.n, -1), sampleFeet[s][1].assign(side.n, -1);
        }
        // Intervals between samples first bounded on the paths between the feet the polylines give.
        for (int s = 0; s < 2; ++s) {
            const Side& side = sides[s];
            const GapBounds<D> bounds = Bounds(s);
            for (int i = 0; i + 1 < side.n; ++i) {
                const double a = side.tx[i], b = side.tx[i + 1];
                if (!(b > a)) continue;
                const int kx = spans[s]->SpanAt(0.5 * (a + b), true);
                const FootPath path{estimates[s][i], estimates[s][i + 1] - estimates[s][i]};
                const double threshold = Threshold();
                if (!(QuickBound(s, kx, i, estimates[s]) > threshold)) continue;
                const double bound = bounds.template Bound<P>(kx, a, b, &path, 1, threshold);
                if (bound > threshold) heap.push_back({bound, s, kx, -1, -1, i, threshold, false});
            }
        }
        std::make_heap(heap.begin(), heap.end());
        while (!heap.empty() && evaluations < kMaxBoundedEvaluations) {
            std::pop_heap(heap.begin(), heap.end());
            const Node node = heap.back();
            heap.pop_back();
            const double threshold = Threshold();
            if (!(node.bound > threshold)) break;
            const int s = node.side;
            if (node.lo < 0) {
                const int lo = SampleFoot(s, node.sample, 1), hi = SampleFoot(s, node.sample + 1, 0);
                if (lo >= 0 && hi >= 0) Push(s, node.kx, lo, hi, false);
                continue;
            }
            if (node.threshold < threshold) {
                // The best rose since the bound was sharpened: sharpened again for it.
                Push(s, node.kx, node.lo, node.hi, node.climbed);
                continue;
            }
            const double a = feet[node.lo].t, b = feet[node.hi].t;
            const KAM_Interval domain = sides[s].opsX.Domain();
            if (!(b - a > kNarrowestInterval * domain.Length())) continue;
            int at = -1;
            if (!node.climbed && feet[node.lo].slope > 0.0 && feet[node.hi].slope < 0.0) {
                at = Climb(s, node.lo, node.hi);
                const double margin = kPeakOffEnd * (b - a);
                if (at >= 0 && !(feet[at].t > a + margin && feet[at].t < b - margin)) at = -1;
            }
            const bool climbed = at >= 0;
            if (!climbed) at = Evaluate(s, 0.5 * (a + b), 0);
            if (at < 0) continue;
            Push(s, node.kx, node.lo, at, climbed);
            Push(s, node.kx, at, node.hi, climbed);
        }
    }
};

// Both one-sided gaps from the samples: each sample's distance to the other polyline bounds the
// gap over its intervals (with the sags of both curves and the height of the other polyline
// between the feet); the intervals are searched from the highest bound down while it can beat the
// best true gap found.
template <class Ops, class P>
Deviation<P> SearchGaps(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                        const P* PA, int nA, const P* PB, int nB) {
    Deviation<P> out;
    using Side = GapSide<Ops, P>;
    using Foot = typename Side::Foot;
    const double tolerance = std::min(FinePointTolerance(PA, nA), FinePointTolerance(PB, nB));
    Side sides[2] = {{opsA, opsB, pA, PA, nA, pB, PB, nB, tolerance, {}, {}, {}, {}, {}, {}, 0, 0, kSearchCare},
                     {opsB, opsA, pB, PB, nB, pA, PA, nA, tolerance, {}, {}, {}, {}, {}, {}, 0, 0, kSearchCare}};
    SagBounds(pA, PA, nA, sides[0].VX, sides[0].DX, sides[0].sagX);
    SagBounds(pB, PB, nB, sides[1].VX, sides[1].DX, sides[1].sagX);
    StraightSpanSags(opsA, pA, PA, nA, sides[0].sagX);
    StraightSpanSags(opsB, pB, PB, nB, sides[1].sagX);
    sides[0].sagY = sides[1].sagX, sides[0].VY = sides[1].VX;
    sides[1].sagY = sides[0].sagX, sides[1].VY = sides[0].VX;
    sides[0].groupsY.Build(PB, nB, sides[0].sagY);
    sides[1].groupsY.Build(PA, nA, sides[1].sagY);
    std::vector<Candidate> candidates;
    // The samples evaluated, few of them: slots, -1 until evaluated.
    std::vector<int> slots[2][2];
    std::vector<Foot> samples;
    samples.reserve(2 * (nA + nB));
    double top = -1.0;
    int topSide = 0, topIndex = 0;
    std::vector<double> e, k, near, off, b;
    std::vector<P> feet;
    // Two NURBS curves are searched with bounds from their Bezier forms; others on the samples' sags.
    constexpr int D = int(sizeof(P) / sizeof(double));
    BezierSpans<D> spans[2];
    const KAM_NurbsCurveBase *engineA = EngineOf(opsA.curve), *engineB = EngineOf(opsB.curve);
    const bool bounded =
        engineA && engineB && nA >= 2 && nB >= 2 && spans[0].Build(*engineA) && spans[1].Build(*engineB);
    std::vector<double> estimates[2];
    // The bounds prune against the best gap, which must not lie above the true one there.
    for (Side& side : sides)
        if (bounded) side.precise = side.narrow = true, side.care = kAnswerCare;
    for (int s = 0; s < 2; ++s) {
        const Side& side = sides[s];
        e.resize(side.n), k.resize(side.n), feet.resize(side.n), near.resize(side.n), off.resize(side.n);
        b.resize(side.n);
        slots[s][0].assign(side.n, -1), slots[s][1].assign(side.n, -1);
        for (int i = 0; i < side.n; ++i) {
            if (side.m == 1) {
                feet[i] = side.Y[0], k[i] = 0.0, e[i] = Norm(side.X[i] - side.Y[0]);
            } else {
                int j = 0;
                double u = 0.0;
                NearestChord(side.X[i], side.Y, side.m, side.groupsY, i > 0 ? int(k[i - 1]) : 0, j, u, e[i]);
                k[i] = j + u, feet[i] = side.Y[j] + u * (side.Y[j + 1] - side.Y[j]);
            }
            if (e[i] > top) top = e[i], topSide = s, topIndex = i;
            // The foot moved from the chord onto the curve as the second derivative estimate
            // has it, and how far that estimate may be off.
            const int j = std::clamp(int(std::floor(k[i])), 0, std::max(side.m - 2, 0));
            const int j1 = std::min(j + 1, side.m - 1);
            const double u = std::clamp(k[i] - j, 0.0, 1.0), hj = side.ty[j1] - side.ty[j];
            near[i] = Norm(side.X[i] - (feet[i] - (0.5 * u * (1.0 - u) * hj * hj) * side.SecondAt(k[i])));
            off[i] = 0.125 * hj * hj * Norm(side.VY[j] - side.VY[j1]);
            b[i] = ParameterAtSamplePosition(side.ty, k[i]);
        }
        if (bounded) {
            estimates[s] = b;
            continue;
        }
        for (int i = 0; i + 1 < side.n; ++i) {
            const double k0 = std::min(k[i], k[i + 1]), k1 = std::max(k[i], k[i + 1]);
            const int j0 = std::max(int(std::floor(k0)), 0), j1 = std::min(int(std::ceil(k1)), side.m - 1);
            double bound = 0.0;
            if (j1 - j0 <= 2) {
                // Feet on neighbouring chords: the sags of both curves between the samples, of
                // which only the difference counts.
                const double h = side.tx[i + 1] - side.tx[i], db = b[i + 1] - b[i], h2 = h * h, b2 = db * db;
                const P y0 = side.SecondAt(k[i]), y1 = side.SecondAt(k[i + 1]);
                const double differ = std::max(Norm(h2 * side.VX[i] - b2 * y0), Norm(h2 * side.VX[i + 1] - b2 * y1));
                const double change = h2 * Norm(side.VX[i] - side.VX[i + 1]) + b2 * Norm(y0 - y1);
                bound = std::max(near[i], near[i + 1]) + kSagMargin * (0.125 * (differ + change) + off[i] + off[i + 1]);
            } else {
                // The feet far apart on the other polyline: its path between them, by its
                // vertices' distance from the join of the feet, and both curves' sags.
                double height = 0.0, sagY = 0.0;
                for (int j = j0 + 1; j < j1; ++j)
                    height = std::max(height, ChordDistance(side.Y[j], feet[i], feet[i + 1]));
                for (int j = std::max(j0 - 1, 0); j <= std::min(j1, side.m - 2); ++j)
                    sagY = std::max(sagY, side.sagY[j]);
                bound = std::max(e[i], e[i + 1]) + side.sagX[i] + sagY + height;
            }
            const double step = Norm(side.X[i + 1] - side.X[i]);
            if (Norm(feet[i + 1] - feet[i]) > kJumpRatio * step) {
                double sagY = 0.0;
                for (int j = std::max(j0 - 1, 0); j <= std::min(j1, side.m - 2); ++j)
                    sagY = std::max(sagY, side.sagY[j]);
                bound = std::max(bound, ConeBound(e[i], e[i + 1], step, side.sagX[i]) + sagY);
            }
            if (std::isfinite(bound)) candidates.push_back({bound, s, i});
        }
    }
    if (!(top >= 0.0)) return out;
    Best<P> best;
    // A sample's gap with the slope from one side, evaluated once.
    auto sample = [&](int s, int i, int from) -> const Foot& {
        int& slot = slots[s][from][i];
        if (slot >= 0) return samples[slot];
        const int other = slots[s][1 - from][i];
        slot = int(samples.size());
        samples.emplace_back();
        Foot& f = samples.back();
        if (other >= 0) {
            // The same point and foot: only the derivatives from the other side.
            f = samples[other];
            P c{};
            f.ok = f.ok && sides[s].opsX.Ev2(f.t, c, f.d1, f.d2, from);
            f.slope = Dot(f.point - f.foot, f.d1);
            f.ok = f.ok && std::isfinite(f.slope);
            return f;
        }
        if (sides[s].At(sides[s].tx[i], from, f)) best.Offer(f, s, from);
        return f;
    };
    (void)sample(topSide, topIndex, 0);  // seeds the best gap; its slope is used later if at all
    for (int s = 0; s < 2; ++s)
        if (sides[s].n == 1) (void)sample(s, 0, 0);  // a single sample has no interval to search
    // The best gap's closest point found again from another start: the sample search for it may
    // stop at a farther foot, and a best set too high prunes the true largest gap, so a best that
    // falls by more than the tolerance is taken lower and the search runs again.
    for (int pass = 0; bounded && pass < kMaxBoundedPasses; ++pass) {
        BoundedSearch<Side, P, D> search(sides, spans[0], spans[1], tolerance, best);
        search.Run(estimates);
        Foot again;
        const Side& winner = sides[best.side];
        if (!winner.At(best.t, best.from, again)) break;
        P q{};
        double t = KAM_UNSET_VALUE;
        const double d = GlobalDistance(winner.opsY.curve, again.point, q, t);
        if (!(d < best.value - tolerance)) break;
        again.gap = d, again.foot = q, again.b = t, again.slope = Dot(again.point - q, again.d1);
        best.value = -1.0;
        best.Offer(again, best.side, best.from);
        // The sample search missed a nearer foot: the next pass checks each rise of the best.
        for (Side& side : sides) side.global = true;
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& x, const Candidate& y) { return x.bound > y.bound; });
    for (const Candidate& c : candidates) {
        if (!(c.bound > best.value * (1.0 + kBoundSlack))) break;
        const Foot& lo = sample(c.side, c.i, 1);
        const Foot& hi = sample(c.side, c.i + 1, 0);
        if (lo.ok && hi.ok) SearchInterval(sides[c.side], c.side, lo, hi, 0, best);
    }
    if (!(best.value >= 0.0)) return out;
    Side& winner = sides[best.side];
    // The answer's closest point again, to the fine tolerance and with wider sags.
    winner.tolerance = std::min(FinePointTolerance(PA, nA), FinePointTolerance(PB, nB));
    winner.care = kAnswerCare;
    winner.narrow = true;
    Foot polished;
    if (winner.At(best.t, best.from, polished) && polished.gap <= best.value) {
        best.value = -1.0;
        best.Offer(polished, best.side, best.from);
    }
    return best.at;
}

template <class Ops, class P>
Deviation<P> Unconstrained(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                           const P* PA, int nA, const P* PB, int nB) {
    if (!opsA.curve.IsValid() || !opsB.curve.IsValid() || nA <= 0 || nB <= 0 || pA.GetCount() != nA ||
        pB.GetCount() != nB)
        return Deviation<P>();
    KAM_Array<double> tA, tB;
    std::vector<P> vA, vB;
    const bool resolvedA = ResolveSpans(opsA, pA, PA, nA, tA, vA);
    const bool resolvedB = ResolveSpans(opsB, pB, PB, nB, tB, vB);
    return SearchGaps(opsA, opsB, resolvedA ? tA : pA, resolvedB ? tB : pB, resolvedA ? vA.data() : PA,
                      resolvedA ? int(vA.size()) : nA, resolvedB ? vB.data() : PB, resolvedB ? int(vB.size()) : nB);
}

KAM_Interval MatchedWindow(const KAM_Interval& range, double s) {
    return KAM_Interval(range.ParameterAt(std::max(s - kMatchedWindow, 0.0)),
                        range.ParameterAt(std::min(s + kMatchedWindow, 1.0)));
}

// The parameter-matched seedings: sample i of A (at parameter pA[i]) is projected onto B from the
// matching parameter, and the other way round; projections onto a domain end do not count.
template <class Ops, class P>
Deviation<P> Matched(const Ops& opsA, const Ops& opsB, const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                     const P* PA, int nA, const P* PB, int nB) {
    Deviation<P> out;
    if (!opsA.curve.IsValid() || !opsB.curve.IsValid()) return out;
    const bool useA = nA > 0 && pA.GetCount() == nA, useB = nB > 0 && pB.GetCount() == nB;
    if (pA.GetCount() == 0 || pB.GetCount() == 0) return out;
    const KAM_Interval rA(pA[0], pA[pA.GetCount() - 1]), rB(pB[0], pB[pB.GetCount() - 1]);
    const KAM_Interval domainA = opsA.Domain(), domainB = opsB.Domain();
    double maximum = -1.0, aStar = KAM_UNSET_VALUE, bStar = KAM_UNSET_VALUE;
    for (int i = 0; useA && i < nA; ++i) {
        const double s = rA.NormalizedParameterAt(pA[i]);
        KAM_Interval window = MatchedWindow(rB, s);
        P f{};
        double t = 0.0, g = 0.0;
        if (!Project(opsB, PA[i], rB.ParameterAt(s), window, f, t, g)) continue;
        if (DomainEndFlag(domainB, t) == KAM_NOT_DOMAIN_END && g > maximum) maximum = g, aStar = pA[i], bStar = t;
    }
    for (int j = 0; useB && j < nB; ++j) {
        const double s = rB.NormalizedParameterAt(pB[j]);
        KAM_Interval window = MatchedWindow(rA, s);
        P f{};
        double t = 0.0, g = 0.0;
        if (!Project(opsA, PB[j], rA.ParameterAt(s), window, f, t, g)) continue;
        if (DomainEndFlag(domainA, t) == KAM_NOT_DOMAIN_END && g > maximum) maximum = g, aStar = t, bStar = pB[j];
    }
    if (!KAM_IsSet(aStar)) return out;
    KAM_Interval wA = MatchedWindow(rA, rA.NormalizedParameterAt(aStar));
    KAM_Interval wB = MatchedWindow(rB, rB.NormalizedParameterAt(bStar));
    return RefineDeviation<Ops, P>(opsA, opsB, aStar, bStar, wA, wB);
}

}  // namespace

double RefineDeviationPointsBetweenCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, double a0, double b0,
                                            KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point3d* pointA,
                                            KAM_Point3d* pointB, double* a, double* b) {
    return Write(RefineDeviation<Ops3d, KAM_Point3d>(Ops3d{curveA}, Ops3d{curveB}, a0, b0, windowA, windowB), pointA,
                 pointB, a, b);
}

double RefineDeviationPointsBetweenCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, double a0, double b0,
                                            KAM_Interval& windowA, KAM_Interval& windowB, KAM_Point2d* pointA,
                                            KAM_Point2d* pointB, double* a, double* b) {
    return Write(RefineDeviation<Ops2d, KAM_Point2d>(Ops2d{curveA}, Ops2d{curveB}, a0, b0, windowA, windowB), pointA,
                 pointB, a, b);
}

double MaxDeviationBetweenCurves3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB, const KAM_Array<double>& pA,
                                   const KAM_Array<double>& pB, const KAM_ObjectArray<KAM_Point3d>& PA,
                                   const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA, KAM_Point3d* pointB,
                                   double* a, double* b) {
    return Write(
        Unconstrained(Ops3d{curveA}, Ops3d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
        pointA, pointB, a, b);
}

double MaxDeviationBetweenCurves2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB, const KAM_Array<double>& pA,
                                   const KAM_Array<double>& pB, const KAM_ObjectArray<KAM_Point2d>& PA,
                                   const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA, KAM_Point2d* pointB,
                                   double* a, double* b) {
    return Write(
        Unconstrained(Ops2d{curveA}, Ops2d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
        pointA, pointB, a, b);
}

double MaxDeviationBetweenCurves(const KAM_Curve3d_ptr& curveA, const KAM_Curve3d_ptr& curveB) {
    if (!curveA || !curveB || !curveA->IsValid() || !curveB->IsValid()) return KAM_UNSET_VALUE;
    KAM_Array<double> pA, pB;
    KAM_ObjectArray<KAM_Point3d> PA, PB;
    SampleCurve3d(curveA, pA, PA);
    SampleCurve3d(curveB, pB, PB);
    return MaxDeviationBetweenCurves3d(*curveA, *curveB, pA, pB, PA, PB, nullptr, nullptr, nullptr, nullptr);
}

double MaxDeviationBetweenCurvesByDomainMap3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                              const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                                              const KAM_ObjectArray<KAM_Point3d>& PA,
                                              const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA,
                                              KAM_Point3d* pointB, double* a, double* b) {
    return Write(
        Matched(Ops3d{curveA}, Ops3d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()), pointA,
        pointB, a, b);
}

double MaxDeviationBetweenCurvesByDomainMap2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB,
                                              const KAM_Array<double>& pA, const KAM_Array<double>& pB,
                                              const KAM_ObjectArray<KAM_Point2d>& PA,
                                              const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA,
                                              KAM_Point2d* pointB, double* a, double* b) {
    return Write(
        Matched(Ops2d{curveA}, Ops2d{curveB}, pA, pB, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()), pointA,
        pointB, a, b);
}

double MaxDeviationBetweenCurvesOnCommonParameters3d(const KAM_Curve3d& curveA, const KAM_Curve3d& curveB,
                                                     const KAM_Array<double>& p, const KAM_ObjectArray<KAM_Point3d>& PA,
                                                     const KAM_ObjectArray<KAM_Point3d>& PB, KAM_Point3d* pointA,
                                                     KAM_Point3d* pointB, double* a, double* b) {
    return Write(Matched(Ops3d{curveA}, Ops3d{curveB}, p, p, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
                 pointA, pointB, a, b);
}

double MaxDeviationBetweenCurvesOnCommonParameters2d(const KAM_Curve2d& curveA, const KAM_Curve2d& curveB,
                                                     const KAM_Array<double>& p, const KAM_ObjectArray<KAM_Point2d>& PA,
                                                     const KAM_ObjectArray<KAM_Point2d>& PB, KAM_Point2d* pointA,
                                                     KAM_Point2d* pointB, double* a, double* b) {
    return Write(Matched(Ops2d{curveA}, Ops2d{curveB}, p, p, PA.GetData(), PA.GetCount(), PB.GetData(), PB.GetCount()),
                 pointA, pointB, a, b);
}
