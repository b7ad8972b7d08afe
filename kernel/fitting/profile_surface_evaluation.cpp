// KAM_ProfileSurface: the moving frame and its derivatives, the local profiles, evaluation, iso
// curves and knot vectors.
#include <algorithm>
#include <cmath>
#include <vector>
#include <utility>

#include "kernel/base/circle.h"
#include "kernel/base/cone.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/base/xform.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/fitting/curve_end_matching.h"
#include "kernel/fitting/surface_fit.h"
#include "kernel/nurbs/law.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/queries/surface_closest_point.h"
#include "kernel/strips/curve_on_curve.h"
#include "kernel/fitting/profile_surface.h"

namespace {

// The rail orders a frame needs beyond its own: the tangent needs R', the curvature vector R''.
constexpr int kRailOrdersMax = 2;
constexpr int kJetSize = KAM_ProfileSurface::kMaxFrameOrder + kRailOrdersMax + 1;

// Truncated Taylor series in u: c[k] = f^(k)(u) / k!. The frame's definitions (unitized cross
// products of the rail's derivatives) are carried through these, so that every order of the frame's
// derivatives is exact.
struct Jet1 {
    double c[kJetSize] = {};
};
struct Jet3 {
    KAM_Point3d c[kJetSize] = {};
};

Jet1 Dot(const Jet3& a, const Jet3& b, int n) {
    Jet1 r;
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= k; ++j) r.c[k] += DotProduct3d(a.c[j], b.c[k - j]);
    return r;
}

Jet3 Cross(const Jet3& a, const Jet3& b, int n) {
    Jet3 r;
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= k; ++j) r.c[k] = r.c[k] + CrossProduct3d(a.c[j], b.c[k - j]);
    return r;
}

Jet3 Scale(const Jet1& s, const Jet3& v, int n) {
    Jet3 r;
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= k; ++j) r.c[k] = r.c[k] + s.c[j] * v.c[k - j];
    return r;
}

Jet1 Multiply(const Jet1& a, const Jet1& b, int n) {
    Jet1 r;
    for (int k = 0; k <= n; ++k)
        for (int j = 0; j <= k; ++j) r.c[k] += a.c[j] * b.c[k - j];
    return r;
}

Jet3 Subtract(const Jet3& a, const Jet3& b, int n) {
    Jet3 r;
    for (int k = 0; k <= n; ++k) r.c[k] = a.c[k] - b.c[k];
    return r;
}

// 1 / a, for a[0] != 0.
Jet1 Reciprocal(const Jet1& a, int n) {
    Jet1 r;
    r.c[0] = 1.0 / a.c[0];
    for (int k = 1; k <= n; ++k) {
        double s = 0.0;
        for (int j = 1; j <= k; ++j) s += a.c[j] * r.c[k - j];
        r.c[k] = -s * r.c[0];
    }
    return r;
}

// sqrt(a), for a[0] > 0.
Jet1 SquareRoot(const Jet1& a, int n) {
    Jet1 r;
    r.c[0] = std::sqrt(a.c[0]);
    for (int k = 1; k <= n; ++k) {
        double s = a.c[k];
        for (int j = 1; j < k; ++j) s -= r.c[j] * r.c[k - j];
        r.c[k] = s / (2.0 * r.c[0]);
    }
    return r;
}

// v / |v|; the zero series when |v|^2 is below the zero tolerance.
Jet3 Unitize(const Jet3& v, int n) {
    const Jet1 squared = Dot(v, v, n);
    if (!(squared.c[0] >= KAM_ZERO_TOLERANCE)) return Jet3();
    return Scale(Reciprocal(SquareRoot(squared, n), n), v, n);
}

// f' from f: the series one order shorter.
Jet3 Derivative(const Jet3& f, int n) {
    Jet3 r;
    for (int k = 0; k < n; ++k) r.c[k] = double(k + 1) * f.c[k + 1];
    return r;
}

Jet3 Constant(const KAM_Point3d& p) {
    Jet3 r;
    r.c[0] = p;
    return r;
}

// d^0 .. d^n of a series d without constant term.
void Powers(const Jet1& d, int n, Jet1* powers) {
    powers[0] = Jet1();
    powers[0].c[0] = 1.0;
    for (int j = 1; j <= n; ++j) powers[j] = Multiply(powers[j - 1], d, n);
}

// f(t0 + d) from f's derivatives at t0 (3 doubles per order, point first) and the powers of d.
Jet3 ComposeCurve(const double* derivatives, const Jet1* powers, int n) {
    Jet3 r;
    double factorial = 1.0;
    for (int j = 0; j <= n; ++j) {
        if (j > 0) factorial *= j;
        const KAM_Point3d c =
            KAM_Point3d(derivatives[3 * j], derivatives[3 * j + 1], derivatives[3 * j + 2]) * (1.0 / factorial);
        for (int k = j; k <= n; ++k) r.c[k] = r.c[k] + powers[j].c[k] * c;
    }
    return r;
}

// The partial S_(a^da b^db) at (a0 + alpha, b0 + beta) from the partials at (a0, b0), laid out as
// KAM_Surface::Evaluate to total order n + da + db, and the powers of alpha and beta.
Jet3 ComposeSurface(const double* partials, const Jet1* alpha, const Jet1* beta, int n, int da, int db) {
    Jet3 r;
    double fi = 1.0;
    for (int i = 0; i <= n; ++i) {
        if (i > 0) fi *= i;
        double fj = 1.0;
        for (int j = 0; i + j <= n; ++j) {
            if (j > 0) fj *= j;
            const int total = i + j + da + db, k = j + db;
            const double* p = partials + 3 * (total * (total + 1) / 2 + k);
            const KAM_Point3d c = KAM_Point3d(p[0], p[1], p[2]) * (1.0 / (fi * fj));
            const Jet1 both = Multiply(alpha[i], beta[j], n);
            for (int m = i + j; m <= n; ++m) r.c[m] = r.c[m] + both.c[m] * c;
        }
    }
    return r;
}

// The revolved profile's seam is moved within this tolerance; its grid has this many samples a side.
constexpr double kSeamTolerance = 0.1;
constexpr int kRevolvedSamples = 30;
// A tracked point within half a degree of the plane z = 0 sweeps that plane rather than a cone.
constexpr double kFlatTrackingAngle = 0.008726646259971648;
constexpr int kSeedSteps = 30;
constexpr int kGuidePolishSteps = 3;
// A guide's kink carried onto the rail within this of a listed break adds none.
constexpr double kGuideKinkMerge = 0.001;
// Profiles are reparametrized onto the skin's common v knots when merging moved a knot further.
constexpr double kSkinMergeDistance = 0.001;

// From a seed: Newton's method on the guide's local height (flat) or its angle from the local z axis
// less the half angle (the cone's nappe of that angle), evaluating the guide itself; false when it
// does not settle within the guide's domain.
bool SweptGuideMeeting(const KAM_Curve3d& guide, const KAM_Xform& toLocal, bool flat, double halfAngle, double& w,
                       KAM_Point3d& local) {
    const KAM_Interval domain = guide.Domain();
    const double c = std::cos(halfAngle), step = 1e-13 * domain.Length();
    double t = w;
    for (int i = 0; i < kSeedSteps; ++i) {
        KAM_Point3d p, d;
        if (!guide.Ev1Der(t, p, d, 0)) return false;
        const KAM_Point3d l = toLocal.TransformPoint(p), dl = toLocal.TransformVector(d);
        const double r = std::sqrt(l.SquaredLength());
        double f = l.z, df = dl.z;
        if (!flat) {
            if (!(r > 0.0)) return false;
            f = l.z - r * c;
            df = dl.z - DotProduct3d(l, dl) / r * c;
        }
        if (!(std::fabs(df) > 0.0) || !std::isfinite(f)) return false;
        const double next = t - f / df;
        if (!(next >= domain.Min() - step && next <= domain.Max() + step)) return false;
        const double moved = std::fabs(next - t);
        t = std::clamp(next, domain.Min(), domain.Max());
        if (moved <= step) {
            w = t;
            local = toLocal.TransformPoint(guide.PointAt(t, 0));
            return local.IsSet();
        }
    }
    return false;
}

KAM_Point3d PointOf(const double* values) { return KAM_Point3d(values[0], values[1], values[2]); }

// Frame derivative record, order k: X, Y, Z at 9 k.
void WriteWorldAxes(double* derivatives, int n) {
    if (!derivatives) return;
    for (int i = 0; i < 9 * (n + 1); ++i) derivatives[i] = 0.0;
    derivatives[0] = derivatives[4] = derivatives[8] = 1.0;
}

int PartialIndex(int total, int k) { return 3 * (total * (total + 1) / 2 + k); }

// Scratch space for evaluation: on the stack for the usual orders.
class Scratch {
public:
    explicit Scratch(std::size_t n) : m_data(n <= kStack ? m_stack : (m_heap.resize(n), m_heap.data())) {}
    double* Data() { return m_data; }

private:
    static constexpr std::size_t kStack = 256;  // orders up to 4 in every mode
    double m_stack[kStack];
    std::vector<double> m_heap;
    double* m_data;
};

}  // namespace

int KAM_ProfileSurface::RailOrdersNeeded() const {
    switch (m_frameMode) {
        case kUpVectorFrame:
        case kReferenceSurfaceFrame:
        case kGuideFrame: return 1;
        case kFrenetFrame:
        case kFixedDirectionFrenetFrame: return 2;
        default: return m_frameMode >= 8 && m_frameMode <= 23 && (m_frameMode - 8) / 4 % 2 == 0 ? 1 : 0;
    }
}

