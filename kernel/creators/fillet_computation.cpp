// KAM_FilletSurfaceCreator: the march of the ball along both sides, the stations between them and
// the cross-sections of the nine fillet types.
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/curve_derivatives.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/base/numeric_functions.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/blend_curve.h"
#include "kernel/creators/fillet_bounds.h"
#include "kernel/creators/fillet_surface_creator.h"
#include "kernel/fitting/bezier_interpolation.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_points_between_curves.h"
#include "kernel/queries/surface_closest_point.h"

namespace {

// Closing and thinning thresholds of the march, as the squared factors of a step length.
constexpr double kCloseFactor2 = 1.44;
constexpr double kDropFactor2 = 0.04;
// A march closes when its direction returns within 20 degrees of the first one.
constexpr double kCloseAngle = 0.3490658503988659;
// Refinement where the section plane turns by more than 20 degrees between stations.
constexpr double kSharpTurn = 0.3490658503988659;
constexpr double kSharpTurnShare = 0.9;
// Edge stations near a neighbour replace it (squared share of the pair's length).
constexpr double kReplaceShare2 = 0.04;
// Contacts farther apart than this share of the radius across a face edge leave a gap.
constexpr double kGapShare = 0.02;
// A march opened at a gap: the ball solved again at its start replaces the first station when it
// lies within this share of the distance between the new ends.
constexpr double kReopenShare = 0.2;
// Thinning: a station predicted within a hundredth of the radius goes; turning rates within 7.5 %
// of each other are uniform; the smallest rate is 0.1 degree per step.
constexpr double kThinShare = 0.01;
constexpr double kRateRatio = 1.075;
constexpr double kLongInterval = 2.5;
constexpr double kOneDegree = 0.017453292519943295;
// The march step and the shortest step it accepts, as shares of the radius.
constexpr double kStepShare = 0.5;
constexpr double kMinimumStepShare = 0.005;
// Section curves flatter than this curvature count as straight (type 7).
constexpr double kFlatCurvature = 1e-4;
// Each refinement interval is split at most this many times.
constexpr int kMaxRefinements = 16;

bool IsNumberPoint(const KAM_Point3d& p) { return KAM_IsNumber(p.x) && KAM_IsNumber(p.y) && KAM_IsNumber(p.z); }

KAM_Point3d Unit(KAM_Point3d v) {
    v.UnitizeAndGetLength();
    return v;
}

// One ball of the march.
struct KAM_FilletStation {
    double s = 0.0;
    KAM_Point3d centre, direction;
    int face[2] = {0, 0};
    KAM_Point2d uv[2];
    KAM_Point3d point[2], normal[2];
    bool flip[2] = {false, false};
    bool onBoundary[2] = {false, false};
};

using Stations = std::vector<KAM_FilletStation>;

// A guided or unguided solve from the station's contacts; the station takes the solver's ball.
bool Solve(KAM_FilletSurfaceCreator& creator, KAM_FilletStation& b, const bool keep[2], int edgeSide, int edgeIndex) {
    return creator.ProjectToFaces(creator.m_radius, keep, b.face, b.uv, b.point, b.normal, b.flip, b.onBoundary,
                                  b.centre, b.direction, edgeSide, edgeIndex);
}

double Distance2(const KAM_Point3d& a, const KAM_Point3d& b) { return (a - b).SquaredLength(); }

// The ball at parameter s between the stations, interpolated and solved again: the bool says
// whether its solve converged; with fewer than two stations false and b untouched.
bool Interpolate(KAM_FilletSurfaceCreator& creator, const Stations& st, double s, KAM_FilletStation& b) {
    const int n = int(st.size());
    if (n == 0) return false;
    if (!(s > st[0].s)) {
        b = st[0];
        return true;
    }
    if (!(s < st[n - 1].s)) {
        b = st[n - 1];
        return true;
    }
    if (n < 2) return false;
    int k = 1;
    while (k < n - 1 && s > st[k].s) ++k;
    if (KAM_IsExactly(s, st[k].s)) {
        b = st[k];
        return true;
    }
    const KAM_FilletStation& a = st[k - 1];
    const KAM_FilletStation& c = st[k];
    const double t = (s - a.s) / (c.s - a.s);
    b = c;
    b.s = s;
    b.centre = (1.0 - t) * a.centre + t * c.centre;
    b.direction = (1.0 - t) * a.direction + t * c.direction;
    bool keep[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        if (a.face[i] == c.face[i]) {
            b.uv[i] = KAM_Point2d((1.0 - t) * a.uv[i].x + t * c.uv[i].x, (1.0 - t) * a.uv[i].y + t * c.uv[i].y);
            // Across the seam of a closed surface the parameters between the two lie on its far side:
            // the nearer station's stand in for them.
            const KAM_Surface& S = *creator.m_surfaces[i][a.face[i]];
            if (std::fabs(a.uv[i].x - c.uv[i].x) > 0.5 * S.Domain(0).Length() ||
                std::fabs(a.uv[i].y - c.uv[i].y) > 0.5 * S.Domain(1).Length())
                b.uv[i] = t >= 0.5 ? c.uv[i] : a.uv[i];
            b.point[i] = (1.0 - t) * a.point[i] + t * c.point[i];
            b.normal[i] = (1.0 - t) * a.normal[i] + t * c.normal[i];
            b.flip[i] = c.flip[i];
            keep[i] = true;
        } else {
            const KAM_FilletStation& nearer = t >= 0.5 ? c : a;
            b.face[i] = nearer.face[i];
            b.uv[i] = nearer.uv[i];
            b.point[i] = nearer.point[i];
            b.normal[i] = nearer.normal[i];
            b.flip[i] = nearer.flip[i];
        }
    }
    return Solve(creator, b, keep, KAM_FilletSurfaceCreator::kNoEdgeSide, KAM_FilletSurfaceCreator::kOuterLoop);
}

// Marches from the end station of the list (forward) or its start (backward) until a step is
// refused, a contact reaches its face boundary, the march closes or the cap is reached.
bool March(KAM_FilletSurfaceCreator& creator, Stations& st, bool forward) {
    const double r = creator.m_radius, h = kStepShare * r, e = kMinimumStepShare * r;
    double J = KAM_UNSET_VALUE;
    if (!forward && st.size() >= 2) J = Distance2(st[1].centre, st[0].centre);
    bool near = false;
    const bool keep[2] = {false, false};
    while (int(st.size()) < KAM_FilletSurfaceCreator::kMaxStations) {
        const int n = int(st.size());
        const KAM_FilletStation& last = forward ? st[n - 1] : st[0];
        KAM_FilletStation b = last;
        const KAM_Point3d D = Unit(last.direction);
        b.centre = forward ? last.centre + h * D : last.centre - h * D;
        b.direction = last.direction;
        if (!Solve(creator, b, keep, KAM_FilletSurfaceCreator::kNoEdgeSide, KAM_FilletSurfaceCreator::kOuterLoop))
            return false;
        const KAM_Point3d step = forward ? b.centre - last.centre : last.centre - b.centre;
        if (Distance2(b.centre, last.centre) < e * e || !(AngleBetween3d(last.direction, b.direction) < KAM_HALF_PI) ||
            !(AngleBetween3d(last.direction, step) < KAM_HALF_PI))
            return false;
        const double J1 = kCloseFactor2 * J;
        // The station next to the far end, and the far end itself.
        const KAM_FilletStation& second = forward ? st[std::min(1, n - 1)] : st[std::max(0, n - 2)];
        const KAM_FilletStation& first = forward ? st[0] : st[n - 1];
        if (near && KAM_IsSet(J) && Distance2(b.centre, second.centre) < J1) {
            if (n >= 3) {
                const KAM_FilletStation& p2 = forward ? st[n - 3] : st[2];
                const KAM_FilletStation& p1 = forward ? st[n - 2] : st[1];
                if (Distance2(last.centre, first.centre) < kDropFactor2 * Distance2(p2.centre, p1.centre)) {
                    if (forward)
                        st.pop_back();
                    else
                        st.erase(st.begin());
                }
            }
            return true;
        }
        if (n > 2 && KAM_IsSet(J) && Distance2(b.centre, first.centre) < J1) {
            near = true;
            if (AngleBetween3d(b.direction, first.direction) < kCloseAngle) {
                if (Distance2(b.centre, first.centre) > kDropFactor2 * J) {
                    b.s = forward ? last.s + std::sqrt(Distance2(b.centre, last.centre))
                                  : last.s - std::sqrt(Distance2(b.centre, last.centre));
                    b.onBoundary[0] = b.onBoundary[1] = false;
                    if (forward)
                        st.push_back(b);
                    else
                        st.insert(st.begin(), b);
                }
                return true;
            }
        } else {
            near = false;
        }
        const double step2 = Distance2(b.centre, last.centre);
        b.s = forward ? last.s + std::sqrt(step2) : last.s - std::sqrt(step2);
        // A contact on the boundary of its face ends the march, unless its side has further faces:
        // a ball that lands exactly on an inner edge goes on, and the next step either moves onto the
        // neighbouring face or is refused.
        bool atBoundary = false;
        for (int i = 0; i < 2; ++i)
            if (b.onBoundary[i] && creator.m_surfaces[i].GetCount() < 2) atBoundary = true;
        if (forward)
            st.push_back(b);
        else
            st.insert(st.begin(), b);
        J = step2;
        if (atBoundary) return false;
    }
    return false;
}

// The contact of side e on its face crossing from station a to b: an edge point on the boundary
// curve of a trimmed face or on a boundary side of the surface. False when none is found.
bool EdgePoint(const KAM_FilletSurfaceCreator& creator, int e, int face, const KAM_NurbsCurve3d_ptr& cubic,
               bool facesDiffer, int preferredSide, KAM_Point3d& point, KAM_Point2d& uv, int& edgeIndex) {
    const KAM_CurveOnSurface_ptr& loop = creator.m_boundaryCurves[e][face];
    const KAM_Surface_ptr& surface = creator.m_surfaces[e][face];
    if (loop) {
        KAM_Point3d onCubic, onLoop;
        double a = KAM_UNSET_VALUE, b = KAM_UNSET_VALUE;
        const double d =
            ClosestPointsBetweenCurves(KAM_Curve3d_ptr(cubic), KAM_Curve3d_ptr(loop), &onCubic, &onLoop, &a, &b);
        const KAM_Curve2d_ptr curve2d = loop->Curve2d();
        if (!KAM_IsNumber(d) || !KAM_IsNumber(b) || !curve2d) return false;
        point = onLoop;
        uv = curve2d->PointAt(b, 0);
        edgeIndex = KAM_FilletSurfaceCreator::kOuterLoop;
        return true;
    }
    // The nearest side wins, the first of equals; sides are tried nearest box first, and those
    // whose box lies beyond the best distance found cannot win.
    struct Candidate {
        int side, fixed;
        double value, reach;
        KAM_Curve3d_ptr iso;
    };
    KAM_BoundingBox cubicBox;
    const bool bounded = kam_fillet_bounds::CurveHullBox(*cubic, cubicBox);
    std::vector<Candidate> candidates;
    for (int side = 0; side < 4; ++side) {
        if (!facesDiffer && side != preferredSide) continue;
        const int fixed = (side == 0 || side == 2) ? 1 : 0;
        const KAM_Interval domain = surface->Domain(fixed);
        const double value = (side == 0 || side == 3) ? domain.Min() : domain.Max();
        KAM_Curve3d_ptr iso;
        if (!surface->IsoCurve(fixed, value, iso) || !iso) continue;
        KAM_BoundingBox isoBox;
        const double reach = bounded && kam_fillet_bounds::CurveHullBox(*iso, isoBox)
                                 ? kam_fillet_bounds::BoxGap(cubicBox, isoBox)
                                 : 0.0;
        candidates.push_back({side, fixed, value, reach, iso});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.reach < y.reach; });
    double best = KAM_UNSET_VALUE;
    for (const Candidate& k : candidates) {
        const int side = k.side, fixed = k.fixed;
        const double value = k.value;
        if (KAM_IsSet(best) && k.reach > best * (1.0 + 1e-9) + 1e-12) break;
        KAM_Point3d onCubic, onIso;
        double a = KAM_UNSET_VALUE, t = KAM_UNSET_VALUE;
        const double d = ClosestPointsBetweenCurves(KAM_Curve3d_ptr(cubic), k.iso, &onCubic, &onIso, &a, &t);
        if (!KAM_IsNumber(d) || !KAM_IsNumber(t)) continue;
        if (KAM_IsSet(best) && !(d < best) && !(d == best && side < edgeIndex)) continue;
        best = d;
        point = onIso;
        uv = fixed == 1 ? KAM_Point2d(t, value) : KAM_Point2d(value, t);
        edgeIndex = side;
    }
    return KAM_IsSet(best);
}

