// KAM_ProfileSurface: construction, setters, validity and the slots that do not evaluate; the
// evaluation, frames and iso curves are in profile_surface_evaluation.cpp.
#include "kernel/fitting/profile_surface.h"

#include <algorithm>
#include <cmath>

#include "kernel/base/bounding_box.h"
#include "kernel/base/xform.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_primitives.h"
#include "kernel/queries/surface_closest_point.h"

namespace {

// Stations closer than this share of the rail's domain length are one station.
constexpr double kStationTolerance = 1e-4;
// A sample counts as at a domain end within this share of its sample interval.
constexpr double kSampleEndShare = 0.001;

bool SetAndDistinct(const KAM_Interval& i) { return i.IsSet() && i.t0 != i.t1; }

// The domain length rounded to an integer, the measure by which profiles must agree.
long long RoundedLength(const KAM_Curve3d& c) { return static_cast<long long>(c.Domain().Length() + 0.5); }

}  // namespace

KAM_ProfileSurface::KAM_ProfileSurface() {
    m_stations.Reserve(10);
    m_stationFlags.Reserve(10);
}

KAM_ProfileSurface::KAM_ProfileSurface(const KAM_ProfileSurface& other) : KAM_ProfileSurface() { *this = other; }

KAM_ProfileSurface& KAM_ProfileSurface::operator=(const KAM_ProfileSurface& other) {
    if (this == &other) return *this;
    m_rail = other.m_rail;
    m_uDomain = other.m_uDomain;
    m_profiles = other.m_profiles;
    m_stations = other.m_stations;
    m_stationFlags = other.m_stationFlags;
    m_trackingParameter = other.m_trackingParameter;
    m_closureTolerance = other.m_closureTolerance;
    m_endAngleTolerance = other.m_endAngleTolerance;
    m_endSpeedRatio = other.m_endSpeedRatio;
    m_profileMatchingAngle = other.m_profileMatchingAngle;
    m_useOwnFitTolerance = other.m_useOwnFitTolerance;
    m_fitTolerance = other.m_fitTolerance;
    m_frameMode = other.m_frameMode;
    m_upVector = other.m_upVector;
    m_fixedDirection = other.m_fixedDirection;
    m_referenceSurfaces = other.m_referenceSurfaces;
    m_guide = other.m_guide;
    m_derivedSurfaces = other.m_derivedSurfaces;
    m_uSkinType = other.m_uSkinType;
    m_keepGuideDistance = other.m_keepGuideDistance;
    m_guideScaling = other.m_guideScaling;
    m_railParameters = other.m_railParameters;
    m_railPoints = other.m_railPoints;
    m_nearestReference = other.m_nearestReference;
    m_referenceParameters = other.m_referenceParameters;
    m_referenceFlips = other.m_referenceFlips;
    InvalidateCaches();
    return *this;
}

KAM_ProfileSurface::~KAM_ProfileSurface() = default;

// The caches are filled again at once, so that evaluation never writes them: several threads may
// evaluate one surface.
void KAM_ProfileSurface::InvalidateCaches() {
    ForgetDerived();
    m_stationFrames.clear();
    m_localProfiles.SetCount(0);
    m_localProfilesKnown = false;
    m_skin.Reset();
    m_revolved.Reset();
    m_seedGuide.SetCount(0);
    m_seedPairs.SetCount(0);
    m_seedIndex.SetCount(0);
    m_seedContact[0].SetCount(0);
    m_seedContact[1].SetCount(0);
    ComputeStationFrames();
    ComputeLocalProfiles();
    BuildSkinSurface();
}

void KAM_ProfileSurface::SetRail(const KAM_Curve3d_ptr& rail) {
    if (!rail || !rail->IsValid()) return;
    m_rail = rail;
    m_uDomain = rail->Domain();
    SampleCurve3d(rail, m_railParameters, m_railPoints);
    InvalidateCaches();
}

