// Oversketching: a freehand stroke spliced into an existing polyline; see oversketch.h.
#include "analysis/geometry/oversketch.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/geometry/fitting.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr double kShortestDirection = 1e-5;
// The line of sight reaches this far along the direction to both sides.
constexpr double kReach = 999999.99;
constexpr double kParameterSlack = 1e-5;

// The index of the vertex nearest p (first of equal distances) and its distance.
int Nearest(const ON_PolylineCurve& A, const ON_3dPoint& p, double& distance) {
    int best = -1;
    distance = 0.0;
    for (int i = 0; i < A.PointCount(); ++i) {
        const double d = A.m_pline[i].DistanceTo(p);
        if (best < 0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

std::unique_ptr<ON_PolylineCurve> Range(const ON_PolylineCurve& A, int first, int last) {
    ON_3dPointArray points;
    for (int i = first; i <= last; ++i) points.Append(A.m_pline[i]);
    return std::make_unique<ON_PolylineCurve>(points);
}

// The refit's spans are of at most this degree: a high single span rings where a stroke leaves
// the curve, low spans placed there follow it.
constexpr int kSpanDegree = 5;
constexpr int kSamplesPerSpan = 12;
// A fit is accepted below this share of tol, a margin against rounding for any compiler's build.
constexpr double kAcceptedShare = 0.9;
constexpr double kRepeatedPoint = 1e-5;
// The fit sees each segment at its ends and at points between, so that it follows the chords too.
constexpr int kPointsPerSegment = 16;
// The weight of the net's second differences against the data's squared distances.
constexpr double kNetPenalty = 1e-6;
constexpr int kMaxSpans = 256;
// Splitting stops after this many rounds without a closer fit.
constexpr int kStalledRounds = 6;

struct CurveSample {
    double t;
    ON_3dPoint p;
};

std::vector<double> DistinctKnots(const ON_NurbsCurve& c) {
    std::vector<double> u;
    for (int i = c.Degree() - 1; i < c.KnotCount() - c.Degree() + 1; ++i)
        if (u.empty() || c.Knot(i) > u.back()) u.push_back(c.Knot(i));
    return u;
}

std::vector<CurveSample> Dense(const ON_NurbsCurve& c) {
    const std::vector<double> u = DistinctKnots(c);
    std::vector<CurveSample> out;
    for (size_t s = 0; s + 1 < u.size(); ++s)
        for (int i = 0; i < kSamplesPerSpan; ++i) {
            const double t = u[s] + (u[s + 1] - u[s]) * i / kSamplesPerSpan;
            out.push_back({t, c.PointAt(t)});
        }
    if (!u.empty()) out.push_back({u.back(), c.PointAt(u.back())});
    return out;
}

// Plain coordinates for the measure's inner loops, which run over every pair of samples and segments.
struct P3 {
    double x, y, z;
};
P3 Of(const ON_3dPoint& p) { return {p.x, p.y, p.z}; }
double Dot(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 Sub(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Segments with their middle and squared half length, for skipping those beyond the best so far.
struct Segment {
    P3 a, ab, mid;
    double len2, radius;
};

std::vector<Segment> Segments(const std::vector<P3>& points) {
    std::vector<Segment> out;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const P3& a = points[i];
        const P3 ab = Sub(points[i + 1], a);
        const double len2 = Dot(ab, ab);
        out.push_back({a, ab, {a.x + 0.5 * ab.x, a.y + 0.5 * ab.y, a.z + 0.5 * ab.z}, len2, 0.5 * std::sqrt(len2)});
    }
    return out;
}

// The squared distance from q to the nearest segment (index into *at), or to the lone point.
double Nearest2(const P3& q, const std::vector<Segment>& segments, const std::vector<P3>& points, size_t* at) {
    if (segments.empty()) {
        const P3 d = Sub(q, points.front());
        return Dot(d, d);
    }
    double best = 1e300, bestRoot = 1e150;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& g = segments[i];
        const P3 m = Sub(q, g.mid);
        const double reach = bestRoot + g.radius;
        if (Dot(m, m) >= reach * reach) continue;
        const P3 qa = Sub(q, g.a);
        const double s = g.len2 > 0 ? std::clamp(Dot(qa, g.ab) / g.len2, 0.0, 1.0) : 0.0;
        const P3 d = {qa.x - s * g.ab.x, qa.y - s * g.ab.y, qa.z - s * g.ab.z};
        const double e = Dot(d, d);
        if (e < best) {
            best = e;
            bestRoot = std::sqrt(e);
            if (at) *at = i;
        }
    }
    return best;
}

// Golden-section steps of a peak's refinement: its bracket shrinks to 0.618^30 (about 5e-7) of a sample step.
constexpr int kPeakSteps = 30;
constexpr double kGolden = 0.6180339887498949;
// Newton steps of a polyline point's foot on the curve.
constexpr int kFootSteps = 8;

// The largest value of f on [lo, hi] by golden sections from the bracket's inside, and where it is.
template <class F>
double GoldenMax(const F& f, double lo, double hi, double& at) {
    double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
    double f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < kPeakSteps; ++i) {
        if (f1 > f2) {
            hi = x2, x2 = x1, f2 = f1;
            x1 = hi - kGolden * (hi - lo);
            f1 = f(x1);
        } else {
            lo = x1, x1 = x2, f1 = f2;
            x2 = lo + kGolden * (hi - lo);
            f2 = f(x2);
        }
    }
    at = f1 > f2 ? x1 : x2;
    return std::max(f1, f2);
}

// The distance from q to the curve: the foot on the nearest sample chord, polished by safeguarded
// Newton steps on the curve between the chord's neighbours. A chord alone would be off by its
// sagitta, which near a stroke's bend is a good share of the tolerance.
double DistanceToCurve(const ON_NurbsCurve& curve, const std::vector<CurveSample>& dense,
                       const std::vector<Segment>& chords, const std::vector<P3>& samples, const P3& q, double* foot) {
    size_t at = 0;
    const double chord2 = Nearest2(q, chords, samples, &at);
    if (chords.empty()) {
        if (foot) *foot = dense.front().t;
        return std::sqrt(chord2);
    }
    const Segment& g = chords[at];
    const double s = g.len2 > 0 ? std::clamp(Dot(Sub(q, g.a), g.ab) / g.len2, 0.0, 1.0) : 0.0;
    const double lo = dense[at > 0 ? at - 1 : 0].t, hi = dense[std::min(at + 2, dense.size() - 1)].t;
    double t = dense[at].t + s * (dense[at + 1].t - dense[at].t);
    const ON_3dPoint target(q.x, q.y, q.z);
    double best = 1e300, bestT = t;
    auto keep = [&](const ON_3dPoint& p, double param) {
        const double d = p.DistanceTo(target);
        if (d < best) best = d, bestT = param;
    };
    keep(dense[at].p, dense[at].t);
    keep(dense[at + 1].p, dense[at + 1].t);
    for (int k = 0; k < kFootSteps; ++k) {
        ON_3dPoint p;
        ON_3dVector d1, d2;
        if (!curve.Ev2Der(t, p, d1, d2)) break;
        keep(p, t);
        const ON_3dVector r = p - target;
        const double slope = r * d1, bend = d1 * d1 + r * d2;
        // Where the squared distance is not convex Newton would climb: half way downhill instead.
        const double step = bend > 0 ? -slope / bend : 0.5 * ((slope > 0 ? lo : hi) - t);
        const double next = std::clamp(t + step, lo, hi);
        if (std::fabs(next - t) <= 1e-12 * (hi - lo)) break;
        t = next;
    }
    const ON_3dPoint p = curve.PointAt(t);
    if (p.IsValid()) keep(p, t);
    if (foot) *foot = bestT;
    return best;
}

// Indices of the samples whose value no neighbour exceeds, highest first (so that the largest gap
// found early lets lower peaks be skipped).
std::vector<size_t> Peaks(const std::vector<double>& v) {
    std::vector<size_t> out;
    for (size_t k = 0; k < v.size(); ++k)
        if ((k == 0 || v[k] >= v[k - 1]) && (k + 1 == v.size() || v[k] >= v[k + 1])) out.push_back(k);
    std::stable_sort(out.begin(), out.end(), [&v](size_t a, size_t b) { return v[a] > v[b]; });
    return out;
}

// Both one-sided measures: the curve's samples against the polyline, and points along the polyline
// against the curve; every sampled peak that could beat the largest gap so far is refined by golden
// sections, so that a peak between samples is not missed. With `over` (the refit's test against
// tol) only peaks that could carry a fit within tol beyond it are refined, and none once a sample
// is beyond; the curve parameters where the distance exceeds tol go into `over`.
double Measure(const ON_NurbsCurve& curve, const ON_PolylineCurve& polyline, double tol, std::vector<double>* over,
               double* worst) {
    const std::vector<CurveSample> dense = Dense(curve);
    if (dense.empty() || polyline.PointCount() < 1) return 1e300;
    std::vector<P3> line, samples;
    for (int i = 0; i < polyline.PointCount(); ++i) line.push_back(Of(polyline.m_pline[i]));
    for (const CurveSample& q : dense) samples.push_back(Of(q.p));
    const std::vector<Segment> lineSegments = Segments(line), sampleSegments = Segments(samples);
    double largest = 0.0;
    auto note = [&](double d, double t) {
        if (d > largest) {
            largest = d;
            if (worst) *worst = t;
        }
        if (over && d > tol) over->push_back(t);
    };
    // The gap grows no faster than the distance travelled to the next sample, and with samples as
    // dense as these a peak rises above its highest sample by less than that sample's own gap.
    auto beatable = [&](double value, double reach) {
        const double bound = value + std::min(reach, value);
        return over ? largest <= tol && bound > tol : bound > largest;
    };

    // The curve against the polyline.
    auto curveGap = [&](double t) {
        const ON_3dPoint p = curve.PointAt(t);
        return p.IsValid() ? std::sqrt(Nearest2(Of(p), lineSegments, line, nullptr)) : 0.0;
    };
    std::vector<double> v(samples.size());
    for (size_t k = 0; k < samples.size(); ++k) {
        v[k] = std::sqrt(Nearest2(samples[k], lineSegments, line, nullptr));
        note(v[k], dense[k].t);
    }
    for (const size_t k : Peaks(v)) {
        const size_t a = k > 0 ? k - 1 : k, b = std::min(k + 1, samples.size() - 1);
        if (a == b) continue;
        // Chords fall short of the arc by far less than this margin at a dozen samples a span.
        const double reach = 1.05 * std::max(sampleSegments[a].radius, sampleSegments[b - 1].radius) * 2.0;
        if (!beatable(v[k], reach)) continue;
        double t = dense[k].t;
        const double d = GoldenMax(curveGap, dense[a].t, dense[b].t, t);
        if (d > v[k]) note(d, t);
    }

    // The polyline against the curve: its vertices and points along each segment no further apart
    // than the curve's samples, as one path.
    double step = 0.0;
    for (const Segment& g : sampleSegments) step = std::max(step, 2.0 * g.radius);
    std::vector<P3> path;
    std::vector<double> w, feet;
    auto lineGap = [&](const P3& q, double* foot) {
        return DistanceToCurve(curve, dense, sampleSegments, samples, q, foot);
    };
    for (size_t i = 0; i < line.size(); ++i) {
        const int pieces = i + 1 < line.size() && step > 0
                               ? std::clamp(int(std::ceil(2.0 * lineSegments[i].radius / step)), 2, 64)
                               : 1;
        for (int k = 0; k < pieces; ++k) {
            const double f = double(k) / pieces;
            const P3 q = k == 0 ? line[i]
                                : P3{line[i].x + f * lineSegments[i].ab.x, line[i].y + f * lineSegments[i].ab.y,
                                     line[i].z + f * lineSegments[i].ab.z};
            double foot = 0.0;
            path.push_back(q);
            w.push_back(lineGap(q, &foot));
            feet.push_back(foot);
            note(w.back(), foot);
        }
    }
    for (const size_t k : Peaks(w)) {
        const size_t a = k > 0 ? k - 1 : k, b = std::min(k + 1, path.size() - 1);
        if (a == b) continue;
        const P3 da = Sub(path[k], path[a]), db = Sub(path[b], path[k]);
        if (!beatable(w[k], std::max(std::sqrt(Dot(da, da)), std::sqrt(Dot(db, db))))) continue;
        // The path's parameter: -1 at path[a], 0 at path[k], 1 at path[b].
        auto at = [&](double x) {
            const P3& from = path[k];
            const P3& d = x < 0 ? da : db;
            return P3{from.x + x * d.x, from.y + x * d.y, from.z + x * d.z};
        };
        double x = 0.0;
        const double d =
            GoldenMax([&](double y) { return lineGap(at(y), nullptr); }, a < k ? -1.0 : 0.0, b > k ? 1.0 : 0.0, x);
        if (d > w[k]) {
            double foot = feet[k];
            (void)lineGap(at(x), &foot);
            note(d, foot);
        }
    }
    return largest;
}

// The fit's data: the polyline's vertices and points along its segments, parametrised by chord
// length on [0, 1]; repeated vertices are one.
struct FitData {
    std::vector<ON_3dPoint> q;
    std::vector<double> s;
};

FitData Data(const ON_PolylineCurve& polyline) {
    FitData d;
    const ON_Polyline& v = polyline.m_pline;
    std::vector<ON_3dPoint> kept;
    for (int i = 0; i < polyline.PointCount(); ++i)
        if (kept.empty() || kept.back().DistanceTo(v[i]) > kRepeatedPoint) kept.push_back(v[i]);
    if (kept.size() < 2) return d;
    double length = 0.0;
    for (size_t i = 0; i + 1 < kept.size(); ++i) {
        const double l = kept[i].DistanceTo(kept[i + 1]);
        for (int k = 0; k < kPointsPerSegment; ++k) {
            const double f = double(k) / kPointsPerSegment;
            d.q.push_back(kept[i] + f * (kept[i + 1] - kept[i]));
            d.s.push_back(length + f * l);
        }
        length += l;
    }
    d.q.push_back(kept.back());
    d.s.push_back(length);
    for (double& t : d.s) t /= length;
    return d;
}

// The clamped knots of degree p on the distinct knots u, in the host's layout (no outer repeats).
std::vector<double> HostKnots(int p, const std::vector<double>& u) {
    std::vector<double> k(size_t(p), u.front());
    for (size_t i = 1; i + 1 < u.size(); ++i) k.push_back(u[i]);
    k.insert(k.end(), size_t(p), u.back());
    return k;
}

// The p + 1 basis functions non-zero at t and the index of the first, on full clamped knots U.
int Basis(const std::vector<double>& U, int p, int n, double t, std::vector<double>& N) {
    int span = p;
    while (span < n - 1 && t >= U[size_t(span) + 1]) ++span;
    N.assign(size_t(p) + 1, 0.0);
    std::vector<double> left(size_t(p) + 1), right(size_t(p) + 1);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[size_t(j)] = t - U[size_t(span + 1 - j)];
        right[size_t(j)] = U[size_t(span + j)] - t;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double denominator = right[size_t(r) + 1] + left[size_t(j - r)];
            const double temp = denominator != 0.0 ? N[size_t(r)] / denominator : 0.0;
            N[size_t(r)] = saved + right[size_t(r) + 1] * temp;
            saved = left[size_t(j - r)] * temp;
        }
        N[size_t(j)] = saved;
    }
    return span - p;
}

