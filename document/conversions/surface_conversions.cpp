// Surface conversions between kernel and host surfaces (declarations and rules in surface_conversions.h).
#include "document/conversions/surface_conversions.h"

#include <cstdint>
#include <memory>

#include "document/conversions/curve_conversions.h"
#include "kernel/base/bounding_box.h"
#include "kernel/base/line.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/strips/revolution_surface.h"
#include "kernel/strips/sum_surface.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/opennurbs/on_rev_surface.h"
#include "platform/opennurbs/on_sum_surface.h"
#include "platform/opennurbs/on_surface_proxy.h"

bool ConvertONNurbsSurfaceToNurbsSurface(const ON_NurbsSurface& s, KAM_NurbsSurface& out) {
    int degree[2], count[2];
    for (int dir = 0; dir < 2; ++dir) {
        degree[dir] = s.Degree(dir);
        count[dir] = s.CVCount(dir);
        if (degree[dir] < 1 || degree[dir] > KAM_KnotVector::kMaxDegree || degree[dir] >= count[dir] ||
            s.KnotCount(dir) != degree[dir] + count[dir] - 1)
            return false;
    }
    const bool rational = s.IsRational();
    KAM_NurbsSurface scratch(degree[0], degree[1], count[0], count[1], rational);
    for (int dir = 0; dir < 2; ++dir) {
        KAM_KnotVector& knots = scratch.Knots(dir);
        for (int i = 0; i < s.KnotCount(dir); ++i)
            if (!knots.SetKnot(i, s.Knot(dir, i))) return false;  // a decreasing sequence stops here
    }
    for (int i = 0; i < count[0]; ++i)
        for (int j = 0; j < count[1]; ++j) {
            ON_3dPoint p;
            if (!s.GetCV(i, j, p) || !scratch.SetCV(i, j, KAM_Point3d(p.x, p.y, p.z))) return false;
            if (rational && !scratch.SetWeight(i, j, s.Weight(i, j))) return false;
        }
    out = scratch;
    return true;
}

bool ConvertNurbsSurfaceToONNurbsSurface(const KAM_NurbsSurface& k, ON_NurbsSurface& out) {
    int degree[2], count[2];
    for (int dir = 0; dir < 2; ++dir) {
        degree[dir] = k.Degree(dir);
        count[dir] = k.Count(dir);
        if (!(0 < degree[dir] && degree[dir] < count[dir]) || degree[dir] + count[dir] != k.Knots(dir).KnotCount() + 1)
            return false;
    }
    const bool rational = k.IsRational();
    const int stride = k.Stride();
    if (!k.Net() || stride != (rational ? 4 : 3) || int64_t(k.Capacity()) < int64_t(count[0]) * count[1] * stride)
        return false;
    ON_NurbsSurface scratch(3, rational, degree[0] + 1, degree[1] + 1, count[0], count[1]);
    for (int dir = 0; dir < 2; ++dir)
        for (int i = 0; i < k.Knots(dir).KnotCount(); ++i) {
            const double t = k.Knots(dir).Knot(i);
            if (KAM_IsUnset(t) || !scratch.SetKnot(dir, i, t)) return false;
        }
    for (int i = 0; i < count[0]; ++i)
        for (int j = 0; j < count[1]; ++j) {
            const double* c = k.Net() + (int64_t(i) * count[1] + j) * stride;
            if (rational) {
                const double w = c[3];
                if (w == 0.0 || KAM_IsUnset(w)) return false;
                const double x = c[0] / w, y = c[1] / w, z = c[2] / w;
                if (!scratch.SetCV(i, j, ON_4dPoint(w * x, w * y, w * z, w))) return false;
            } else if (!scratch.SetCV(i, j, ON_3dPoint(c[0], c[1], c[2]))) {
                return false;
            }
        }
    out = scratch;
    return true;
}