bool KAM_ProfileSurface::RailClosed() const { return m_rail && m_rail->IsClosed(m_closureTolerance); }

void KAM_ProfileSurface::AddProfile(const KAM_Curve3d_ptr& profile, double t) {
    if (!m_rail || !m_rail->IsValid() || !profile || !profile->IsValid() || KAM_IsUnset(t)) return;
    const KAM_Interval domain = m_rail->Domain();
    if (!domain.IsSet() || !std::isfinite(t)) return;
    const double tol = domain.Length() * kStationTolerance;
    if (t < domain.Min() - tol || t > domain.Max() + tol) return;
    t = std::fmin(std::fmax(t, domain.Min()), domain.Max());
    const int count = m_stations.GetCount();
    if (count == 0) {
        m_profiles.Append(profile);
        m_stations.Append(t);
        m_stationFlags.Append(0);
        InvalidateCaches();
        return;
    }
    int match = -1;
    for (int i = 0; i < count && match < 0; ++i)
        if (std::fabs(m_stations[i] - t) <= tol) match = i;
    if (match < 0 && RailClosed()) {
        // On a closed rail the two ends of the domain are one station.
        if (std::fabs(t - domain.Min()) <= tol && std::fabs(m_stations[count - 1] - domain.Max()) <= tol)
            match = count - 1;
        else if (std::fabs(m_stations[0] - domain.Min()) <= tol && std::fabs(t - domain.Max()) <= tol)
            match = 0;
    }
    if (count == 1 && match == 0) {
        m_profiles[0] = profile;
    } else if (RoundedLength(*profile) == RoundedLength(*m_profiles[0])) {
        if (match >= 0) {
            m_profiles[match] = profile;
        } else {
            int at = count;
            for (int i = 0; i < count && at == count; ++i)
                if (m_stations[i] > t) at = i;
            m_profiles.Insert(at, profile);
            m_stations.Insert(at, t);
            m_stationFlags.Insert(at, 0);
        }
    }
    InvalidateCaches();
}

void KAM_ProfileSurface::SetReferenceSurfaces(const KAM_ObjectArray<KAM_Surface_ptr>& surfaces) {
    m_frameMode = kReferenceSurfaceFrame;
    m_referenceSurfaces = surfaces;
    m_fixedDirection = KAM_Point3d(0, 0, 0);
    PrepareReferenceSurfaces();
    InvalidateCaches();
}

void KAM_ProfileSurface::SetFrameMode(int mode) {
    m_frameMode = mode;
    InvalidateCaches();
}

void KAM_ProfileSurface::SetUpVector(const KAM_Point3d& up) {
    m_upVector = up;
    InvalidateCaches();
}

void KAM_ProfileSurface::SetGuide(const KAM_Curve3d_ptr& guide) {
    if (!guide || !guide->IsValid()) return;
    m_guide = guide;
    InvalidateCaches();
}

void KAM_ProfileSurface::SetTrackingParameter(double v) {
    m_trackingParameter = v;
    InvalidateCaches();
}

void KAM_ProfileSurface::SetKeepGuideDistance(bool keep) {
    m_keepGuideDistance = keep;
    InvalidateCaches();
}

void KAM_ProfileSurface::SetGuideScaling(int scaling) {
    m_guideScaling = scaling;
    InvalidateCaches();
}

void KAM_ProfileSurface::SetFitTolerance(bool useOwn, double tolerance) {
    m_useOwnFitTolerance = useOwn;
    m_fitTolerance = tolerance;
    InvalidateCaches();
}

void KAM_ProfileSurface::SetFixedDirection(const KAM_Point3d& direction) {
    m_fixedDirection = direction;
    InvalidateCaches();
}

KAM_Curve3d_ptr KAM_ProfileSurface::Profile(int i) const {
    return i >= 0 && i < m_profiles.GetCount() ? m_profiles[i] : KAM_Curve3d_ptr();
}