// Which boundary side a contact wrapped across going from a to b on one closed face; -1 for none.
int WrappedSide(const KAM_Surface& surface, const KAM_FilletStation& a, const KAM_FilletStation& b, int e) {
    KAM_SurfaceDerivatives record = surface.DerivativesAt(a.uv[e].x, a.uv[e].y, 1, 0, 0);
    record.ComputeDualBasis();
    const KAM_Point2d velocity = record.ParameterDirection(a.direction);
    for (int k = 0; k < 2; ++k) {
        const KAM_Interval domain = surface.Domain(k);
        const double lo = domain.Min(), hi = domain.Max(), third = (hi - lo) / 3.0;
        const double x0 = k == 0 ? a.uv[e].x : a.uv[e].y, x1 = k == 0 ? b.uv[e].x : b.uv[e].y;
        const double v = k == 0 ? velocity.x : velocity.y;
        // Boundary side of the minimum and maximum end of direction k.
        const int minSide = k == 0 ? 3 : 0, maxSide = k == 0 ? 1 : 2;
        if (v < 0.0 && x0 < lo + third && x1 > hi - third) return minSide;
        if (v > 0.0 && x0 > hi - third && x1 < lo + third) return maxSide;
    }
    return -1;
}

int OppositeSide(int side) { return (side + 2) % 4; }

