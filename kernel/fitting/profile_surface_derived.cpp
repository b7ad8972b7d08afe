// KAM_ProfileSurface: guide tracking along the reference surfaces (modes 16 to 23), through derived
// profile surfaces that slide the placed profile along a curve of the reference surfaces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/bounding_box.h"
#include "kernel/nurbs/composite_curve3d.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/plane.h"
#include "kernel/base/xform.h"
#include "kernel/base/sample_parameters.h"
#include "kernel/nurbs/sampling.h"
#include "kernel/queries/curve_surface_queries.h"
#include "kernel/strips/curve_over_surface.h"
#include "kernel/fitting/profile_surface.h"

namespace {

// The derived rail reaches this share of its span beyond the reference surfaces' boxes, so that its
// projection crosses every surface boundary.
constexpr double kRailMargin = 0.1;
// Samples a side of a derived surface's grid, and the divisions of its u domain whose iso-curves
// seed the contact search.
constexpr int kDerivedSamples = 30;
// The line profile of the scaling modes runs from the frame's origin to this many times the tracked
// point.
constexpr double kLineReach = 4.0;
// Su by central differences of the placement over this share of the u domain: the truncation error
// (h^2) and the solves' rounding (over h) balance near it.
constexpr double kRateStep = 1e-5;

KAM_Point3d PointOf(const double* values) { return KAM_Point3d(values[0], values[1], values[2]); }
int PartialIndex(int total, int k) { return 3 * (total * (total + 1) / 2 + k); }
void WriteValues(const KAM_Point3d& p, double* out) { out[0] = p.x, out[1] = p.y, out[2] = p.z; }
double Determinant(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c) {
    return DotProduct3d(a, CrossProduct3d(b, c));
}

// The velocity of the points carried by a moving orthonormal frame: O' + w x (p - O), with the spin
// w = (Y' . Z) X + (Z' . X) Y + (X' . Y) Z.
struct FrameMotion {
    KAM_Point3d origin, speed, spin;
    KAM_Point3d At(const KAM_Point3d& p) const { return speed + CrossProduct3d(spin, p - origin); }
};

// axes: X, Y, Z and their first derivatives (18 doubles).
FrameMotion MotionOf(const KAM_Frame& f, const KAM_Point3d& originSpeed, const double* axes) {
    const KAM_Point3d dx = PointOf(axes + 9), dy = PointOf(axes + 12), dz = PointOf(axes + 15);
    FrameMotion m;
    m.origin = f.origin;
    m.speed = originSpeed;
    m.spin =
        DotProduct3d(dy, f.zAxis) * f.xAxis + DotProduct3d(dz, f.xAxis) * f.yAxis + DotProduct3d(dx, f.yAxis) * f.zAxis;
    return m;
}

// A profile surface's frame motion at u from its rail.
bool SurfaceMotion(const KAM_ProfileSurface& s, double u, int side, KAM_Frame& frame, FrameMotion& motion) {
    double rail[3 * 4], axes[18];
    if (!s.Rail() || !s.Rail()->Evaluate(u, rail, 1 + s.RailOrdersNeeded(), side) ||
        !s.FrameDerivativesAt(u, rail, 1, frame, axes))
        return false;
    motion = MotionOf(frame, PointOf(rail + 3), axes);
    return motion.spin.IsSet() && motion.speed.IsSet();
}

// A derived surface D(w, v) = T(w) P(v), its profile P slid by its frame, and the partials to order
// 2; D_ww leaves out the rate at which the slide's spin changes (zero on a plane or a cylinder).
struct SlidJet {
    KAM_Point3d d, dw, dv, dww, dwv, dvv;
};

bool SlidJetAt(const KAM_ProfileSurface& derived, double w, double v, SlidJet& j) {
    KAM_Frame at;
    FrameMotion m;
    double rail[9], p[9];
    if (!SurfaceMotion(derived, w, 0, at, m) || !derived.Rail()->Evaluate(w, rail, 2, 0) || !derived.Profile(0) ||
        !derived.Profile(0)->Evaluate(v, p, 2, 0))
        return false;
    KAM_Xform toStation, toSlid;
    toStation.ChangeOfFrame(KAM_Frame(), derived.FrameAt(0.0, 0));
    toSlid.ChangeOfFrame(at, KAM_Frame());
    const KAM_Xform slide = toSlid * toStation;
    j.d = slide.TransformPoint(PointOf(p));
    j.dv = slide.TransformVector(PointOf(p + 3));
    j.dvv = slide.TransformVector(PointOf(p + 6));
    j.dw = m.At(j.d);
    j.dwv = CrossProduct3d(m.spin, j.dv);
    j.dww = PointOf(rail + 6) + CrossProduct3d(m.spin, CrossProduct3d(m.spin, j.d - at.origin));
    return j.d.IsSet() && j.dw.IsSet() && j.dww.IsSet();
}

// A solve ends with a step that moves every parameter by less than its floor, a share of its domain's
// length (plus one): Newton's method on the meeting converges quadratically, so the step after one
// that small is at rounding; the contact's Hessian leaves out a term, so it is held tighter.
constexpr int kSolveSteps = 40;
constexpr double kMeetingStepFloor = 1e-9;
constexpr double kContactStepFloor = 1e-12;

// Cramer's rule for the columns a, b, c and the right side r; false when singular.
bool Solve3(const KAM_Point3d& a, const KAM_Point3d& b, const KAM_Point3d& c, const KAM_Point3d& r, double x[3]) {
    const double det = Determinant(a, b, c);
    if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
    x[0] = Determinant(r, b, c) / det;
    x[1] = Determinant(a, r, c) / det;
    x[2] = Determinant(a, b, r) / det;
    return std::isfinite(x[0] + x[1] + x[2]);
}

// The guide G(t) meeting D(w, v): Newton's method on G - D from a seed that already lies close.
bool PolishMeeting(const KAM_Curve3d& guide, const KAM_ProfileSurface& derived, double& t, KAM_Point2d& uv) {
    const KAM_Interval box[3] = {guide.Domain(), derived.Domain(0), derived.Domain(1)};
    double x[3] = {t, uv.x, uv.y};
    for (int step = 0; step < kSolveSteps; ++step) {
        KAM_Point3d g, dg;
        SlidJet j;
        if (!guide.Ev1Der(x[0], g, dg, 0) || !SlidJetAt(derived, x[1], x[2], j)) return false;
        double d[3];
        if (!Solve3(dg, j.dw * -1.0, j.dv * -1.0, (g - j.d) * -1.0, d)) return false;
        bool small = true;
        for (int i = 0; i < 3; ++i) {
            const double next = std::clamp(x[i] + d[i], box[i].Min(), box[i].Max());
            small = small && std::fabs(next - x[i]) <= kMeetingStepFloor * (1.0 + box[i].Length());
            x[i] = next;
        }
        if (small) {
            t = x[0];
            uv = KAM_Point2d(x[1], x[2]);
            return true;
        }
    }
    return false;
}

// The nearest approach of G(t) and D(w, v): Newton's method on |G - D|^2 / 2, Gauss-Newton where
// the Hessian is not positive, halving steps that do not descend, each parameter kept in its domain.
bool SolveSlidContact(const KAM_Curve3d& guide, const KAM_ProfileSurface& derived, double x[3], double& distance) {
    const KAM_Interval box[3] = {guide.Domain(), derived.Domain(0), derived.Domain(1)};
    struct State {
        KAM_Point3d f, col[3];
        double grad[3], h[3][3], gauss[3][3];
    };
    auto evaluate = [&](const double at[3], State& st) {
        double g[9];
        SlidJet j;
        if (!guide.Evaluate(at[0], g, 2, 0) || !SlidJetAt(derived, at[1], at[2], j)) return false;
        st.f = PointOf(g) - j.d;
        st.col[0] = PointOf(g + 3);
        st.col[1] = j.dw * -1.0;
        st.col[2] = j.dv * -1.0;
        for (int a = 0; a < 3; ++a) {
            st.grad[a] = DotProduct3d(st.f, st.col[a]);
            for (int b = 0; b < 3; ++b) st.gauss[a][b] = st.h[a][b] = DotProduct3d(st.col[a], st.col[b]);
        }
        st.h[0][0] += DotProduct3d(st.f, PointOf(g + 6));
        st.h[1][1] -= DotProduct3d(st.f, j.dww);
        st.h[2][2] -= DotProduct3d(st.f, j.dvv);
        st.h[1][2] -= DotProduct3d(st.f, j.dwv);
        st.h[2][1] = st.h[1][2];
        return st.f.IsSet() && std::isfinite(st.grad[0] + st.grad[1] + st.grad[2]);
    };
    auto solve = [](const double m[3][3], const double grad[3], double d[3]) {
        // Positive definite by its leading minors, then Cramer's rule on -grad.
        const KAM_Point3d a(m[0][0], m[1][0], m[2][0]), b(m[0][1], m[1][1], m[2][1]), c(m[0][2], m[1][2], m[2][2]);
        const double minor2 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        if (!(m[0][0] > 0.0) || !(minor2 > 0.0) || !(Determinant(a, b, c) > 0.0)) return false;
        return Solve3(a, b, c, KAM_Point3d(-grad[0], -grad[1], -grad[2]), d);
    };
    State st;
    if (!evaluate(x, st)) return false;
    for (int step = 0; step < kSolveSteps; ++step) {
        double d[3];
        if (!solve(st.h, st.grad, d)) {
            for (int i = 0; i < 3; ++i) st.gauss[i][i] *= 1.0 + 1e-12;
            if (!solve(st.gauss, st.grad, d)) return false;
        }
        const double before = st.f.SquaredLength();
        bool descended = false, small = false;
        double next[3];
        State trial;
        for (int half = 0; half < 30 && !descended; ++half) {
            small = true;
            for (int i = 0; i < 3; ++i) {
                next[i] = std::clamp(x[i] + d[i], box[i].Min(), box[i].Max());
                small = small && std::fabs(next[i] - x[i]) <= kContactStepFloor * (1.0 + box[i].Length());
            }
            if (!evaluate(next, trial)) return false;
            descended = trial.f.SquaredLength() <= before * (1.0 + 1e-14) + 1e-300;
            for (double& e : d) e *= 0.5;
        }
        if (!descended) return false;
        const bool settled = small;
        for (int i = 0; i < 3; ++i) x[i] = next[i];
        st = trial;
        if (settled) {
            distance = std::sqrt(st.f.SquaredLength());
            return true;
        }
    }
    return false;
}

// True when the boxes of the guide's samples and of the grid lie apart by more than rounding: then no
// segment of the guide's polyline meets a triangle of the grid, and the grid search would fail.
bool Apart(const KAM_ObjectArray<KAM_Point3d>& points, const KAM_Matrix<KAM_Point3d>& grid) {
    KAM_Point3d lo[2], hi[2];
    auto box = [](const KAM_Point3d* p, int n, KAM_Point3d& low, KAM_Point3d& high) {
        if (n <= 0) return false;
        low = high = p[0];
        for (int i = 0; i < n; ++i) {
            const KAM_Point3d& q = p[i];
            if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))) return false;
            low = KAM_Point3d(std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z));
            high = KAM_Point3d(std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z));
        }
        return true;
    };
    if (!box(points.GetData(), points.GetCount(), lo[0], hi[0]) ||
        !box(grid.Data(), grid.Rows() * grid.Columns(), lo[1], hi[1]))
        return false;
    double size = 0.0;
    for (int k = 0; k < 2; ++k)
        for (const double c : {lo[k].x, lo[k].y, lo[k].z, hi[k].x, hi[k].y, hi[k].z})
            size = std::max(size, std::fabs(c));
    const double margin = 1e-6 * (1.0 + size);
    return lo[0].x > hi[1].x + margin || lo[1].x > hi[0].x + margin || lo[0].y > hi[1].y + margin ||
           lo[1].y > hi[0].y + margin || lo[0].z > hi[1].z + margin || lo[1].z > hi[0].z + margin;
}

}  // namespace