bool KAM_ProfileSurface::IsValid() const {
    if (!m_rail || !m_rail->IsValid() || m_profiles.GetCount() < 1 || m_railParameters.GetCount() < 2) return false;
    const int samples = m_railParameters.GetCount();
    const bool nearestOk = m_nearestReference.GetCount() == 0 || m_nearestReference.GetCount() == samples;
    const bool parametersOk = m_referenceParameters.GetCount() == 0 || m_referenceParameters.GetCount() == samples;
    if (!nearestOk || !parametersOk) return false;
    if (m_stationFrames.size() != std::size_t(m_stations.GetCount())) return false;
    for (const KAM_Frame& f : m_stationFrames)
        if (!f.IsValid()) return false;
    if (m_nearestReference.GetCount() == 0 && m_referenceParameters.GetCount() == 0) return true;
    // The samples inside the u domain need defined reference data.
    int first = 0, last = samples - 1;
    const double u0 = m_uDomain.Min(), u1 = m_uDomain.Max();
    for (int j = 0; j + 1 < samples; ++j) {
        const double share = (m_railParameters[j + 1] - m_railParameters[j]) * kSampleEndShare;
        if (u0 > m_railParameters[j] - share && u0 < m_railParameters[j + 1] - share) first = j;
        if (u1 > m_railParameters[j] + share && u1 <= m_railParameters[j + 1] + share) last = j + 1;
    }
    if (u0 <= m_railParameters[0]) first = 0;
    if (u1 >= m_railParameters[samples - 1]) last = samples - 1;
    for (int j = first; j <= last; ++j) {
        if (m_nearestReference.GetCount() && m_nearestReference[j] == kNoIndex) return false;
        if (m_referenceParameters.GetCount() && !m_referenceParameters[j].IsSet()) return false;
    }
    return true;
}

KAM_Geometry_ptr KAM_ProfileSurface::Duplicate() const {
    return KAM_Geometry_ptr::Adopt(new KAM_ProfileSurface(*this));
}

bool KAM_ProfileSurface::GetBoundingBox(KAM_BoundingBox& box) const {
    box = KAM_BoundingBox();
    if (!m_rail) return false;
    KAM_BoundingBox rail;
    bool ok = m_rail->GetBoundingBox(rail);
    for (int i = 0; i < m_profiles.GetCount(); ++i) {
        KAM_BoundingBox p;
        if (!m_profiles[i] || !m_profiles[i]->GetBoundingBox(p)) {
            ok = false;
            continue;
        }
        const KAM_Point3d r = m_rail->PointAt(m_stations[i], 0);
        const KAM_Point3d low = p.m_min - (r - rail.m_min), high = p.m_max + (rail.m_max - r);
        if (low.IsSet()) (void)box.Union(low);  // a grown box is all that is wanted
        if (high.IsSet()) (void)box.Union(high);
    }
    return ok && !box.IsEmpty();
}

bool KAM_ProfileSurface::Transform(const KAM_Xform& xform) {
    bool ok = !m_rail || m_rail->Transform(xform);
    if (ok && m_guide && m_guide->IsValid()) ok = m_guide->Transform(xform);
    for (int i = 0; ok && i < m_derivedSurfaces.GetCount(); ++i)
        ok = m_derivedSurfaces[i] && m_derivedSurfaces[i]->Transform(xform);
    for (int i = 0; ok && i < m_referenceSurfaces.GetCount(); ++i)
        ok = m_referenceSurfaces[i] && m_referenceSurfaces[i]->Transform(xform);
    for (int i = 0; ok && i < m_profiles.GetCount(); ++i) ok = m_profiles[i] && m_profiles[i]->Transform(xform);
    if (!ok) return false;
    if (m_upVector.IsSet()) m_upVector = xform.TransformVector(m_upVector);
    if (m_fixedDirection.IsSet()) m_fixedDirection = xform.TransformVector(m_fixedDirection);
    for (int i = 0; i < m_railPoints.GetCount(); ++i) m_railPoints[i] = xform.TransformPoint(m_railPoints[i]);
    InvalidateCaches();
    return true;
}