// Whether the edge points of side e's faces a and b, more than the gap share of the radius apart,
// still meet: each is projected onto the other face, and the nearer projection replaces the edge
// point of the face it lies on. True when the faces meet within the gap share.
bool CloseEdgeGap(const KAM_FilletSurfaceCreator& creator, int e, int faceA, int faceB, KAM_Point3d& edgeA,
                  KAM_Point2d& uvA, KAM_Point3d& edgeB, KAM_Point2d& uvB) {
    const double limit = kGapShare * creator.m_radius;
    double gap = std::sqrt(Distance2(edgeA, edgeB));
    if (!(gap > limit)) return true;
    KAM_Point2d uv;
    KAM_Point3d foot;
    double d = KAM_UNSET_VALUE;
    bool onBoundary = false;
    // Edge point a onto face b, seeded at b's edge point, and the mirror.
    if (creator.ProjectOntoSideFace(e, faceB, edgeA, uvB, uv, foot, d, onBoundary) && d < gap) {
        gap = d;
        edgeB = foot;
        uvB = uv;
    }
    if (creator.ProjectOntoSideFace(e, faceA, edgeB, uvA, uv, foot, d, onBoundary) && d < gap) {
        gap = d;
        edgeA = foot;
        uvA = uv;
    }
    return !(gap > limit);
}

// Moves side e's contact of the ball onto the face of the side, other than faces a and b, nearest to
// the middle of a gap, when it lies within half the radius; the flip turns with an opposed normal.
bool MoveToGapFace(const KAM_FilletSurfaceCreator& creator, int e, int faceA, int faceB, const KAM_Point3d& middle,
                   KAM_FilletStation& ball) {
    const KAM_Point2d global(KAM_UNSET_VALUE, KAM_UNSET_VALUE);
    double best = 0.5 * creator.m_radius;
    int found = -1;
    KAM_Point2d bestUV;
    KAM_Point3d bestFoot;
    for (int f = 0; f < creator.m_surfaces[e].GetCount(); ++f) {
        if (f == faceA || f == faceB) continue;
        KAM_Point2d uv;
        KAM_Point3d foot;
        double d = KAM_UNSET_VALUE;
        bool onBoundary = false;
        if (!creator.ProjectOntoSideFace(e, f, middle, global, uv, foot, d, onBoundary) || !(d < best)) continue;
        best = d;
        found = f;
        bestUV = uv;
        bestFoot = foot;
    }
    if (found < 0) return false;
    const KAM_Point3d N = creator.m_surfaces[e][found]->NormalAt(bestUV.x, bestUV.y, 0, 0);
    if (!IsNumberPoint(N)) return false;
    if (DotProduct3d(N, ball.normal[e]) < 0.0) ball.flip[e] = !ball.flip[e];
    ball.face[e] = found;
    ball.uv[e] = bestUV;
    ball.point[e] = bestFoot;
    ball.normal[e] = N;
    return true;
}

// Puts the balls on the edges of a gap between stations a and a + 1 (side e): each replaces its
// neighbour when near it, as edge stations do, else goes between. Returns the index of the ball on
// the far edge, or -1 with the list untouched when their parameters would not follow each other.
int PlaceGapEdges(Stations& st, int a, int e, bool closed, KAM_FilletStation onA, KAM_FilletStation onB) {
    const int b = a + 1, other = 1 - e;
    const KAM_FilletStation A = st[a], B = st[b];
    const double pair2 = Distance2(B.centre, A.centre);
    const auto Place = [&](KAM_FilletStation& ball) {
        const double dA = std::sqrt(Distance2(ball.centre, A.centre)), dB = std::sqrt(Distance2(ball.centre, B.centre));
        ball.s = dA + dB > 0.0 ? (B.s * dA + A.s * dB) / (dA + dB) : A.s;
        ball.onBoundary[e] = true;
        ball.onBoundary[other] = false;
    };
    Place(onA);
    Place(onB);
    // Station 0 of an open march stays: the gap cut keeps the stations before the gap.
    const bool replaceA =
        Distance2(onA.centre, A.centre) < kReplaceShare2 * pair2 && !A.onBoundary[other] && (a > 0 || closed);
    const bool replaceB = Distance2(onB.centre, B.centre) < kReplaceShare2 * pair2 && !B.onBoundary[other];
    if (replaceA) onA.s = A.s;
    if (replaceB) onB.s = B.s;
    if (!(replaceA || onA.s > A.s) || !(onB.s > onA.s) || !(replaceB || onB.s < B.s)) return -1;
    if (replaceB)
        st[b] = onB;
    else
        st.insert(st.begin() + b, onB);
    if (replaceA) {
        st[a] = onA;
        // The closing station repeats station 0 at its own parameter.
        if (closed && a == 0) {
            const double closing = st.back().s;
            st.back() = onA;
            st.back().s = closing;
        }
        return b;
    }
    st.insert(st.begin() + b, onA);
    return b + 1;
}

