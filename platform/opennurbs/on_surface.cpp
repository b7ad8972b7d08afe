// What every surface gets from its evaluation: point and normal helpers, closure, iso-curves through
// the NURBS form, and the closest point.
#include "platform/opennurbs/on_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_nurbs_surface.h"

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Surface, ON_Geometry, "80925164-60bf-4e81-927e-6be33ccf9850")

namespace {
bool Partials(const ON_Surface& f, double s, double t, int der_count, ON_3dVector* d, int quadrant, int* hint) {
    const int dim = f.Dimension();
    if (dim < 1 || dim > on_nurbs::kMaxDimension || der_count > 2) return false;
    double v[6 * on_nurbs::kMaxDimension];
    if (!f.Evaluate(s, t, der_count, dim, v, quadrant, hint)) return false;
    const int n = (der_count + 1) * (der_count + 2) / 2;
    for (int k = 0; k < n; ++k) {
        d[k] = ON_3dVector(v[k * dim], dim > 1 ? v[k * dim + 1] : 0.0, dim > 2 ? v[k * dim + 2] : 0.0);
        if (!d[k].IsValid()) return false;
    }
    return true;
}

void Samples(const ON_Surface& f, int dir, std::vector<double>& out) {
    out.clear();
    const ON_Interval d = f.Domain(dir);
    const int spans = std::max(f.SpanCount(dir), 1);
    std::vector<double> sv(static_cast<size_t>(spans) + 1);
    if (!f.GetSpanVector(dir, sv.data())) sv = {d[0], d[1]};
    const int per = std::max(2, 2 * (f.Degree(dir) + 1));
    out.push_back(sv[0]);
    for (size_t i = 0; i + 1 < sv.size(); ++i)
        for (int k = 1; k <= per; ++k) out.push_back(sv[i] + (sv[i + 1] - sv[i]) * k / per);
}
// For a NURBS surface with finite control points and positive weights, whose samples (as Samples
// lays them, `per` to a span) are the span ends and the points between: marks the samples between
// the ends of the spans whose control points' box lies farther from p than the nearest span-end
// sample. Leaves skip empty for any other surface or layout.
void SpansBeyondReach(const ON_Surface& f, const ON_3dPoint& p, const std::vector<double>& us,
                      const std::vector<double>& vs, std::vector<char>& skip) {
    skip.clear();
    const ON_NurbsSurface* n = ON_NurbsSurface::Cast(&f);
    if (!n || n->Dimension() != 3) return;
    int per[2];
    std::vector<double> sv[2];
    std::vector<int> first_cv[2];  // per span, the index of its first control point
    for (int dir = 0; dir < 2; ++dir) {
        const int spans = n->SpanCount(dir), order = n->Order(dir);
        per[dir] = std::max(2, 2 * order);
        const std::vector<double>& samples = dir ? vs : us;
        if (spans < 1 || samples.size() != static_cast<size_t>(spans * per[dir] + 1)) return;
        sv[dir].resize(static_cast<size_t>(spans) + 1);
        if (!n->GetSpanVector(dir, sv[dir].data())) return;
        // The span [sv[k], sv[k + 1]] between knots m and m + 1 uses control points m - order + 2 ...
        int m = order - 2;
        for (int k = 0; k < spans; ++k) {
            while (m + 1 < n->KnotCount(dir) && !(n->Knot(dir, m) <= sv[dir][k] && n->Knot(dir, m + 1) > sv[dir][k]))
                ++m;
            if (m + 1 >= n->KnotCount(dir) || n->Knot(dir, m + 1) != sv[dir][k + 1]) return;
            first_cv[dir].push_back(m - order + 2);
        }
    }
    const int c0 = n->CVCount(0), c1 = n->CVCount(1);
    std::vector<ON_3dPoint> cv(static_cast<size_t>(c0) * static_cast<size_t>(c1));
    for (int i = 0; i < c0; ++i)
        for (int j = 0; j < c1; ++j) {
            if (n->IsRational()) {
                ON_4dPoint h;
                if (!n->GetCV(i, j, h) || !(h.w > 0.0)) return;
            }
            ON_3dPoint& q = cv[static_cast<size_t>(i) * static_cast<size_t>(c1) + static_cast<size_t>(j)];
            if (!n->GetCV(i, j, q) || !q.IsValid()) return;
        }
    // The reach: the nearest sample on the span ends' grid lines crossings.
    double reach = INFINITY;
    for (size_t a = 0; a < sv[0].size(); ++a)
        for (size_t b = 0; b < sv[1].size(); ++b) {
            const ON_3dPoint q = f.PointAt(sv[0][a], sv[1][b]);
            if (!q.IsValid()) return;
            reach = std::min(reach, q.DistanceTo(p));
        }
    if (!std::isfinite(reach)) return;
    const size_t nv = vs.size(), su = sv[0].size() - 1, sw = sv[1].size() - 1;
    std::vector<char> far(su * sw, 0);
    const int o0 = n->Order(0), o1 = n->Order(1);
    for (size_t a = 0; a < su; ++a)
        for (size_t b = 0; b < sw; ++b) {
            double gap2 = 0.0;
            for (int k = 0; k < 3; ++k) {
                double lo = INFINITY, hi = -INFINITY;
                for (int i = first_cv[0][a]; i < first_cv[0][a] + o0; ++i)
                    for (int j = first_cv[1][b]; j < first_cv[1][b] + o1; ++j) {
                        const double x =
                            cv[static_cast<size_t>(i) * static_cast<size_t>(c1) + static_cast<size_t>(j)][k];
                        lo = std::min(lo, x);
                        hi = std::max(hi, x);
                    }
                const double out = p[k] < lo ? lo - p[k] : p[k] > hi ? p[k] - hi : 0.0;
                gap2 += out * out;
            }
            // A margin for the rounding of evaluations that may put a point a hair outside its hull.
            far[a * sw + b] = std::sqrt(gap2) > reach * (1.0 + 1e-9) + 1e-9;
        }
    // A sample is skipped when every span it belongs to (two or four on span ends) is far.
    skip.assign(us.size() * nv, 0);
    auto spans_of = [](size_t index, int count_per, size_t spans, size_t& lo, size_t& hi) {
        const size_t k = index / static_cast<size_t>(count_per);
        const bool end = index % static_cast<size_t>(count_per) == 0;
        lo = end && k > 0 ? k - 1 : std::min(k, spans - 1);
        hi = std::min(k, spans - 1);
    };
    for (size_t i = 0; i < us.size(); ++i) {
        size_t a0, a1;
        spans_of(i, per[0], su, a0, a1);
        for (size_t j = 0; j < nv; ++j) {
            size_t b0, b1;
            spans_of(j, per[1], sw, b0, b1);
            bool all_far = true;
            for (size_t a = a0; a <= a1 && all_far; ++a)
                for (size_t b = b0; b <= b1 && all_far; ++b) all_far = far[a * sw + b] != 0;
            skip[i * nv + j] = all_far;
        }
    }
}
}  // namespace