// Solves the symmetric positive definite system of half bandwidth w in place by Cholesky (the factor
// keeps the band, so the cost is linear in n); false when it is singular.
bool SolveSpd(std::vector<double>& A, int n, int w, std::vector<ON_3dVector>& b) {
    auto at = [&A, n](int i, int j) -> double& { return A[size_t(i) * size_t(n) + size_t(j)]; };
    for (int j = 0; j < n; ++j) {
        double d = at(j, j);
        for (int k = std::max(0, j - w); k < j; ++k) d -= at(j, k) * at(j, k);
        if (!(d > 0.0)) return false;
        const double l = std::sqrt(d);
        at(j, j) = l;
        for (int i = j + 1; i <= std::min(n - 1, j + w); ++i) {
            double x = at(i, j);
            for (int k = std::max(0, i - w); k < j; ++k) x -= at(i, k) * at(j, k);
            at(i, j) = x / l;
        }
    }
    for (int i = 0; i < n; ++i) {
        ON_3dVector x = b[size_t(i)];
        for (int k = std::max(0, i - w); k < i; ++k) x = x - at(i, k) * b[size_t(k)];
        b[size_t(i)] = x / at(i, i);
    }
    for (int i = n - 1; i >= 0; --i) {
        ON_3dVector x = b[size_t(i)];
        for (int k = i + 1; k <= std::min(n - 1, i + w); ++k) x = x - at(k, i) * b[size_t(k)];
        b[size_t(i)] = x / at(i, i);
    }
    return true;
}

