// KAM_BlendSurfaceCreator: construction, chaining of the sides, link points and the main entry
// (the knot vector is in blend_surface_knots.cpp, the surface in blend_surface_construction.cpp).
#include "kernel/creators/blend_surface_creator.h"

#include <cmath>
#include <utility>

#include "kernel/base/numeric_functions.h"
#include "kernel/base/plane.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/fitting/curve_end_matching.h"
#include "kernel/nurbs/arc_length.h"
#include "kernel/queries/closest_point_on_curve.h"

namespace {

// Two span lengths match when each is within 2 % of the other.
constexpr double kSpanMatchRatio = 1.02;

bool LengthsMatch(double a, double b) { return a <= kSpanMatchRatio * b && b <= kSpanMatchRatio * a; }

// The reversed strip's parameters: t becomes -t, the list runs the other way.
void ReverseParameters(KAM_Array<double>& list, int count) {
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
        const double t = list[i];
        list[i] = list[j];
        list[j] = t;
    }
    for (int i = 0; i < count; ++i) list[i] = -list[i];
}

void ReversePoints(KAM_ObjectArray<KAM_Point3d>& list, int count) {
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
        const KAM_Point3d p = list[i];
        list[i] = list[j];
        list[j] = p;
    }
}

// A plane section links a point to a point of the other side within this fraction of a span.
constexpr double kLinkSpanFraction = 0.02;
// A section whose link leaves the other side more than this far from square is taken again
// across the side's cross direction.
constexpr double kSquareSection = 0.5235987755982988;

// The plane section of the other strip at t of this strip: its parameter b and point x; false
// when the plane misses it.
bool SectionAt(const KAM_Strip_ptr& strip, const KAM_Strip_ptr& other, bool otherClosed, double t, double& b,
               KAM_Point3d& x) {
    const KAM_Point3d p = strip->PointAt(t, 1);
    KAM_Point3d normal = strip->TangentAt(t, 0) + strip->TangentAt(t, 1);
    KAM_Plane plane;
    KAM_Curve3d_ptr target;
    target = other;
    if (!normal.IsSet() || !plane.CreateFromNormal(p, normal) || !plane.IntersectCurve(target, x, &b)) return false;
    if (!otherClosed || strip->Order() < 1) return true;
    const KAM_Point3d across = other->TangentAt(b, 0) + other->TangentAt(b, 1);
    const double angle = AngleBetween3d(x - p, across);
    if (std::fabs(angle - KAM_HALF_PI) <= kSquareSection) return true;
    KAM_Point3d cross = strip->CrossDerivatives(t, 1, 1).d1;
    if (!(cross.UnitizeAndGetLength() > 0.0)) return true;
    normal -= DotProduct3d(normal, cross) * cross;
    double b2 = KAM_UNSET_VALUE;
    KAM_Point3d x2;
    if (plane.CreateFromNormal(p, normal) && plane.IntersectCurve(target, x2, &b2)) {
        b = b2;
        x = x2;
    }
    return true;
}

}  // namespace

KAM_BlendSurfaceCreator::KAM_BlendSurfaceCreator() = default;
KAM_BlendSurfaceCreator::~KAM_BlendSurfaceCreator() = default;