bool KAM_ProfileSurface::BuildDerivedRail(const KAM_Frame& frame, KAM_Curve3d_ptr& rail) const {
    rail.Reset();
    if (!frame.IsValid() || m_referenceSurfaces.GetCount() == 0) return false;
    // The span of the surfaces' boxes along the frame's x axis, the origin included.
    double low = 0.0, high = 0.0;
    for (int i = 0; i < m_referenceSurfaces.GetCount(); ++i) {
        KAM_BoundingBox box;
        if (!m_referenceSurfaces[i] || !m_referenceSurfaces[i]->GetBoundingBox(box)) continue;
        for (int corner = 0; corner < 8; ++corner) {
            const KAM_Point3d p((corner & 1 ? box.m_max : box.m_min).x, (corner & 2 ? box.m_max : box.m_min).y,
                                (corner & 4 ? box.m_max : box.m_min).z);
            KAM_Point3d c;
            frame.Coordinates(p - frame.origin, c);
            if (!c.IsSet()) continue;
            low = std::min(low, c.x);
            high = std::max(high, c.x);
        }
    }
    if (!(high > low)) return false;
    const double margin = kRailMargin * (high - low);
    low -= margin;
    high += margin;
    // The line's parameter is the distance along the unit x axis, 0 at the origin.
    const double length = std::sqrt(frame.xAxis.SquaredLength());
    if (!(length > KAM_ZERO_TOLERANCE)) return false;
    const KAM_Point3d x = frame.xAxis * (1.0 / length);
    KAM_NurbsCurve3d_ptr line;
    line = new KAM_NurbsCurve3d(1, 2, false);
    if (!line->Engine().Knots().SetUniformKnots(KAM_Interval(low, high)) || !line->SetCV(0, frame.origin + low * x) ||
        !line->SetCV(1, frame.origin + high * x))
        return false;
    struct Piece {
        KAM_Curve3d_ptr curve;
        KAM_Interval domain;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < m_referenceSurfaces.GetCount(); ++i) {
        if (!m_referenceSurfaces[i]) continue;
        KAM_CurveOverSurface_ptr over;
        over = new KAM_CurveOverSurface(KAM_Curve3d_ptr(line), m_referenceSurfaces[i], KAM_UNSET_POINT, nullptr,
                                        KAM_UNSET_VALUE, high - low);
        const KAM_Interval d = over->IsValid() ? over->Domain() : KAM_Interval();
        if (d.IsSet() && d.Length() > 0.0) pieces.push_back({KAM_Curve3d_ptr(over), d});
    }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.domain.Min() < b.domain.Min(); });
    // Overlapping pieces are cut where the earlier one ends; a piece inside an earlier one adds nothing.
    KAM_CompositeCurve3d_ptr chain;
    chain = new KAM_CompositeCurve3d;
    std::vector<Piece> kept;
    for (Piece& p : pieces) {
        if (!kept.empty()) {
            const double end = kept.back().domain.Max();
            if (p.domain.Max() <= end + KAM_PARAMETER_TOLERANCE) continue;
            if (p.domain.Min() < end) {
                const KAM_Interval rest(end, p.domain.Max());
                if (!p.curve->Trim(rest, KAM_PARAMETER_TOLERANCE)) continue;
                p.domain = p.curve->Domain();
            }
        }
        if (!chain->Append(p.curve, chain->SegmentCount())) continue;
        kept.push_back(p);
    }
    // The chain's parameter at the origin's foot point becomes 0.
    double atOrigin = KAM_UNSET_VALUE;
    const KAM_Array<double>& breaks = chain->Breakpoints();
    for (std::size_t i = 0; i < kept.size() && KAM_IsUnset(atOrigin); ++i) {
        const KAM_Interval& d = kept[i].domain;
        if (0.0 >= d.Min() - KAM_PARAMETER_TOLERANCE && 0.0 <= d.Max() + KAM_PARAMETER_TOLERANCE)
            atOrigin = breaks[int(i)] + (std::clamp(0.0, d.Min(), d.Max()) - d.Min()) *
                                            (breaks[int(i) + 1] - breaks[int(i)]) / d.Length();
    }
    if (KAM_IsUnset(atOrigin) || !chain->IsValid()) return false;
    const KAM_Interval domain = chain->Domain();
    if (!chain->SetDomain(KAM_Interval(domain.Min() - atOrigin, domain.Max() - atOrigin))) return false;
    rail = KAM_Curve3d_ptr(chain);
    return true;
}