ON_Surface* ON_Surface::DuplicateSurface() const { return static_cast<ON_Surface*>(DuplicateObject()); }

bool ON_Surface::EvPoint(double s, double t, ON_3dPoint& point, int quadrant, int* hint) const {
    ON_3dVector d[1];
    if (!Partials(*this, s, t, 0, d, quadrant, hint)) return false;
    point = ON_3dPoint(d[0]);
    return true;
}
bool ON_Surface::Ev1Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, int quadrant,
                        int* hint) const {
    ON_3dVector d[3];
    if (!Partials(*this, s, t, 1, d, quadrant, hint)) return false;
    point = ON_3dPoint(d[0]);
    ds = d[1];
    dt = d[2];
    return true;
}
bool ON_Surface::Ev2Der(double s, double t, ON_3dPoint& point, ON_3dVector& ds, ON_3dVector& dt, ON_3dVector& dss,
                        ON_3dVector& dst, ON_3dVector& dtt, int quadrant, int* hint) const {
    ON_3dVector d[6];
    if (!Partials(*this, s, t, 2, d, quadrant, hint)) return false;
    point = ON_3dPoint(d[0]);
    ds = d[1];
    dt = d[2];
    dss = d[3];
    dst = d[4];
    dtt = d[5];
    return true;
}
bool ON_Surface::EvNormal(double s, double t, ON_3dPoint& point, ON_3dVector& normal, int quadrant, int* hint) const {
    ON_3dVector ds, dt;
    if (!Ev1Der(s, t, point, ds, dt, quadrant, hint)) return false;
    ON_3dVector n = ON_CrossProduct(ds, dt);
    if (!n.Unitize()) return false;
    normal = n;
    return true;
}
bool ON_Surface::EvNormal(double s, double t, ON_3dVector& normal, int quadrant, int* hint) const {
    ON_3dPoint p;
    return EvNormal(s, t, p, normal, quadrant, hint);
}
ON_3dPoint ON_Surface::PointAt(double s, double t) const {
    ON_3dPoint p;
    return EvPoint(s, t, p) ? p : ON_3dPoint::UnsetPoint;
}
ON_3dVector ON_Surface::NormalAt(double s, double t) const {
    ON_3dVector n;
    return EvNormal(s, t, n) ? n : ON_3dVector::ZeroVector;
}