void KAM_BlendSurfaceCreator::SetBoundaries(const KAM_ObjectArray<KAM_ArrayHolder<KAM_Strip_ptr>>& sides) {
    m_strips.Empty();
    m_junctionParameters.Empty();
    m_junctionPoints.Empty();
    KAM_CurveConnectOperator connect;
    connect.m_gapTolerance = m_gapTolerance;
    connect.m_chainAngleTolerance = m_angleTolerance;
    for (int s = 0; s < sides.GetCount(); ++s) {
        connect.m_inputCurves.Empty();
        connect.m_inputStrips.Empty();
        // The operator reverses its members in place: it gets copies.
        for (int k = 0; k < sides[s].GetCount(); ++k) {
            const KAM_Strip_ptr& strip = sides[s][k];
            if (!strip) continue;
            KAM_Strip_ptr copy;
            copy = strip->Duplicate();
            if (copy) connect.m_inputStrips.Append(copy);
        }
        if (connect.m_inputStrips.IsEmpty() || !connect.Connect()) continue;
        // Pieces that make more than one chain are no side: a blend along one of them would leave
        // the others out.
        if (connect.m_connectedStrips.GetCount() != 1) continue;
        KAM_Strip_ptr chained = connect.Strip(0);
        if (!chained) continue;
        KAM_Array<double> parameters;
        KAM_ArrayHolder<KAM_Point3d> points;
        if (connect.GetJointParameters(parameters) < 0) parameters.SetCount(0);
        if (connect.GetJointPoints(points) < 0) points->SetCount(0);
        m_strips.Append(chained);
        m_junctionParameters.Append(parameters);
        m_junctionPoints.Append(points);
    }

    KAM_ObjectArray<KAM_Geometry_ptr> geometry;
    for (int i = 0; i < m_strips.GetCount(); ++i) {
        KAM_Geometry_ptr g;
        g = m_strips[i];
        geometry.Append(g);
    }
    KAM_Array<char> reversed, seamMoved;
    MatchCurveEndsWithCondition(geometry, reversed, seamMoved, m_discreteSeamShift, m_mergeKnotsTolerance,
                                KAM_UNSET_VALUE);
    for (int i = 0; i < m_strips.GetCount(); ++i) {
        const KAM_Strip_ptr& strip = m_strips[i];
        KAM_Array<double>& parameters = m_junctionParameters[i];
        KAM_ObjectArray<KAM_Point3d>& points = *m_junctionPoints[i];
        const bool wasReversed = i < reversed.GetCount() && reversed[i] != 0;
        const bool moved = i < seamMoved.GetCount() && seamMoved[i] != 0;
        if (wasReversed) {
            const bool closed = strip->IsClosed(m_gapTolerance);
            const int n = parameters.GetCount();
            if (!moved && closed && n > 0) {
                // The closing junction stays last, at the new domain end.
                ReverseParameters(parameters, n - 1);
                parameters[n - 1] = strip->Domain().t1;
            } else if (!moved) {
                ReverseParameters(parameters, n);
            }
            const int m = points.GetCount();
            ReversePoints(points, (!moved && !closed) ? m : m - 1);
        }
        if (moved) {
            parameters.SetCount(0);
            const KAM_Point3d end = strip->PointAtEnd();
            int at = -1;
            for (int j = 0; j < points.GetCount(); ++j)
                if (Distance3d(points[j], end) <= m_gapTolerance) at = j;
            const int m = points.GetCount();
            if (at >= 0) {
                for (int r = 0; r < m - 1 - at; ++r) {
                    const KAM_Point3d last = points[m - 1];
                    for (int j = m - 1; j > 0; --j) points[j] = points[j - 1];
                    points[0] = last;
                }
                for (int j = 0; j < m; ++j) {
                    KAM_Point3d foot;
                    double t = KAM_UNSET_VALUE;
                    ClosestPointOnCurve(points[j], *strip, foot, &t, nullptr);
                    parameters.Append(t);
                }
            } else {
                for (int j = 0; j < m; ++j) {
                    KAM_Point3d foot;
                    double t = KAM_UNSET_VALUE;
                    ClosestPointOnCurve(points[j], *strip, foot, &t, nullptr);
                    parameters.Append(t);
                }
                parameters.Append(strip->Domain().t1);
                points.Append(end);
            }
        }
    }
}