// The least-squares curve of degree p on the distinct knots u through the data's end points, with
// a light penalty on the net's second differences so that a span without data stays determined.
std::unique_ptr<ON_NurbsCurve> FitOnKnots(const FitData& data, int p, const std::vector<double>& u) {
    const int spans = static_cast<int>(u.size()) - 1;
    const int n = p + spans;
    const std::vector<double> host = HostKnots(p, u);
    std::vector<double> U;
    U.push_back(u.front());
    U.insert(U.end(), host.begin(), host.end());
    U.push_back(u.back());
    const int inner = n - 2;
    const ON_3dPoint P0 = data.q.front(), P1 = data.q.back();
    std::vector<ON_3dPoint> cv(static_cast<size_t>(n), ON_3dPoint(0, 0, 0));
    cv.front() = P0;
    cv.back() = P1;
    if (inner > 0) {
        std::vector<double> A(size_t(inner * inner), 0.0);
        std::vector<ON_3dVector> b(size_t(inner), ON_3dVector(0, 0, 0));
        std::vector<double> N;
        for (size_t j = 0; j < data.q.size(); ++j) {
            const int first = Basis(U, p, n, data.s[j], N);
            ON_3dVector r = data.q[j] - ON_3dPoint(0, 0, 0);
            for (int a = 0; a <= p; ++a) {
                const int i = first + a;
                if (i == 0) r = r - N[size_t(a)] * (P0 - ON_3dPoint(0, 0, 0));
                if (i == n - 1) r = r - N[size_t(a)] * (P1 - ON_3dPoint(0, 0, 0));
            }
            for (int a = 0; a <= p; ++a) {
                const int i = first + a - 1;
                if (i < 0 || i >= inner) continue;
                b[size_t(i)] = b[size_t(i)] + N[size_t(a)] * r;
                for (int c = 0; c <= p; ++c) {
                    const int k = first + c - 1;
                    if (k >= 0 && k < inner) A[size_t(i * inner + k)] += N[size_t(a)] * N[size_t(c)];
                }
            }
        }
        // Second differences of the whole net, the fixed ends on the right-hand side.
        const double w = kNetPenalty * double(data.q.size()) / n;
        for (int j = 1; j + 1 < n; ++j) {
            const int idx[3] = {j - 1, j, j + 1};
            const double c[3] = {1.0, -2.0, 1.0};
            for (int a = 0; a < 3; ++a) {
                const int i = idx[a] - 1;
                if (i < 0 || i >= inner) continue;
                for (int e = 0; e < 3; ++e) {
                    const int k = idx[e] - 1;
                    const double v = w * c[a] * c[e];
                    if (k >= 0 && k < inner)
                        A[size_t(i * inner + k)] += v;
                    else
                        b[size_t(i)] = b[size_t(i)] - v * ((idx[e] == 0 ? P0 : P1) - ON_3dPoint(0, 0, 0));
                }
            }
        }
        // Basis functions overlap within p + 1 control points, the differences within three.
        if (!SolveSpd(A, inner, std::max(p, 2), b)) return nullptr;
        for (int i = 0; i < inner; ++i) cv[size_t(i) + 1] = ON_3dPoint(0, 0, 0) + b[size_t(i)];
    }
    auto c = std::make_unique<ON_NurbsCurve>(3, false, p + 1, n);
    for (size_t i = 0; i < host.size(); ++i) (void)c->SetKnot(int(i), host[i]);  // i within KnotCount
    for (int i = 0; i < n; ++i) (void)c->SetCV(i, cv[size_t(i)]);
    if (!c->IsValid()) return nullptr;
    return c;
}

}  // namespace