bool KAM_ProfileSurface::FrameDerivativesAt(double u, const double* rail, int n, KAM_Frame& frame, double* derivatives,
                                            int side) const {
    frame = KAM_Frame();
    if (!rail || n < 0) return false;
    frame.origin = PointOf(rail);
    if (m_frameMode == kWorldFrame) {
        WriteWorldAxes(derivatives, n);
        return true;
    }
    const bool upFrame = m_frameMode >= kTrackAlongRail && m_frameMode < kTrackAlongRail + 8;
    const bool referenceFrame =
        m_frameMode == kReferenceSurfaceFrame || m_frameMode == kFixedReferenceSurfaceFrame || SlidesToGuide();
    const bool guideFrame = m_frameMode == kGuideFrame || m_frameMode == kFixedGuideFrame;
    if (m_frameMode != kUpVectorFrame && m_frameMode != kFrenetFrame && m_frameMode != kFixedDirectionFrenetFrame &&
        !upFrame && !referenceFrame && !guideFrame)
        return false;
    if (n > kMaxFrameOrder) return false;
    const int extra = RailOrdersNeeded();
    const int m = n + extra;
    Jet3 r;
    double factorial = 1.0;
    for (int k = 0; k <= m; ++k) {
        if (k > 0) factorial *= k;
        r.c[k] = PointOf(rail + 3 * k) * (1.0 / factorial);
    }
    const Jet3 d1 = Derivative(r, m);
    // A vanishing first derivative leaves a frame built on the rail's derivatives to the world axes.
    if (extra > 0 && !(d1.c[0].SquaredLength() >= KAM_ZERO_TOLERANCE)) {
        WriteWorldAxes(derivatives, n);
        return true;
    }
    Jet3 x, y, z;
    const Jet3 tangent = Unitize(d1, n);
    Jet3 normal;
    if (extra >= 2) {
        // K = (D2 - D1 (D1 . D2) / |D1|^2) / |D1|^2, unitized.
        const Jet3 d2 = Derivative(d1, m - 1);
        const Jet1 inverse = Reciprocal(Dot(d1, d1, n), n);
        const Jet3 along = Scale(Multiply(inverse, Dot(d1, d2, n), n), d1, n);
        normal = Unitize(Subtract(d2, along, n), n);
    }
    // Orders from this one on are left zero: a degenerate step of an implicit derivative.
    int exactOrders = n + 1;
    if (referenceFrame) {
        // X from the oriented normal of the nearest reference surface at the rail point's foot. The
        // foot (a, b) follows the rail so that R - S(a, b) stays normal to Sa and Sb; its series is
        // solved order by order from that condition, whose linear part is the same at every order.
        int index;
        KAM_Point2d foot;
        ReferenceSurfacePointAt(u, frame.origin, index, foot);
        if (index == kNoIndex || !foot.IsSet()) return false;
        double partials[3 * (kMaxFrameOrder + 2) * (kMaxFrameOrder + 3) / 2];
        if (!m_referenceSurfaces[index]->Evaluate(foot.x, foot.y, partials, n + 1, 0, 0)) return false;
        Jet1 alpha, beta, alphaPowers[kJetSize], betaPowers[kJetSize];
        Powers(alpha, n, alphaPowers);
        Powers(beta, n, betaPowers);
        const KAM_Point3d away = frame.origin - PointOf(partials), su0 = PointOf(partials + 3),
                          sv0 = PointOf(partials + 6);
        const double j11 = DotProduct3d(away, PointOf(partials + 9)) - DotProduct3d(su0, su0);
        const double j12 = DotProduct3d(away, PointOf(partials + 12)) - DotProduct3d(su0, sv0);
        const double j22 = DotProduct3d(away, PointOf(partials + 15)) - DotProduct3d(sv0, sv0);
        const double det = j11 * j22 - j12 * j12;
        const bool solvable = std::isfinite(det) && std::fabs(det) >= KAM_ZERO_TOLERANCE * (j11 * j11 + j22 * j22);
        for (int k = 1; k <= n; ++k) {
            if (!solvable) {
                exactOrders = k;
                break;
            }
            const Jet3 at = ComposeSurface(partials, alphaPowers, betaPowers, k, 0, 0);
            const Jet3 su = ComposeSurface(partials, alphaPowers, betaPowers, k, 1, 0);
            const Jet3 sv = ComposeSurface(partials, alphaPowers, betaPowers, k, 0, 1);
            const Jet3 gap = Subtract(r, at, k);
            const double f1 = Dot(gap, su, k).c[k], f2 = Dot(gap, sv, k).c[k];
            alpha.c[k] = (-f1 * j22 + f2 * j12) / det;
            beta.c[k] = (-f2 * j11 + f1 * j12) / det;
            Powers(alpha, n, alphaPowers);
            Powers(beta, n, betaPowers);
        }
        const Jet3 su = ComposeSurface(partials, alphaPowers, betaPowers, n, 1, 0);
        const Jet3 sv = ComposeSurface(partials, alphaPowers, betaPowers, n, 0, 1);
        Jet3 surfaceNormal = Unitize(Cross(su, sv, n), n);
        if (!surfaceNormal.c[0].IsSet()) return false;
        if (m_referenceFlips.GetCount() > index && m_referenceFlips[index])
            for (int k = 0; k <= n; ++k) surfaceNormal.c[k] = -surfaceNormal.c[k];
        const bool alongRail =
            m_frameMode == kReferenceSurfaceFrame || (SlidesToGuide() && m_frameMode < kSlideAboutFixedDirection);
        z = alongRail ? tangent : Unitize(Constant(m_fixedDirection), n);
        x = Unitize(Cross(surfaceNormal, z, n), n);
        y = Cross(z, x, n);
    } else if (guideFrame) {
        // X towards the guide point G(w) in the plane through R normal to Z; w follows the rail so
        // that (G(w) - R) . Z stays zero, solved order by order with the linear part G'(w) . Z.
        z = m_frameMode == kGuideFrame ? tangent : Unitize(Constant(m_fixedDirection), n);
        KAM_Plane across;
        KAM_Point3d meeting;
        double w = KAM_UNSET_VALUE;
        if (!m_guide || m_guideSampleParameters.GetCount() < 2 || !across.CreateFromNormal(frame.origin, z.c[0]) ||
            !across.IntersectCurveFromSamples(m_guide, m_guideSampleParameters, m_guideSamplePoints, meeting, &w) ||
            !KAM_IsSet(w))
            return false;
        double guide[3 * (kMaxFrameOrder + 1)];
        // The meeting is found to the query tolerance; a few Newton steps put G in the plane to
        // rounding, so that X is normal to Z.
        const KAM_Interval window = m_guide->Domain();
        for (int step = 0; step < kGuidePolishSteps; ++step) {
            if (!m_guide->Evaluate(w, guide, 1, 0)) return false;
            const double height = DotProduct3d(PointOf(guide) - frame.origin, z.c[0]);
            const double slope = DotProduct3d(PointOf(guide + 3), z.c[0]);
            if (height == 0.0 || !(std::fabs(slope) >= KAM_ZERO_TOLERANCE)) break;
            const double next = std::clamp(w - height / slope, window.Min(), window.Max());
            double trial[3];
            if (!m_guide->Evaluate(next, trial, 0, 0) ||
                !(std::fabs(DotProduct3d(PointOf(trial) - frame.origin, z.c[0])) < std::fabs(height)))
                break;
            w = next;
        }
        // On a corner of the guide its derivatives are taken on the side that the guide point moves
        // to as u moves to the given side: w' has the sign of the rail's motion across the plane
        // over G' . Z.
        int guideSide = 0;
        if (side != 0 && n >= 1) {
            if (!m_guide->Evaluate(w, guide, 1, 1)) return false;
            const double crossing = DotProduct3d(r.c[1], z.c[0]) - DotProduct3d(PointOf(guide) - r.c[0], z.c[1]);
            guideSide = side * crossing * DotProduct3d(PointOf(guide + 3), z.c[0]) >= 0.0 ? 1 : -1;
        }
        if (!m_guide->Evaluate(w, guide, n, guideSide)) return false;
        const double rate = DotProduct3d(PointOf(guide + 3), z.c[0]);
        Jet1 delta, deltaPowers[kJetSize];
        Powers(delta, n, deltaPowers);
        for (int k = 1; k <= n; ++k) {
            if (!(std::fabs(rate) >= KAM_ZERO_TOLERANCE)) {
                exactOrders = k;
                break;
            }
            const Jet3 g = ComposeCurve(guide, deltaPowers, k);
            delta.c[k] = -Dot(Subtract(g, r, k), z, k).c[k] / rate;
            Powers(delta, n, deltaPowers);
        }
        x = Subtract(ComposeCurve(guide, deltaPowers, n), r, n);
        if (!m_keepGuideDistance) x = Unitize(x, n);
        y = Cross(z, x, n);
        if (!m_keepGuideDistance || m_guideScaling == 1) y = Unitize(y, n);
    } else if (upFrame) {
        // The up vector's frame about the tangent (modes 8 to 11) or the fixed direction (12 to 15);
        // where the up vector is along Z, a fixed perpendicular of Z.
        z = m_frameMode < kTrackAboutFixedDirection ? tangent : Unitize(Constant(m_fixedDirection), n);
        const Jet3 across = Cross(Constant(m_upVector), z, n);
        x = across.c[0].SquaredLength() >= KAM_ZERO_TOLERANCE ? Unitize(across, n)
                                                              : Unitize(Constant(PerpendicularVector3d(z.c[0])), n);
        y = Cross(z, x, n);
    } else
        switch (m_frameMode) {
            case kUpVectorFrame:
                z = tangent;
                x = Unitize(Cross(Constant(m_upVector), z, n), n);
                y = Cross(z, x, n);
                break;
            case kFrenetFrame:
                z = tangent;
                x = normal;
                y = Unitize(Cross(tangent, normal, n), n);
                break;
            default:  // the Frenet normal about a fixed direction
                z = Unitize(Constant(m_fixedDirection), n);
                x = Unitize(Cross(normal, z, n), n);
                y = Cross(z, x, n);
                break;
        }
    frame.xAxis = x.c[0];
    frame.yAxis = y.c[0];
    frame.zAxis = z.c[0];
    if (derivatives) {
        factorial = 1.0;
        for (int k = 0; k <= n; ++k) {
            if (k > 0) factorial *= k;
            const double scale = k < exactOrders ? factorial : 0.0;
            const KAM_Point3d axes[3] = {x.c[k] * scale, y.c[k] * scale, z.c[k] * scale};
            for (int a = 0; a < 3; ++a) {
                derivatives[9 * k + 3 * a] = axes[a].x;
                derivatives[9 * k + 3 * a + 1] = axes[a].y;
                derivatives[9 * k + 3 * a + 2] = axes[a].z;
            }
        }
    }
    return true;
}

KAM_Frame KAM_ProfileSurface::FrameAt(double u, int side) const {
    KAM_Frame frame;
    if (!m_rail) return frame;
    double rail[3 * (kRailOrdersMax + 1)];
    if (!m_rail->Evaluate(u, rail, RailOrdersNeeded(), side)) return frame;
    if (!FrameDerivativesAt(u, rail, 0, frame, nullptr)) {
        frame = KAM_Frame();
        frame.origin = PointOf(rail);
    }
    return frame;
}

void KAM_ProfileSurface::ComputeStationFrames() {
    if (!m_stationFrames.empty() || !m_rail || !m_rail->IsValid()) return;
    if (m_frameMode == kGuideFrame || m_frameMode == kFixedGuideFrame) {
        // The guide's samples seed its meeting with the frame's plane at every u.
        m_guideSampleParameters.SetCount(0);
        m_guideSamplePoints.SetCount(0);
        if (m_guide && m_guide->IsValid()) SampleCurve3d(m_guide, m_guideSampleParameters, m_guideSamplePoints);
    }
    m_stationFrames.reserve(std::size_t(m_stations.GetCount()));
    for (int i = 0; i < m_stations.GetCount(); ++i) m_stationFrames.push_back(FrameAt(m_stations[i], 0));
}