void KAM_BlendSurfaceCreator::SampleBoundaries(KAM_ObjectArray<KAM_ArrayHolder<KAM_Point3d>>& points,
                                               KAM_ObjectArray<KAM_Array<double>>& parameters) const {
    const int n = m_strips.GetCount();
    points.SetCount(n);
    parameters.SetCount(n);
    for (int i = 0; i < n; ++i) {
        points[i]->SetCount(0);
        parameters[i].SetCount(0);
    }
    if (n != 2) return;
    KAM_Array<double> inner[2];
    KAM_Array<double> spans[2];
    for (int s = 0; s < 2; ++s) {
        const KAM_Strip_ptr& strip = m_strips[s];
        const bool closed = strip->IsClosed(m_gapTolerance);
        inner[s] = m_junctionParameters[s];
        if (closed && inner[s].GetCount() > 0) inner[s].SetCount(inner[s].GetCount() - 1);
        KAM_Array<double> kinks;
        if (!strip->GetDiscontinuities(kinks, 1, false, true)) kinks.SetCount(0);
        if (inner[s].GetCount() == 0) {
            inner[s] = kinks;
        } else {
            for (int k = 0; k < kinks.GetCount(); ++k) {
                const double t = kinks[k];
                int at = 0;
                while (at < inner[s].GetCount() && inner[s][at] < t) ++at;
                if (at < inner[s].GetCount() && KAM_IsExactly(inner[s][at], t)) continue;
                inner[s].Insert(at, t);
            }
        }
    }
    if (inner[0].GetCount() + inner[1].GetCount() == 0) return;
    for (int s = 0; s < 2; ++s) {
        const KAM_Strip_ptr& strip = m_strips[s];
        const KAM_Interval d = strip->Domain();
        KAM_Array<double> at = inner[s], lengths;
        at.Insert(0, d.t0);
        at.Append(d.t1);
        KAM_Curve3d_ptr curve;
        curve = strip;
        if (!CurveLengthsAtParameters(curve, at, lengths)) return;
        for (int k = 1; k < lengths.GetCount(); ++k) spans[s].Append(lengths[k] - lengths[k - 1]);
        // Spans shorter than the gap tolerance are merged into a neighbour.
        for (int k = 0; k < spans[s].GetCount() && spans[s].GetCount() > 1;) {
            if (spans[s][k] >= m_gapTolerance) {
                ++k;
                continue;
            }
            const int count = spans[s].GetCount();
            int into, removed;
            if (k == 0) {
                into = 1;
                removed = 0;
            } else if (k == count - 1) {
                into = k - 1;
                removed = k - 1;
            } else if (spans[s][k - 1] < spans[s][k + 1]) {
                into = k - 1;
                removed = k - 1;
            } else {
                into = k + 1;
                removed = k;
            }
            spans[s][into] += spans[s][k];
            spans[s].Remove(k);
            inner[s].Remove(removed);
            k = 0;
        }
    }
    const int count = spans[0].GetCount();
    bool direct = inner[0].GetCount() > 0 && count == spans[1].GetCount();
    if (direct && !m_forceLinkCoupling)
        for (int k = 0; k < count && direct; ++k) {
            const int previous = (k + count - 1) % count;
            if (!LengthsMatch(spans[0][k], spans[1][k]) && !LengthsMatch(spans[0][previous], spans[1][previous]))
                direct = false;
        }
    if (direct) {
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < inner[s].GetCount(); ++k) {
                parameters[s].Append(inner[s][k]);
                points[s]->Append(m_strips[s]->PointAt(inner[s][k], 1));
            }
    } else {
        bool closed[2];
        for (int s = 0; s < 2; ++s) closed[s] = m_strips[s]->IsClosed(m_gapTolerance);
        auto link = [&](int side, double t, const KAM_Point3d& p, double b, const KAM_Point3d& x) {
            parameters[side].Append(t);
            points[side]->Append(p);
            parameters[1 - side].Append(b);
            points[1 - side]->Append(x);
        };
        // First pass: sections that land on a pending parameter of the other side pair the two.
        for (int k = 0; k < 2; ++k) {
            const int o = 1 - k;
            for (int at0 = 0; at0 < inner[k].GetCount();) {
                const double t = inner[k][at0];
                double b = KAM_UNSET_VALUE;
                KAM_Point3d x;
                int nearest = -1;
                if (SectionAt(m_strips[k], m_strips[o], closed[o], t, b, x))
                    for (int m = 0; m < inner[o].GetCount(); ++m)
                        if (nearest < 0 || std::fabs(inner[o][m] - b) < std::fabs(inner[o][nearest] - b)) nearest = m;
                if (nearest < 0) {
                    ++at0;
                    continue;
                }
                const double tb = inner[o][nearest];
                const double span = b >= tb ? spans[o][nearest + 1] : spans[o][nearest];
                const KAM_Point3d q = m_strips[o]->PointAt(tb, 1);
                if (Distance3d(x, q) > kLinkSpanFraction * span) {
                    ++at0;
                    continue;
                }
                link(k, t, m_strips[k]->PointAt(t, 1), tb, q);
                for (int side = 0; side < 2; ++side) {
                    const int at = side == k ? at0 : nearest;
                    spans[side][at] += spans[side][at + 1];
                    spans[side].Remove(at + 1);
                    inner[side].Remove(at);
                }
            }
        }
        // Second pass: the parameters still pending link to their sections away from the ends.
        for (int k = 0; k < 2; ++k) {
            const int o = 1 - k;
            const KAM_Point3d start = m_strips[o]->PointAtStart(), end = m_strips[o]->PointAtEnd();
            const double first = spans[o][0], last = spans[o][spans[o].GetCount() - 1];
            for (int at0 = 0; at0 < inner[k].GetCount(); ++at0) {
                const double t = inner[k][at0];
                double b = KAM_UNSET_VALUE;
                KAM_Point3d x;
                if (!SectionAt(m_strips[k], m_strips[o], closed[o], t, b, x)) continue;
                if (Distance3d(x, start) > kLinkSpanFraction * first && Distance3d(x, end) > kLinkSpanFraction * last)
                    link(k, t, m_strips[k]->PointAt(t, 1), b, x);
            }
        }
        // Links in the order of side 0's parameters.
        for (int a = 1; a < parameters[0].GetCount(); ++a)
            for (int j = a; j > 0 && parameters[0][j] < parameters[0][j - 1]; --j)
                for (int side = 0; side < 2; ++side) {
                    std::swap(parameters[side][j], parameters[side][j - 1]);
                    std::swap((*points[side])[j], (*points[side])[j - 1]);
                }
    }
    // Crossing links are dropped so that both lists increase.
    for (int k = 1; k < parameters[0].GetCount();) {
        if (parameters[1][k] > parameters[1][k - 1]) {
            ++k;
            continue;
        }
        const int drop = k == 1 ? 0 : k;
        for (int s = 0; s < 2; ++s) {
            parameters[s].Remove(drop);
            points[s]->Remove(drop);
        }
    }
}