// Inserts the stations where side e's contact crosses from one face to the next or across a seam.
void InsertEdgeStations(KAM_FilletSurfaceCreator& creator, Stations& st, int e, bool closed) {
    const double r = creator.m_radius, eps = kMinimumStepShare * r;
    const int other = 1 - e;
    int bridgedPair = -1, bridges = 0;
    for (int a = 0; a + 1 < int(st.size()) && int(st.size()) < KAM_FilletSurfaceCreator::kMaxStations; ++a) {
        const int b = a + 1;
        const KAM_FilletStation& A = st[a];
        const KAM_FilletStation& B = st[b];
        const bool differ = A.face[e] != B.face[e];
        int wrapped = -1;
        if (!differ) {
            wrapped = WrappedSide(*creator.m_surfaces[e][A.face[e]], A, B, e);
            if (wrapped < 0) continue;
        }
        // The crossing estimate: a cubic between the two contacts along the ball directions.
        const double leg = std::sqrt(Distance2(B.point[e], A.point[e])) / 3.0;
        KAM_NurbsCurve3d_ptr cubic = KAM_NurbsCurve3d_ptr::Adopt(new KAM_NurbsCurve3d(3, 4, false));
        if (!cubic->Engine().Knots().SetUniformKnots(KAM_Interval(0.0, 1.0))) continue;
        const KAM_Point3d cvs[4] = {A.point[e], A.point[e] + leg * Unit(A.direction),
                                    B.point[e] - leg * Unit(B.direction), B.point[e]};
        bool ok = true;
        for (int i = 0; i < 4; ++i) ok = ok && cubic->SetCV(i, cvs[i]);
        if (!ok || !cubic->IsValid()) continue;
        KAM_Point3d edgeA, edgeB;
        KAM_Point2d uvA, uvB;
        int indexA = -1, indexB = -1;
        if (!EdgePoint(creator, e, A.face[e], cubic, differ, wrapped, edgeA, uvA, indexA) ||
            !EdgePoint(creator, e, B.face[e], cubic, differ, wrapped < 0 ? -1 : OppositeSide(wrapped), edgeB, uvB,
                       indexB))
            continue;
        // Across the ends of one face the edge points meet only where the face closes on itself.
        const bool gap = differ ? !CloseEdgeGap(creator, e, A.face[e], B.face[e], edgeA, uvA, edgeB, uvB)
                                : Distance2(edgeA, edgeB) > (kGapShare * r) * (kGapShare * r);
        KAM_FilletStation ball = A;
        const double sa = A.flip[e] ? -1.0 : 1.0, sb = B.flip[e] ? -1.0 : 1.0;
        const KAM_Surface& faceA = *creator.m_surfaces[e][A.face[e]];
        const KAM_Surface& faceB = *creator.m_surfaces[e][B.face[e]];
        const KAM_Point3d nA = faceA.NormalAt(uvA.x, uvA.y, 0, 0), nB = faceB.NormalAt(uvB.x, uvB.y, 0, 0);
        ball.centre = 0.5 * ((edgeA + sa * r * nA) + (edgeB + sb * r * nB));
        ball.direction = B.centre - A.centre;
        ball.uv[e] = uvA;
        ball.point[e] = edgeA;
        ball.normal[e] = nA;
        {
            KAM_Interval box[2] = {creator.m_surfaces[other][A.face[other]]->Domain(0),
                                   creator.m_surfaces[other][A.face[other]]->Domain(1)};
            KAM_Point3d foot;
            KAM_Point2d uv;
            double d = KAM_UNSET_VALUE;
            int flags[2];
            RefineClosestPointOnSurface(ball.centre, creator.m_surfaces[other][A.face[other]], A.uv[other].x,
                                        A.uv[other].y, box, foot, &uv, &d, flags);
            if (IsNumberPoint(foot)) {
                ball.point[other] = foot;
                ball.uv[other] = uv;
                ball.normal[other] = creator.m_surfaces[other][A.face[other]]->NormalAt(uv.x, uv.y, 0, 0);
            }
        }
        bool keep[2];
        keep[e] = true;
        keep[other] = false;
        if (gap) {
            // Another face of the side may fill the gap (a sliver narrower than a march step): the
            // ball is placed on it and the pair up to it is examined again. Each pair gets at most
            // one bridge per face of the side, so faces that leave gaps among themselves end.
            if (a != bridgedPair) {
                bridgedPair = a;
                bridges = 0;
            }
            if (bridges < creator.m_surfaces[e].GetCount()) {
                ++bridges;
                KAM_FilletStation bridge = ball;
                if (MoveToGapFace(creator, e, A.face[e], B.face[e], 0.5 * (edgeA + edgeB), bridge) &&
                    Solve(creator, bridge, keep, KAM_FilletSurfaceCreator::kNoEdgeSide,
                          KAM_FilletSurfaceCreator::kOuterLoop)) {
                    // Only a ball between the pair's centres bridges it; one behind a or beyond b
                    // would turn the station list back on itself.
                    const KAM_Point3d chord = B.centre - A.centre;
                    bridge.s = A.s + std::sqrt(Distance2(bridge.centre, A.centre));
                    if (DotProduct3d(bridge.centre - A.centre, chord) > 0.0 &&
                        DotProduct3d(B.centre - bridge.centre, chord) > 0.0 && bridge.s < B.s) {
                        bridge.onBoundary[0] = bridge.onBoundary[1] = false;
                        st.insert(st.begin() + b, bridge);
                        --a;  // the pair (a, new station) follows
                        continue;
                    }
                }
            }
            // Nothing fills the gap: a ball on each face's own edge, so that the gap cut finds the
            // gap between them and the fillet does not span it.
            KAM_FilletStation onB = B;
            onB.centre = edgeB + sb * r * nB;
            onB.direction = ball.direction;
            onB.uv[e] = uvB;
            onB.point[e] = edgeB;
            onB.normal[e] = nB;
            ball.centre = edgeA + sa * r * nA;
            if (!Solve(creator, ball, keep, e, indexA) || !Solve(creator, onB, keep, e, indexB)) continue;
            const int last = PlaceGapEdges(st, a, e, closed, ball, onB);
            if (last > 0) a = last - 1;  // the pair (station on b's edge, next) follows
            continue;
        }
        if (!Solve(creator, ball, keep, e, indexA)) continue;
        const double dA = std::sqrt(Distance2(ball.centre, A.centre)), dB = std::sqrt(Distance2(ball.centre, B.centre));
        if (!(dA + dB > 0.0)) continue;
        ball.s = (B.s * dA + A.s * dB) / (dA + dB);
        ball.onBoundary[e] = true;
        ball.onBoundary[other] = false;
        // A ball next to a station already on the other side's edge turns that station into a corner.
        const auto MergeCorner = [&](KAM_FilletStation& corner) {
            corner.centre = 0.5 * (corner.centre + ball.centre);
            corner.direction = 0.5 * (corner.direction + ball.direction);
            corner.s = 0.5 * (corner.s + ball.s);
            corner.face[e] = ball.face[e];
            corner.uv[e] = ball.uv[e];
            corner.point[e] = ball.point[e];
            corner.normal[e] = ball.normal[e];
            corner.flip[e] = ball.flip[e];
            corner.onBoundary[0] = corner.onBoundary[1] = true;
        };
        const double pair2 = Distance2(B.centre, A.centre);
        const bool lastStation = b == int(st.size()) - 1;
        if (dA * dA < kReplaceShare2 * pair2 && !A.onBoundary[other]) {
            st[a] = ball;
            // The closing station repeats station 0 at its own parameter.
            if (closed && a == 0) {
                const double closing = st.back().s;
                st.back() = ball;
                st.back().s = closing;
            }
        } else if (dB * dB < kReplaceShare2 * pair2 && !B.onBoundary[other] &&
                   (lastStation || st[b + 1].face[e] == B.face[e])) {
            st[b] = ball;
            ++a;  // the pair (b, b + 1) follows
        } else if (dA * dA < eps * eps && A.onBoundary[other]) {
            MergeCorner(st[a]);
        } else if (dB * dB < eps * eps && B.onBoundary[other]) {
            MergeCorner(st[b]);
        } else if (ball.s > A.s && ball.s < B.s) {
            st.insert(st.begin() + b, ball);
            ++a;  // the pair (new, b) has the new station's face at a and B's at b
        }
    }
}

