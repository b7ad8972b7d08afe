// Curves on surfaces evaluated through the chain rule.
#include "document/conversions/on_curve_on_surface.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/conversions/surface_conversions.h"
#include "platform/opennurbs/on_curve_proxy.h"
#include "platform/opennurbs/on_knot.h"
#include "platform/opennurbs/on_nurbs_math.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_surface_proxy.h"

ON_OBJECT_IMPLEMENT(KAM_ON_CurveOnSurface, ON_CurveOnSurface, "64118dc9-fd82-45c6-a949-11d469b3085c")

namespace {

// Moves t onto an end knot of its span when it lies within the tolerance of one, the span's start
// first.
double SnapToKnot(int order, int cv_count, const double* knot, double t) {
    if (order < 2 || cv_count < order || !knot) return t;
    const int span = ON_NurbsSpanIndex(order, cv_count, knot, t, 0);
    const int degree = order - 1;
    for (const int k : {span + degree - 1, span + degree})
        if (std::fabs(knot[k] - t) < KAM_ON_CurveOnSurface::kKnotSnapTolerance) return knot[k];
    return t;
}

// What the kept knots were taken from, value by value: per direction the domain, the degree, the span
// count and the span vector. Calls f with each value until it answers false; false when a span vector
// cannot be read.
template <class F>
bool ForEachSignatureValue(const ON_Surface& surface, F&& f) {
    constexpr int kStackSpans = 64;
    for (int dir = 0; dir < 2; ++dir) {
        const ON_Interval domain = surface.Domain(dir);
        const int spans = surface.SpanCount(dir);
        if (!f(domain[0]) || !f(domain[1]) || !f(surface.Degree(dir)) || !f(spans)) return true;
        if (spans < 0) continue;
        double stack[kStackSpans + 1];
        std::vector<double> heap;
        double* sv = stack;
        if (spans > kStackSpans) {
            heap.resize(static_cast<size_t>(spans) + 1);
            sv = heap.data();
        }
        if (!surface.GetSpanVector(dir, sv)) return false;
        for (int i = 0; i <= spans; ++i)
            if (!f(sv[i])) return true;
    }
    return true;
}

}  // namespace

struct KAM_ON_CurveOnSurface::SurfaceKnots {
    // The key: the proxies from m_s to the surface shown, each with its class (so that the class
    // tests, which are slow, are made once) and, for a proxy, the surface it showed; then the shown
    // signature of the surface as m_s shows it.
    struct Link {
        const ON_Surface* surface = nullptr;
        const ON_ClassId* class_id = nullptr;
        const ON_SurfaceProxy* proxy = nullptr;
        const ON_Surface* next = nullptr;
    };
    std::vector<Link> chain;
    const ON_Surface* shown = nullptr;
    // A NURBS surface is read in place; it needs no signature.
    const ON_NurbsSurface* nurbs = nullptr;
    std::vector<double> signature;
    // The form; without one nothing is snapped.
    bool converted = false;
    int order[2] = {0, 0};
    int cv_count[2] = {0, 0};
    std::vector<double> knots[2];

    bool Fits(const ON_Surface* start) const {
        const ON_Surface* s = start;
        for (const Link& link : chain) {
            if (s != link.surface || s->ClassId() != link.class_id) return false;
            if (link.proxy && link.proxy->ProxySurface() != link.next) return false;
            s = link.next;
        }
        if (nurbs) return true;
        size_t i = 0;
        bool same = true;
        // Compared bit for bit, so that an unset or NaN end matches itself.
        const bool read = ForEachSignatureValue(*start, [&](double x) {
            same =
                i < signature.size() && std::bit_cast<std::uint64_t>(signature[i]) == std::bit_cast<std::uint64_t>(x);
            ++i;
            return same;
        });
        return read && same && i == signature.size();
    }
};