bool KAM_ProfileSurface::FinishDerivedSurface(const KAM_Curve3d_ptr& rail, const KAM_NurbsCurve3d_ptr& profile,
                                              KAM_ProfileSurface_ptr& surface) const {
    surface = new KAM_ProfileSurface;
    surface->SetRail(rail);
    surface->AddProfile(KAM_Curve3d_ptr(profile), 0.0);
    // The reference surfaces' frame (mode 3). The rail lies on the reference surfaces piece by piece,
    // so each rail sample's nearest surface is its piece's, at the piece's foot point, without the
    // grid search; the normals keep this surface's orientation flips.
    KAM_ProfileSurface& d = *surface;
    d.m_frameMode = kReferenceSurfaceFrame;
    d.m_fixedDirection = KAM_Point3d(0, 0, 0);
    d.m_referenceSurfaces = m_referenceSurfaces;
    d.m_referenceFlips = m_referenceFlips;
    d.m_nearestReference.SetCount(0);
    d.m_referenceParameters.SetCount(0);
    const KAM_CompositeCurve3d* chain = KAM_KindCast<KAM_CompositeCurve3d>(rail.Get());
    for (int j = 0; j < d.m_railParameters.GetCount(); ++j) {
        const double t = d.m_railParameters[j];
        int index = kNoIndex;
        KAM_Point2d uv = KAM_UNSET_POINT2D;
        const int segment = chain ? chain->SegmentIndexAt(t, 0) : -1;
        const KAM_Curve3d_ptr piece = segment >= 0 ? chain->Segment(segment) : KAM_Curve3d_ptr();
        const KAM_CurveOverSurface* over = piece ? KAM_KindCast<KAM_CurveOverSurface>(piece.Get()) : nullptr;
        if (over) {
            const KAM_Array<double>& breaks = chain->Breakpoints();
            const KAM_Interval own = over->Domain();
            const double at =
                own.Min() + (t - breaks[segment]) * own.Length() / (breaks[segment + 1] - breaks[segment]);
            uv = over->FootPointAt(std::clamp(at, own.Min(), own.Max()));
            for (int i = 0; i < m_referenceSurfaces.GetCount() && uv.IsSet(); ++i)
                if (m_referenceSurfaces[i].Get() == over->Surface().Get()) {
                    index = i;
                    break;
                }
        }
        d.m_nearestReference.Append(index);
        d.m_referenceParameters.Append(index == kNoIndex ? KAM_UNSET_POINT2D : uv);
    }
    d.InvalidateCaches();
    if (d.ProfileCount() != 1 || !d.IsValid()) {
        surface.Reset();
        return false;
    }
    return true;
}