// Cuts an open march after a station whose contact cannot continue onto the next face, and opens a
// closed one there.
void CutAtGaps(KAM_FilletSurfaceCreator& creator, Stations& st, bool& closed) {
    const double r = creator.m_radius;
    // Station 0 of a closed march is also its last: a gap after it opens the loop there.
    for (int j = closed ? 0 : 1; j + 1 < int(st.size()); ++j) {
        for (int i = 0; i < 2; ++i) {
            if (!st[j].onBoundary[i]) continue;
            const KAM_Surface_ptr& next = creator.m_surfaces[i][st[j + 1].face[i]];
            KAM_Interval box[2] = {next->Domain(0), next->Domain(1)};
            KAM_Point3d foot;
            KAM_Point2d uv;
            double d = KAM_UNSET_VALUE;
            int flags[2];
            RefineClosestPointOnSurface(st[j].point[i], next, st[j + 1].uv[i].x, st[j + 1].uv[i].y, box, foot, &uv, &d,
                                        flags);
            if (KAM_IsNumber(d) && !(d > kGapShare * r)) continue;
            if (!closed) {
                st.resize(j + 1);
                return;
            }
            // A closed march opens at the gap: it now starts after station j and ends at it.
            Stations opened(st.begin() + j + 1, st.end());
            const double shift = opened.back().s;
            for (int k = 1; k <= j; ++k) {
                KAM_FilletStation copy = st[k];
                copy.s = shift + (st[k].s - st[0].s);
                opened.push_back(copy);
            }
            // The far side of the gap again: a ball from the last centre on the first station's faces
            // replaces the first station when it lands near it and is put before it otherwise.
            KAM_FilletStation ball = opened.front();
            ball.centre = opened.back().centre;
            const bool keep[2] = {true, true};
            if (Solve(creator, ball, keep, KAM_FilletSurfaceCreator::kNoEdgeSide,
                      KAM_FilletSurfaceCreator::kOuterLoop)) {
                const double moved = std::sqrt(Distance2(ball.centre, opened.front().centre));
                ball.s = opened.front().s - moved;
                if (moved <= kReopenShare * std::sqrt(Distance2(opened.back().centre, opened.front().centre)))
                    opened.front() = ball;
                else
                    opened.insert(opened.begin(), ball);
            }
            st = opened;
            closed = false;
            return;
        }
    }
}