void KAM_ProfileSurface::ComputeLocalProfiles() {
    if (m_localProfilesKnown) return;
    ComputeStationFrames();
    m_localProfiles.SetCount(0);
    for (int i = 0; i < m_profiles.GetCount(); ++i) {
        KAM_NurbsCurve3d_ptr local;
        if (m_profiles[i] && KAM_KindCast<KAM_NurbsCurve3d>(m_profiles[i].Get())) local = m_profiles[i]->Duplicate();
        if (local && std::size_t(i) < m_stationFrames.size() && m_stationFrames[std::size_t(i)].IsValid()) {
            KAM_Xform toLocal;
            toLocal.ChangeOfFrame(KAM_Frame(), m_stationFrames[std::size_t(i)]);
            if (!local->Transform(toLocal)) local.Reset();
        }
        m_localProfiles.Append(local);
    }
    m_localProfilesKnown = true;
    if (ScalesToGuide() && m_localProfiles.GetCount() && m_localProfiles[0]) {
        m_trackedPoint = m_localProfiles[0]->PointAt(m_trackingParameter, 0);
        m_trackedAngle = AngleBetween3d(KAM_Point3d(0, 0, 1), m_trackedPoint);
        // A meeting per rail sample from the full search, the seed of the evaluations between.
        KAM_Array<double> seeds;
        KAM_ObjectArray<KAM_Point2d> pairs;
        m_seedGuide.SetCount(0);
        m_seedPairs.SetCount(0);
        for (int j = 0; m_guide && j < m_railParameters.GetCount(); ++j) {
            const double t = m_railParameters[j];
            double w = KAM_UNSET_VALUE;
            KAM_Point2d pair = KAM_UNSET_POINT2D;
            KAM_Xform placement;
            if (!(t >= m_uDomain.Min() && t <= m_uDomain.Max()) ||
                !TrackGuide(t, FrameAt(t, 0), placement, &w, &pair, nullptr)) {
                w = KAM_UNSET_VALUE;
                pair = KAM_UNSET_POINT2D;
            }
            seeds.Append(w);
            pairs.Append(pair);
        }
        m_seedGuide = seeds;
        m_seedPairs = pairs;
    }
    if (ContactsGuide()) FillContactSeeds();
    if (SlidesToGuide()) FillDerivedSeeds();
    if (TurnsToGuide() && m_localProfiles.GetCount() && m_localProfiles[0]) {
        m_revolved = new KAM_RevolutionSurface(KAM_Curve3d_ptr(m_localProfiles[0]),
                                               KAM_Line(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1)), 0.0, KAM_TWO_PI);
        // The seam opposite the profile, so that small turns either way stay inside the domain.
        if (!m_revolved->ChangeSeam(KAM_PI, kSeamTolerance)) m_revolved.Reset();
        if (m_revolved)
            SampleSurface(KAM_Surface_ptr(m_revolved), m_revolvedUs, m_revolvedVs, m_revolvedGrid, nullptr, nullptr,
                          kRevolvedSamples, kRevolvedSamples, 0, 0, 0, 0);
        // A meeting per rail sample from the grid search, the seed of the evaluations between.
        m_seedGuide.SetCount(0);
        m_seedPairs.SetCount(0);
        if (m_revolved && m_guide) {
            for (int j = 0; j < m_railParameters.GetCount(); ++j) {
                const double t = m_railParameters[j];
                double w = KAM_UNSET_VALUE;
                KAM_Point2d uv = KAM_UNSET_POINT2D;
                KAM_Xform placement;
                if (!(t >= m_uDomain.Min() && t <= m_uDomain.Max()) ||
                    !TrackGuide(t, FrameAt(t, 0), placement, &w, nullptr, &uv)) {
                    w = KAM_UNSET_VALUE;
                    uv = KAM_UNSET_POINT2D;
                }
                m_seedGuide.Append(w);
                m_seedPairs.Append(uv);
            }
        }
    }
}

bool KAM_ProfileSurface::TrackGuideAt(double u, const KAM_Frame& frame, KAM_Xform& placement, double* guideParameter,
                                      KAM_Point2d* parameters) const {
    if (SlidesToGuide()) return TrackDerivedAt(u, frame, placement, guideParameter, parameters);
    return TrackGuide(u, frame, placement, guideParameter, parameters, nullptr);
}

bool KAM_ProfileSurface::TrackGuide(double u, const KAM_Frame& frame, KAM_Xform& placement, double* guideParameter,
                                    KAM_Point2d* parameters, KAM_Point2d* revolvedParameters) const {
    placement.SetIdentity();
    if (revolvedParameters) *revolvedParameters = KAM_UNSET_POINT2D;
    if (guideParameter) *guideParameter = KAM_UNSET_VALUE;
    if (parameters) *parameters = KAM_UNSET_POINT2D;
    if (!TracksGuide() || !m_guide || !frame.IsValid()) return false;
    KAM_Xform toLocal, toWorld;
    toLocal.ChangeOfFrame(KAM_Frame(), frame);
    toWorld.ChangeOfFrame(frame, KAM_Frame());
    if (ScalesToGuide()) {
        // The tracked point sweeps the plane z = 0 or the cone about z through it.
        const double length = std::sqrt(m_trackedPoint.SquaredLength());
        if (!(length > 0.0)) return false;
        const bool flat = std::fabs(m_trackedAngle - KAM_HALF_PI) <= kFlatTrackingAngle;
        KAM_Point3d g;
        double w = KAM_UNSET_VALUE;
        double seedW;
        KAM_Point2d seedPair;
        InterpolateGuideSeed(u, seedW, seedPair);
        if (KAM_IsSet(seedW) && SweptGuideMeeting(*m_guide, toLocal, flat, m_trackedAngle, seedW, g)) {
            w = seedW;
        } else {
            KAM_Curve3d_ptr guide(m_guide->Duplicate());
            if (!guide || !guide->Transform(toLocal)) return false;
            KAM_Array<double> gp;
            KAM_ObjectArray<KAM_Point3d> gpoints;
            SampleCurve3d(guide, gp, gpoints);
            bool met;
            if (flat) {
                met = KAM_Plane().IntersectCurveFromSamples(guide, gp, gpoints, g, &w);
            } else {
                KAM_Cone cone;
                cone.halfAngle = m_trackedAngle;
                met = cone.IntersectCurveFromSamples(guide, gp, gpoints, g, &w);
            }
            if (!met || !KAM_IsSet(w)) return false;
            g = guide->PointAt(w, 0);
        }
        // The whole signed turn: the arcsine of the cross product alone would fold turns past a
        // right angle back.
        const double cross = m_trackedPoint.x * g.y - m_trackedPoint.y * g.x;
        const double dot = m_trackedPoint.x * g.x + m_trackedPoint.y * g.y;
        const double angle = std::atan2(cross, dot);
        const double scale = std::sqrt(g.SquaredLength()) / length;
        if (!std::isfinite(angle) || !std::isfinite(scale)) return false;
        KAM_Xform turn, stretch;
        turn.Rotation(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1), angle);
        KAM_Plane across;
        if (!across.CreateFromNormal(KAM_Point3d(0, 0, 0), m_trackedPoint)) return false;
        stretch.ScaleAlongNormal(across, scale);
        placement = toWorld * turn * stretch;
        if (guideParameter) *guideParameter = w;
        if (parameters) *parameters = KAM_Point2d(angle, scale);
        return true;
    }
    if (!m_revolved || m_revolvedGrid.Rows() == 0) return false;
    KAM_Curve3d_ptr guide(m_guide->Duplicate());
    if (!guide || !guide->Transform(toLocal)) return false;
    KAM_Point3d meeting;
    double w = KAM_UNSET_VALUE;
    KAM_Point2d uv = KAM_UNSET_POINT2D;
    // From the seed of the neighbouring rail samples first; the grid search when that fails.
    bool met = false;
    double seedW;
    KAM_Point2d seedUV;
    InterpolateGuideSeed(u, seedW, seedUV);
    if (KAM_IsSet(seedW) && seedUV.IsSet()) {
        KAM_Interval window = guide->Domain();
        KAM_Interval box[2] = {m_revolved->Domain(0), m_revolved->Domain(1)};
        met = RefineCurveSurfaceIntersection(guide, KAM_Surface_ptr(m_revolved), seedW, seedUV.x, seedUV.y, window, box,
                                             meeting, &w, &uv) &&
              KAM_IsSet(w) && uv.IsSet();
    }
    if (!met) {
        KAM_Array<double> gp;
        KAM_ObjectArray<KAM_Point3d> gpoints;
        SampleCurve3d(guide, gp, gpoints);
        if (!IntersectCurveSurfaceFromSamples(guide, KAM_Surface_ptr(m_revolved), gp, m_revolvedUs, m_revolvedVs,
                                              gpoints, m_revolvedGrid, meeting, &w, &uv))
            return false;
    }
    if (revolvedParameters) *revolvedParameters = uv;
    // The turn that takes the profile point of the meeting onto the guide point.
    const KAM_Point3d g = guide->PointAt(w, 0), p = m_localProfiles[0]->PointAt(uv.y, 0);
    if (!g.IsSet() || !p.IsSet()) return false;
    const double angle = std::atan2(g.y, g.x) - std::atan2(p.y, p.x);
    KAM_Xform turn;
    turn.Rotation(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1), angle);
    placement = toWorld * turn;
    if (guideParameter) *guideParameter = w;
    if (parameters) *parameters = KAM_Point2d(angle, uv.y);
    return true;
}