namespace {
bool SameFrame(const KAM_Frame& a, const KAM_Frame& b) {
    return a.origin == b.origin && a.xAxis == b.xAxis && a.yAxis == b.yAxis && a.zAxis == b.zAxis;
}
}  // namespace

bool KAM_ProfileSurface::SharedDerivedSurface(const KAM_Frame& frame, KAM_ProfileSurface_ptr& surface) const {
    const int kind = SlideScales() ? 1 : 0;
    {
        const std::lock_guard<std::mutex> lock(m_derivedMutex);
        for (const DerivedEntry& e : m_derivedCache)
            if (e.kind == kind && SameFrame(e.frame, frame)) {
                surface = e.surface;
                return bool(surface);
            }
    }
    // Built outside the lock: two threads may build one frame's surface, and keep equal ones.
    const bool built = kind ? CreateDerivedLineSurface(frame, surface) : CreateDerivedProfileSurface(frame, surface);
    if (!built) surface.Reset();
    const std::lock_guard<std::mutex> lock(m_derivedMutex);
    const DerivedEntry entry{frame, kind, surface};  // a failure too: the same frame fails again
    if (m_derivedCache.size() < kDerivedCacheSize) {
        m_derivedCache.push_back(entry);
    } else {
        m_derivedCache[m_derivedNext] = entry;
        m_derivedNext = (m_derivedNext + 1) % kDerivedCacheSize;
    }
    return built;
}