// Replaces the stations between consecutive boundary stations by evenly spaced ones.
void RespaceBetweenEdges(KAM_FilletSurfaceCreator& creator, Stations& st) {
    int O = 0;
    const int n = int(st.size());
    while (O < n - 1) {
        int M = O + 1;
        while (M < n && !(st[M].onBoundary[0] || st[M].onBoundary[1])) ++M;
        if (M >= n) return;
        if (M - O > 1) {
            const Stations snapshot = st;
            for (int i = 1; i < M - O; ++i) {
                const double s = st[O].s + (double(i) / (M - O)) * (st[M].s - st[O].s);
                KAM_FilletStation b;
                // A ball that did not converge, or that ended on another face than the station it
                // would replace (whose face index stays), keeps that station.
                if (!Interpolate(creator, snapshot, s, b)) continue;
                KAM_FilletStation& target = st[O + i];
                if (b.face[0] != target.face[0] || b.face[1] != target.face[1]) continue;
                target.s = s;
                target.centre = b.centre;
                target.direction = b.direction;
                for (int k = 0; k < 2; ++k) {
                    target.uv[k] = b.uv[k];
                    target.point[k] = b.point[k];
                    target.normal[k] = b.normal[k];
                }
            }
        }
        O = M;
    }
}

double Rate(const Stations& st, int i, int j) {
    const double ds = st[j].s - st[i].s;
    return ds > 0.0 ? AngleBetween3d(st[i].direction, st[j].direction) / ds : 0.0;
}

bool UniformRates(double a, double b, double w) {
    return (a <= w && b <= w) || (a <= kRateRatio * b && b <= kRateRatio * a);
}

// Removes interior stations that their neighbours predict within a hundredth of the radius.
void Thin(KAM_FilletSurfaceCreator& creator, Stations& st) {
    const double r = creator.m_radius, h = kStepShare * r, t2 = (kThinShare * r) * (kThinShare * r);
    const double w = KAM_TENTH_DEGREE / h;
    for (int M = 1; M + 1 < int(st.size());) {
        const KAM_FilletStation& p = st[M - 1];
        const KAM_FilletStation& m = st[M];
        const KAM_FilletStation& q = st[M + 1];
        bool stays = m.onBoundary[0] || m.onBoundary[1];
        const double span = q.s - p.s;
        if (!stays && span > 0.0) {
            const KAM_Point3d L = (1.0 / span) * ((q.s - m.s) * p.centre + (m.s - p.s) * q.centre);
            if (Distance2(m.centre, L) >= t2) {
                if (span >= kLongInterval * h) {
                    stays = true;
                } else {
                    const double x = (m.s - p.s) / span, y = 1.0 - x;
                    const KAM_Point3d b1 = p.centre + (span / 3.0) * Unit(p.direction);
                    const KAM_Point3d b2 = q.centre - (span / 3.0) * Unit(q.direction);
                    const KAM_Point3d bez =
                        y * y * y * p.centre + 3.0 * y * y * x * b1 + 3.0 * y * x * x * b2 + x * x * x * q.centre;
                    if (Distance2(m.centre, bez) >= t2) stays = true;
                }
            }
        }
        if (!stays && M >= 2 && !UniformRates(Rate(st, M - 2, M - 1), Rate(st, M - 1, M), w)) stays = true;
        if (!stays && M + 2 < int(st.size()) && !UniformRates(Rate(st, M, M + 1), Rate(st, M + 1, M + 2), w))
            stays = true;
        if (stays || !(span > 0.0)) {
            ++M;
            continue;
        }
        st.erase(st.begin() + M);
    }
}

// Inserts balls where the section plane turns sharply between two stations.
void RefineSharpTurns(KAM_FilletSurfaceCreator& creator, Stations& st) {
    const double t2 = (kThinShare * creator.m_radius) * (kThinShare * creator.m_radius);
    const bool keep[2] = {true, true};
    int splits = 0;
    for (int l = 1; l < int(st.size()) && int(st.size()) < KAM_FilletSurfaceCreator::kMaxStations; ++l) {
        const KAM_FilletStation& A = st[l - 1];
        const KAM_FilletStation& B = st[l];
        const double T = AngleBetween3d(A.direction, B.direction);
        if (!(T > kSharpTurn) || !(Distance2(B.centre, A.centre) > t2) || splits >= kMaxRefinements) {
            splits = 0;
            continue;
        }
        const KAM_Point3d K = B.centre - A.centre;
        const double aB = AngleBetween3d(K, B.direction), aA = AngleBetween3d(K, A.direction);
        const double f = std::clamp(aB + aA > 0.0 ? aB / (aB + aA) : 0.5, 0.2, 0.8);
        KAM_FilletStation ball = B;
        ball.centre = (1.0 - f) * A.centre + f * B.centre;
        ball.direction = (1.0 - f) * A.direction + f * B.direction;
        ball.s = (1.0 - f) * A.s + f * B.s;
        if (!Solve(creator, ball, keep, KAM_FilletSurfaceCreator::kNoEdgeSide, KAM_FilletSurfaceCreator::kOuterLoop) ||
            !(Distance2(ball.centre, A.centre) > t2) || !(Distance2(ball.centre, B.centre) > t2) ||
            !(AngleBetween3d(ball.direction, A.direction) < kSharpTurnShare * T) ||
            !(AngleBetween3d(ball.direction, B.direction) < kSharpTurnShare * T)) {
            splits = 0;
            continue;
        }
        const bool again = !ball.onBoundary[0] && !ball.onBoundary[1];
        st.insert(st.begin() + l, ball);
        ++splits;
        if (!again) {
            ++l;
            splits = 0;
        }
        --l;  // the interval (A, new station) is examined next
    }
}

// Station parameters by the largest of the centre and contact steps, lengthened on turns.
void Reparametrize(Stations& st) {
    if (st.empty()) return;
    st[0].s = 0.0;
    for (size_t k = 1; k < st.size(); ++k) {
        double c = std::sqrt(Distance2(st[k].centre, st[k - 1].centre));
        for (int i = 0; i < 2; ++i) c = std::max(c, std::sqrt(Distance2(st[k].point[i], st[k - 1].point[i])));
        const double theta = AngleBetween3d(st[k - 1].direction, st[k].direction);
        if (theta >= kOneDegree) c *= (0.5 * theta) / std::sin(0.5 * theta);
        st[k].s = st[k - 1].s + c;
    }
}