bool KAM_ProfileSurface::EvaluateTracking(double u, double v, double* values, int n, int sideU, int sideV) const {
    const KAM_NurbsCurve3d_ptr& local = m_localProfiles.GetCount() ? m_localProfiles[0] : KAM_NurbsCurve3d_ptr();
    if (!local) return false;
    const int extra = RailOrdersNeeded();
    double rail[3 * (2 + kRailOrdersMax)], axes[18];
    Scratch scratch(std::size_t(3 * (n + 1)));
    double* profile = scratch.Data();
    if (!m_rail->Evaluate(u, rail, 1 + extra, sideU) || !local->Evaluate(v, profile, n, sideV)) return false;
    KAM_Frame frame;
    if (!FrameDerivativesAt(u, rail, 1, frame, axes)) return false;
    KAM_Xform placement;
    double w;
    KAM_Point2d meeting;
    if (!TrackGuideAt(u, frame, placement, &w, &meeting)) return false;
    for (int i = 0; i < 3 * (n + 1) * (n + 2) / 2; ++i) values[i] = 0.0;
    const KAM_Point3d s = placement.TransformPoint(PointOf(profile));
    values[0] = s.x, values[1] = s.y, values[2] = s.z;
    for (int k = 1; k <= n; ++k) {
        const KAM_Point3d d = placement.TransformVector(PointOf(profile + 3 * k));
        double* out = values + PartialIndex(k, k);
        out[0] = d.x, out[1] = d.y, out[2] = d.z;
    }
    if (n < 1) return true;
    // Su = O' + A' Q + a' Z x (S - O), A the frame's axes, Q the turned local point and a' the rate
    // of the turn that keeps the profile on the guide: G(w) = O + A Q(v*) differentiated in u is
    // G' w' - a' Z x (G - O) - P' v*' = O' + A' Q(v*), solved for a' by Cramer's rule.
    KAM_Point3d guide[2];
    if (!m_guide->Ev1Der(w, guide[0], guide[1], 0)) return false;
    const KAM_Point3d origin = frame.origin, z = frame.zAxis, railSpeed = PointOf(rail + 3);
    const KAM_Point3d dx = PointOf(axes + 9), dy = PointOf(axes + 12), dz = PointOf(axes + 15);
    KAM_Xform turn;
    turn.Rotation(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1), meeting.x);
    auto moved = [&](const KAM_Point3d& localPoint) {
        const KAM_Point3d q = turn.TransformPoint(localPoint);
        return railSpeed + q.x * dx + q.y * dy + q.z * dz;
    };
    if (ScalesToGuide()) {
        // G(w) = O + A R(a) K(m) t for the tracked point t: G' w' - a' Z x (G - O) - m' A R(a) t =
        // O' + A' R(a) K(m) t; the scale's rate moves every point by its share along t.
        const double length = std::sqrt(m_trackedPoint.SquaredLength());
        const KAM_Point3d unit = m_trackedPoint * (1.0 / length);
        KAM_Xform stretch;
        KAM_Plane acrossTracked;
        if (!acrossTracked.CreateFromNormal(KAM_Point3d(0, 0, 0), m_trackedPoint)) return false;
        stretch.ScaleAlongNormal(acrossTracked, meeting.y);
        KAM_Xform turnOnly = turn;
        const KAM_Point3d b = moved(stretch.TransformPoint(m_trackedPoint));
        KAM_Xform toWorldOnly;
        toWorldOnly.ChangeOfFrame(frame, KAM_Frame());
        const KAM_Point3d grow = toWorldOnly.TransformVector(turnOnly.TransformVector(m_trackedPoint));
        const KAM_Point3d spin = CrossProduct3d(z, guide[0] - origin) * -1.0;
        const KAM_Point3d c3 = grow * -1.0;
        const double denominator = DotProduct3d(guide[1], CrossProduct3d(spin, c3));
        double turnRate = 0.0, scaleRate = 0.0;
        if (std::fabs(denominator) >= KAM_ZERO_TOLERANCE) {
            turnRate = DotProduct3d(guide[1], CrossProduct3d(b, c3)) / denominator;
            scaleRate = DotProduct3d(guide[1], CrossProduct3d(spin, b)) / denominator;
        }
        const KAM_Point3d p = PointOf(profile);
        const KAM_Point3d share = toWorldOnly.TransformVector(turnOnly.TransformVector(DotProduct3d(p, unit) * unit));
        const KAM_Point3d su =
            moved(stretch.TransformPoint(p)) + turnRate * CrossProduct3d(z, s - origin) + scaleRate * share;
        double* out = values + PartialIndex(1, 0);
        out[0] = su.x, out[1] = su.y, out[2] = su.z;
        return true;
    }
    double meetingProfile[6];
    if (!local->Evaluate(meeting.y, meetingProfile, 1, sideV)) return false;
    const KAM_Point3d b = moved(PointOf(meetingProfile));
    const KAM_Point3d along = placement.TransformVector(PointOf(meetingProfile + 3));
    const KAM_Point3d spin = CrossProduct3d(z, guide[0] - origin) * -1.0;
    const KAM_Point3d across = CrossProduct3d(spin, along * -1.0);
    const double denominator = DotProduct3d(guide[1], across);
    const double rate = std::fabs(denominator) < KAM_ZERO_TOLERANCE
                            ? 0.0
                            : DotProduct3d(guide[1], CrossProduct3d(b, along * -1.0)) / denominator;
    const KAM_Point3d su = moved(PointOf(profile)) + rate * CrossProduct3d(z, s - origin);
    double* out = values + PartialIndex(1, 0);
    out[0] = su.x, out[1] = su.y, out[2] = su.z;
    return true;
}

bool KAM_ProfileSurface::Evaluate(double u, double v, double* values, int n, int sideU, int sideV) const {
    if (!IsValid() || !values) return false;
    if (n < 0) return true;
    const KAM_Interval du = Domain(0), dv = Domain(1);
    if (!du.IsSet() || !dv.IsSet() || KAM_IsUnset(u) || KAM_IsUnset(v)) return false;
    if (!(u >= du.Min() && u <= du.Max() && v >= dv.Min() && v <= dv.Max())) return false;
    if (m_profiles.GetCount() > 1) return EvaluateSkin(u, v, values, n, sideU, sideV);
    if (m_profiles.GetCount() != 1 || m_stationFrames.size() != 1) return false;
    if (TracksGuide()) return EvaluateTracking(u, v, values, n, sideU, sideV);
    if (ContactsGuide()) return EvaluateContact(u, v, values, n, sideU, sideV);
    if (SlidesToGuide()) return EvaluateDerived(u, v, values, n, sideU, sideV);
    // The contact and reference-surface tracking modes are not built: no untracked answer.
    if (m_frameMode > 7) return false;
    const int extra = m_frameMode == kWorldFrame ? 0 : RailOrdersNeeded();
    const std::size_t railSize = std::size_t(3 * (n + extra + 1)), profileSize = std::size_t(3 * (n + 1));
    const std::size_t frameSize = m_frameMode == kWorldFrame ? 0 : std::size_t(9 * (n + 1));
    Scratch scratch(railSize + profileSize + frameSize);
    double* rail = scratch.Data();
    double* profile = rail + railSize;
    double* frame = profile + profileSize;
    if (!m_rail->Evaluate(u, rail, n + extra, sideU)) return false;
    if (m_frameMode == kWorldFrame) {
        if (!m_profiles[0]->Evaluate(v, profile, n, sideV)) return false;
        const KAM_Point3d& origin = m_stationFrames[0].origin;
        for (int total = 0; total <= n; ++total)
            for (int k = 0; k <= total; ++k) {
                double* out = values + PartialIndex(total, k);
                for (int c = 0; c < 3; ++c) {
                    double value = 0.0;
                    if (total == 0)
                        value = rail[c] + profile[c] - (&origin.x)[c];
                    else if (k == 0)
                        value = rail[3 * total + c];
                    else if (k == total)
                        value = profile[3 * total + c];
                    out[c] = value;
                }
            }
        return true;
    }
    const KAM_NurbsCurve3d_ptr& local = m_localProfiles.GetCount() ? m_localProfiles[0] : KAM_NurbsCurve3d_ptr();
    if (!local || !local->Evaluate(v, profile, n, sideV)) return false;
    KAM_Frame at;
    if (!FrameDerivativesAt(u, rail, n, at, frame, sideU)) return false;
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int i = total - k;  // u derivatives
            const double* axes = frame + 9 * i;
            const double* p = profile + 3 * k;
            double* out = values + PartialIndex(total, k);
            for (int c = 0; c < 3; ++c)
                out[c] = (k == 0 ? rail[3 * i + c] : 0.0) + axes[c] * p[0] + axes[3 + c] * p[1] + axes[6 + c] * p[2];
        }
    return true;
}

void KAM_ProfileSurface::EvaluateGrid(const KAM_Array<double>& us, const KAM_Array<double>& vs,
                                      KAM_Matrix<KAM_Point3d>& grid) const {
    const int nu = us.GetCount(), nv = vs.GetCount();
    if (!grid.SetSize(nu, nv)) return;
    const KAM_NurbsCurve3d_ptr& local = m_localProfiles.GetCount() ? m_localProfiles[0] : KAM_NurbsCurve3d_ptr();
    // The branch of Evaluate whose point is the rail point plus the frame's axes times the local
    // profile point; every other kind point by point.
    const bool byFrame = IsValid() && m_profiles.GetCount() == 1 && m_stationFrames.size() == 1 && !TracksGuide() &&
                         !ContactsGuide() && !SlidesToGuide() && m_frameMode <= 7 && m_frameMode != kWorldFrame &&
                         local;
    if (!byFrame) {
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j) grid(i, j) = PointAt(us[i], vs[j], 0, 0);
        return;
    }
    const KAM_Interval du = Domain(0), dv = Domain(1);
    std::vector<double> profile(std::size_t(3 * nv));
    std::vector<char> profileOk(static_cast<std::size_t>(nv));
    for (int j = 0; j < nv; ++j) {
        const double v = vs[j];
        profileOk[std::size_t(j)] = du.IsSet() && dv.IsSet() && KAM_IsSet(v) && v >= dv.Min() && v <= dv.Max() &&
                                    local->Evaluate(v, profile.data() + 3 * j, 0, 0);
    }
    const int extra = RailOrdersNeeded();
    Scratch scratch(std::size_t(3 * (extra + 1) + 9));
    double* rail = scratch.Data();
    double* axes = rail + 3 * (extra + 1);
    for (int i = 0; i < nu; ++i) {
        const double u = us[i];
        KAM_Frame at;
        const bool railOk = KAM_IsSet(u) && u >= du.Min() && u <= du.Max() && m_rail->Evaluate(u, rail, extra, 0) &&
                            FrameDerivativesAt(u, rail, 0, at, axes, 0);
        for (int j = 0; j < nv; ++j) {
            if (!railOk || !profileOk[std::size_t(j)]) {
                grid(i, j) = KAM_UNSET_POINT;
                continue;
            }
            const double* p = profile.data() + 3 * j;
            double out[3];
            for (int c = 0; c < 3; ++c) out[c] = rail[c] + axes[c] * p[0] + axes[3 + c] * p[1] + axes[6 + c] * p[2];
            grid(i, j) = KAM_Point3d(out[0], out[1], out[2]);
        }
    }
}