bool KAM_ProfileSurface::IsClosed(int direction, double tolerance) const {
    if (tolerance < 0) return false;
    if (direction == 0)
        return m_rail && m_rail->IsValid() && m_uDomain == m_rail->Domain() && m_rail->IsClosed(tolerance);
    if (direction == 1 && m_profiles.GetCount() == 1) return m_profiles[0]->IsClosed(tolerance);
    if (direction == 1 && m_skin) return m_skin->IsClosed(1, tolerance);
    return false;
}

bool KAM_ProfileSurface::IsPeriodic(int direction) const {
    if (direction == 0) return m_rail && m_rail->IsValid() && m_uDomain == m_rail->Domain() && m_rail->IsPeriodic();
    if (direction == 1 && m_profiles.GetCount() == 1) return m_profiles[0]->IsPeriodic();
    if (direction == 1 && m_skin) return m_skin->IsPeriodic(1);
    return false;
}

KAM_Interval KAM_ProfileSurface::Domain(int direction) const {
    if (direction == 0) return m_uDomain;
    if (direction != 1) return KAM_Interval();
    if (m_profiles.GetCount() == 0) return KAM_Interval(0, 1);
    if (m_profiles.GetCount() == 1) return m_profiles[0]->Domain();
    return m_skin ? m_skin->Domain(1) : KAM_Interval();
}

bool KAM_ProfileSurface::SetDomain(int direction, const KAM_Interval& domain) {
    if (!SetAndDistinct(domain)) return false;
    bool ok = true;
    if (direction == 0) {
        if (!m_rail || !m_rail->IsValid()) return false;
        if (m_stations.GetCount() == 0) return true;
        const KAM_Interval old = m_uDomain;
        auto map = [&](double t) { return domain.ParameterAt(old.NormalizedParameterAt(t)); };
        for (int i = 0; i < m_stations.GetCount(); ++i) m_stations[i] = map(m_stations[i]);
        for (int i = 0; i < m_railParameters.GetCount(); ++i) m_railParameters[i] = map(m_railParameters[i]);
        const KAM_Interval rail = m_rail->Domain();
        ok = m_rail->SetDomain(KAM_Interval(map(rail.t0), map(rail.t1)));
        m_uDomain = domain;
    } else if (direction == 1) {
        for (int i = 0; ok && i < m_profiles.GetCount(); ++i) ok = m_profiles[i]->SetDomain(domain);
    } else {
        return false;
    }
    InvalidateCaches();
    return ok;
}

bool KAM_ProfileSurface::Reverse(int direction) {
    if (direction == 0) {
        if (!m_rail || !m_rail->IsValid() || !m_rail->Reverse()) return false;
        m_uDomain = KAM_Interval(-m_uDomain.t1, -m_uDomain.t0);
        const int n = m_stations.GetCount();
        for (int i = 0; i < n / 2; ++i) {
            std::swap(m_stations[i], m_stations[n - 1 - i]);
            std::swap(m_stationFlags[i], m_stationFlags[n - 1 - i]);
            std::swap(m_profiles[i], m_profiles[n - 1 - i]);
        }
        for (int i = 0; i < n; ++i) m_stations[i] = -m_stations[i];
        // The samples follow the rail, so that the reference data stays per sample.
        SampleCurve3d(m_rail, m_railParameters, m_railPoints);
        if (m_referenceSurfaces.GetCount()) PrepareReferenceSurfaces();
        InvalidateCaches();
        return true;
    }
    if (direction != 1) return false;
    for (int i = 0; i < m_profiles.GetCount(); ++i)
        if (!m_profiles[i]->Reverse()) return false;
    InvalidateCaches();
    return true;
}

bool KAM_ProfileSurface::Trim(int direction, const KAM_Interval& domain, double tolerance) {
    if (direction != 0 || !domain.IsSet() || tolerance < 0 || !m_rail || !m_rail->IsValid()) return false;
    if (!m_uDomain.Includes(domain)) return false;
    m_uDomain = KAM_Interval(domain.Min(), domain.Max());
    return true;
}