bool ConvertONRevSurfaceToRevolutionSurface(const ON_RevSurface& r, KAM_RevolutionSurface& out) {
    if (!r.IsValid()) return false;
    KAM_Curve3d_ptr profile;
    if (!ConvertONCurveToCurve3d(r.m_curve, profile)) return false;
    const ON_3dPoint& a = r.m_axis.from;
    const ON_3dPoint& b = r.m_axis.to;
    KAM_Point3d direction(b.x - a.x, b.y - a.y, b.z - a.z);
    direction.Normalize();
    KAM_RevolutionSurface scratch(profile, KAM_Line(KAM_Point3d(a.x, a.y, a.z), direction), r.m_angle[0], r.m_angle[1]);
    if (r.m_bTransposed != scratch.m_transposed && !scratch.Transpose()) return false;
    if (!scratch.SetDomain(r.m_bTransposed ? 1 : 0, KAM_Interval(r.m_t[0], r.m_t[1]))) return false;
    out = scratch;
    return true;
}

bool ConvertRevolutionSurfaceToONRevSurface(const KAM_RevolutionSurface& k, ON_RevSurface& out) {
    if (!k.IsValid()) return false;
    // The host turns right-handed through increasing angles over an increasing parameter interval.
    // The kernel's angle is affine in its angle parameter either way round: over the domain's
    // increasing ends it runs from theta0 to theta1. When it falls, turning the other way about the
    // reversed axis through -theta gives the same points at the same parameters.
    const KAM_Interval domain = k.Domain(k.AngleDirection());
    const bool domain_increasing = domain.t0 < domain.t1;
    const double theta0 = domain_increasing ? k.m_angles.t0 : k.m_angles.t1;
    const double theta1 = domain_increasing ? k.m_angles.t1 : k.m_angles.t0;
    const bool reversed = theta1 < theta0;
    const ON_Interval angles = reversed ? ON_Interval(-theta0, -theta1) : ON_Interval(theta0, theta1);
    const ON_Interval parameters =
        domain_increasing ? ON_Interval(domain.t0, domain.t1) : ON_Interval(domain.t1, domain.t0);
    // More than a turn covers the surface again, which the host's form cannot carry.
    if (!(angles.Length() <= 2.0 * ON_PI + ON_ZERO_TOLERANCE)) return false;
    ON_Curve* profile = nullptr;
    if (!ConvertCurve3dToONCurve(k.m_profile, profile)) return false;
    ON_RevSurface scratch;
    scratch.m_curve = profile;
    const KAM_Point3d& p = k.m_axis.origin;
    const KAM_Point3d d = reversed ? -k.m_axis.direction : k.m_axis.direction;
    scratch.m_axis = ON_Line(ON_3dPoint(p.x, p.y, p.z), ON_3dPoint(p.x + d.x, p.y + d.y, p.z + d.z));
    scratch.m_angle = angles;
    scratch.m_t = parameters;
    scratch.m_bTransposed = k.m_transposed;
    if (!scratch.IsValid()) return false;
    out = scratch;
    return true;
}

bool ConvertONSumSurfaceToSumSurface(const ON_SumSurface& s, KAM_SumSurface& out) {
    if (!s.IsValid()) return false;
    KAM_Curve3d_ptr first, second;
    if (!ConvertONCurveToCurve3d(s.m_curve[0], first) || !ConvertONCurveToCurve3d(s.m_curve[1], second)) return false;
    out.SetCurve1(first);
    out.SetCurve2(second);
    out.m_basePoint = KAM_Point3d(-s.m_basepoint.x, -s.m_basepoint.y, -s.m_basepoint.z);
    return out.IsValid();
}