void ReadStations(const KAM_FilletSurfaceCreator& c, Stations& st) {
    const int n = c.m_stationParams.GetCount();
    st.assign(n, KAM_FilletStation());
    for (int k = 0; k < n; ++k) {
        KAM_FilletStation& b = st[k];
        b.s = c.m_stationParams[k];
        b.centre = c.m_spinePoints[k];
        b.direction = c.m_spineDirections[k];
        for (int i = 0; i < 2; ++i) {
            b.face[i] = c.m_contactFace[i][k];
            b.uv[i] = c.m_contactUV[i][k];
            b.point[i] = c.m_contactPoints[i][k];
            b.normal[i] = c.m_contactNormals[i][k];
            b.flip[i] = c.m_contactFlip[i][k] != 0;
            b.onBoundary[i] = c.m_contactOnBoundary[i][k] != 0;
        }
    }
}

void WriteStations(KAM_FilletSurfaceCreator& c, const Stations& st) {
    c.m_stationParams.SetCount(0);
    c.m_spinePoints->Empty();
    c.m_spineDirections->Empty();
    for (int i = 0; i < 2; ++i) {
        c.m_contactFace[i].SetCount(0);
        c.m_contactUV[i]->Empty();
        c.m_contactPoints[i]->Empty();
        c.m_contactNormals[i]->Empty();
        c.m_contactFlip[i].SetCount(0);
        c.m_contactOnBoundary[i].SetCount(0);
    }
    for (const KAM_FilletStation& b : st) {
        c.m_stationParams.Append(b.s);
        c.m_spinePoints.Append(b.centre);
        c.m_spineDirections.Append(b.direction);
        for (int i = 0; i < 2; ++i) {
            c.m_contactFace[i].Append(b.face[i]);
            c.m_contactUV[i].Append(b.uv[i]);
            c.m_contactPoints[i].Append(b.point[i]);
            c.m_contactNormals[i].Append(b.normal[i]);
            c.m_contactFlip[i].Append(b.flip[i] ? 1 : 0);
            c.m_contactOnBoundary[i].Append(b.onBoundary[i] ? 1 : 0);
        }
    }
}

}  // namespace

void KAM_FilletSurfaceCreator::ComputeFillet() {
    for (int s = 0; s < 2; ++s)
        if (!KAM_IsSet(m_sideSize[s])) PrepareSide(s);
    m_closed = false;
    Stations st;
    WriteStations(*this, st);
    if (!KAM_IsNumber(m_radius) || !(m_radius > 0.0)) return;
    if (m_startFace[0] < 0 || m_startFace[1] < 0) return;

    KAM_FilletStation start;
    for (int i = 0; i < 2; ++i) {
        start.face[i] = m_startFace[i];
        start.uv[i] = m_startUV[i];
        start.point[i] = m_startPoint[i];
        start.normal[i] = m_startNormal[i];
        start.flip[i] = m_invert[i] != m_flip[i];
    }
    start.centre = start.direction = KAM_UNSET_POINT;
    const bool free[2] = {false, false};
    if (!Solve(*this, start, free, kNoEdgeSide, kOuterLoop)) return;
    start.s = 0.0;
    start.onBoundary[0] = start.onBoundary[1] = false;
    st.push_back(start);

    bool closed = March(*this, st, true);
    if (!closed) closed = March(*this, st, false);
    if (closed && !st.empty()) {
        KAM_FilletStation closing = st[0];
        closing.s = st.back().s + std::sqrt(Distance2(st.back().centre, st[0].centre));
        st.push_back(closing);
    }
    const double origin = st[0].s;
    for (KAM_FilletStation& b : st) b.s -= origin;

    for (int e = 0; e < 2; ++e) InsertEdgeStations(*this, st, e, closed);
    CutAtGaps(*this, st, closed);

    if (closed && st.size() > 1 && !st[0].onBoundary[0] && !st[0].onBoundary[1]) {
        int M = -1;
        for (int k = 1; k + 1 < int(st.size()) && M < 0; ++k)
            if (st[k].onBoundary[0] || st[k].onBoundary[1]) M = k;
        if (M > 0) {
            Stations rotated(st.begin() + M, st.end());
            const double period = st.back().s - st[0].s;
            for (int k = 1; k <= M; ++k) {
                KAM_FilletStation copy = st[k];
                copy.s += period;
                rotated.push_back(copy);
            }
            st = rotated;
        }
    }

    RespaceBetweenEdges(*this, st);
    Thin(*this, st);

    const double t2 = (kThinShare * m_radius) * (kThinShare * m_radius);
    if (closed && st.size() > 4) {
        const size_t n = st.size();
        const double ta = st[1].s - st[0].s, tb = st[n - 1].s - st[n - 2].s;
        if (ta + tb > 0.0) {
            const KAM_Point3d L = (1.0 / (ta + tb)) * (ta * st[n - 2].centre + tb * st[1].centre);
            if (Distance2(st[n - 1].centre, L) < t2 && !st[n - 1].onBoundary[0] && !st[n - 1].onBoundary[1]) {
                const double s0 = st[0].s - tb;
                st[0] = st[n - 2];
                st[0].s = s0;
                st.pop_back();
                st.back() = st[0];
                st.back().s = st[st.size() - 2].s + std::sqrt(Distance2(st[st.size() - 2].centre, st[0].centre));
            }
        }
    }

    RefineSharpTurns(*this, st);
    Reparametrize(st);
    m_closed = closed;
    WriteStations(*this, st);
}

bool KAM_FilletSurfaceCreator::StationAt(double s, KAM_Point3d& centre, KAM_Point3d& direction, KAM_Point2d uv[2],
                                         KAM_Point3d points[2], KAM_Point3d normals[2], KAM_Surface_ptr surfaces[2]) {
    Stations st;
    ReadStations(*this, st);
    if (st.size() < 2 || !KAM_IsNumber(s)) return false;
    KAM_FilletStation b;
    const bool ok = Interpolate(*this, st, s, b);
    centre = b.centre;
    direction = b.direction;
    for (int i = 0; i < 2; ++i) {
        uv[i] = b.uv[i];
        points[i] = b.point[i];
        normals[i] = b.normal[i];
        surfaces[i] =
            b.face[i] >= 0 && b.face[i] < m_surfaces[i].GetCount() ? m_surfaces[i][b.face[i]] : KAM_Surface_ptr();
    }
    return ok;
}