void KAM_ProfileSurface::PrepareReferenceSurfaces() {
    const int surfaces = m_referenceSurfaces.GetCount();
    const int samples = m_railPoints.GetCount();
    m_referenceFlips.SetCount(0);
    for (int i = 0; i < surfaces; ++i) m_referenceFlips.Append(0);
    m_nearestReference.SetCount(0);
    m_referenceParameters.SetCount(0);
    if (surfaces == 0) return;
    struct Grid {
        KAM_Array<double> us, vs;
        KAM_Matrix<KAM_Point3d> points;
        KAM_BoundingBox box;
    };
    std::vector<Grid> grids(static_cast<std::size_t>(surfaces));
    for (int i = 0; i < surfaces; ++i) {
        Grid& g = grids[std::size_t(i)];
        if (!m_referenceSurfaces[i]) continue;
        SampleSurface(m_referenceSurfaces[i], g.us, g.vs, g.points, nullptr, nullptr, 30, 30, 0, 0, 0, 0);
        for (int r = 0; r < g.points.Rows(); ++r)
            for (int c = 0; c < g.points.Columns(); ++c) (void)g.box.Union(g.points(r, c));  // growing only
    }
    for (int k = 0; k < samples; ++k) {
        const KAM_Point3d& p = m_railPoints[k];
        int best = kNoIndex;
        double bestDistance = KAM_UNSET_VALUE;
        KAM_Point2d bestUv = KAM_UNSET_POINT2D;
        for (int i = 0; i < surfaces; ++i) {
            const Grid& g = grids[std::size_t(i)];
            if (g.points.Rows() == 0 || g.points.Columns() == 0) continue;
            if (i > 0 && KAM_IsSet(bestDistance)) {
                const KAM_Point3d grow(bestDistance, bestDistance, bestDistance);
                const KAM_Point3d lo = g.box.m_min - grow, hi = g.box.m_max + grow;
                if (p.x < lo.x || p.y < lo.y || p.z < lo.z || p.x > hi.x || p.y > hi.y || p.z > hi.z) continue;
            }
            KAM_Point3d q;
            double position[2] = {0, 0}, distance = KAM_UNSET_VALUE;
            ClosestPointOnSampleGrid(p, g.points, q, position, &distance);
            const double r = position[0], c = position[1];
            if (!KAM_IsSet(distance) || (KAM_IsSet(bestDistance) && !(distance < bestDistance))) continue;
            bestDistance = distance;
            best = i;
            auto lerp = [](const KAM_Array<double>& a, double x) {
                const int n = a.GetCount();
                int j = static_cast<int>(std::floor(x));
                j = std::max(0, std::min(j, n - 2));
                const double f = x - j;
                return n == 1 ? a[0] : (1 - f) * a[j] + f * a[j + 1];
            };
            bestUv = KAM_Point2d(lerp(g.us, r), lerp(g.vs, c));
        }
        if (k > 0 && best != kNoIndex && m_nearestReference[k - 1] != kNoIndex && best != m_nearestReference[k - 1]) {
            const int previous = m_nearestReference[k - 1];
            const KAM_Point2d& pu = m_referenceParameters[k - 1];
            KAM_Point3d a = m_referenceSurfaces[previous]->NormalAt(pu.x, pu.y, 0, 0);
            KAM_Point3d b = m_referenceSurfaces[best]->NormalAt(bestUv.x, bestUv.y, 0, 0);
            if (m_referenceFlips[previous]) a = a * -1.0;
            if (m_referenceFlips[best]) b = b * -1.0;
            if (DotProduct3d(a, b) < 0) m_referenceFlips[best] = m_referenceFlips[best] ? 0 : 1;
        }
        m_nearestReference.Append(best);
        m_referenceParameters.Append(bestUv);
    }
}