KAM_NurbsCurve3d_ptr KAM_ProfileSurface::IsoCurve(double u, int side) const {
    if (!m_rail || (KAM_IsSet(u) && !m_uDomain.IsSet())) return KAM_NurbsCurve3d_ptr();
    if (m_profiles.GetCount() > 1) {
        KAM_NurbsCurve3d_ptr iso;
        if (!m_skin || m_frameMode > 7 || KAM_IsUnset(u) || !m_skin->IsoCurveAsNurbs(0, u, iso) || !iso)
            return KAM_NurbsCurve3d_ptr();
        KAM_Xform place;
        place.ChangeOfFrame(FrameAt(u, side), KAM_Frame());
        if (!iso->Transform(place)) return KAM_NurbsCurve3d_ptr();
        return iso;
    }
    if (m_profiles.GetCount() != 1 || m_stationFrames.size() != 1) return KAM_NurbsCurve3d_ptr();
    const bool nurbs = KAM_KindCast<KAM_NurbsCurve3d>(m_profiles[0].Get()) != nullptr;
    // Exact on purpose: at the station the curve is the profile as given.
    if ((KAM_IsUnset(u) || u == m_stations[0]) && !TracksGuide() && !ContactsGuide() && !SlidesToGuide()) {
        if (!nurbs || m_frameMode > 7) return KAM_NurbsCurve3d_ptr();
        return KAM_NurbsCurve3d_ptr(m_profiles[0]->Duplicate());
    }
    KAM_Xform place;
    KAM_NurbsCurve3d_ptr curve;
    if (m_frameMode == kWorldFrame) {
        if (!nurbs) return KAM_NurbsCurve3d_ptr();
        curve = m_profiles[0]->Duplicate();
        const KAM_Point3d shift = m_rail->PointAt(u, side) - m_stationFrames[0].origin;
        if (!shift.IsSet()) return KAM_NurbsCurve3d_ptr();
        place.m[0][3] = shift.x;
        place.m[1][3] = shift.y;
        place.m[2][3] = shift.z;
    } else if (m_frameMode <= 7) {
        if (!m_localProfiles.GetCount() || !m_localProfiles[0]) return KAM_NurbsCurve3d_ptr();
        curve = m_localProfiles[0]->Duplicate();
        place.ChangeOfFrame(FrameAt(u, side), KAM_Frame());
    } else if (TracksGuide() || ContactsGuide() || SlidesToGuide()) {
        const double at = KAM_IsUnset(u) ? m_stations[0] : u;
        const KAM_Frame frame = FrameAt(at, side);
        if (!m_localProfiles.GetCount() || !m_localProfiles[0] ||
            !(MeetsGuide() ? TrackGuideAt(at, frame, place, nullptr, nullptr)
                           : TrackGuideContactAt(at, frame, place, nullptr, nullptr)))
            return KAM_NurbsCurve3d_ptr();
        curve = m_localProfiles[0]->Duplicate();
    } else {
        return KAM_NurbsCurve3d_ptr();
    }
    if (!curve || !curve->Transform(place)) return KAM_NurbsCurve3d_ptr();
    return curve;
}

bool KAM_ProfileSurface::IsoCurve(int direction, double parameter, KAM_Curve3d_ptr& out) const {
    out.Reset();
    if (direction == 0) {
        KAM_NurbsCurve3d_ptr c = IsoCurve(parameter, 0);
        if (c) out = KAM_Curve3d_ptr(c);
        return bool(out);
    }
    if (direction != 1 || m_frameMode != kWorldFrame || m_profiles.GetCount() != 1 || !m_rail ||
        m_stationFrames.size() != 1)
        return false;
    KAM_Curve3d_ptr rail(m_rail->Duplicate());
    const KAM_Point3d shift = m_profiles[0]->PointAt(parameter, 0) - m_stationFrames[0].origin;
    if (!rail || !shift.IsSet()) return false;
    KAM_Xform move;
    move.m[0][3] = shift.x;
    move.m[1][3] = shift.y;
    move.m[2][3] = shift.z;
    if (!rail->Transform(move)) return false;
    out = rail;
    return true;
}

bool KAM_ProfileSurface::IsRational() const {
    if (m_profiles.GetCount() > 1) return m_skin && m_skin->IsRational();
    if (m_profiles.GetCount() != 1) return false;
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(m_profiles[0].Get());
    return nurbs && nurbs->IsRational();
}

KAM_KnotVector KAM_ProfileSurface::KnotVector(int direction) const {
    if (direction == 1) {
        // The skin's knots through the const accessor: the editing one counts as an edit of a skin
        // that other threads may be evaluating.
        if (m_profiles.GetCount() > 1) return m_skin ? std::as_const(*m_skin).Knots(1) : KAM_KnotVector();
        if (m_profiles.GetCount() != 1) return KAM_KnotVector();
        const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(m_profiles[0].Get());
        return nurbs ? nurbs->Engine().Knots() : KAM_KnotVector();
    }
    if (direction != 0 || !m_rail || !m_rail->IsValid() || m_profiles.GetCount() < 1) return KAM_KnotVector();
    const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(m_rail.Get());
    if (!nurbs) return KAM_KnotVector();
    KAM_KnotVector knots = nurbs->Engine().Knots();
    const bool guideFrame = m_frameMode == kGuideFrame || m_frameMode == kFixedGuideFrame;
    if (m_profiles.GetCount() > 1 || guideFrame) {
        // The rail's knots, the skin's stations and the guide's kinks in one vector on the rail's
        // domain.
        if (m_profiles.GetCount() > 1 && !m_skin) return KAM_KnotVector();
        int closure = nurbs->Engine().PeriodicContinuity();
        if (m_skin) closure = std::min(closure, std::as_const(*m_skin).Knots(0).PeriodicContinuity());
        KAM_ObjectArray<KAM_KnotVector> vectors;
        vectors.Append(knots);
        if (m_skin) vectors.Append(std::as_const(*m_skin).Knots(0));
        if (guideFrame) {
            const KAM_KnotVector guideKnots = GuideKnotsOnRail(closure);
            if (guideKnots.IsValid(false)) vectors.Append(guideKnots);
        }
        KAM_ObjectArray<KAM_Array<double>> lengths, maps;
        KAM_Array<double> values;
        KAM_Array<int> multiplicities;
        KAM_KnotVector merged(vectors, lengths, closure, values, multiplicities, maps, nullptr, 0.001, 0.0, 0);
        const KAM_Interval rail = m_rail->Domain();
        if (!merged.IsValid(false) || !merged.SetDomain(rail.Min(), rail.Max())) return KAM_KnotVector();
        knots = merged;
    }
    if (m_uDomain != m_rail->Domain() && !knots.Trim(m_uDomain, KAM_PARAMETER_TOLERANCE)) return KAM_KnotVector();
    return knots;
}

KAM_KnotVector KAM_ProfileSurface::GuideKnotsOnRail(int continuity) const {
    const KAM_NurbsCurve3d* guide = m_guide ? KAM_KindCast<KAM_NurbsCurve3d>(m_guide.Get()) : nullptr;
    if (!guide || !m_rail || !m_rail->IsValid()) return KAM_KnotVector();
    const KAM_Interval rail = m_rail->Domain();
    KAM_Array<double> kinks;
    if (!guide->Engine().Knots().GetKnotsBelowContinuity(kinks, 1)) return KAM_KnotVector();
    if (guide->IsClosed(m_closureTolerance) && guide->Engine().PeriodicContinuity() < 1)
        kinks.Append(guide->Domain().Max());
    if (kinks.GetCount() == 0) return KAM_KnotVector(1, rail);
    KAM_Array<double> breaks;
    KAM_Array<int> multiplicities;
    breaks.Append(rail.Min());
    breaks.Append(rail.Max());
    multiplicities.Append(2);
    multiplicities.Append(2);
    for (int i = 0; i < kinks.GetCount(); ++i) {
        const KAM_Point3d g = guide->PointAt(kinks[i], 0);
        double t = KAM_UNSET_VALUE;
        if (m_frameMode == kGuideFrame) {
            KAM_Point3d q;
            ClosestPointOnCurve(g, m_rail, q, &t, nullptr);
        } else {
            KAM_Plane across;
            KAM_Point3d q;
            if (!across.CreateFromNormal(g, m_fixedDirection) || !across.IntersectCurve(m_rail, q, &t))
                t = KAM_UNSET_VALUE;
        }
        if (!KAM_IsSet(t) || !(t > rail.Min() && t < rail.Max())) continue;
        int at = 0;
        bool listed = false;
        for (int j = 0; j < breaks.GetCount(); ++j) {
            listed = listed || std::fabs(breaks[j] - t) <= kGuideKinkMerge;
            if (breaks[j] < t) at = j + 1;
        }
        if (listed) continue;
        breaks.Insert(at, t);
        multiplicities.Insert(at, 1);
    }
    KAM_KnotVector knots(2, breaks, multiplicities);
    if (continuity > 0 && !knots.MakePeriodic(1)) return KAM_KnotVector();
    return knots;
}