bool ON_Surface::IsClosed(int dir) const {
    if (dir != 0 && dir != 1) return false;
    const ON_Interval a = Domain(dir), b = Domain(1 - dir);
    if (!a.IsIncreasing() || !b.IsIncreasing()) return false;
    bool moved = false;
    for (int i = 0; i <= 16; ++i) {
        const double c = b.ParameterAt(i / 16.0);
        const ON_3dPoint p = dir == 0 ? PointAt(a[0], c) : PointAt(c, a[0]);
        const ON_3dPoint q = dir == 0 ? PointAt(a[1], c) : PointAt(c, a[1]);
        if (!p.IsValid() || !(p.DistanceTo(q) <= ON_ZERO_TOLERANCE)) return false;
        const ON_3dPoint m = dir == 0 ? PointAt(a.Mid(), c) : PointAt(c, a.Mid());
        if (m.DistanceTo(p) > ON_ZERO_TOLERANCE) moved = true;
    }
    return moved;
}

bool ON_Surface::Extend(int, const ON_Interval&) { return false; }

ON_Curve* ON_Surface::IsoCurve(int dir, double c) const {
    ON_NurbsSurface n;
    if (GetNurbForm(n) <= 0) return nullptr;
    double ns = c, nt = c;
    if (!GetNurbFormParameterFromSurfaceParameter(dir == 0 ? Domain(0)[0] : c, dir == 0 ? c : Domain(1)[0], &ns, &nt))
        return nullptr;
    return n.IsoCurve(dir, dir == 0 ? nt : ns);
}

ON_NurbsSurface* ON_Surface::NurbsSurface(ON_NurbsSurface* nurbs, double tolerance) const {
    ON_NurbsSurface* out = nurbs ? nurbs : new ON_NurbsSurface();
    if (GetNurbForm(*out, tolerance) > 0) return out;
    if (!nurbs) delete out;
    return nullptr;
}

bool ON_Surface::GetNurbFormParameterFromSurfaceParameter(double s, double t, double* nurbs_s, double* nurbs_t) const {
    if (nurbs_s) *nurbs_s = s;
    if (nurbs_t) *nurbs_t = t;
    return true;
}

