// Curve-curve intersection: the NURBS forms are cut into Bezier spans, pairs of pieces whose control
// boxes meet (and whose chords come within their deviations) are halved until both are flat, the
// chords of flat pairs seed a Newton search for the nearest approach, and the places found within
// the tolerance become point events or, where the curves stay together between two of them, overlap
// events. Flat pieces whose control points, over the stretch their ends bound, lie within the
// tolerance of each other are not halved further: the stretch's ends are its places, and the
// stretch joins them without sampling.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_nurbs_curve.h"

namespace {

// Pieces are halved at most this often along one branch: 2^-60 of a span is below rounding.
constexpr int kMaxDepth = 60;
// A piece is flat when its control points lie within this fraction of its chord's length from the
// chord: a chord that close is a seed from which Newton converges.
constexpr double kFlatFraction = 0.01;
// Chords whose angle has a sine below this may meet along a stretch, not at one place: their ends
// seed the search too, so that both ends of an overlap and both of two close crossings are found.
constexpr double kParallelSine = 0.1;
// Such pieces are halved further, until this flat (or straight within the tolerance): between
// their many seeds, no nearest approach of the stretch is left without one in its basin.
constexpr double kParallelFlatFraction = 1e-3;
// Flat, nearly parallel pieces whose ends meet the other piece at two places this fraction of a
// piece apart are compared as one stretch, their control points against each other.
constexpr double kStretchFraction = 1e-3;
// Of a domain: stretch ends this close are one place.
constexpr double kJoinSlack = 1e-9;
constexpr int kNewtonIterations = 64;
// Levenberg's shift starts at this fraction of the Hessian's size, which keeps tangent contacts
// converging, and grows fourfold per refused step.
constexpr double kShiftFloor = 1e-15;
// After a refused step the shift starts again from this fraction, so that the tries span from a
// nearly plain Newton step to a short gradient step.
constexpr double kShiftRetry = 1e-6;
constexpr int kLevenbergTries = 16;
// A search within the tolerance stops when a step shrinks the gap by less than this fraction: it
// crawls along a valley where the curves lie together, and any place there serves.
constexpr double kCrawl = 0.1;
// Beyond the tolerance, a search that crawls this many steps in a row is along a valley where the
// curves run nearly parallel: a place it might reach far along has seeds of its own nearer it.
constexpr int kCrawlSteps = 4;
// Points of the curves compared between two neighbouring events to tell an overlap.
constexpr int kLinkSamples = 7;
constexpr int kProjectIterations = 12;
// Of B's domain: a chain's step on B shorter than this runs neither way.
constexpr double kWayFraction = 1e-6;
// Newton stops when the gap is this many roundings of the points' size.
constexpr double kStopGapRoundings = 16.0;
// or this fraction of the tolerance: closer adds nothing a caller can tell.
constexpr double kSettled = 1e-7;

struct Vec {
    double x = 0.0, y = 0.0, z = 0.0;
};
Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, const Vec& a) { return {s * a.x, s * a.y, s * a.z}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// One Bezier piece of a curve: order homogeneous control points (x, y, z, w) over [t0, t1].
struct Piece {
    const double* cv = nullptr;
    double t0 = 0.0, t1 = 0.0;
    Vec lo, hi;              // the box of the Euclidean control points
    Vec p0, p1;              // the chord
    double deviation = 0.0;  // of the control points from the chord
    bool flat = false;
};

// A curve's NURBS form with its Bezier spans and the scratch its halving writes into.
struct Form {
    const ON_Curve* curve = nullptr;
    ON_Interval domain;           // on the curve
    bool same_parameters = true;  // the NURBS form's parameters are the curve's
    ON_NurbsCurve nurbs;
    int order = 0;
    std::vector<double> spans;  // Bezier control points, span after span
    std::vector<Piece> pieces;
    std::vector<double> scratch;  // per depth, the two halves
    int hint = 0;

    int Stride() const { return 4 * order; }
};

struct Sample {
    Vec p, d1, d2;
};

bool Eval(Form& f, double t, int der, Sample& s) {
    double v[3 * 3] = {};
    const int dim = f.nurbs.Dimension();
    if (!f.nurbs.Evaluate(t, der, dim, v, 0, &f.hint)) return false;
    Vec* out[3] = {&s.p, &s.d1, &s.d2};
    for (int k = 0; k <= der; ++k) {
        *out[k] = {v[k * dim], dim > 1 ? v[k * dim + 1] : 0.0, dim > 2 ? v[k * dim + 2] : 0.0};
        if (!std::isfinite(out[k]->x) || !std::isfinite(out[k]->y) || !std::isfinite(out[k]->z)) return false;
    }
    return true;
}

Vec Euclid(const double* cv) { return {cv[0] / cv[3], cv[1] / cv[3], cv[2] / cv[3]}; }

double SegmentDistance(const Vec& p, const Vec& a, const Vec& b) {
    const Vec d = b - a;
    const double dd = Dot(d, d);
    const double s = dd > 0.0 ? std::clamp(Dot(p - a, d) / dd, 0.0, 1.0) : 0.0;
    return Norm(p - (a + s * d));
}

// Box, chord and flatness of a piece; false when a weight is not positive (no convex hull).
bool Measure(Piece& piece, int order, double tolerance) {
    const double* cv = piece.cv;
    for (int i = 0; i < order; ++i)
        if (!(cv[4 * i + 3] > 0.0)) return false;
    piece.p0 = Euclid(cv);
    piece.p1 = Euclid(cv + 4 * (order - 1));
    piece.lo = piece.hi = piece.p0;
    piece.deviation = 0.0;
    for (int i = 0; i < order; ++i) {
        const Vec e = Euclid(cv + 4 * i);
        piece.lo = {std::min(piece.lo.x, e.x), std::min(piece.lo.y, e.y), std::min(piece.lo.z, e.z)};
        piece.hi = {std::max(piece.hi.x, e.x), std::max(piece.hi.y, e.y), std::max(piece.hi.z, e.z)};
        if (i > 0 && i + 1 < order) piece.deviation = std::max(piece.deviation, SegmentDistance(e, piece.p0, piece.p1));
    }
    const double chord = Norm(piece.p1 - piece.p0);
    piece.flat = piece.deviation <= kFlatFraction * chord || Norm(piece.hi - piece.lo) <= tolerance;
    return std::isfinite(chord) && std::isfinite(piece.deviation);
}

// The NURBS form cut into Bezier spans: each span's control points are the blossom of its knots at
// (a, .., a, b, .., b), taken by de Boor's triangle with the arguments changing per level, so that
// knot vectors that are not clamped need no special case.
bool Prepare(Form& f, const ON_Curve* curve, const ON_Interval* sub_domain, double tolerance) {
    f.curve = curve;
    f.domain = sub_domain ? *sub_domain : curve->Domain();
    if (!f.domain.IsIncreasing()) return false;
    const int form = curve->GetNurbForm(f.nurbs, 0.0, sub_domain);
    if (form <= 0) return false;
    f.same_parameters = form == 1;
    const int dim = f.nurbs.Dimension();
    if (dim < 1 || dim > 3 || !f.nurbs.IsValid()) return false;
    f.order = f.nurbs.Order();
    const int d = f.order - 1, stride = f.Stride();
    const double* k = f.nurbs.Knots();
    const int span_total = f.nurbs.CVCount() - d;
    f.spans.assign(static_cast<size_t>(span_total * stride), 0.0);
    std::array<double, 4 * ON_MAX_ORDER> q{}, w{};
    int used = 0;
    for (int s = 0; s < span_total; ++s) {
        const double* u = k + s;  // the span's 2d knots; it runs from u[d - 1] to u[d]
        const double a = u[d - 1], b = u[d];
        if (!(b > a)) continue;
        for (int i = 0; i <= d; ++i) {
            ON_4dPoint cv;
            if (!f.nurbs.GetCV(s + i, cv)) return false;
            q[4 * i] = cv.x;
            q[4 * i + 1] = dim > 1 ? cv.y : 0.0;
            q[4 * i + 2] = dim > 2 ? cv.z : 0.0;
            q[4 * i + 3] = cv.w;
        }
        double* out = f.spans.data() + used * stride;
        for (int j = 0; j <= d; ++j) {
            w = q;
            for (int r = 1; r <= d; ++r) {
                const double x = r <= d - j ? a : b;
                for (int i = d; i >= r; --i) {
                    const double denom = u[i + d - r] - u[i - 1];
                    const double alpha = denom > 0.0 ? (x - u[i - 1]) / denom : 0.0;
                    for (int c = 0; c < 4; ++c)
                        w[4 * i + c] = (1.0 - alpha) * w[4 * (i - 1) + c] + alpha * w[4 * i + c];
                }
            }
            for (int c = 0; c < 4; ++c) out[4 * j + c] = w[4 * d + c];
        }
        Piece piece;
        piece.cv = out;
        piece.t0 = a;
        piece.t1 = b;
        if (!Measure(piece, f.order, tolerance)) return false;
        f.pieces.push_back(piece);
        ++used;
    }
    f.scratch.assign(static_cast<size_t>((kMaxDepth + 1) * 2 * stride), 0.0);
    return used > 0;
}

// De Casteljau at the middle into the two halves at this depth's scratch.
bool Halve(Form& f, const Piece& piece, int depth, double tolerance, Piece& left, Piece& right) {
    const int n = f.order, stride = f.Stride();
    double* l = f.scratch.data() + static_cast<size_t>(depth) * 2 * stride;
    double* r = l + stride;
    std::array<double, 4 * ON_MAX_ORDER> w{};
    std::copy(piece.cv, piece.cv + stride, w.begin());
    for (int c = 0; c < 4; ++c) {
        l[c] = w[c];
        r[4 * (n - 1) + c] = w[4 * (n - 1) + c];
    }
    for (int level = 1; level < n; ++level) {
        for (int i = 0; i + level < n; ++i)
            for (int c = 0; c < 4; ++c) w[4 * i + c] = 0.5 * (w[4 * i + c] + w[4 * (i + 1) + c]);
        for (int c = 0; c < 4; ++c) {
            l[4 * level + c] = w[c];
            r[4 * (n - 1 - level) + c] = w[4 * (n - 1 - level) + c];
        }
    }
    const double mid = 0.5 * (piece.t0 + piece.t1);
    left.cv = l;
    left.t0 = piece.t0;
    left.t1 = mid;
    right.cv = r;
    right.t0 = mid;
    right.t1 = piece.t1;
    return Measure(left, n, tolerance) && Measure(right, n, tolerance);
}

struct Candidate {
    double a = 0.0, b = 0.0, gap = 0.0;
    Vec pa, pb;
};

// A stretch where the curves are shown to lie together: from (a0, b0) to (a1, b1).
struct Stretch {
    double a0, a1, b0, b1;
};

struct Search {
    Form* A = nullptr;
    Form* B = nullptr;
    double tolerance = 0.0;
    double overlap = 0.0;
    std::vector<Candidate> found;
    std::vector<Stretch> together;
    bool ok = true;
};

// Parameter boxes a search stays in.
struct Box {
    double a0, a1, b0, b1;
};

double HalfGap2(Search& x, double s, double t, Sample& sa, Sample& sb, Vec& f) {
    if (!Eval(*x.A, s, 2, sa) || !Eval(*x.B, t, 2, sb)) return NAN;
    f = sa.p - sb.p;
    return Dot(f, f);
}

// The same at a step from (s0, t0), where sa0 and sb0 were evaluated: a parameter the step leaves
// where it was (held, or clamped to a side again) keeps its sample, the same values evaluation gives.
double StepGap2(Search& x, double s0, double t0, const Sample& sa0, const Sample& sb0, double s, double t, Sample& sa,
                Sample& sb, Vec& f) {
    if (s == s0)
        sa = sa0;
    else if (!Eval(*x.A, s, 2, sa))
        return NAN;
    if (t == t0)
        sb = sb0;
    else if (!Eval(*x.B, t, 2, sb))
        return NAN;
    f = sa.p - sb.p;
    return Dot(f, f);
}

// Newton on half the squared gap between A(s) and B(t) inside the box, its Hessian shifted by
// Levenberg's term until the step goes downhill: it ends at a nearest approach, a crossing where
// the gap is 0. A fixed parameter stays: the other one goes to the nearest point of the given one.
enum class Fix { none, a, b };
bool Descend(Search& x, double& s, double& t, Fix fix, const Box& box, Sample& sa, Sample& sb, double& gap2) {
    Vec f = sa.p - sb.p;
    const double scale_a = box.a1 - box.a0, scale_b = box.b1 - box.b0;
    int crawled = 0;
    for (int it = 0; it < kNewtonIterations; ++it) {
        const double size = std::max({std::fabs(sa.p.x), std::fabs(sa.p.y), std::fabs(sa.p.z), 1.0});
        if (std::sqrt(gap2) <= std::max(kStopGapRoundings * ON_EPSILON * size, kSettled * x.tolerance)) return true;
        const double g0 = fix == Fix::a ? 0.0 : Dot(f, sa.d1), g1 = fix == Fix::b ? 0.0 : -Dot(f, sb.d1);
        const double h00 = fix == Fix::a ? 1.0 : Dot(sa.d1, sa.d1) + Dot(f, sa.d2);
        const double h11 = fix == Fix::b ? 1.0 : Dot(sb.d1, sb.d1) - Dot(f, sb.d2);
        const double h01 = fix == Fix::none ? -Dot(sa.d1, sb.d1) : 0.0;
        const double tr = std::fabs(h00) + std::fabs(h11);
        if (!std::isfinite(tr) || !(tr > 0.0)) return true;
        const double half = 0.5 * (h00 - h11);
        const double low = 0.5 * (h00 + h11) - std::sqrt(half * half + h01 * h01);
        double lambda = low < kShiftFloor * tr ? kShiftFloor * tr - low : 0.0;
        bool moved = false;
        for (int k = 0; k < kLevenbergTries; ++k, lambda = std::max(4.0 * lambda, kShiftRetry * tr)) {
            // Within the tolerance a refused Newton step means a settled place: no slow descent.
            if (k > 0 && gap2 <= x.tolerance * x.tolerance) break;
            const double m00 = h00 + lambda, m11 = h11 + lambda, det = m00 * m11 - h01 * h01;
            if (!(det > 0.0)) continue;
            const double ns = std::clamp(s - (m11 * g0 - h01 * g1) / det, box.a0, box.a1);
            const double nt = std::clamp(t - (m00 * g1 - h01 * g0) / det, box.b0, box.b1);
            Sample ta, tb;
            Vec nf;
            const double ng2 = StepGap2(x, s, t, sa, sb, ns, nt, ta, tb, nf);
            if (!(ng2 < gap2)) continue;
            moved = std::fabs(ns - s) > ON_EPSILON * (std::fabs(s) + scale_a) ||
                    std::fabs(nt - t) > ON_EPSILON * (std::fabs(t) + scale_b);
            const bool slow = ng2 > (1.0 - kCrawl) * (1.0 - kCrawl) * gap2;
            if (slow && ng2 <= x.tolerance * x.tolerance) moved = false;
            crawled = slow ? crawled + 1 : 0;
            if (crawled >= kCrawlSteps && ng2 > x.tolerance * x.tolerance) moved = false;
            s = ns;
            t = nt;
            sa = ta;
            sb = tb;
            f = nf;
            gap2 = ng2;
            break;
        }
        if (!moved) return true;
    }
    return true;
}

// The leaf's box first, so that a crossing inside it is found there; from a side of it that is no
// end of the curves the search goes on over the whole domains, to a nearest approach beyond.
bool Refine(Search& x, double s, double t, Fix fix, const Box& leaf, Candidate& out) {
    const ON_Interval da = x.A->nurbs.Domain(), db = x.B->nurbs.Domain();
    s = std::clamp(s, leaf.a0, leaf.a1);
    t = std::clamp(t, leaf.b0, leaf.b1);
    Sample sa, sb;
    Vec f;
    double gap2 = HalfGap2(x, s, t, sa, sb, f);
    if (!std::isfinite(gap2) || !Descend(x, s, t, fix, leaf, sa, sb, gap2)) return false;
    const bool side = (fix != Fix::a && ((s == leaf.a0 && s > da[0]) || (s == leaf.a1 && s < da[1]))) ||
                      (fix != Fix::b && ((t == leaf.b0 && t > db[0]) || (t == leaf.b1 && t < db[1])));
    const double size = std::max({std::fabs(sa.p.x), std::fabs(sa.p.y), std::fabs(sa.p.z), 1.0});
    if (side && std::sqrt(gap2) > kStopGapRoundings * ON_EPSILON * size &&
        !Descend(x, s, t, fix, Box{da[0], da[1], db[0], db[1]}, sa, sb, gap2))
        return false;
    out.a = s;
    out.b = t;
    out.gap = std::sqrt(gap2);
    out.pa = sa.p;
    out.pb = sb.p;
    return std::isfinite(out.gap);
}

bool Seed(Search& x, double s, double t, const Box& leaf, Fix fix = Fix::none) {
    Candidate c;
    if (!Refine(x, s, t, fix, leaf, c) || !(c.gap <= x.tolerance)) return false;
    x.found.push_back(c);
    return true;
}

double ChordParameter(const Vec& p, const Piece& piece) {
    const Vec d = piece.p1 - piece.p0;
    const double dd = Dot(d, d);
    return dd > 0.0 ? std::clamp(Dot(p - piece.p0, d) / dd, 0.0, 1.0) : 0.5;
}

double Sine(const Piece& a, const Piece& b) {
    const Vec u = a.p1 - a.p0, v = b.p1 - b.p0;
    const double uu = Dot(u, u), vv = Dot(v, v);
    return uu > 0.0 && vv > 0.0 ? Norm(Cross(u, v)) / std::sqrt(uu * vv) : 0.0;
}

// The distance of the pieces' chords, with the chord parameters (0 to 1) of their closest points.
double ChordDistance(const Piece& a, const Piece& b, double& s, double& t) {
    const Vec u = a.p1 - a.p0, v = b.p1 - b.p0, w = a.p0 - b.p0;
    const double uu = Dot(u, u), vv = Dot(v, v), uv = Dot(u, v), uw = Dot(u, w), vw = Dot(v, w);
    const double den = uu * vv - uv * uv;
    s = 0.5, t = 0.5;
    if (den > 0.0) {
        s = std::clamp((uv * vw - vv * uw) / den, 0.0, 1.0);
        t = vv > 0.0 ? std::clamp((uv * s + vw) / vv, 0.0, 1.0) : 0.5;
        s = uu > 0.0 ? std::clamp((uv * t - uw) / uu, 0.0, 1.0) : 0.5;
    }
    // Their closest points, or an end's for chords that are (nearly) parallel.
    const Vec pa = a.p0 + s * u, pb = b.p0 + t * v;
    return std::min({Norm(pa - pb), SegmentDistance(a.p0, b.p0, b.p1), SegmentDistance(a.p1, b.p0, b.p1),
                     SegmentDistance(b.p0, a.p0, a.p1), SegmentDistance(b.p1, a.p0, a.p1)});
}

// A piece lies within its deviation of its chord (its control points do, and so their hull): pieces
// whose chords are farther apart than the deviations and the tolerance cannot meet.
bool ChordsApart(const Piece& a, const Piece& b, double tolerance) {
    double s = 0.0, t = 0.0;
    return ChordDistance(a, b, s, t) > tolerance + a.deviation + b.deviation;
}

// Two flat pieces: the closest points of their chords seed the search, and so do their ends when
// the chords are nearly parallel.
void Leaf(Search& x, const Piece& a, const Piece& b) {
    double s = 0.5, t = 0.5;
    if (ChordDistance(a, b, s, t) > x.tolerance + a.deviation + b.deviation) return;
    const double la = a.t1 - a.t0, lb = b.t1 - b.t0;
    const Box leaf{a.t0, a.t1, b.t0, b.t1};
    Seed(x, a.t0 + s * la, b.t0 + t * lb, leaf);
    if (Sine(a, b) < kParallelSine) {
        // Held at the curves' own ends, so that an overlap that ends there is found to its end; free
        // elsewhere, so that a touching pair gives one nearest approach, not a stretch of them.
        const ON_Interval da = x.A->nurbs.Domain(), db = x.B->nurbs.Domain();
        const Fix a0 = a.t0 == da[0] ? Fix::a : Fix::none, a1 = a.t1 == da[1] ? Fix::a : Fix::none;
        const Fix b0 = b.t0 == db[0] ? Fix::b : Fix::none, b1 = b.t1 == db[1] ? Fix::b : Fix::none;
        Seed(x, a.t0, b.t0 + ChordParameter(a.p0, b) * lb, leaf, a0);
        Seed(x, a.t1, b.t0 + ChordParameter(a.p1, b) * lb, leaf, a1);
        Seed(x, a.t0 + ChordParameter(b.p0, a) * la, b.t0, leaf, b0);
        Seed(x, a.t0 + ChordParameter(b.p1, a) * la, b.t1, leaf, b1);
    }
}

// The nearest point of f to p from t, kept inside [lo, hi]; answers the distance, t the parameter.
double ProjectNear(Form& f, const Vec& p, double& t, double lo, double hi) {
    Sample s;
    for (int it = 0; it < kProjectIterations; ++it) {
        if (!Eval(f, t, 2, s)) return INFINITY;
        const Vec diff = s.p - p;
        const double g = Dot(diff, s.d1), h = Dot(s.d1, s.d1) + Dot(diff, s.d2);
        if (!(h > 0.0)) break;
        const double next = std::clamp(t - g / h, lo, hi);
        if (next == t) break;  // exact: Newton has settled
        t = next;
    }
    if (!Eval(f, t, 0, s)) return INFINITY;
    return Norm(s.p - p);
}

// The control points of the part [u0, u1] (of 0 to 1) of a Bezier piece of the order given: the
// left part of de Casteljau's cut at u1, cut again at u0 / u1 for its right part.
void SubBezier(const double* cv, int order, double u0, double u1, double* out) {
    std::array<double, 4 * ON_MAX_ORDER> w{}, left{};
    const int n = order, stride = 4 * order;
    const auto cut = [n](std::array<double, 4 * ON_MAX_ORDER>& v, double u, double* keep, bool keep_left) {
        // v holds the points; keep receives the left or the right part.
        for (int c = 0; c < 4; ++c) {
            if (keep_left)
                keep[c] = v[c];
            else
                keep[4 * (n - 1) + c] = v[4 * (n - 1) + c];
        }
        for (int level = 1; level < n; ++level) {
            for (int i = 0; i + level < n; ++i)
                for (int c = 0; c < 4; ++c) v[4 * i + c] = (1.0 - u) * v[4 * i + c] + u * v[4 * (i + 1) + c];
            for (int c = 0; c < 4; ++c) {
                if (keep_left)
                    keep[4 * level + c] = v[c];
                else
                    keep[4 * (n - 1 - level) + c] = v[4 * (n - 1 - level) + c];
            }
        }
    };
    std::copy(cv, cv + stride, w.begin());
    if (u1 < 1.0)
        cut(w, u1, left.data(), true);
    else
        left = w;
    if (u0 > 0.0 && u1 > 0.0)
        cut(left, u0 / u1, out, false);
    else
        std::copy(left.begin(), left.begin() + stride, out);
}

// Raises a Bezier piece's homogeneous control points from order `from` to order `to`.
void Elevate(double* cv, int from, int to) {
    for (int n = from; n < to; ++n) {
        // Degree n - 1 to n: Q_i = i/n P_(i-1) + (1 - i/n) P_i.
        for (int c = 0; c < 4; ++c) cv[4 * n + c] = cv[4 * (n - 1) + c];
        for (int i = n - 1; i >= 1; --i) {
            const double f = static_cast<double>(i) / n;
            for (int c = 0; c < 4; ++c) cv[4 * i + c] = f * cv[4 * (i - 1) + c] + (1.0 - f) * cv[4 * i + c];
        }
    }
}

// Pieces that meet where an end of one is an end of the other, such as the neighbouring pieces of
// curves that lie together: when their hulls, seen along the chord of the first, overlap by at most
// the tolerance, they come within it only in a slab that narrow about that place, which they cross
// nearly along the chord: the searches from their meeting ends are then the pair's only ones.
bool MeetAtOnePlace(const Search& x, const Piece& a, const Piece& b) {
    const Vec u = a.p1 - a.p0;
    const double length = Norm(u);
    if (!(length > 0.0)) return false;
    const auto extent = [&u](const Piece& p, int order, double& lo, double& hi) {
        lo = INFINITY, hi = -INFINITY;
        for (int i = 0; i < order; ++i) {
            const double d = Dot(Euclid(p.cv + 4 * i), u);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
    };
    double alo = 0.0, ahi = 0.0, blo = 0.0, bhi = 0.0;
    extent(a, x.A->order, alo, ahi);
    extent(b, x.B->order, blo, bhi);
    return std::min(ahi, bhi) - std::max(alo, blo) <= x.tolerance * length;
}

// Flat pieces that lie together along a stretch bounded by their ends: the two
// places where an end of one meets the other bound it, and the parts of the pieces between them,
// raised to one order, are compared control point by control point. Rational parts with weights
// w and v (scaled to agree at the start) differ by at most max |P_i - Q_i| + max |w_i - v_i| / w_i
// times the size of Q's hull. Within the tolerance, the stretch's ends are the search's places and
// the stretch is noted as lying together; the parts of the pieces beyond it lie beyond an end of
// the other piece. False, to be halved further, otherwise.
bool LieTogether(Search& x, const Piece& a, const Piece& b) {
    struct Match {
        double a, b;
        Fix fix;
    };
    Match m[4];
    int n = 0;
    const double la = a.t1 - a.t0, lb = b.t1 - b.t0;
    for (int end = 0; end < 2; ++end) {
        const Vec& p = end ? a.p1 : a.p0;
        if (SegmentDistance(p, b.p0, b.p1) > x.tolerance + b.deviation) continue;
        double t = b.t0 + ChordParameter(p, b) * lb;
        if (ProjectNear(*x.B, p, t, b.t0, b.t1) <= x.tolerance) m[n++] = {end ? a.t1 : a.t0, t, Fix::a};
    }
    for (int end = 0; end < 2; ++end) {
        const Vec& p = end ? b.p1 : b.p0;
        if (SegmentDistance(p, a.p0, a.p1) > x.tolerance + a.deviation) continue;
        double s = a.t0 + ChordParameter(p, a) * la;
        if (ProjectNear(*x.A, p, s, a.t0, a.t1) <= x.tolerance) m[n++] = {s, end ? b.t1 : b.t0, Fix::b};
    }
    if (n < 2) return false;
    // The extremes along A; of two at one place, the one at an end of a curve, which bounds it.
    const ON_Interval da = x.A->nurbs.Domain(), db = x.B->nurbs.Domain();
    const auto at_end = [&](const Match& q) { return q.a == da[0] || q.a == da[1] || q.b == db[0] || q.b == db[1]; };
    int lo = 0, hi = 0;
    for (int i = 1; i < n; ++i) {
        if (m[i].a < m[lo].a || (m[i].a == m[lo].a && at_end(m[i]))) lo = i;
        if (m[i].a > m[hi].a || (m[i].a == m[hi].a && at_end(m[i]))) hi = i;
    }
    if (!(m[hi].a - m[lo].a > kStretchFraction * la) || !(std::fabs(m[hi].b - m[lo].b) > kStretchFraction * lb)) {
        if (!MeetAtOnePlace(x, a, b)) return false;
        // Every end that meets the other piece is a place: one of them may bound an overlap.
        for (int i = 0; i < n; ++i) (void)Seed(x, m[i].a, m[i].b, Box{a.t0, a.t1, b.t0, b.t1}, m[i].fix);
        return true;
    }
    const int order = std::max(x.A->order, x.B->order);
    std::array<double, 4 * ON_MAX_ORDER> pa{}, pb{};
    SubBezier(a.cv, x.A->order, (m[lo].a - a.t0) / la, (m[hi].a - a.t0) / la, pa.data());
    const double b0 = std::min(m[lo].b, m[hi].b), b1 = std::max(m[lo].b, m[hi].b);
    SubBezier(b.cv, x.B->order, (b0 - b.t0) / lb, (b1 - b.t0) / lb, pb.data());
    if (m[lo].b > m[hi].b)
        for (int i = 0, j = x.B->order - 1; i < j; ++i, --j)
            for (int c = 0; c < 4; ++c) std::swap(pb[4 * i + c], pb[4 * j + c]);
    Elevate(pa.data(), x.A->order, order);
    Elevate(pb.data(), x.B->order, order);
    if (!(pa[3] > 0.0) || !(pb[3] > 0.0)) return false;
    const double scale = pa[3] / pb[3];
    double apart = 0.0, weights = 0.0;
    Vec box_lo = Euclid(pb.data()), box_hi = box_lo;
    for (int i = 0; i < order; ++i) {
        const double* p = pa.data() + 4 * i;
        double* q = pb.data() + 4 * i;
        for (int c = 0; c < 4; ++c) q[c] *= scale;
        if (!(p[3] > 0.0) || !(q[3] > 0.0)) return false;
        const Vec e = Euclid(q);
        apart = std::max(apart, Norm(Euclid(p) - e));
        weights = std::max(weights, std::fabs(p[3] - q[3]) / p[3]);
        box_lo = {std::min(box_lo.x, e.x), std::min(box_lo.y, e.y), std::min(box_lo.z, e.z)};
        box_hi = {std::max(box_hi.x, e.x), std::max(box_hi.y, e.y), std::max(box_hi.z, e.z)};
    }
    if (!(apart + weights * Norm(box_hi - box_lo) <= std::min(x.tolerance, x.overlap))) return false;
    const Box leaf{a.t0, a.t1, b.t0, b.t1};
    const size_t before = x.found.size();
    if (!Seed(x, m[lo].a, m[lo].b, leaf, m[lo].fix) || !Seed(x, m[hi].a, m[hi].b, leaf, m[hi].fix)) {
        x.found.resize(before);
        return false;
    }
    const Candidate& c0 = x.found[before];
    const Candidate& c1 = x.found[before + 1];
    x.together.push_back({c0.a, c1.a, c0.b, c1.b});
    return true;
}

bool BoxesApart(const Piece& a, const Piece& b, double tolerance) {
    return a.lo.x > b.hi.x + tolerance || b.lo.x > a.hi.x + tolerance || a.lo.y > b.hi.y + tolerance ||
           b.lo.y > a.hi.y + tolerance || a.lo.z > b.hi.z + tolerance || b.lo.z > a.hi.z + tolerance;
}

void Subdivide(Search& x, const Piece& a, const Piece& b, int depth) {
    if (!x.ok || BoxesApart(a, b, x.tolerance) || ChordsApart(a, b, x.tolerance)) return;
    bool a_done = a.flat, b_done = b.flat;
    // Flat pieces of curves that lie together need not be parallel chord to chord: a short one
    // against a long one turns with the curves.
    if (a_done && b_done && LieTogether(x, a, b)) return;
    if (a_done && b_done && Sine(a, b) < kParallelSine) {
        // Nearly parallel pieces can come close along a stretch with several nearest approaches;
        // straight within the tolerance, they have one, or lie together.
        a_done = a.deviation <= std::max(x.tolerance, kParallelFlatFraction * Norm(a.p1 - a.p0));
        b_done = b.deviation <= std::max(x.tolerance, kParallelFlatFraction * Norm(b.p1 - b.p0));
    }
    if ((a_done && b_done) || depth >= kMaxDepth) {
        Leaf(x, a, b);
        return;
    }
    const bool halve_a = !a_done && (b_done || Norm(a.hi - a.lo) >= Norm(b.hi - b.lo));
    Piece l, r;
    if (!Halve(halve_a ? *x.A : *x.B, halve_a ? a : b, depth, x.tolerance, l, r)) {
        x.ok = false;
        return;
    }
    if (halve_a) {
        Subdivide(x, l, b, depth + 1);
        Subdivide(x, r, b, depth + 1);
    } else {
        Subdivide(x, a, l, depth + 1);
        Subdivide(x, a, r, depth + 1);
    }
}

// Whether the curves stay within the tolerance between two events: points of each between them
// lie within it of the other's part between them.
bool Together(Search& x, const Candidate& c0, const Candidate& c1, double tolerance) {
    const double a_lo = std::min(c0.a, c1.a), a_hi = std::max(c0.a, c1.a);
    const double b_lo = std::min(c0.b, c1.b), b_hi = std::max(c0.b, c1.b);
    for (int k = 1; k <= kLinkSamples; ++k) {
        const double f = static_cast<double>(k) / (kLinkSamples + 1);
        const double s = c0.a + f * (c1.a - c0.a), t = c0.b + f * (c1.b - c0.b);
        Sample pa, pb;
        if (!Eval(*x.A, s, 0, pa) || !Eval(*x.B, t, 0, pb)) return false;
        double ts = s, tt = t;
        if (ProjectNear(*x.B, pa.p, tt, b_lo, b_hi) > tolerance) return false;
        if (ProjectNear(*x.A, pb.p, ts, a_lo, a_hi) > tolerance) return false;
    }
    return true;
}

// Stretches shown to lie together, sorted along A, each with its run: stretches join where one ends
// at the place the next starts, the same way along B.
struct Runs {
    std::vector<Stretch> stretch;
    std::vector<size_t> run;
};

Runs JoinStretches(const Search& x) {
    Runs out;
    std::vector<Stretch>& st = out.stretch;
    st = x.together;
    for (Stretch& s : st)
        if (s.a0 > s.a1) std::swap(s.a0, s.a1), std::swap(s.b0, s.b1);
    std::sort(st.begin(), st.end(), [](const Stretch& p, const Stretch& q) { return p.a0 < q.a0; });
    const double ea = kJoinSlack * x.A->nurbs.Domain().Length(), eb = kJoinSlack * x.B->nurbs.Domain().Length();
    const size_t n = st.size();
    std::vector<size_t>& parent = out.run;
    parent.resize(n);
    for (size_t i = 0; i < n; ++i) parent[i] = i;
    const auto root = [&parent](size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    for (size_t i = 0; i < n; ++i) {
        const auto from =
            std::lower_bound(st.begin(), st.end(), st[i].a1 - ea, [](const Stretch& p, double v) { return p.a0 < v; });
        for (auto it = from; it != st.end() && it->a0 <= st[i].a1 + ea; ++it) {
            const bool same_way = (st[i].b1 - st[i].b0) * (it->b1 - it->b0) > 0.0;
            if (same_way && std::fabs(it->b0 - st[i].b1) <= eb)
                parent[root(static_cast<size_t>(it - st.begin()))] = root(i);
        }
    }
    for (size_t i = 0; i < n; ++i) parent[i] = root(i);
    return out;
}

// The run of a stretch that holds the place (to rounding of its ends), -1 for none. Stretches that
// start before it are looked at back to a bounded number: one branch's stretches are short and
// follow each other, and a place missed falls back to sampling.
long RunOf(const Search& x, const Runs& runs, const Candidate& c) {
    constexpr int kLookBack = 64;
    const double ea = kJoinSlack * x.A->nurbs.Domain().Length(), eb = kJoinSlack * x.B->nurbs.Domain().Length();
    const std::vector<Stretch>& st = runs.stretch;
    auto it = std::upper_bound(st.begin(), st.end(), c.a + ea, [](double v, const Stretch& p) { return v < p.a0; });
    for (int k = 0; k < kLookBack && it != st.begin(); ++k) {
        --it;
        if (c.a <= it->a1 + ea && c.b >= std::min(it->b0, it->b1) - eb && c.b <= std::max(it->b0, it->b1) + eb)
            return static_cast<long>(runs.run[static_cast<size_t>(it - st.begin())]);
    }
    return -1;
}

// The curve's parameter of a NURBS-form parameter.
double CurveParameter(Form& f, double t, const Vec& p) {
    if (f.same_parameters) return t;
    const ON_Interval n = f.nurbs.Domain();
    if (t == n[0]) return f.domain[0];  // exact: the ends map to the ends, even on a closed curve
    if (t == n[1]) return f.domain[1];
    double c = t;
    if (!f.curve->GetClosestPoint(ON_3dPoint(p.x, p.y, p.z), &c, 0.0, &f.domain)) return ON_UNSET_VALUE;
    return c;
}

ON_3dPoint Point(const Vec& v) { return ON_3dPoint(v.x, v.y, v.z); }

}  // namespace

int ON_Curve::IntersectCurve(const ON_Curve* curveB, ON_SimpleArray<ON_X_EVENT>& x, double intersection_tolerance,
                             double overlap_tolerance, const ON_Interval* curveA_domain,
                             const ON_Interval* curveB_domain) const {
    if (!curveB) return 0;
    const double tol = intersection_tolerance > 0.0 && std::isfinite(intersection_tolerance)
                           ? intersection_tolerance
                           : ON_X_EVENT::kDefaultIntersectionTolerance;
    const double overlap = overlap_tolerance > 0.0 && std::isfinite(overlap_tolerance) ? overlap_tolerance : tol;
    Form fa, fb;
    if (!Prepare(fa, this, curveA_domain, tol) || !Prepare(fb, curveB, curveB_domain, tol)) return 0;
    Search search;
    search.A = &fa;
    search.B = &fb;
    search.tolerance = tol;
    search.overlap = overlap;
    for (const Piece& a : fa.pieces)
        for (const Piece& b : fb.pieces) Subdivide(search, a, b, 0);
    if (!search.ok) return 0;

    // One candidate per place: the Newton runs of neighbouring leaves land on the same one.
    std::vector<Candidate>& found = search.found;
    std::sort(found.begin(), found.end(),
              [](const Candidate& p, const Candidate& q) { return p.a < q.a || (p.a == q.a && p.b < q.b); });
    std::vector<Candidate> kept;
    constexpr int kMergeWindow = 8;
    const ON_Interval dom_a = fa.nurbs.Domain(), dom_b = fb.nurbs.Domain();
    const auto AtEnd = [&dom_a, &dom_b](const Candidate& c) {
        return c.a == dom_a[0] || c.a == dom_a[1] || c.b == dom_b[0] || c.b == dom_b[1];
    };
    for (const Candidate& c : found) {
        bool merged = false;
        for (int i = static_cast<int>(kept.size()) - 1; i >= 0 && i >= static_cast<int>(kept.size()) - kMergeWindow;
             --i) {
            Candidate& k = kept[static_cast<size_t>(i)];
            if (Norm(k.pa - c.pa) > tol || Norm(k.pb - c.pb) > tol) continue;
            // Also the middles: a curve that loops back through the same point is another place.
            Sample ma, mb;
            if (!Eval(fa, 0.5 * (k.a + c.a), 0, ma) || !Eval(fb, 0.5 * (k.b + c.b), 0, mb)) continue;
            if (Norm(ma.p - k.pa) > tol || Norm(mb.p - k.pb) > tol) continue;
            // A place at an end of a curve bounds an overlap there: it stands for the places near it.
            if (AtEnd(c) != AtEnd(k) ? AtEnd(c) : c.gap < k.gap) k = c;
            merged = true;
            break;
        }
        if (!merged) kept.push_back(c);
    }
    std::sort(kept.begin(), kept.end(),
              [](const Candidate& p, const Candidate& q) { return p.a < q.a || (p.a == q.a && p.b < q.b); });

    // Overlaps are chains of places, each joined to a later one (by m_a, a few along at most) where
    // the curves stay together up to it; places of other branches, such as where a curve crosses
    // itself on an overlap, may lie in between.
    constexpr int kChainWindow = 4;
    // A run of stretches shown to lie together joins its places over those of other branches between.
    constexpr int kStretchWindow = 32;
    const int count = static_cast<int>(kept.size());
    std::vector<int> next(static_cast<size_t>(count), -1);
    std::vector<char> joined(static_cast<size_t>(count), 0);
    // The way a chain runs on B: one way only, so that its ends bound the part of B it covers.
    std::vector<int> way(static_cast<size_t>(count), 0);
    const double still = kWayFraction * fb.nurbs.Domain().Length();
    const Runs runs = JoinStretches(search);
    std::vector<long> run_of(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) run_of[static_cast<size_t>(i)] = RunOf(search, runs, kept[static_cast<size_t>(i)]);
    for (int i = 0; i < count; ++i)
        for (int pass = 0; pass < 2 && next[static_cast<size_t>(i)] < 0; ++pass)
            for (int j = i + 1; j < count && j <= i + (pass == 0 ? kStretchWindow : kChainWindow); ++j) {
                const Candidate& ci = kept[static_cast<size_t>(i)];
                const Candidate& cj = kept[static_cast<size_t>(j)];
                // Steps within the Newton searches' settling do not tell a way.
                const double step_b = cj.b - ci.b;
                const int w = step_b > still ? 1 : step_b < -still ? -1 : 0;
                const int before = way[static_cast<size_t>(i)];
                if (joined[static_cast<size_t>(j)] || (before != 0 && w != 0 && w != before) ||
                    !(pass == 0 ? run_of[static_cast<size_t>(i)] >= 0 &&
                                      run_of[static_cast<size_t>(i)] == run_of[static_cast<size_t>(j)]
                                : Together(search, ci, cj, overlap)))
                    continue;
                next[static_cast<size_t>(i)] = j;
                joined[static_cast<size_t>(j)] = 1;
                way[static_cast<size_t>(j)] = w != 0 ? w : before;
                break;
            }
    int appended = 0;
    for (int i = 0; i < count; ++i) {
        if (joined[static_cast<size_t>(i)]) continue;
        int j = i;
        while (next[static_cast<size_t>(j)] >= 0) j = next[static_cast<size_t>(j)];
        const Candidate& c0 = kept[static_cast<size_t>(i)];
        const Candidate& c1 = kept[static_cast<size_t>(j)];
        ON_X_EVENT e;
        e.m_type = j > i ? ON_X_EVENT::ccx_overlap : ON_X_EVENT::ccx_point;
        e.m_a[0] = CurveParameter(fa, c0.a, c0.pa);
        e.m_a[1] = j > i ? CurveParameter(fa, c1.a, c1.pa) : e.m_a[0];
        e.m_b[0] = CurveParameter(fb, c0.b, c0.pb);
        e.m_b[1] = j > i ? CurveParameter(fb, c1.b, c1.pb) : e.m_b[0];
        e.m_A[0] = Point(c0.pa);
        e.m_A[1] = Point(c1.pa);
        e.m_B[0] = Point(c0.pb);
        e.m_B[1] = Point(c1.pb);
        if (e.m_a[0] > e.m_a[1]) {
            std::swap(e.m_a[0], e.m_a[1]);
            std::swap(e.m_b[0], e.m_b[1]);
            std::swap(e.m_A[0], e.m_A[1]);
            std::swap(e.m_B[0], e.m_B[1]);
        }
        if (e.m_a[0] != ON_UNSET_VALUE && e.m_a[1] != ON_UNSET_VALUE && e.m_b[0] != ON_UNSET_VALUE &&
            e.m_b[1] != ON_UNSET_VALUE) {
            x.Append(e);
            ++appended;
        }
    }
    // Another parameterisation of a NURBS form keeps the order along the curve; the sort is for
    // mapped parameters that tie, broken by B's so that the order is one.
    ON_X_EVENT* first = x.Array() + (x.Count() - appended);
    std::sort(first, first + appended, [](const ON_X_EVENT& p, const ON_X_EVENT& q) {
        return p.m_a[0] < q.m_a[0] || (p.m_a[0] == q.m_a[0] && p.m_b[0] < q.m_b[0]);
    });
    return appended;
}