void KAM_ProfileSurface::ReferenceSurfacePointAt(double u, const KAM_Point3d& railPoint, int& index,
                                                 KAM_Point2d& uv) const {
    index = kNoIndex;
    uv = KAM_UNSET_POINT2D;
    const int n = m_railParameters.GetCount();
    if (n < 2 || m_nearestReference.GetCount() != n || m_referenceParameters.GetCount() != n) return;
    auto refine = [&](int surface, const KAM_Point2d& seed, KAM_Point2d& foot) {
        if (surface < 0 || surface >= m_referenceSurfaces.GetCount() || !m_referenceSurfaces[surface] || !seed.IsSet())
            return KAM_UNSET_VALUE;
        const KAM_Surface_ptr& s = m_referenceSurfaces[surface];
        KAM_Interval box[2] = {s->Domain(0), s->Domain(1)};
        KAM_Point3d q;
        int flags[2];
        double distance = KAM_UNSET_VALUE;
        RefineClosestPointOnSurface(railPoint, s, seed.x, seed.y, box, q, &foot, &distance, flags);
        return distance;
    };
    for (int j = 0; j < n; ++j) {
        if (std::fabs(u - m_railParameters[j]) <= KAM_ZERO_TOLERANCE) {
            KAM_Point2d foot = KAM_UNSET_POINT2D;
            if (KAM_IsSet(refine(m_nearestReference[j], m_referenceParameters[j], foot))) {
                index = m_nearestReference[j];
                uv = foot;
            }
            return;
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        const double a = m_railParameters[j], b = m_railParameters[j + 1];
        if (!(u > a && u < b)) continue;
        const int s0 = m_nearestReference[j], s1 = m_nearestReference[j + 1];
        const KAM_Point2d& p0 = m_referenceParameters[j];
        const KAM_Point2d& p1 = m_referenceParameters[j + 1];
        KAM_Point2d f0 = KAM_UNSET_POINT2D, f1 = KAM_UNSET_POINT2D;
        if (s0 == s1) {
            const double w = (u - a) / (b - a);
            if (KAM_IsSet(refine(s0, KAM_Point2d((1 - w) * p0.x + w * p1.x, (1 - w) * p0.y + w * p1.y), f0))) {
                index = s0;
                uv = f0;
            }
            return;
        }
        const double d0 = refine(s0, p0, f0), d1 = refine(s1, p1, f1);
        if (KAM_IsSet(d0) && (!KAM_IsSet(d1) || d0 <= d1)) {
            index = s0;
            uv = f0;
        } else if (KAM_IsSet(d1)) {
            index = s1;
            uv = f1;
        }
        return;
    }
}

KAM_SurfaceDerivatives KAM_ProfileSurface::ReferenceSurfaceDerivativesAt(double u, const KAM_Point3d& railPoint,
                                                                         int order) const {
    int index;
    KAM_Point2d uv;
    ReferenceSurfacePointAt(u, railPoint, index, uv);
    if (index == kNoIndex) return KAM_SurfaceDerivatives();
    KAM_SurfaceDerivatives r = m_referenceSurfaces[index]->DerivativesAt(uv.x, uv.y, order, 0, 0);
    if (m_referenceFlips.GetCount() > index && m_referenceFlips[index]) r.Transpose();
    return r;
}

namespace {

// A copy of a local profile that can be put in the skin's working list as a further station.
KAM_NurbsCurve3d_ptr CopyOf(const KAM_NurbsCurve3d_ptr& curve) {
    return curve ? KAM_NurbsCurve3d_ptr(curve->Duplicate()) : KAM_NurbsCurve3d_ptr();
}

}  // namespace

void ComposeSkinSweepFixedFrame(const double* rail, const double* skin, const KAM_Frame& frame, int n, double* values) {
    const KAM_Point3d* axes[3] = {&frame.xAxis, &frame.yAxis, &frame.zAxis};
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int index = PartialIndex(total, k);
            const double* l = skin + index;
            for (int c = 0; c < 3; ++c) {
                double value = k == 0 ? rail[3 * (total - k) + c] : 0.0;
                for (int a = 0; a < 3; ++a) value += (&axes[a]->x)[c] * l[a];
                values[index + c] = value;
            }
        }
}

void ComposeSkinSweep(const double* rail, const double* skin, const double* frame, int n, double* values) {
    for (int total = 0; total <= n; ++total)
        for (int k = 0; k <= total; ++k) {
            const int i = total - k;  // u derivatives
            double* out = values + PartialIndex(total, k);
            for (int c = 0; c < 3; ++c) out[c] = k == 0 ? rail[3 * i + c] : 0.0;
            double binomial = 1.0;  // C(i, m)
            for (int m = 0; m <= i; ++m) {
                const double* axes = frame + 9 * m;
                const double* l = skin + PartialIndex(total - m, k);
                for (int c = 0; c < 3; ++c)
                    out[c] += binomial * (axes[c] * l[0] + axes[3 + c] * l[1] + axes[6 + c] * l[2]);
                binomial = binomial * double(i - m) / double(m + 1);
            }
        }
}

// The local profiles are brought onto one v knot vector and their control points interpolated
// across the stations; the skin then holds the profiles exactly at their stations.
void KAM_ProfileSurface::BuildSkinSurface() {
    if (m_skin && m_skin->IsValid()) return;
    m_skin.Reset();
    if (m_profiles.GetCount() < 2 || !m_rail || !m_rail->IsValid()) return;
    ComputeLocalProfiles();
    const int count = m_localProfiles.GetCount();
    if (count != m_stations.GetCount()) return;
    KAM_ObjectArray<KAM_Geometry_ptr> matched;
    for (int i = 0; i < count; ++i) {
        if (!m_localProfiles[i]) return;
        matched.Append(KAM_Geometry_ptr(m_localProfiles[i]));
    }
    KAM_Array<char> reversed, seamMoved;
    MatchCurveEndsOfCurves(matched, reversed, seamMoved, 0.1, m_profileMatchingAngle);
    KAM_ObjectArray<KAM_NurbsCurve3d_ptr> locals;
    for (int i = 0; i < count; ++i) {
        KAM_NurbsCurve3d_ptr c(KAM_KindCast<KAM_NurbsCurve3d>(matched[i].Get()));
        if (!c) return;
        locals.Append(c);
    }
    int closure = MinPeriodicContinuity(locals);
    const double tolerance = m_useOwnFitTolerance && m_fitTolerance > 0.001 ? m_fitTolerance : 0.001;
    KAM_Array<double> mergedValues;
    KAM_Array<int> mergedMultiplicities;
    KAM_ObjectArray<KAM_Array<double>> maps;
    double mergeDistance = 0.0;
    const KAM_KnotVector common(locals, closure, mergedValues, mergedMultiplicities, maps, &mergeDistance, tolerance,
                                m_knotFitting);
    if (!common.IsValid(false)) return;
    if (closure >= common.PeriodicContinuity()) closure = common.PeriodicContinuity();
    // Knots moved to merge would leave a profile's own knots (its corners) off the common ones: each
    // profile is reparametrized by the law that takes the merged values to its own, with a corner
    // where the merged knot reaches the degree.
    KAM_ObjectArray<KAM_Curve3d_ptr> sources;
    for (int i = 0; i < count; ++i) sources.Append(KAM_Curve3d_ptr(locals[i]));
    if (mergeDistance > kSkinMergeDistance && mergedValues.GetCount() > 2) {
        for (int i = 0; i < count && i < maps.GetCount(); ++i) {
            KAM_Curve1d_ptr law;
            if (maps[i].GetCount() != mergedValues.GetCount() ||
                !FitLawCurve(mergedValues, mergedMultiplicities, common.Degree(), maps[i], closure > 0, false, law))
                continue;
            const KAM_Curve3d_ptr composed =
                KAM_Curve3d_ptr::Adopt(new KAM_CurveOnCurve3d(law, KAM_Curve3d_ptr(locals[i])));
            if (composed->IsValid()) sources[i] = composed;
        }
    }
    // Every profile on the common v knots: exact where the common knots hold the profile's own.
    KAM_ObjectArray<KAM_NurbsCurve3d_ptr> fitted;
    for (int i = 0; i < count; ++i) {
        KAM_Curve3dApproxOperator_ptr approx = KAM_Curve3dApproxOperator_ptr::Adopt(new KAM_Curve3dApproxOperator());
        approx->SetCurve(sources[i]);
        approx->KnotVector = common;
        approx->Closed = closure >= 0;
        if (!approx->Approximate()) return;
        KAM_NurbsCurve3d_ptr c(KAM_KindCast<KAM_NurbsCurve3d>(approx->ResultCurve().Get()));
        if (!c || (i > 0 && c->Count() != fitted[0]->Count())) return;
        fitted.Append(c);
    }
    for (int i = 0; i < count; ++i) m_localProfiles[i] = fitted[i];

    // Stations across u, completed at the rail's ends.
    const KAM_Interval domain = m_rail->Domain();
    const double a = domain.Min(), b = domain.Max(), tol = (b - a) * 1e-4;
    KAM_Array<double> stations;
    KAM_Array<char> flags;
    KAM_ObjectArray<KAM_NurbsCurve3d_ptr> rows;
    for (int i = 0; i < count; ++i) {
        stations.Append(m_stations[i]);
        flags.Append(m_stationFlags.GetCount() > i ? m_stationFlags[i] : char(0));
        rows.Append(fitted[i]);
    }
    const bool closed = RailClosed();
    bool smoothEnds = false;
    if (closed) {
        KAM_Point3d p0, d0, p1, d1;
        if (m_rail->Ev1Der(a, p0, d0, 1) && m_rail->Ev1Der(b, p1, d1, -1)) {
            const double s0 = d0.Length(), s1 = d1.Length();
            smoothEnds = s0 > 0 && s1 > 0 && AngleBetween3d(d0, d1) <= m_endAngleTolerance &&
                         s0 <= m_endSpeedRatio * s1 && s1 <= m_endSpeedRatio * s0;
        }
    }
    int uClosure = -1;
    const bool periodicCase = closed && m_uSkinType != 0 && smoothEnds;
    if (!closed || (m_uSkinType != 0 && !smoothEnds)) {
        if (stations[0] - a <= tol)
            stations[0] = a;
        else {
            stations.Insert(0, a);
            flags.Insert(0, char(0));
            rows.Insert(0, CopyOf(rows[0]));
        }
        const int last = stations.GetCount() - 1;
        if (b - stations[last] <= tol)
            stations[last] = b;
        else {
            stations.Append(b);
            flags.Append(char(0));
            rows.Append(CopyOf(rows[last]));
        }
    } else if (periodicCase) {
        uClosure = m_uSkinType;
    } else if (stations[0] - a > tol || b - stations[stations.GetCount() - 1] > tol) {
        stations.Append(b);
        flags.Append(char(0));
        rows.Append(CopyOf(rows[0]));
    }
    const int stationCount = stations.GetCount();
    for (int i = 0; i < stationCount; ++i)
        if (!rows[i]) return;
    KAM_Array<double> required;
    for (int i = 0; i < stationCount; ++i)
        if (flags[i] && stations[i] > a && stations[i] < b) required.Append(stations[i]);
    KAM_KnotVector uKnots;
    if (m_uSkinType == 0 || stationCount == 2) {
        uKnots = KAM_KnotVector(1, stations, false);
    } else if (m_uSkinType == 1) {
        uKnots = KAM_KnotVector(KAM_KnotVector::QuadraticFit{}, domain, stations, uClosure);
    } else if (m_uSkinType == 2) {
        uKnots = KAM_KnotVector(KAM_KnotVector::CubicFit{}, domain, stations, required, uClosure);
    } else {
        uKnots = KAM_KnotVector(KAM_KnotVector::BezierFit{}, domain, stationCount);
    }
    if (!uKnots.IsValid(false)) return;
    if (m_uSkinType == 0 || stationCount == 2) uClosure = -1;

    // The net of control points, stations by control points.
    const int points = rows[0]->Count();
    bool rational = false;
    for (int i = 0; i < stationCount; ++i) rational = rational || rows[i]->IsRational();
    KAM_Matrix<KAM_Point3d> grid(stationCount, points), net;
    KAM_Matrix<double> gridWeights(stationCount, points), netWeights;
    for (int i = 0; i < stationCount; ++i) {
        KAM_NurbsCurve3d_ptr row = rows[i];
        if (rational && uClosure < 0 && row->IsRational()) {
            row = CopyOf(row);
            double factor = 1.0;
            if (!row || !row->Engine().ChangeEndWeights(1.0, 1.0, factor)) return;
        }
        for (int j = 0; j < points; ++j) {
            double p[3];
            if (!row->Engine().GetCV(j, p)) return;
            grid(i, j) = KAM_Point3d(p[0], p[1], p[2]);
            gridWeights(i, j) = row->IsRational() ? row->Engine().Weight(j) : 1.0;
        }
    }
    const KAM_Matrix<KAM_Point3d> noDerivatives;
    const KAM_Matrix<double> noDerivativeWeights;
    const KAM_Array<double> noParameters;
    bool ok;
    if (rational)
        ok = SolveSurfaceFitWeighted(grid, gridWeights, stations, noDerivatives, noDerivativeWeights, noParameters,
                                     uKnots, uClosure, net, netWeights, 0.0, 0.0, 0.0, 10.0, 1.0, 1.0, 0.1);
    else
        ok = FitGridCurves(0, grid, stations, noDerivatives, noParameters, uKnots, uClosure, nullptr, net, 0.0, 0.0,
                           0.0, 10.0, 1.0, 1.0, 0.1);
    if (!ok) return;
    KAM_NurbsSurface_ptr skin = KAM_NurbsSurface_ptr::Adopt(
        new KAM_NurbsSurface(uKnots, rows[0]->Engine().Knots(), &net, rational ? &netWeights : nullptr));
    if (skin && skin->IsValid()) m_skin = skin;
}

