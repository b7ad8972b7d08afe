#include "ui/tools/handle_constraint.h"

#include <algorithm>
#include <cmath>

#include "document/wrappers/feature_converter.h"
#include "kernel/base/curve3d.h"
#include "kernel/base/mesh_adapter.h"
#include "kernel/base/surface.h"
#include "kernel/base/vertex3d.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/sphere.h"
#include "ui/tools/tool_display.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

KAM_Geometry3d_ptr KernelGeometryOf(const KAM_FeatureObj_ptr& feature) {
    if (!feature) return {};
    if (const KAM_Abstract_FeatureConverter_ptr converter = GetFeatureConverter())
        if (KAM_MeshAdapter_ptr mesh = converter->GetMeshAdapter(feature)) return KAM_Geometry3d_ptr(mesh);
    return feature->GetKernelGeometry();
}

bool Finite(const KAM_Point3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && p.IsSet();
}

}  // namespace

void KAM_HandleConstraint::SetReferenceGeometries(const KAM_FeatureList& features) {
    m_referenceGeometries.FreeAll();
    for (int i = 0; i < features.GetCount(); ++i)
        if (KAM_Geometry3d_ptr g = KernelGeometryOf(features[i])) m_referenceGeometries.Append(g);
    RebuildSamples();
}

void KAM_HandleConstraint::SetSnappingGeometries(const KAM_FeatureList& features) {
    m_snappingGeometries.FreeAll();
    for (int i = 0; i < features.GetCount(); ++i)
        if (KAM_Geometry3d_ptr g = KernelGeometryOf(features[i])) m_snappingGeometries.Append(g);
}

void KAM_HandleConstraint::RebuildSamples() {
    m_curveSamples.assign(static_cast<size_t>(m_referenceGeometries.GetCount()), {});
    if (m_referenceGeometries.GetCount() == 0 || !(m_movementIncrement > 0.0) || !std::isfinite(m_movementIncrement) ||
        !m_snapToIncrement || !m_keepOnReferenceGeometry)
        return;
    for (int i = 0; i < m_referenceGeometries.GetCount(); ++i) {
        const KAM_Curve3d_ptr curve(m_referenceGeometries[i]);
        if (!curve) continue;
        const double length = CurveLength3d(curve);
        if (!(length > 0.0) || !std::isfinite(length)) continue;
        const double step = m_movementIncrement / length;
        auto& samples = m_curveSamples[static_cast<size_t>(i)];
        // More than 100000 steps along one curve are no steps to see: the closest point rules.
        if (!(step >= 1e-5)) continue;
        for (int k = 0;; ++k) {
            const double s = k * step;
            if (s >= 1.0) break;
            const double t = CurveParameterAtLengthFraction(curve, s, nullptr, 0.001);
            samples.emplace_back(curve->PointAt(t, 1), t);
        }
        const double t = CurveParameterAtLengthFraction(curve, 1.0, nullptr, 0.001);
        samples.emplace_back(curve->PointAt(t, -1), t);
    }
}

KAM_HandleConstraint::Nearest KAM_HandleConstraint::NearestOn(
    const KAM_Geometry3d_ptr& geometry, const KAM_Point3d& p,
    const std::vector<std::pair<KAM_Point3d, double>>* samples) const {
    Nearest n;
    if (!geometry) return n;
    if (const auto* vertex = KAM_KindCast<KAM_Vertex3d>(geometry.Get())) {
        n.point = vertex->Point();
    } else if (KAM_Curve3d_ptr curve{geometry}) {
        double t = KAM_UNSET_VALUE;
        ClosestPointOnCurve(p, curve, n.point, &t, nullptr);
        if (!KAM_IsSet(t)) return n;
        n.parameters[0] = t;
        if (samples && !samples->empty() && t < samples->back().second) {
            // The samples just below and just above t; the nearer one wins.
            auto above =
                std::upper_bound(samples->begin(), samples->end(), t,
                                 [](double v, const std::pair<KAM_Point3d, double>& s) { return v < s.second; });
            auto below = above == samples->begin() ? above : above - 1;
            const auto& pick = Distance3d(below->first, p) <= Distance3d(above->first, p) ? *below : *above;
            n.point = pick.first;
            n.parameters[0] = pick.second;
        }
    } else if (KAM_Surface_ptr surface{geometry}) {
        KAM_Point2d uv;
        int flags[2] = {0, 0};
        ClosestPointOnSurface(p, surface, n.point, &uv, nullptr, flags);
        n.parameters[0] = uv.x;
        n.parameters[1] = uv.y;
    } else if (const auto* sphere = KAM_KindCast<KAM_Sphere>(geometry.Get())) {
        if (!sphere->ProjectPoint(p, n.point)) return n;
    } else if (const auto* mesh = KAM_KindCast<KAM_MeshAdapter>(geometry.Get())) {
        const KAM_MeshAdapterPoint_ptr q = mesh->ClosestPoint(p);
        if (!q) return n;
        n.point = q->Point();
    } else {
        return n;
    }
    if (!Finite(n.point)) return {};
    n.found = true;
    n.distance = Distance3d(n.point, p);
    return n;
}