bool ON_Surface::GetClosestPoint(const ON_3dPoint& point, double* s, double* t, double maximum_distance) const {
    if (!point.IsValid() || !s || !t) return false;
    const ON_Interval ds = Domain(0), dt = Domain(1);
    if (!ds.IsIncreasing() || !dt.IsIncreasing()) return false;
    std::vector<double> us, vs;
    Samples(*this, 0, us);
    Samples(*this, 1, vs);
    struct Seed {
        double d;
        double u, v;
        ON_3dPoint p;
        int i, j;
    };
    std::vector<Seed> seeds;
    seeds.reserve(us.size() * vs.size());
    // A NURBS surface skips the samples inside spans whose control hulls lie farther than a sample
    // already evaluated on the span ends: nothing there is nearer, so they seed nothing. They are
    // taken as infinitely far, which leaves every nearer sample's local-minimum test as it was.
    std::vector<char> skip;
    SpansBeyondReach(*this, point, us, vs, skip);
    for (size_t i = 0; i < us.size(); ++i)
        for (size_t j = 0; j < vs.size(); ++j) {
            if (!skip.empty() && skip[i * vs.size() + j]) {
                seeds.push_back(
                    {INFINITY, us[i], vs[j], ON_3dPoint::UnsetPoint, static_cast<int>(i), static_cast<int>(j)});
                continue;
            }
            const ON_3dPoint p = PointAt(us[i], vs[j]);
            if (!p.IsValid()) return false;
            seeds.push_back({p.DistanceTo(point), us[i], vs[j], p, static_cast<int>(i), static_cast<int>(j)});
        }
    // Seeds: the local minima of the sampled distances, nearest first.
    const int nu_ = static_cast<int>(us.size()), nv_ = static_cast<int>(vs.size());
    std::vector<Seed> minima;
    for (int i = 0; i < nu_; ++i)
        for (int j = 0; j < nv_; ++j) {
            const double d = seeds[static_cast<size_t>(i * nv_ + j)].d;
            if (!std::isfinite(d)) continue;  // skipped
            bool local = true;
            for (int di = -1; di <= 1 && local; ++di)
                for (int dj = -1; dj <= 1 && local; ++dj) {
                    const int a2 = i + di, b2 = j + dj;
                    if ((di || dj) && a2 >= 0 && a2 < nu_ && b2 >= 0 && b2 < nv_ &&
                        seeds[static_cast<size_t>(a2 * nv_ + b2)].d < d)
                        local = false;
                }
            if (local) minima.push_back(seeds[static_cast<size_t>(i * nv_ + j)]);
        }
    std::sort(minima.begin(), minima.end(), [](const Seed& a1, const Seed& b1) { return a1.d < b1.d; });
    // Samples at one place (a collapsed side) are one seed, and the nearest sample beside that place
    // joins as another: Newton cannot leave the collapsed side, where one partial vanishes.
    std::vector<Seed> kept;
    std::vector<ON_3dPoint> places;
    for (const Seed& m : minima) {
        const ON_3dPoint& p = m.p;
        bool seen = false;
        for (const ON_3dPoint& q : places) seen = seen || q.DistanceTo(p) <= ON_ZERO_TOLERANCE;
        if (seen) continue;
        places.push_back(p);
        kept.push_back(m);
        // Only a sample whose grid neighbour shares its place lies on a collapsed side.
        bool collapsed = false;
        const int steps[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        for (const auto& st : steps) {
            const int a2 = m.i + st[0], b2 = m.j + st[1];
            collapsed = collapsed || (a2 >= 0 && a2 < nu_ && b2 >= 0 && b2 < nv_ &&
                                      seeds[static_cast<size_t>(a2 * nv_ + b2)].p.DistanceTo(p) <= ON_ZERO_TOLERANCE);
        }
        if (!collapsed) {
            if (kept.size() >= 16) break;
            continue;
        }
        int at_place = 0;
        const Seed* beside = nullptr;
        for (int i = 0; i < nu_; ++i)
            for (int j = 0; j < nv_; ++j) {
                if (seeds[static_cast<size_t>(i * nv_ + j)].p.DistanceTo(p) > ON_ZERO_TOLERANCE) continue;
                ++at_place;
                for (int di = -1; di <= 1; ++di)
                    for (int dj = -1; dj <= 1; ++dj) {
                        const int a2 = i + di, b2 = j + dj;
                        if (a2 < 0 || a2 >= nu_ || b2 < 0 || b2 >= nv_) continue;
                        const Seed& n = seeds[static_cast<size_t>(a2 * nv_ + b2)];
                        if (std::isfinite(n.d) && n.p.DistanceTo(p) > ON_ZERO_TOLERANCE && (!beside || n.d < beside->d))
                            beside = &n;
                    }
            }
        if (at_place > 1 && beside) kept.push_back(*beside);
        if (kept.size() >= 16) break;
    }
    seeds = kept;
    const size_t keep = std::min<size_t>(16, seeds.size());
    double best_d = seeds[0].d, best_u = seeds[0].u, best_v = seeds[0].v;
    // Whether a direction closes, asked only when a step reaches that direction's end: it costs
    // dozens of evaluations, and most searches never reach an end.
    int closed_state[2] = {-1, -1};
    auto closed = [&](int dir) {
        if (closed_state[dir] < 0) closed_state[dir] = IsClosed(dir) ? 1 : 0;
        return closed_state[dir] == 1;
    };
    // Newton on the gradient of the squared distance, kept inside the domain.
    for (size_t k = 0; k < keep; ++k) {
        double u = seeds[k].u, v = seeds[k].v;
        for (int iter = 0; iter < 30; ++iter) {
            ON_3dPoint p;
            ON_3dVector su, sv, suu, suv, svv;
            if (!Ev2Der(u, v, p, su, sv, suu, suv, svv)) break;
            const ON_3dVector r = p - point;
            const double g0 = r * su, g1 = r * sv;
            const double a = su * su + r * suu, b = su * sv + r * suv, c = sv * sv + r * svv;
            const double det = a * c - b * b;
            double du = 0.0, dv = 0.0;
            if (det > 0.0 && a > 0.0) {
                du = -(c * g0 - b * g1) / det;
                dv = -(a * g1 - b * g0) / det;
            } else {
                // Not convex here: a gradient step scaled by the first fundamental form.
                // On a collapsed side one of them vanishes: the step runs along the other.
                const double e = su * su, g = sv * sv;
                if (!(e > 0.0) && !(g > 0.0)) break;
                du = e > 0.0 ? -g0 / e : 0.0;
                dv = g > 0.0 ? -g1 / g : 0.0;
            }
            // At the seam of a closed direction the step goes on from the other side, the same place.
            if (((u <= ds[0] && du < 0.0) || (u >= ds[1] && du > 0.0)) && closed(0)) u = du < 0.0 ? ds[1] : ds[0];
            if (((v <= dt[0] && dv < 0.0) || (v >= dt[1] && dv > 0.0)) && closed(1)) v = dv < 0.0 ? dt[1] : dt[0];
            // On a side with the step pointing out, the step runs along that side instead.
            const bool stuck_u = (u <= ds[0] && du < 0.0) || (u >= ds[1] && du > 0.0);
            // (Newton along the side where it is convex, else a gradient step.)
            if (stuck_u) {
                du = 0.0;
                dv = c > 0.0 ? -g1 / c : -g1 / std::max(sv * sv, 1e-300);
            }
            const bool stuck_v = (v <= dt[0] && dv < 0.0) || (v >= dt[1] && dv > 0.0);
            if (stuck_v) {
                dv = 0.0;
                du = stuck_u ? 0.0 : (a > 0.0 ? -g0 / a : -g0 / std::max(su * su, 1e-300));
            }
            const double here = p.DistanceTo(point);
            double nu = u, nv = v;
            bool better = false;
            // Halved until it brings the point nearer.
            for (int half = 0; half < 12 && !better; ++half, du *= 0.5, dv *= 0.5) {
                nu = std::clamp(u + du, ds[0], ds[1]);
                nv = std::clamp(v + dv, dt[0], dt[1]);
                better = PointAt(nu, nv).DistanceTo(point) <= here;
            }
            if (!better) break;
            const bool done = std::fabs(nu - u) <= 1e-15 * std::max(1.0, std::fabs(u)) &&
                              std::fabs(nv - v) <= 1e-15 * std::max(1.0, std::fabs(v));
            u = nu;
            v = nv;
            if (done) break;
        }
        const double d = PointAt(u, v).DistanceTo(point);
        if (d < best_d) {
            best_d = d;
            best_u = u;
            best_v = v;
        }
    }
    if (maximum_distance > 0.0 && best_d > maximum_distance) return false;
    *s = best_u;
    *t = best_v;
    return true;
}