bool KAM_ProfileSurface::EvaluateSkin(double u, double v, double* values, int n, int sideU, int sideV) const {
    // Only the single profile is tracked.
    if (!m_skin || m_frameMode > 7) return false;
    if (n > kMaxFrameOrder || (m_frameMode != kWorldFrame && RailOrdersNeeded() + n >= kJetSize)) return false;
    const int extra = m_frameMode == kWorldFrame ? 0 : RailOrdersNeeded();
    const std::size_t railSize = std::size_t(3 * (n + extra + 1));
    const std::size_t skinSize = std::size_t(3 * (n + 1) * (n + 2) / 2), frameSize = std::size_t(9 * (n + 1));
    Scratch scratch(railSize + skinSize + frameSize);
    double* rail = scratch.Data();
    double* skin = rail + railSize;
    double* frame = skin + skinSize;
    if (!m_rail->Evaluate(u, rail, n + extra, sideU) || !m_skin->Evaluate(u, v, skin, n, sideU, sideV)) return false;
    KAM_Frame at;
    if (m_frameMode == kWorldFrame) {
        at.origin = KAM_Point3d(rail[0], rail[1], rail[2]);
        ComposeSkinSweepFixedFrame(rail, skin, at, n, values);
        return true;
    }
    if (!FrameDerivativesAt(u, rail, n, at, frame, sideU)) return false;
    ComposeSkinSweep(rail, skin, frame, n, values);
    return true;
}

void KAM_ProfileSurface::InterpolateGuideSeed(double u, double& guideParameter, KAM_Point2d& parameters) const {
    guideParameter = KAM_UNSET_VALUE;
    parameters = KAM_UNSET_POINT2D;
    const int n = m_railParameters.GetCount();
    if (n < 2 || m_seedGuide.GetCount() != n || m_seedPairs.GetCount() != n) return;
    auto usable = [&](int j) { return KAM_IsSet(m_seedGuide[j]) && m_seedPairs[j].IsSet(); };
    auto take = [&](int j) {
        guideParameter = m_seedGuide[j];
        parameters = m_seedPairs[j];
    };
    // The first sample above u; the samples ascend.
    int hi = 0;
    while (hi < n && m_railParameters[hi] < u) ++hi;
    for (int j : {hi - 1, hi})
        if (j >= 0 && j < n && std::fabs(u - m_railParameters[j]) <= KAM_ZERO_TOLERANCE) {
            if (usable(j)) take(j);
            return;
        }
    if (hi == 0 || hi == n) return;
    const int lo = hi - 1;
    if (usable(lo) && usable(hi)) {
        const double f = (u - m_railParameters[lo]) / (m_railParameters[hi] - m_railParameters[lo]);
        guideParameter = (1 - f) * m_seedGuide[lo] + f * m_seedGuide[hi];
        parameters = KAM_Point2d((1 - f) * m_seedPairs[lo].x + f * m_seedPairs[hi].x,
                                 (1 - f) * m_seedPairs[lo].y + f * m_seedPairs[hi].y);
    } else if (usable(lo)) {
        take(lo);
    } else if (usable(hi)) {
        take(hi);
    }
}

namespace {

// A local vector q in the frame's axes, and in the axes' u-derivatives.
KAM_Point3d Placed(const KAM_Frame& f, const KAM_Point3d& q) { return q.x * f.xAxis + q.y * f.yAxis + q.z * f.zAxis; }
KAM_Point3d Turned(double c, double s, const KAM_Point3d& q) {
    return KAM_Point3d(c * q.x - s * q.y, s * q.x + c * q.y, q.z);
}
KAM_Point3d AboutZ(const KAM_Point3d& q) { return KAM_Point3d(-q.y, q.x, 0.0); }

// Solves H x = b for the free variables by Cholesky; false when H is not positive there.
bool SolvePositive(double h[3][3], const double b[3], const bool free[3], double x[3]) {
    int index[3], m = 0;
    for (int i = 0; i < 3; ++i)
        if (free[i]) index[m++] = i;
    double l[3][3] = {}, y[3] = {};
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j <= i; ++j) {
            double sum = h[index[i]][index[j]];
            for (int k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
            if (i == j) {
                if (!(sum > 1e-300)) return false;
                l[i][i] = std::sqrt(sum);
            } else {
                l[i][j] = sum / l[j][j];
            }
        }
    }
    for (int i = 0; i < m; ++i) {
        double sum = b[index[i]];
        for (int k = 0; k < i; ++k) sum -= l[i][k] * y[k];
        y[i] = sum / l[i][i];
    }
    for (int i = 0; i < 3; ++i) x[i] = 0.0;
    for (int i = m - 1; i >= 0; --i) {
        double sum = y[i];
        for (int k = i + 1; k < m; ++k) sum -= l[k][i] * x[index[k]];
        x[index[i]] = sum / l[i][i];
    }
    return true;
}

// The nearest approach of the guide G(w) and the profile p(v) turned by a about the frame's z axis
// and placed: S = O + A Rz(a) p(v), F = G - S. Newton's method on |F|^2 / 2 in (w, v, a), with w and
// v kept in their domains, Gauss-Newton where the Hessian is not positive, halving steps that do not
// descend. With rates (O', X', Y', Z') the turn's rate a' by the implicit derivative of the
// gradient's zero: H x' = -d(grad)/du.
struct ContactState {
    double w, v, a;
    KAM_Point3d f, jac[3], g2, q0, q1, q2;
    double grad[3];
};

bool ContactAt(const KAM_Curve3d& guide, const KAM_NurbsCurve3d& profile, const KAM_Frame& frame, ContactState& s) {
    double g[9], p[9];
    if (!guide.Evaluate(s.w, g, 2, 0) || !profile.Evaluate(s.v, p, 2, 0)) return false;
    const double c = std::cos(s.a), sn = std::sin(s.a);
    s.q0 = Turned(c, sn, PointOf(p));
    s.q1 = Turned(c, sn, PointOf(p + 3));
    s.q2 = Turned(c, sn, PointOf(p + 6));
    s.f = PointOf(g) - frame.origin - Placed(frame, s.q0);
    s.g2 = PointOf(g + 6);
    s.jac[0] = PointOf(g + 3);
    s.jac[1] = Placed(frame, s.q1) * -1.0;
    s.jac[2] = Placed(frame, AboutZ(s.q0)) * -1.0;
    for (int i = 0; i < 3; ++i) s.grad[i] = DotProduct3d(s.f, s.jac[i]);
    return s.f.IsSet() && std::isfinite(s.grad[0] + s.grad[1] + s.grad[2]);
}

void ContactHessian(const KAM_Frame& frame, const ContactState& s, bool full, double h[3][3]) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) h[i][j] = DotProduct3d(s.jac[i], s.jac[j]);
    if (!full) return;
    h[0][0] += DotProduct3d(s.f, s.g2);
    h[1][1] -= DotProduct3d(s.f, Placed(frame, s.q2));
    h[2][2] += DotProduct3d(s.f, Placed(frame, KAM_Point3d(s.q0.x, s.q0.y, 0.0)));
    const double va = -DotProduct3d(s.f, Placed(frame, AboutZ(s.q1)));
    h[1][2] += va;
    h[2][1] += va;
}

bool SolveContactPoint(const KAM_Curve3d& guide, const KAM_NurbsCurve3d& profile, const KAM_Frame& frame, double& w,
                       double& v, double& a, double& distance, const KAM_Point3d* rates, double* turnRate) {
    const KAM_Interval box[2] = {guide.Domain(), profile.Domain()};
    const double small[3] = {1e-13 * box[0].Length(), 1e-13 * box[1].Length(), 1e-13};
    ContactState s;
    s.w = std::clamp(w, box[0].Min(), box[0].Max());
    s.v = std::clamp(v, box[1].Min(), box[1].Max());
    s.a = a;
    if (!ContactAt(guide, profile, frame, s)) return false;
    bool settled = false, free[3] = {true, true, true};
    for (int step = 0; step < 40 && !settled; ++step) {
        // A variable at an end of its domain whose descent leads out stays there.
        double* x[2] = {&s.w, &s.v};
        for (int i = 0; i < 2; ++i)
            free[i] = !((*x[i] <= box[i].Min() && s.grad[i] > 0) || (*x[i] >= box[i].Max() && s.grad[i] < 0));
        double h[3][3], d[3], minus[3] = {-s.grad[0], -s.grad[1], -s.grad[2]};
        ContactHessian(frame, s, true, h);
        if (!SolvePositive(h, minus, free, d)) {
            ContactHessian(frame, s, false, h);
            for (int i = 0; i < 3; ++i) h[i][i] *= 1.0 + 1e-12;
            if (!SolvePositive(h, minus, free, d)) return false;
        }
        const double before = s.f.SquaredLength();
        ContactState next = s;
        bool descended = false;
        for (int half = 0; half < 30 && !descended && !settled; ++half) {
            next.w = std::clamp(s.w + d[0], box[0].Min(), box[0].Max());
            next.v = std::clamp(s.v + d[1], box[1].Min(), box[1].Max());
            next.a = s.a + d[2];
            if (!ContactAt(guide, profile, frame, next)) return false;
            descended = next.f.SquaredLength() <= before * (1.0 + 1e-14) + 1e-300;
            // Only the full step tells that the iteration has settled.
            settled = half == 0 && std::fabs(next.w - s.w) <= small[0] && std::fabs(next.v - s.v) <= small[1] &&
                      std::fabs(next.a - s.a) <= small[2];
            for (double& e : d) e *= 0.5;
        }
        if (!descended && !settled) return false;
        s = next;
    }
    if (!settled) return false;
    w = s.w;
    v = s.v;
    a = std::remainder(s.a, KAM_TWO_PI);
    distance = std::sqrt(s.f.SquaredLength());
    if (turnRate) {
        *turnRate = 0.0;
        // F_u = -O' - A' q0; the columns' rates: 0, -A' q1, -A' (z x q0).
        KAM_Frame rate;
        rate.xAxis = rates[1], rate.yAxis = rates[2], rate.zAxis = rates[3];
        const KAM_Point3d fu = (rates[0] + Placed(rate, s.q0)) * -1.0;
        const KAM_Point3d ju[3] = {KAM_Point3d(0, 0, 0), Placed(rate, s.q1) * -1.0, Placed(rate, AboutZ(s.q0)) * -1.0};
        double b[3], h[3][3], x[3];
        for (int i = 0; i < 3; ++i) b[i] = -(DotProduct3d(fu, s.jac[i]) + DotProduct3d(s.f, ju[i]));
        ContactHessian(frame, s, true, h);
        if (SolvePositive(h, b, free, x)) *turnRate = x[2];
    }
    return true;
}

}  // namespace