bool KAM_BlendSurfaceCreator::Create() {
    for (int i = 0; i < 2; ++i) {
        m_maxDeviation[i] = 0.0;
        m_deviationPointOnSide[i] = KAM_UNSET_POINT;
        m_deviationPointOnResult[i] = KAM_UNSET_POINT;
        m_reachedContinuity[i] = -1;
    }
    m_continuityMissed = false;
    if (m_strips.GetCount() != 2 || !m_strips[0] || !m_strips[1]) return false;
    // A tolerance that is no number would keep the refinement from ever finishing a side.
    if (!KAM_IsNumber(m_deviationTolerance) || !KAM_IsNumber(m_gapTolerance) || m_deviationTolerance < 0.0)
        return false;
    for (int i = 0; i < 2; ++i)
        if (m_continuity[i] < 0 || m_continuity[i] > 4) return false;
    const int c0 = std::min(m_continuity[0], m_strips[0]->Order());
    const int c1 = std::min(m_continuity[1], m_strips[1]->Order());
    m_crossDegree = std::max(c0, 0) + std::max(c1, 0) + 1;
    KAM_NurbsCurve3d_ptr endCurves[2];
    PrepareBlendBoundaries(*this, endCurves);
    if (endCurves[0] && endCurves[1]) {
        KAM_KnotVector knots;
        KAM_ObjectArray<KAM_Curve3d_ptr> boundaries;
        CreateBlendKnotVector(*this, knots, boundaries);
        CreateBlendSurface(*this, knots, boundaries, endCurves);
    }
    return !m_results.IsEmpty();
}

KAM_ArrayHolder<KAM_Surface_ptr> KAM_BlendSurfaceCreator::ResultSurfaces() const {
    KAM_ArrayHolder<KAM_Surface_ptr> out;
    for (int i = 0; i < m_results.GetCount(); ++i) out->Append(m_results[i]);
    return out;
}