void KAM_ProfileSurface::ForgetDerived() {
    const std::lock_guard<std::mutex> lock(m_derivedMutex);
    m_derivedCache.clear();
    m_derivedNext = 0;
}

bool KAM_ProfileSurface::CreateDerivedProfileSurface(const KAM_Frame& frame, KAM_ProfileSurface_ptr& surface) const {
    surface.Reset();
    if (!m_localProfiles.GetCount() || !m_localProfiles[0]) return false;
    KAM_Curve3d_ptr rail;
    if (!BuildDerivedRail(frame, rail)) return false;
    KAM_NurbsCurve3d_ptr placed;
    placed = m_localProfiles[0]->Duplicate();
    KAM_Xform toWorld;
    toWorld.ChangeOfFrame(frame, KAM_Frame());
    if (!placed || !placed->Transform(toWorld)) return false;
    return FinishDerivedSurface(rail, placed, surface);
}

bool KAM_ProfileSurface::CreateDerivedLineSurface(const KAM_Frame& frame, KAM_ProfileSurface_ptr& surface) const {
    surface.Reset();
    if (!m_trackedPoint.IsSet() || !(m_trackedPoint.SquaredLength() > KAM_ZERO_TOLERANCE)) return false;
    KAM_Curve3d_ptr rail;
    if (!BuildDerivedRail(frame, rail)) return false;
    const KAM_Point3d& t = m_trackedPoint;
    KAM_NurbsCurve3d_ptr line;
    line = new KAM_NurbsCurve3d(1, 2, false);
    if (!line->Engine().Knots().SetUniformKnots(KAM_Interval(0, 1)) || !line->SetCV(0, frame.origin) ||
        !line->SetCV(1, frame.origin + t.x * frame.xAxis + t.y * frame.yAxis + t.z * frame.zAxis) ||
        !line->Engine().Extend(KAM_Interval(0, kLineReach)))
        return false;
    return FinishDerivedSurface(rail, line, surface);
}

KAM_Xform KAM_ProfileSurface::SlideScaling(double s) const {
    KAM_Xform k;
    const KAM_Point3d axis = CrossProduct3d(CrossProduct3d(m_trackedPoint, KAM_Point3d(0, 0, 1)), m_trackedPoint);
    if (m_guideScaling == 1) {
        KAM_Plane across;
        if (across.CreateFromNormal(KAM_Point3d(0, 0, 0), m_trackedPoint)) k.ScaleAlongNormal(across, s);
    } else if (m_guideScaling == 2 && axis.SquaredLength() >= KAM_ZERO_TOLERANCE) {
        k.Rotation(KAM_Point3d(0, 0, 0), axis, 0.0, s, 0.0);
    } else {
        // Also a tracked point along z, which has no axis across it.
        k.Scale(KAM_Point3d(0, 0, 0), s);
    }
    return k;
}