ON_PolylineCurve* MergeOversketchPolyline(const ON_PolylineCurve* existing, const ON_PolylineCurve* stroke,
                                          double tol) {
    if (!existing || !stroke || existing->PointCount() < 1 || stroke->PointCount() < 1) return nullptr;
    const int n = existing->PointCount(), m = stroke->PointCount();
    double dS = 0, dM = 0, dE = 0;
    int b = Nearest(*existing, stroke->m_pline[0], dS);
    (void)Nearest(*existing, stroke->m_pline[m / 2], dM);
    int f = Nearest(*existing, stroke->m_pline[m - 1], dE);
    const int near = (dS <= tol ? 1 : 0) + (dM <= tol ? 1 : 0) + (dE <= tol ? 1 : 0);
    if (near < 2) return nullptr;
    ON_PolylineCurve copy(*stroke);
    if (f < b) {
        (void)copy.Reverse();
        std::swap(b, f);
    }
    if (b < 0 || f < 0 || b >= n || f >= n) return nullptr;
    std::unique_ptr<ON_PolylineCurve> out;
    if (b == 0) {
        out = std::make_unique<ON_PolylineCurve>(copy);
        (void)out->Append(*Range(*existing, f, n - 1));
    } else if (f == n - 1) {
        out = Range(*existing, 0, b);
        (void)out->Append(copy);
    } else {
        out = Range(*existing, 0, b);
        (void)out->Append(copy);
        (void)out->Append(*Range(*existing, f, n - 1));
    }
    return out.release();
}