bool KAM_ProfileSurface::SearchContact(const KAM_Frame& frame, double& w, double& v, double& a) const {
    if (m_profileSamplePoints.GetCount() == 0 || m_guideSamplePoints.GetCount() == 0) return false;
    double best = KAM_UNSET_VALUE;
    for (int i = 0; i < m_profileSamplePoints.GetCount(); ++i) {
        const KAM_Point3d& p = m_profileSamplePoints[i];
        KAM_Circle circle;
        circle.radius = std::hypot(p.x, p.y);
        if (!(circle.radius > KAM_ZERO_TOLERANCE)) continue;
        circle.plane.origin = frame.origin + p.z * frame.zAxis;
        circle.plane.xAxis = frame.xAxis;
        circle.plane.yAxis = frame.yAxis;
        circle.plane.zAxis = frame.zAxis;
        circle.plane.d = -DotProduct3d(circle.plane.zAxis, circle.plane.origin);
        KAM_Point3d q;
        double t;
        if (!circle.ClosestPointToCurveSamples(m_guide, m_guideSampleParameters, m_guideSamplePoints, q, &t)) continue;
        const double d = circle.DistanceTo(q);
        double angle;
        if (!std::isfinite(d) || (KAM_IsSet(best) && d >= best) || !circle.AngleOf(q, angle)) continue;
        best = d;
        w = t;
        v = m_profileSampleParameters[i];
        a = angle - std::atan2(p.y, p.x);
    }
    return KAM_IsSet(best);
}

void KAM_ProfileSurface::FillContactSeeds() {
    m_seedIndex.SetCount(0);
    m_seedContact[0].SetCount(0);
    m_seedContact[1].SetCount(0);
    m_profileSampleParameters.SetCount(0);
    m_profileSamplePoints.SetCount(0);
    m_guideSampleParameters.SetCount(0);
    m_guideSamplePoints.SetCount(0);
    if (!m_guide || !m_guide->IsValid() || !m_localProfiles.GetCount() || !m_localProfiles[0]) return;
    SampleCurve3d(KAM_Curve3d_ptr(m_localProfiles[0]), m_profileSampleParameters, m_profileSamplePoints);
    SampleCurve3d(m_guide, m_guideSampleParameters, m_guideSamplePoints);
    KAM_Array<int> index;
    KAM_ObjectArray<KAM_Point2d> first, second;
    for (int j = 0; j < m_railParameters.GetCount(); ++j) {
        const double t = m_railParameters[j];
        const KAM_Frame frame = FrameAt(t, 0);
        double w = 0, v = 0, a = 0, distance = 0;
        const bool found = t >= m_uDomain.Min() && t <= m_uDomain.Max() && frame.IsValid() &&
                           SearchContact(frame, w, v, a) &&
                           SolveContactPoint(*m_guide, *m_localProfiles[0], frame, w, v, a, distance, nullptr, nullptr);
        index.Append(found ? 0 : kNoIndex);
        first.Append(found ? KAM_Point2d(w, v) : KAM_UNSET_POINT2D);
        second.Append(found ? KAM_Point2d(a, distance) : KAM_UNSET_POINT2D);
    }
    m_seedIndex = index;
    m_seedContact[0] = first;
    m_seedContact[1] = second;
}

void KAM_ProfileSurface::NearestGuideSeed(double u, int& index, KAM_Point2d pairs[2]) const {
    index = kNoIndex;
    pairs[0] = pairs[1] = KAM_UNSET_POINT2D;
    const int n = m_railParameters.GetCount();
    if (n < 1 || m_seedIndex.GetCount() != n || m_seedContact[0].GetCount() != n || m_seedContact[1].GetCount() != n)
        return;
    auto usable = [&](int j) {
        return j >= 0 && j < n && m_seedIndex[j] != kNoIndex && m_seedContact[0][j].IsSet() &&
               m_seedContact[1][j].IsSet();
    };
    const double* begin = &m_railParameters[0];
    const int hi = int(std::lower_bound(begin, begin + n, u) - begin);
    int pick = -1;
    if (hi < n && std::fabs(u - m_railParameters[hi]) <= KAM_ZERO_TOLERANCE)
        pick = usable(hi) ? hi : -1;
    else if (hi > 0 && std::fabs(u - m_railParameters[hi - 1]) <= KAM_ZERO_TOLERANCE)
        pick = usable(hi - 1) ? hi - 1 : -1;
    else {
        const int lo = hi - 1;
        const bool nearerLow = hi >= n || (lo >= 0 && u - m_railParameters[lo] <= m_railParameters[hi] - u);
        const int order[2] = {nearerLow ? lo : hi, nearerLow ? hi : lo};
        for (int j : order)
            if (usable(j)) {
                pick = j;
                break;
            }
    }
    if (pick < 0) return;
    index = m_seedIndex[pick];
    pairs[0] = m_seedContact[0][pick];
    pairs[1] = m_seedContact[1][pick];
}

bool KAM_ProfileSurface::TrackGuideContactAt(double u, const KAM_Frame& frame, KAM_Xform& placement, int* index,
                                             KAM_Point2d* pairs) const {
    if (SlidesToGuide()) return TrackDerivedContactAt(u, frame, placement, index, pairs);
    placement.SetIdentity();
    if (index) *index = kNoIndex;
    if (pairs) pairs[0] = pairs[1] = KAM_UNSET_POINT2D;
    if (!ContactsGuide() || !m_guide || !frame.IsValid() || !m_localProfiles.GetCount() || !m_localProfiles[0])
        return false;
    int seedIndex;
    KAM_Point2d seed[2];
    NearestGuideSeed(u, seedIndex, seed);
    double w = 0, v = 0, a = 0, distance = 0;
    bool found = false;
    if (seedIndex != kNoIndex) {
        w = seed[0].x, v = seed[0].y, a = seed[1].x;
        found = SolveContactPoint(*m_guide, *m_localProfiles[0], frame, w, v, a, distance, nullptr, nullptr);
    }
    if (!found)
        found = SearchContact(frame, w, v, a) &&
                SolveContactPoint(*m_guide, *m_localProfiles[0], frame, w, v, a, distance, nullptr, nullptr);
    if (!found) return false;
    KAM_Xform turn, toWorld;
    turn.Rotation(KAM_Point3d(0, 0, 0), KAM_Point3d(0, 0, 1), a);
    toWorld.ChangeOfFrame(frame, KAM_Frame());
    placement = toWorld * turn;
    if (index) *index = 0;
    if (pairs) {
        pairs[0] = KAM_Point2d(w, v);
        pairs[1] = KAM_Point2d(a, distance);
    }
    return true;
}

bool KAM_ProfileSurface::EvaluateContact(double u, double v, double* values, int n, int sideU, int sideV) const {
    const KAM_NurbsCurve3d_ptr& local = m_localProfiles.GetCount() ? m_localProfiles[0] : KAM_NurbsCurve3d_ptr();
    if (!local || !m_guide) return false;
    const int extra = RailOrdersNeeded();
    double rail[3 * (2 + kRailOrdersMax)], axes[18];
    Scratch scratch(std::size_t(3 * (n + 1)));
    double* profile = scratch.Data();
    if (!m_rail->Evaluate(u, rail, 1 + extra, sideU) || !local->Evaluate(v, profile, n, sideV)) return false;
    KAM_Frame frame;
    if (!FrameDerivativesAt(u, rail, 1, frame, axes)) return false;
    KAM_Xform placement;
    KAM_Point2d pairs[2];
    int index;
    if (!TrackGuideContactAt(u, frame, placement, &index, pairs)) return false;
    for (int i = 0; i < 3 * (n + 1) * (n + 2) / 2; ++i) values[i] = 0.0;
    const KAM_Point3d s = placement.TransformPoint(PointOf(profile));
    values[0] = s.x, values[1] = s.y, values[2] = s.z;
    for (int k = 1; k <= n; ++k) {
        const KAM_Point3d d = placement.TransformVector(PointOf(profile + 3 * k));
        double* out = values + PartialIndex(k, k);
        out[0] = d.x, out[1] = d.y, out[2] = d.z;
    }
    if (n < 1) return true;
    // Su = O' + A' Rz(a) p(v) + a' A (z x Rz(a) p(v)), a' from the contact's implicit derivative.
    const KAM_Point3d rates[4] = {PointOf(rail + 3), PointOf(axes + 9), PointOf(axes + 12), PointOf(axes + 15)};
    double w = pairs[0].x, contactV = pairs[0].y, a = pairs[1].x, distance = 0, turnRate = 0;
    if (!SolveContactPoint(*m_guide, *local, frame, w, contactV, a, distance, rates, &turnRate)) return false;
    KAM_Frame rate;
    rate.xAxis = rates[1], rate.yAxis = rates[2], rate.zAxis = rates[3];
    const double c = std::cos(pairs[1].x), sn = std::sin(pairs[1].x);
    const KAM_Point3d q = Turned(c, sn, PointOf(profile));
    const KAM_Point3d su = rates[0] + Placed(rate, q) + turnRate * Placed(frame, AboutZ(q));
    double* out = values + PartialIndex(1, 0);
    out[0] = su.x, out[1] = su.y, out[2] = su.z;
    return true;
}