KAM_Xform KAM_ProfileSurface::SlidePlacement(const KAM_Frame& frame, const KAM_ProfileSurface& derived,
                                             double w) const {
    KAM_Xform toWorld, fromStation, toSlid;
    toWorld.ChangeOfFrame(frame, KAM_Frame());
    const KAM_Frame station = derived.m_stationFrames.empty() ? derived.FrameAt(0.0, 0) : derived.m_stationFrames[0];
    fromStation.ChangeOfFrame(KAM_Frame(), station);
    toSlid.ChangeOfFrame(derived.FrameAt(w, 0), KAM_Frame());
    return toSlid * fromStation * toWorld;
}

bool KAM_ProfileSurface::MeetDerived(double u, const KAM_Frame& frame, const double* start,
                                     KAM_ProfileSurface_ptr& derived, double& t, KAM_Point2d& uv) const {
    t = KAM_UNSET_VALUE;
    uv = KAM_UNSET_POINT2D;
    if (!m_guide || !frame.IsValid()) return false;
    if (!SharedDerivedSurface(frame, derived)) return false;
    const KAM_Surface_ptr surface(derived);
    KAM_Point3d meeting;
    double seedT;
    KAM_Point2d seedUV;
    InterpolateGuideSeed(u, seedT, seedUV);
    if (start) seedT = start[0], seedUV = KAM_Point2d(start[1], start[2]);
    if (KAM_IsSet(seedT) && seedUV.IsSet()) {
        KAM_Interval window = m_guide->Domain();
        KAM_Interval box[2] = {derived->Domain(0), derived->Domain(1)};
        if (RefineCurveSurfaceIntersection(m_guide, surface, seedT, seedUV.x, seedUV.y, window, box, meeting, &t,
                                           &uv) &&
            KAM_IsSet(t) && uv.IsSet() && PolishMeeting(*m_guide, *derived, t, uv))
            return true;
    }
    if (m_guideSamplePoints.GetCount() == 0) return false;
    KAM_Array<double> us, vs;
    KAM_Matrix<KAM_Point3d> grid;
    // The sample grid SampleSurface takes, each rail point and frame evaluated once per row.
    if (surface->IsValid()) {
        GetSurfaceSampleParameters(0, surface, us, nullptr, kDerivedSamples, 0, 0);
        GetSurfaceSampleParameters(1, surface, vs, nullptr, kDerivedSamples, 0, 0);
        if (us.IsEmpty() || vs.IsEmpty())
            us.SetCount(0), vs.SetCount(0);
        else
            derived->EvaluateGrid(us, vs, grid);
    }
    if (grid.Rows() == 0 || Apart(m_guideSamplePoints, grid) ||
        !IntersectCurveSurfaceFromSamples(m_guide, surface, m_guideSampleParameters, us, vs, m_guideSamplePoints, grid,
                                          meeting, &t, &uv) ||
        !KAM_IsSet(t) || !uv.IsSet() || !PolishMeeting(*m_guide, *derived, t, uv)) {
        t = KAM_UNSET_VALUE;
        uv = KAM_UNSET_POINT2D;
        return false;
    }
    return true;
}

bool KAM_ProfileSurface::ContactDerived(double u, const KAM_Frame& frame, const KAM_Point2d* start,
                                        KAM_ProfileSurface_ptr& derived, KAM_Point2d pairs[2]) const {
    pairs[0] = pairs[1] = KAM_UNSET_POINT2D;
    if (!m_guide || !frame.IsValid() || !SharedDerivedSurface(frame, derived)) return false;
    const KAM_Interval uDomain = derived->Domain(0);
    auto refine = [&](double t, double w, double v) {
        double x[3] = {t, w, v}, distance;
        if (!SolveSlidContact(*m_guide, *derived, x, distance)) return false;
        pairs[0] = KAM_Point2d(x[0], x[1]);
        pairs[1] = KAM_Point2d(x[2], distance);
        return true;
    };
    int index;
    KAM_Point2d seed[2];
    NearestGuideSeed(u, index, seed);
    if (start) seed[0] = start[0], seed[1] = start[1], index = 0;
    if (index != kNoIndex && refine(seed[0].x, seed[0].y, seed[1].x)) return true;
    // The derived surface's iso-curves at equal divisions of its u domain against the guide's samples:
    // the nearest pair seeds the refinement.
    if (m_guideSamplePoints.GetCount() == 0) return false;
    KAM_Array<double> ws;
    DivideInterval(uDomain, ws, kDerivedSamples + 1, 0, 0);
    double best = KAM_UNSET_VALUE, bestT = 0, bestW = 0, bestV = 0;
    for (int i = 0; i < ws.GetCount(); ++i) {
        const KAM_NurbsCurve3d_ptr iso = derived->IsoCurve(ws[i], 0);
        if (!iso) continue;
        KAM_Array<double> vs;
        KAM_ObjectArray<KAM_Point3d> points;
        SampleCurve3d(KAM_Curve3d_ptr(iso), vs, points);
        for (int a = 0; a < points.GetCount(); ++a)
            for (int b = 0; b < m_guideSamplePoints.GetCount(); ++b) {
                const double d = (points[a] - m_guideSamplePoints[b]).SquaredLength();
                if (KAM_IsSet(best) && d >= best) continue;
                best = d;
                bestT = m_guideSampleParameters[b];
                bestW = ws[i];
                bestV = vs[a];
            }
    }
    return KAM_IsSet(best) && refine(bestT, bestW, bestV);
}