std::shared_ptr<const KAM_ON_CurveOnSurface::SurfaceKnots> KAM_ON_CurveOnSurface::SurfaceKnotCache::Get() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_knots;
}

void KAM_ON_CurveOnSurface::SurfaceKnotCache::Set(std::shared_ptr<const SurfaceKnots> knots) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_knots = std::move(knots);
}

void KAM_ON_CurveOnSurface::InvalidateSurfaceKnots() const { m_surface_knots.Reset(); }

const KAM_ON_CurveOnSurface::SurfaceKnots* KAM_ON_CurveOnSurface::KnotsForSnap(
    std::shared_ptr<const SurfaceKnots>& held) const {
    held = m_surface_knots.Get();
    if (held && held->Fits(m_s)) return held.get();
    auto made = std::make_shared<SurfaceKnots>();
    made->shown = ShownONSurface(m_s);
    // The links ShownONSurface followed, up to the surface it answered.
    for (const ON_Surface* s = m_s; s;) {
        SurfaceKnots::Link link{s, s->ClassId(), ON_SurfaceProxy::Cast(s), nullptr};
        if (link.proxy) link.next = link.proxy->ProxySurface();
        made->chain.push_back(link);
        s = s == made->shown ? nullptr : link.next;
    }
    bool keep = !made->chain.empty() && made->chain.back().surface == made->shown;
    made->nurbs = ON_NurbsSurface::Cast(made->shown);
    if (!made->nurbs && made->shown) {
        keep = keep && ForEachSignatureValue(*m_s, [&](double x) {
                   made->signature.push_back(x);
                   return true;
               });
        // The conversion gives the same knots a NURBS surface would hold.
        const std::unique_ptr<ON_NurbsSurface> converted(m_s->NurbsSurface());
        if (converted) {
            made->converted = true;
            for (int dir = 0; dir < 2; ++dir) {
                made->order[dir] = converted->Order(dir);
                made->cv_count[dir] = converted->CVCount(dir);
                const double* k = converted->Knots(dir);
                if (k) made->knots[dir].assign(k, k + std::max(converted->KnotCount(dir), 0));
            }
        }
    }
    held = std::move(made);
    // Kept only when its key could be read in full.
    if (keep) m_surface_knots.Set(held);
    return held.get();
}

namespace {

// The host's quadrant of the surface evaluation from the signs of the parameter curve's first
// derivative (zero counts as positive): the quadrant the curve moves into, or at the curve's end the
// one it comes from.
int SurfaceQuadrant(double du, double dv, bool at_end) {
    const bool u_up = du >= 0, v_up = dv >= 0;
    const int ahead = u_up ? (v_up ? 1 : 4) : (v_up ? 2 : 3);
    constexpr int kOpposite[5] = {0, 3, 4, 1, 2};
    return at_end ? kOpposite[ahead] : ahead;
}

}  // namespace

KAM_ON_CurveOnSurface::KAM_ON_CurveOnSurface(const ON_Curve* curve_2d, const ON_Curve* curve_3d,
                                             const ON_Surface* surface) {
    if (curve_2d) m_c2 = new ON_CurveProxy(curve_2d);
    if (curve_3d) m_c3 = new ON_CurveProxy(curve_3d);
    if (surface) m_s = new ON_SurfaceProxy(surface);
}

KAM_ON_CurveOnSurface* KAM_ON_CurveOnSurface::Owning(ON_Curve* curve_2d, ON_Curve* curve_3d,
                                                     const ON_Surface* surface) {
    auto* c = new KAM_ON_CurveOnSurface(nullptr, nullptr, surface);
    c->m_c2 = curve_2d;
    c->m_c3 = curve_3d;
    return c;
}

bool KAM_ON_CurveOnSurface::Copy(const ON_Object* source, ON_Object* destination) {
    const KAM_ON_CurveOnSurface* from = Cast(source);
    KAM_ON_CurveOnSurface* to = Cast(destination);
    if (!from || !to) return false;
    *to = *from;
    return true;
}