KAM_Point3d KAM_HandleConstraint::Apply(KAM_Point3d& result, const KAM_Point3d& current, const KAM_Point3d& target) {
    KAM_Point3d aim = target;
    for (int pass = 0; pass < 3; ++pass) {
        double d = 0.0;
        auto measure = [&] { d = std::max(d, (aim - result).SquaredLength()); };
        if (m_keepOnLine) {
            const KAM_Point3d& L = m_lineDirection;
            result = current + DotProduct3d(L, result - current) * L;
            measure();
        }
        const double increment = m_movementIncrement;
        if (m_snapToIncrement && !m_keepOnReferenceGeometry && increment > 0.0 && std::isfinite(increment)) {
            for (int i = 0; i < 3; ++i) result[i] = std::floor(result[i] / increment + 0.5) * increment;
            measure();
        }
        if (m_snapAngle || m_limitAngle) {
            const KAM_Plane& plane = m_rotationPlane;
            const KAM_Point3d r0 = result - plane.origin;
            const double x = DotProduct3d(r0, plane.xAxis), y = DotProduct3d(r0, plane.yAxis);
            const double r = std::sqrt(x * x + y * y);
            double a = std::atan2(y, x);
            const double inc = m_angleIncrement;
            if (m_snapAngle && KAM_IsSet(inc) && inc > 0.0 && std::isfinite(inc)) a = std::floor(a / inc + 0.5) * inc;
            if (m_limitAngle) {
                const double lo = m_minimumAngle, hi = m_maximumAngle;
                if (a > hi && !(a < lo))
                    a = std::fabs(a - hi) > std::fabs(lo - (a - kTwoPi)) ? lo : hi;
                else if (a < lo)
                    a = std::fabs(a + kTwoPi - hi) > std::fabs(lo - a) ? lo : hi;
            }
            m_currentAngle = a;
            result = plane.origin + r * std::cos(a) * plane.xAxis + r * std::sin(a) * plane.yAxis;
            measure();
        }
        if (m_snapToSnappingGeometry && m_snappingGeometries.GetCount() > 0) {
            Nearest best;
            for (int i = 0; i < m_snappingGeometries.GetCount(); ++i) {
                const Nearest n = NearestOn(m_snappingGeometries[i], result, nullptr);
                if (n.found && (!best.found || n.distance < best.distance)) best = n;
            }
            KAM_AbstractGraphicalEnvironment* environment = KAM_GetGraphicalEnvironment();
            const double at[3] = {result.x, result.y, result.z};
            const double pixel = environment ? environment->PixelSizeAt(at) : 0.0;
            if (best.found && best.distance < m_snappingTolerance * pixel) result = best.point;
            measure();
        }
        if (m_keepOnReferenceGeometry) {
            m_usedReferenceIndex = -1;
            m_usedReferenceGeometry.Reset();
            Nearest best;
            for (int i = 0; i < m_referenceGeometries.GetCount(); ++i) {
                const auto* samples = static_cast<size_t>(i) < m_curveSamples.size() && m_snapToIncrement
                                          ? &m_curveSamples[static_cast<size_t>(i)]
                                          : nullptr;
                const Nearest n = NearestOn(m_referenceGeometries[i], result, samples);
                if (n.found && (!best.found || n.distance < best.distance)) {
                    best = n;
                    m_usedReferenceIndex = i;
                }
            }
            if (best.found) {
                m_usedReferenceGeometry = m_referenceGeometries[m_usedReferenceIndex];
                m_usedParameters[0] = best.parameters[0];
                m_usedParameters[1] = best.parameters[1];
                result = best.point;
            }
            measure();
        }
        aim = result;
        if (d <= 1e-5) break;
    }
    return result;
}