bool KAM_ProfileSurface::TrackDerivedAt(double u, const KAM_Frame& frame, KAM_Xform& placement, double* guideParameter,
                                        KAM_Point2d* parameters) const {
    placement.SetIdentity();
    if (guideParameter) *guideParameter = KAM_UNSET_VALUE;
    if (parameters) *parameters = KAM_UNSET_POINT2D;
    if (!MeetsGuide() || !SlidesToGuide()) return false;
    KAM_ProfileSurface_ptr derived;
    double t;
    KAM_Point2d uv;
    if (!MeetDerived(u, frame, nullptr, derived, t, uv)) return false;
    placement = SlidePlacement(frame, *derived, uv.x);
    // The line's parameter is the scale that takes the tracked point to the meeting.
    if (SlideScales()) placement = placement * SlideScaling(uv.y);
    if (guideParameter) *guideParameter = t;
    if (parameters) *parameters = uv;
    return true;
}

bool KAM_ProfileSurface::TrackDerivedContactAt(double u, const KAM_Frame& frame, KAM_Xform& placement, int* index,
                                               KAM_Point2d* pairs) const {
    placement.SetIdentity();
    if (index) *index = kNoIndex;
    if (pairs) pairs[0] = pairs[1] = KAM_UNSET_POINT2D;
    if (!SlidesToGuide() || MeetsGuide()) return false;
    KAM_ProfileSurface_ptr derived;
    KAM_Point2d found[2];
    if (!ContactDerived(u, frame, nullptr, derived, found)) return false;
    placement = SlidePlacement(frame, *derived, found[0].y);
    if (index) *index = 0;
    if (pairs) pairs[0] = found[0], pairs[1] = found[1];
    return true;
}