bool KAM_ON_CurveOnSurface::Evaluate(double t, int der_count, int v_stride, double* v, int side, int* hint) const {
    const int dim = Dimension();
    if (dim < 1 || dim > 3 || !m_c2 || !m_s || !v || der_count < 0 || v_stride < dim) return false;
    const int n = std::min(der_count, kMaxDerivative);

    // Low 12 bits the parameter curve's hint, the high bytes the surface's (the top one signed).
    int curve_hint = 0, surface_hint[2] = {0, 0};
    if (hint) {
        curve_hint = *hint & 0xfff;
        surface_hint[0] = (*hint >> 16) & 0xff;
        surface_hint[1] = *hint >> 24;
    }

    double c[3 * (kMaxDerivative + 1)] = {};
    if (!m_c2->Evaluate(t, n, 3, c, side, hint ? &curve_hint : nullptr)) return false;
    double u = c[0], w = c[1];
    // (u, v) snapped to the knots of the surface's NURBS form.
    std::shared_ptr<const SurfaceKnots> held;
    const SurfaceKnots* knots = KnotsForSnap(held);
    if (const ON_NurbsSurface* nurbs = knots->nurbs) {
        u = SnapToKnot(nurbs->Order(0), nurbs->CVCount(0), nurbs->Knots(0), u);
        w = SnapToKnot(nurbs->Order(1), nurbs->CVCount(1), nurbs->Knots(1), w);
    } else if (knots->converted) {
        u = SnapToKnot(knots->order[0], knots->cv_count[0], knots->knots[0].data(), u);
        w = SnapToKnot(knots->order[1], knots->cv_count[1], knots->knots[1].data(), w);
    }

    int quadrant = 0;
    if (n > 0) {
        const bool at_end = std::fabs(t - m_c2->Domain()[1]) <= kEndTolerance;
        quadrant = SurfaceQuadrant(c[3], c[4], at_end);
    }
    constexpr int kPartials = (kMaxDerivative + 1) * (kMaxDerivative + 2) / 2;
    double s[3 * kPartials] = {};
    if (!m_s->Evaluate(u, w, n, 3, s, quadrant, hint ? surface_hint : nullptr)) return false;
    if (hint) {
        const unsigned surface_bits =
            (static_cast<unsigned>(surface_hint[0]) & 0xffu) | (static_cast<unsigned>(surface_hint[1]) << 8);
        *hint = static_cast<int>((surface_bits << 16) | (static_cast<unsigned>(curve_hint) & 0xffffu));
    }

    // u^(k) and v^(k) of the parameter curve, and the surface partials, per coordinate.
    const double u1 = c[3], v1 = c[4], u2 = c[6], v2 = c[7], u3 = c[9], v3 = c[10], u4 = c[12], v4 = c[13];
    for (int x = 0; x < dim; ++x) {
        auto S = [&](int i, int j) { return s[3 * on_nurbs::PartialIndex(i, j) + x]; };
        v[x] = S(0, 0);
        if (n >= 1) v[v_stride + x] = u1 * S(1, 0) + v1 * S(0, 1);
        if (n >= 2)
            v[2 * v_stride + x] =
                u2 * S(1, 0) + v2 * S(0, 1) + u1 * u1 * S(2, 0) + 2 * u1 * v1 * S(1, 1) + v1 * v1 * S(0, 2);
        if (n >= 3)
            v[3 * v_stride + x] = u3 * S(1, 0) + v3 * S(0, 1) + 3 * u1 * u2 * S(2, 0) +
                                  3 * (u2 * v1 + u1 * v2) * S(1, 1) + 3 * v1 * v2 * S(0, 2) + u1 * u1 * u1 * S(3, 0) +
                                  3 * u1 * u1 * v1 * S(2, 1) + 3 * u1 * v1 * v1 * S(1, 2) + v1 * v1 * v1 * S(0, 3);
        if (n >= 4)
            v[4 * v_stride + x] =
                u4 * S(1, 0) + v4 * S(0, 1) + (3 * u2 * u2 + 4 * u1 * u3) * S(2, 0) +
                (4 * u3 * v1 + 6 * u2 * v2 + 4 * u1 * v3) * S(1, 1) + (3 * v2 * v2 + 4 * v1 * v3) * S(0, 2) +
                6 * u1 * u1 * u2 * S(3, 0) + (6 * u1 * u1 * v2 + 12 * u1 * u2 * v1) * S(2, 1) +
                (6 * u2 * v1 * v1 + 12 * u1 * v1 * v2) * S(1, 2) + 6 * v1 * v1 * v2 * S(0, 3) +
                u1 * u1 * u1 * u1 * S(4, 0) + 4 * u1 * u1 * u1 * v1 * S(3, 1) + 6 * u1 * u1 * v1 * v1 * S(2, 2) +
                4 * u1 * v1 * v1 * v1 * S(1, 3) + v1 * v1 * v1 * v1 * S(0, 4);
    }
    if (der_count <= kMaxDerivative) return true;
    for (int k = kMaxDerivative + 1; k <= der_count; ++k)
        for (int x = 0; x < dim; ++x) v[k * v_stride + x] = 0.0;
    return false;
}