ON_PolylineCurve* OversketchPolyline(const ON_PolylineCurve* existing, const ON_PolylineCurve* stroke,
                                     const ON_3dVector& direction, double tol) {
    if (!existing || !stroke || !(direction.Length() >= kShortestDirection)) return nullptr;
    ON_3dPointArray moved;
    for (int i = 0; i < stroke->PointCount(); ++i) {
        const ON_3dPoint& q = stroke->m_pline[i];
        const ON_Line sight(q - direction * kReach, q + direction * kReach);
        ON_3dPoint foot = q;
        double best = -1.0;
        for (int k = 0; k < existing->PointCount(); ++k) {
            const ON_3dPoint& v = existing->m_pline[k];
            double t = 0.0;
            if (!sight.ClosestPointTo(v, &t) || t < -kParameterSlack || t > 1.0 + kParameterSlack) continue;
            const ON_3dPoint at = sight.PointAt(t);
            const double d = at.DistanceTo(v);
            if (best < 0 || d < best) {
                best = d;
                foot = at;
            }
        }
        moved.Append(foot);
    }
    const ON_PolylineCurve moved_stroke(moved);
    return MergeOversketchPolyline(existing, &moved_stroke, tol);
}

double CurvePolylineDeviation(const ON_NurbsCurve& curve, const ON_PolylineCurve& polyline, double* worst) {
    return Measure(curve, polyline, 0.0, nullptr, worst);
}