void KAM_FilletSurfaceCreator::BuildCrossSection(const KAM_Point3d& C, const KAM_Point3d& D, const KAM_Point2d uv[2],
                                                 const KAM_Point3d P[2], const KAM_Surface_ptr surfaces[2],
                                                 const KAM_Array<double>& params, KAM_ArrayHolder<KAM_Point3d>& out,
                                                 KAM_Array<double>& weights) const {
    const int count = params.GetCount();
    out.SetCount(count);
    if (m_filletType == 3 || m_filletType == 8) weights.SetCount(count);
    const KAM_Point3d a = P[0] - C, b = P[1] - C;
    const double theta = AngleBetween3d(a, b);
    const KAM_Point3d M = C + (1.0 / (1.0 + std::cos(theta))) * (a + b);
    auto put = [&](int i, const KAM_Point3d& p) {
        if (i < count) out[i] = p;
    };
    switch (m_filletType) {
        case 0:
            put(0, P[0]);
            put(1, P[1]);
            return;
        case 1:
            put(0, P[0]);
            put(1, M);
            put(2, P[1]);
            return;
        case 3:
        case 8: {
            const double middle = m_filletType == 3 ? std::cos(0.5 * theta) : m_conicWeight;
            put(0, P[0]);
            put(1, M);
            put(2, P[1]);
            const double w[3] = {1.0, middle, 1.0};
            for (int i = 0; i < 3 && i < count; ++i) weights[i] = w[i];
            return;
        }
        case 4: {
            const double F = 0.5 / (std::cos(0.5 * theta) + 0.5);
            put(0, P[0]);
            put(1, F * P[0] + (1.0 - F) * M);
            put(2, F * P[1] + (1.0 - F) * M);
            put(3, P[1]);
            return;
        }
        case 5: {
            const double r = m_radius, sn = std::sin(theta), half = 0.5 * theta;
            const double g =
                (std::sqrt(6.0 * std::sin(half) * (P[1] - P[0]).Length() / r + sn * sn) - sn) / (3.0 * std::tan(half));
            put(0, P[0]);
            put(1, (1.0 - g) * P[0] + g * M);
            put(2, (1.0 - g) * P[1] + g * M);
            put(3, P[1]);
            return;
        }
        case 2: {
            const double r = m_radius;
            KAM_Point3d X = a + b, Y = b - a;
            if (!(X.UnitizeAndGetLength() > 0.0) || !(Y.UnitizeAndGetLength() > 0.0)) return;
            X = r * X;
            Y = r * Y;
            const double K = AngleBetween3d(X, b);
            const double angles[6] = {-K, -0.6 * K, -0.2 * K, 0.2 * K, 0.6 * K, K};
            KAM_ArrayHolder<KAM_Point3d> samples, bezier;
            for (double t : angles) samples.Append(C + std::cos(t) * X + std::sin(t) * Y);
            bezier.SetCount(6);
            for (int i = 0; i < 6; ++i) bezier[i] = KAM_Point3d(0, 0, 0);
            if (!BezierFromInterpolationPoints(samples, bezier)) return;
            KAM_NurbsCurve3d curve(5, 6, false);
            if (!curve.Engine().Knots().SetUniformKnots(KAM_Interval(0.0, 1.0))) return;
            for (int i = 0; i < 6; ++i)
                if (!curve.SetCV(i, bezier[i])) return;
            for (int i = 0; i < count; ++i) {
                if (i == 0) {
                    out[i] = P[0];
                    continue;
                }
                if (i == count - 1) {
                    out[i] = P[1];
                    continue;
                }
                const KAM_Point3d q = curve.PointAt(params[i], 0) - C;
                const double angle = std::atan2(DotProduct3d(q, Y), DotProduct3d(q, X));
                out[i] = C + std::cos(angle) * X + std::sin(angle) * Y;
            }
            return;
        }
        case 6:
        case 7: {
            KAM_CurveDerivatives R[2];
            for (int i = 0; i < 2; ++i) {
                if (!surfaces[i]) return;
                KAM_SurfaceDerivatives record = surfaces[i]->DerivativesAt(uv[i].x, uv[i].y, 2, 0, 0);
                R[i] = record.CurveDerivativesInDirection(D);
            }
            R[0].ComputeTangentDirection();
            R[1].ComputeTangentDirection();
            if (DotProduct3d(CrossProduct3d(a, R[0].tangent), D) < 0.0) R[0].Reverse();
            if (DotProduct3d(D, CrossProduct3d(b, R[1].tangent)) > 0.0) R[1].Reverse();
            if (m_filletType == 6) {
                KAM_Array<double> factors;
                factors.Append(1.0);
                factors.Append(1.0);
                KAM_Curve3d_ptr blend;
                if (!CreateBlendCurve(R[0], R[1], factors, factors, blend, false)) return;
                const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(blend);
                KAM_Array<KAM_Point3d> cvs;
                if (!nurbs || !nurbs->GetCVs(cvs)) return;
                for (int i = 0; i < cvs.GetCount(); ++i) put(i, cvs[i]);
                return;
            }
            const double hgt = m_shapeFactor * m_radius;
            KAM_Point3d Q[2], T[2];
            double k[2];
            for (int i = 0; i < 2; ++i) {
                R[i].ToArcLength();
                T[i] = R[i].d1;
                k[i] = R[i].d2.Length();
                Q[i] = k[i] > kFlatCurvature ? P[i] + (hgt / k[i]) * R[i].d2 : P[i];
            }
            const double denominator = DotProduct3d(T[0], b);
            const double t = std::fabs(denominator) > 0.0 ? DotProduct3d(Q[1] - Q[0], b) / denominator : 0.0;
            const KAM_Point3d X = Q[0] + t * T[0];
            double m[2];
            for (int i = 0; i < 2; ++i)
                m[i] = k[i] > kFlatCurvature ? std::sqrt(0.75 * hgt / k[i]) : 0.5 * (P[i] - X).Length();
            put(0, P[0]);
            put(1, P[0] + m[0] * T[0]);
            put(2, X);
            put(3, P[1] + m[1] * T[1]);
            put(4, P[1]);
            return;
        }
        default: return;
    }
}