bool KAM_ON_CurveOnSurface::GetClosestPoint(const ON_3dPoint& point, double* t, double maximum_distance,
                                            const ON_Interval* sub_domain) const {
    if (!t || !m_c3 || !m_c2 || !m_s) return false;
    double t3 = 0.0;
    if (!m_c3->GetClosestPoint(point, &t3, maximum_distance)) return false;
    const ON_3dPoint foot = m_c3->PointAt(t3);
    double u = 0.0, w = 0.0;
    if (!m_s->GetClosestPoint(foot, &u, &w, maximum_distance)) return false;
    double found = 0.0;
    if (!m_c2->GetClosestPoint(ON_3dPoint(u, w, 0.0), &found, 0.0, sub_domain)) return false;

    const bool closed[2] = {m_s->IsClosed(0), m_s->IsClosed(1)};
    if (closed[0] || closed[1]) {
        // A foot on one side of a seam may belong to the other side: the curve may run there.
        auto squared_distance = [&](double tc, double a, double b, double& d2) {
            double p[3] = {0.0, 0.0, 0.0};
            if (!m_c2->Evaluate(tc, 0, 3, p)) return false;
            d2 = (p[0] - a) * (p[0] - a) + (p[1] - b) * (p[1] - b);
            return true;
        };
        double d2 = 0.0;
        if (!squared_distance(found, u, w, d2)) return false;
        if (d2 > kSeamRetrySquared) {
            for (int dir = 0; dir < 2; ++dir) {
                if (!closed[dir]) continue;
                const ON_Interval domain = m_s->Domain(dir);
                const double c = dir == 0 ? u : w;
                double other = 0.0;
                if (std::fabs(c - domain[0]) <= kSeamTolerance) {
                    other = domain[1];
                } else if (std::fabs(c - domain[1]) <= kSeamTolerance) {
                    other = domain[0];
                } else {
                    continue;
                }
                const double a = dir == 0 ? other : u, b = dir == 0 ? w : other;
                double retried = 0.0, e2 = 0.0;
                if (!m_c2->GetClosestPoint(ON_3dPoint(a, b, 0.0), &retried)) continue;
                if (!squared_distance(retried, a, b, e2)) return false;
                if (e2 < d2) {
                    found = retried;
                    d2 = e2;
                }
            }
        }
    }
    *t = found;
    return true;
}

bool KAM_ON_CurveOnSurface::GetLength(double* length, double fractional_tolerance,
                                      const ON_Interval* sub_domain) const {
    return m_c3 && m_c3->GetLength(length, fractional_tolerance, sub_domain);
}