void KAM_ProfileSurface::FillDerivedSeeds() {
    m_seedGuide.SetCount(0);
    m_seedPairs.SetCount(0);
    m_seedIndex.SetCount(0);
    m_seedContact[0].SetCount(0);
    m_seedContact[1].SetCount(0);
    m_guideSampleParameters.SetCount(0);
    m_guideSamplePoints.SetCount(0);
    if (!m_guide || !m_guide->IsValid() || !m_localProfiles.GetCount() || !m_localProfiles[0] ||
        m_referenceSurfaces.GetCount() == 0)
        return;
    SampleCurve3d(m_guide, m_guideSampleParameters, m_guideSamplePoints);
    if (SlideScales()) {
        // The line's end: the first local profile at the tracking parameter.
        double at[3];
        const KAM_Interval domain = m_localProfiles[0]->Domain();
        const bool inside = KAM_IsSet(m_trackingParameter) && m_trackingParameter >= domain.Min() &&
                            m_trackingParameter <= domain.Max();
        m_trackedPoint =
            inside && m_localProfiles[0]->Evaluate(m_trackingParameter, at, 0, 0) ? PointOf(at) : KAM_UNSET_POINT;
        m_trackedAngle = m_trackedPoint.IsSet() ? AngleBetween3d(KAM_Point3d(0, 0, 1), m_trackedPoint) : 0.0;
    }
    // A solve per rail sample inside the u domain from the grids, the seed of the evaluations between.
    KAM_Array<double> guide;
    KAM_ObjectArray<KAM_Point2d> pairs, first, second;
    KAM_Array<int> index;
    // Each sample's solve starts from the previous sample's, the grids only when that fails.
    double previous[3] = {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    for (int j = 0; j < m_railParameters.GetCount(); ++j) {
        const double u = m_railParameters[j];
        const bool inside = u >= m_uDomain.Min() && u <= m_uDomain.Max();
        const KAM_Frame frame = FrameAt(u, 0);
        KAM_ProfileSurface_ptr derived;
        if (MeetsGuide()) {
            double t = KAM_UNSET_VALUE;
            KAM_Point2d uv = KAM_UNSET_POINT2D;
            const bool ok =
                inside && MeetDerived(u, frame, KAM_IsSet(previous[0]) ? previous : nullptr, derived, t, uv);
            if (!ok) {
                t = KAM_UNSET_VALUE;
                uv = KAM_UNSET_POINT2D;
            }
            previous[0] = t, previous[1] = uv.x, previous[2] = uv.y;
            guide.Append(t);
            pairs.Append(uv);
        } else {
            KAM_Point2d found[2] = {KAM_UNSET_POINT2D, KAM_UNSET_POINT2D};
            const KAM_Point2d last[2] = {KAM_Point2d(previous[0], previous[1]), KAM_Point2d(previous[2], 0.0)};
            const bool ok = inside && ContactDerived(u, frame, KAM_IsSet(previous[0]) ? last : nullptr, derived, found);
            previous[0] = ok ? found[0].x : KAM_UNSET_VALUE;
            previous[1] = found[0].y, previous[2] = found[1].x;
            index.Append(ok ? 0 : kNoIndex);
            first.Append(ok ? found[0] : KAM_UNSET_POINT2D);
            second.Append(ok ? found[1] : KAM_UNSET_POINT2D);
        }
    }
    if (MeetsGuide()) {
        m_seedGuide = guide;
        m_seedPairs = pairs;
    } else {
        m_seedIndex = index;
        m_seedContact[0] = first;
        m_seedContact[1] = second;
    }
}

bool KAM_ProfileSurface::EvaluateDerived(double u, double v, double* values, int n, int sideU, int sideV) const {
    const KAM_NurbsCurve3d_ptr& local = m_localProfiles.GetCount() ? m_localProfiles[0] : KAM_NurbsCurve3d_ptr();
    if (!local || !m_guide || n > kMaxFrameOrder) return false;
    double rail[3 * 4], profile[3 * (kMaxFrameOrder + 1)];
    if (!m_rail->Evaluate(u, rail, RailOrdersNeeded(), sideU) || !local->Evaluate(v, profile, n, sideV)) return false;
    KAM_Frame frame;
    if (!FrameDerivativesAt(u, rail, 0, frame, nullptr)) return false;
    KAM_ProfileSurface_ptr derived;
    double t = KAM_UNSET_VALUE, w;
    KAM_Point2d uv = KAM_UNSET_POINT2D, pairs[2];
    if (MeetsGuide()) {
        if (!MeetDerived(u, frame, nullptr, derived, t, uv)) return false;
        w = uv.x;
    } else {
        if (!ContactDerived(u, frame, nullptr, derived, pairs)) return false;
        w = pairs[0].y;
    }
    const KAM_Xform slid = SlidePlacement(frame, *derived, w);
    const KAM_Xform placement = SlideScales() ? slid * SlideScaling(uv.y) : slid;
    for (int i = 0; i < 3 * (n + 1) * (n + 2) / 2; ++i) values[i] = 0.0;
    const KAM_Point3d s = placement.TransformPoint(PointOf(profile));
    WriteValues(s, values);
    for (int k = 1; k <= n; ++k)
        WriteValues(placement.TransformVector(PointOf(profile + 3 * k)), values + PartialIndex(k, k));
    if (n < 1) return true;
    // Su by central differences of the placement, each side solved from this meeting: the derived
    // surface itself changes with u beyond the frame's rigid motion wherever the reference surfaces
    // curve, so no rigid-motion formula holds in general. One-sided at the u domain's ends.
    const double h = kRateStep * m_uDomain.Length();
    const double lo = std::max(u - h, m_uDomain.Min()), hi = std::min(u + h, m_uDomain.Max());
    auto placementAt = [&](double at, KAM_Xform& result) {
        if (at == u) {  // exact: the placement at u itself
            result = placement;
            return true;
        }
        const KAM_Frame other = FrameAt(at, sideU);
        KAM_ProfileSurface_ptr moved;
        if (MeetsGuide()) {
            const double start[3] = {t, uv.x, uv.y};
            double movedT;
            KAM_Point2d movedUV;
            if (!MeetDerived(at, other, start, moved, movedT, movedUV)) return false;
            result = SlidePlacement(other, *moved, movedUV.x);
            if (SlideScales()) result = result * SlideScaling(movedUV.y);
            return true;
        }
        KAM_Point2d found[2];
        if (!ContactDerived(at, other, pairs, moved, found)) return false;
        result = SlidePlacement(other, *moved, found[0].y);
        return true;
    };
    KAM_Xform below, above;
    if (!(hi > lo) || !placementAt(lo, below) || !placementAt(hi, above)) return false;
    const KAM_Point3d q = PointOf(profile);
    const KAM_Point3d su = (above.TransformPoint(q) - below.TransformPoint(q)) * (1.0 / (hi - lo));
    WriteValues(su, values + PartialIndex(1, 0));
    return true;
}