ON_NurbsCurve* RefitOversketchPolyline(const ON_PolylineCurve* merged, double tol, int m) {
    if (!merged || !(tol > 0.0) || m < 1 || m > kMaxFitDegree || merged->PointCount() < 2) return nullptr;
    const FitData data = Data(*merged);
    if (data.q.size() < 2) return nullptr;
    const double accepted = kAcceptedShare * tol;
    std::unique_ptr<ON_NurbsCurve> best;
    double bestDeviation = 0.0;
    auto consider = [&](std::unique_ptr<ON_NurbsCurve> fit, std::vector<double>* over) {
        if (!fit) return false;
        const double d = Measure(*fit, *merged, accepted, over, nullptr);
        if (!best || d < bestDeviation) {
            bestDeviation = d;
            best = std::move(fit);
        }
        return d <= accepted;
    };
    // One span, of the lowest degree that carries the stroke.
    for (int p = 1; p <= m; ++p)
        if (consider(FitOnKnots(data, p, {0.0, 1.0}), nullptr)) return best.release();
    // Spans of a moderate degree, halved where the fit strays.
    const int p = std::min(m, kSpanDegree);
    std::vector<double> u = {0.0, 0.5, 1.0};
    int stalled = 0;
    while (static_cast<int>(u.size()) - 1 <= kMaxSpans && stalled < kStalledRounds) {
        std::vector<double> over;
        const double before = bestDeviation;
        if (consider(FitOnKnots(data, p, u), &over)) break;
        stalled = bestDeviation < before ? 0 : stalled + 1;
        std::vector<double> next = u;
        for (size_t s = 0; s + 1 < u.size(); ++s) {
            const bool strays = std::any_of(over.begin(), over.end(), [&](double t) {
                return t >= u[s] && (t < u[s + 1] || (s + 2 == u.size() && t <= u[s + 1]));
            });
            if (strays && static_cast<int>(next.size()) - 1 < kMaxSpans) next.push_back(0.5 * (u[s] + u[s + 1]));
        }
        if (next.size() == u.size()) break;
        std::sort(next.begin(), next.end());
        u = std::move(next);
    }
    return best.release();
}