bool ConvertSumSurfaceToONSumSurface(const KAM_SumSurface& k, ON_SumSurface& out) {
    if (!k.IsValid()) return false;
    const KAM_Curve3d_ptr curves[2] = {k.GetCurve1(), k.GetCurve2()};
    out.m_basepoint = ON_3dVector(-k.m_basePoint.x, -k.m_basePoint.y, -k.m_basePoint.z);
    // The box of a private surface over the duplicates: the source's own box is a lazily filled
    // cache, and analysis threads share the source.
    KAM_SumSurface boxed;
    boxed.SetCurve1(curves[0]);
    boxed.SetCurve2(curves[1]);
    boxed.m_basePoint = k.m_basePoint;
    KAM_BoundingBox box;
    if (boxed.GetBoundingBox(box))
        out.m_bbox = ON_BoundingBox(ON_3dPoint(box.m_min.x, box.m_min.y, box.m_min.z),
                                    ON_3dPoint(box.m_max.x, box.m_max.y, box.m_max.z));
    for (int i = 0; i < 2; ++i) {
        if (!curves[i]) return false;
        delete out.m_curve[i];
        out.m_curve[i] = nullptr;
        if (!ConvertCurve3dToONCurve(curves[i], out.m_curve[i])) return false;
    }
    return true;
}

namespace {

template <class Kernel, class Host>
bool ConvertInto(const Host& host, bool (*convert)(const Host&, Kernel&), KAM_Surface_ptr& out) {
    auto made = std::make_unique<Kernel>();
    if (!convert(host, *made)) return false;
    return out.Attach(made.release());
}

}  // namespace

const ON_Surface* ShownONSurface(const ON_Surface* surface) {
    constexpr int kMaxProxyDepth = 16;
    for (int depth = 0; surface && depth < kMaxProxyDepth; ++depth) {
        const ON_SurfaceProxy* proxy = ON_SurfaceProxy::Cast(surface);
        if (!proxy || !proxy->ProxySurface()) break;
        surface = proxy->ProxySurface();
    }
    return surface;
}

bool ConvertONSurfaceToSurface(const ON_Surface& surface, KAM_Surface_ptr& out, bool nurbs_form_fallback,
                               bool* used_nurbs_form) {
    if (used_nurbs_form) *used_nurbs_form = false;
    const ON_Surface* shown = ShownONSurface(&surface);
    if (!shown) return false;
    if (const ON_RevSurface* rev = ON_RevSurface::Cast(shown))
        return ConvertInto<KAM_RevolutionSurface>(*rev, &ConvertONRevSurfaceToRevolutionSurface, out);
    if (const ON_SumSurface* sum = ON_SumSurface::Cast(shown))
        return ConvertInto<KAM_SumSurface>(*sum, &ConvertONSumSurfaceToSumSurface, out);
    if (const ON_NurbsSurface* nurbs = ON_NurbsSurface::Cast(shown))
        return nurbs->IsValid() && ConvertInto<KAM_NurbsSurface>(*nurbs, &ConvertONNurbsSurfaceToNurbsSurface, out);
    if (!nurbs_form_fallback) return false;
    ON_NurbsSurface form;
    if (shown->GetNurbForm(form, 0.0) <= 0 || !form.IsValid()) return false;
    if (!ConvertInto<KAM_NurbsSurface>(form, &ConvertONNurbsSurfaceToNurbsSurface, out)) return false;
    if (used_nurbs_form) *used_nurbs_form = true;
    return true;
}

bool ConvertSurfaceToONSurface(const KAM_Surface_ptr& surface, ON_Surface*& out) {
    std::unique_ptr<ON_Surface> made;
    bool ok = false;
    if (const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface)) {
        auto host = std::make_unique<ON_NurbsSurface>();
        ok = nurbs->IsValid() && ConvertNurbsSurfaceToONNurbsSurface(*nurbs, *host);
        made = std::move(host);
    } else if (const KAM_RevolutionSurface* rev = KAM_KindCast<KAM_RevolutionSurface>(surface)) {
        auto host = std::make_unique<ON_RevSurface>();
        ok = ConvertRevolutionSurfaceToONRevSurface(*rev, *host);
        made = std::move(host);
    } else if (const KAM_SumSurface* sum = KAM_KindCast<KAM_SumSurface>(surface)) {
        auto host = std::make_unique<ON_SumSurface>();
        ok = ConvertSumSurfaceToONSumSurface(*sum, *host);
        made = std::move(host);
    }
    if (!ok) return false;
    delete out;
    out = made.release();
    return true;
}
