// The blend surface's boundary preparation, end curves and surface (part of KAM_BlendSurfaceCreator;
// see blend_surface_creator.cpp).
#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/base/numeric_functions.h"
#include "kernel/creators/blend_surface_creator.h"
#include "kernel/fitting/curve3d_approx_operator.h"
#include "kernel/fitting/surface_align_operator.h"
#include "kernel/nurbs/blend_curve.h"
#include "kernel/nurbs/control_point_blending.h"
#include "kernel/nurbs/curve_fit.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/closest_point_on_curve.h"

namespace {

// Corner points closer than this give no end curve.
constexpr double kCornerDistance = 0.001;
// A limit point or re-seamed corner this close to the range end keeps the end.
constexpr double kRangeSnap = 0.01;
// Closure test of a side strip for moving its seam.
constexpr double kClosedTolerance = 0.001;
// Above these U degrees the alignment smooths the edges a little.
constexpr int kSmoothDegree = 6;
constexpr int kSmoothDegreeSingleSpan = 8;
constexpr double kHighDegreeSmoothing = 0.01;
// Corner conditions of a side that was not rebuilt reach this order.
constexpr int kCornerOrder = 4;

KAM_Array<double> CrossFactors(double scale, double ratio) {
    KAM_Array<double> f;
    f.Append(scale);
    for (int k = 0; k < 3; ++k) f.Append(ratio);
    return f;
}

// The along-side unit tangent T and the binormal B (T x N, reversed when inverted) of a strip record,
// whose second parameter runs along the strip.
void SideFrame(KAM_SurfaceDerivatives& sd, bool invert, KAM_Point3d& t, KAM_Point3d& b) {
    sd.ComputeNormal();
    t = sd.sv;
    t.Normalize();
    b = CrossProduct3d(t, sd.normal);
    b.Normalize();
    if (invert) b = -b;
}

KAM_NurbsCurve3d_ptr AsNurbs(const KAM_Curve3d_ptr& curve) {
    KAM_NurbsCurve3d_ptr n;
    n = curve;
    return n;
}

// A copy of the curve raised to the degree when its own is lower; empty when that fails.
KAM_NurbsCurve3d_ptr RaisedTo(const KAM_NurbsCurve3d& curve, int degree) {
    KAM_NurbsCurve3d_ptr copy = CopyNurbsCurve3d(curve);
    if (copy->Degree() < degree && !copy->Engine().IncreaseDegree(degree)) copy.Reset();
    return copy;
}

// The alignment moves the edges onto the sides by projection, which lets them slip along the sides
// off the coupling points. Each edge is moved back through them, least in the sum of squares, with
// the c_i rows next to it moved alike so that the cross derivatives at the edge stay.
void RepassCouplings(const KAM_BlendSurfaceCreator& creator, const KAM_ObjectArray<KAM_Curve3d_ptr>& boundaryCurves,
                     const int (&c)[2], KAM_NurbsSurface& s) {
    const KAM_Array<double>& at = creator.m_couplingParameters;
    if (!creator.m_hasCouplings || at.IsEmpty() || boundaryCurves.GetCount() != 2) return;
    const int nu = s.Count(0), nv = s.Count(1);
    const KAM_Interval ud = s.Domain(0);
    const int closure = s.PeriodicContinuity(0);
    for (int i = 0; i < 2; ++i) {
        if (!boundaryCurves[i]) continue;
        const KAM_Interval bd = boundaryCurves[i]->Domain();
        KAM_Array<double> parameters;
        KAM_ObjectArray<KAM_Point3d> targets;
        for (const double x : at) {
            parameters.Append(ud.ParameterAt(x));
            targets.Append(boundaryCurves[i]->PointAt(bd.ParameterAt(x), 0));
        }
        const int edge = i == 0 ? 0 : nv - 1, step = i == 0 ? 1 : -1;
        // The rows carried with the edge stop short of the other side's.
        const int rows = std::max(0, std::min(c[i], (nv - 2) / 2));
        KAM_ObjectArray<KAM_Point3d> points;
        KAM_Array<double> weights;
        for (int j = 0; j < nu; ++j) {
            KAM_Point3d p;
            if (!s.GetCV(j, edge, p)) return;
            points.Append(p);
            weights.Append(s.Weight(j, edge));
        }
        KAM_ObjectArray<KAM_Point3d> moved = points;
        if (!PassCurveThroughPoints(s.Knots(0), closure, s.IsRational() ? &weights : nullptr, parameters, targets,
                                    moved))
            continue;
        for (int j = 0; j < nu; ++j) {
            const KAM_Point3d change = moved[j] - points[j];
            for (int r = 0; r <= rows; ++r) {
                KAM_Point3d p;
                if (s.GetCV(j, edge + step * r, p))
                    (void)s.SetCV(j, edge + step * r, p + change);  // finite: a small move
            }
        }
    }
}

struct ScalingPoint {
    double t, value;
    bool limit;
};

// The scaling points of side i that project onto its strip more than 1 % of its domain inside the
// ends, sorted, with neighbours closer than that merged into one at their mean.
std::vector<ScalingPoint> KeptScalingPoints(const KAM_BlendSurfaceCreator& creator, int i) {
    std::vector<ScalingPoint> kept;
    const KAM_Strip_ptr& strip = creator.m_strips[i];
    const KAM_Interval d = strip->Domain();
    const double margin = 0.01 * std::fabs(d.t1 - d.t0);
    const KAM_ObjectArray<KAM_Point3d>& points = *creator.m_scalePoints[i];
    for (int k = 0; k < points.GetCount() && k < creator.m_scaleValues[i].GetCount(); ++k) {
        const double value = creator.m_scaleValues[i][k];
        if (!KAM_IsNumber(value) || !points[k].IsSet()) continue;
        KAM_Point3d foot;
        double t = KAM_UNSET_VALUE;
        ClosestPointOnCurve(points[k], *strip, foot, &t, nullptr);
        if (!KAM_IsNumber(t) || t < d.Min() + margin || t > d.Max() - margin) continue;
        const bool limit = k < creator.m_scaleLimits[i].GetCount() && creator.m_scaleLimits[i][k] != 0;
        kept.push_back({t, value, limit});
    }
    std::stable_sort(kept.begin(), kept.end(), [](const ScalingPoint& a, const ScalingPoint& b) { return a.t < b.t; });
    std::vector<ScalingPoint> merged;
    for (const ScalingPoint& p : kept) {
        if (!merged.empty() && p.t - merged.back().t < margin) {
            merged.back().t = 0.5 * (merged.back().t + p.t);
            merged.back().value = 0.5 * (merged.back().value + p.value);
            continue;
        }
        merged.push_back(p);
    }
    return merged;
}

// The scale law of side i through the end scales and the kept scaling points, flat at each limit;
// empty when the fit fails, so that the caller falls back to the linear law.
KAM_Curve1d_ptr FitScaleLaw(const KAM_BlendSurfaceCreator& creator, int i, const std::vector<ScalingPoint>& kept,
                            int closure) {
    const KAM_Interval d = creator.m_strips[i]->Domain();
    KAM_Array<double> parameters, values, slopes, slopeParameters;
    parameters.Append(d.t0);
    values.Append(creator.m_endScale[i][0]);
    if (creator.m_limit[i][0]) slopeParameters.Append(d.t0);
    for (const ScalingPoint& p : kept) {
        parameters.Append(p.t);
        values.Append(p.value);
        if (p.limit) slopeParameters.Append(p.t);
    }
    if (closure <= 0) {
        parameters.Append(d.t1);
        values.Append(closure == 0 ? creator.m_endScale[i][0] : creator.m_endScale[i][1]);
        if (creator.m_limit[i][1]) slopeParameters.Append(d.t1);
    }
    for (int k = 0; k < slopeParameters.GetCount(); ++k) slopes.Append(0.0);
    int seam = closure;
    const KAM_KnotVector knots(KAM_KnotVector::CubicFit{}, d, parameters, slopeParameters, seam);
    KAM_Array<double> output;
    output.SetCount(knots.Count());
    if (!knots.IsValid(false) || !SolveCurveFit1d(1, values, parameters, slopes, slopeParameters, knots, seam, output,
                                                  0.0, 0.0, 0.0, 10.0, 1.0, 1.0, 0.1))
        return KAM_Curve1d_ptr();
    KAM_Curve1d_ptr law = KAM_Curve1d_ptr::Adopt(new KAM_NurbsCurve1d(knots, output));
    if (!law->IsValid()) law.Reset();
    return law;
}

// What the alignment is asked to meet, and what a contact is measured to: the boundaries'
// deviation tolerance, or the angle tolerance when the deviation is left to the first approximation.
double ContactTolerance(const KAM_BlendSurfaceCreator& creator) {
    return creator.m_deviationTolerance > 0.0 ? creator.m_deviationTolerance : creator.m_angleTolerance;
}

// Each side's contact of the result measured against its strip (edge 0 at side 0, edge 2 at side
// 1); a side below its asked order marks the result. A result of the alignment, unchanged after it,
// was measured so by the alignment itself.
void MarkContinuity(KAM_BlendSurfaceCreator& creator, const KAM_NurbsSurface& result, bool measured) {
    creator.m_continuityMissed = false;
    for (int i = 0; i < 2; ++i) {
        const KAM_Strip_ptr& strip = creator.m_strips[i];
        const int asked = std::max(0, std::min({creator.m_continuity[i], strip->Order(), 4}));
        creator.m_reachedContinuity[i] =
            measured ? asked : SurfaceEdgeContinuity(result, i == 0 ? 0 : 2, asked, *strip, ContactTolerance(creator));
        if (creator.m_reachedContinuity[i] < asked) creator.m_continuityMissed = true;
    }
}

}  // namespace

void PrepareBlendBoundaries(KAM_BlendSurfaceCreator& creator, KAM_NurbsCurve3d_ptr (&endCurves)[2]) {
    endCurves[0].Reset();
    endCurves[1].Reset();
    if (creator.m_strips.GetCount() != 2) return;
    double t[2][2];
    KAM_Point3d corner[2][2];
    int c[2];
    for (int i = 0; i < 2; ++i) {
        const KAM_Strip_ptr& strip = creator.m_strips[i];
        c[i] = std::max(0, std::min(creator.m_continuity[i], strip->Order()));
        const KAM_Interval d = strip->Domain();
        for (int e = 0; e < 2; ++e) {
            t[i][e] = e == 0 ? d.t0 : d.t1;
            corner[i][e] = strip->PointAt(t[i][e], e == 0 ? 1 : 0);
            const KAM_Point3d& limit = creator.m_limitPoints[i][e];
            if (!creator.m_partial[i] || !limit.IsSet()) continue;
            KAM_Point3d foot;
            double tf = KAM_UNSET_VALUE;
            ClosestPointOnCurve(limit, *strip, foot, &tf, nullptr);
            if (KAM_IsSet(tf) && Distance3d(foot, corner[i][e]) > kRangeSnap) {
                t[i][e] = tf;
                corner[i][e] = foot;
            }
        }
        if (t[i][1] < t[i][0]) {
            const bool closed = strip->ClosedContinuity() >= 0 ||
                                (strip->GetKnotVector().IsClamped(-1) && strip->IsClosed(kClosedTolerance));
            bool swap = !creator.m_partial[i] || !creator.m_allowSeamChange;
            if (!swap && closed) {
                const KAM_KnotVector kv = strip->GetKnotVector();
                const bool apart = kv.SpanNumber(t[i][0]) != kv.SpanNumber(t[i][1]);
                if (strip->ChangeSeam(0.5 * (t[i][0] + t[i][1]), apart, kClosedTolerance)) {
                    for (int e = 0; e < 2; ++e) {
                        KAM_Point3d foot;
                        double tf = KAM_UNSET_VALUE;
                        ClosestPointOnCurve(corner[i][e], *strip, foot, &tf, nullptr);
                        const KAM_Point3d end = e == 0 ? strip->PointAtStart() : strip->PointAtEnd();
                        const KAM_Interval nd = strip->Domain();
                        t[i][e] = Distance3d(foot, end) <= kRangeSnap ? (e == 0 ? nd.t0 : nd.t1) : tf;
                    }
                } else {
                    swap = true;
                }
            } else if (!swap) {
                if (strip->Reverse()) {
                    t[i][0] = -t[i][0];
                    t[i][1] = -t[i][1];
                } else {
                    swap = true;
                }
            }
            if (swap) {
                std::swap(t[i][0], t[i][1]);
                std::swap(corner[i][0], corner[i][1]);
            }
        }
        const KAM_Interval d2 = strip->Domain();
        if (!KAM_IsExactly(d2.t0, t[i][0]) || !KAM_IsExactly(d2.t1, t[i][1]))
            (void)strip->Trim(KAM_Interval(t[i][0], t[i][1]),
                              KAM_PARAMETER_TOLERANCE);  // an untrimmed strip still blends
        if (strip->SampleCount() > 0)
            for (int e = 0; e < 2; ++e)
                if (creator.m_endContinuity[i][e] < 1)
                    (void)strip->RemoveSample(t[i][e]);  // none there: nothing to remove
    }

    for (int e = 0; e < 2; ++e) {
        if (Distance3d(corner[0][e], corner[1][e]) < kCornerDistance) continue;
        const int side = e == 0 ? 1 : 0;
        KAM_CurveDerivatives record[2];
        int u[2];
        for (int i = 0; i < 2; ++i) {
            const KAM_Strip_ptr& strip = creator.m_strips[i];
            const double ti = t[i][e];
            if (c[i] == 0) {
                u[i] = 0;
                record[i] = KAM_CurveDerivatives(corner[i][e]);
            } else if (creator.m_endContinuity[i][e] == 0) {
                u[i] = 1;
                KAM_SurfaceDerivatives sd = strip->SurfaceDerivativesAt(ti, 1, side);
                record[i] = sd.DirectionalDerivatives3d(corner[1 - i][e] - corner[i][e]);
            } else {
                u[i] = std::min(c[i], creator.m_endContinuity[i][e]);
                const double angle = creator.m_endAngle[i][e];
                if (KAM_IsUnset(angle)) {
                    record[i] = strip->CrossDerivatives(ti, u[i], side);
                    if (creator.m_invert[i]) {
                        record[i].d1 = -record[i].d1;
                        record[i].d3 = -record[i].d3;
                    }
                } else {
                    KAM_SurfaceDerivatives sd = strip->SurfaceDerivatives(ti, u[i], side);
                    KAM_Point3d tangent, binormal;
                    SideFrame(sd, creator.m_invert[i], tangent, binormal);
                    if (e == 1) tangent = -tangent;
                    record[i] = sd.DirectionalDerivatives3d(std::cos(angle) * tangent + std::sin(angle) * binormal);
                }
            }
            record[i].point = corner[i][e];
        }
        const KAM_Array<double> f0 = CrossFactors(creator.m_endScale[0][e], creator.m_lengthRatio[0]);
        const KAM_Array<double> f1 = CrossFactors(creator.m_endScale[1][e], creator.m_lengthRatio[1]);
        KAM_Curve3d_ptr curve;
        if (!CreateBlendCurve(record[0], record[1], f0, f1, curve, creator.m_orthogonal)) continue;
        if (u[0] < c[0] || u[1] < c[1]) {
            // Raise the end conditions to the sides' continuity in the direction the first curve chose.
            KAM_CurveDerivatives raised[2];
            for (int i = 0; i < 2; ++i) {
                KAM_CurveDerivatives along = curve->DerivativesAt(i == 0 ? 0.0 : 1.0, c[i], i == 0 ? 1 : 0);
                if (i == 1) along.Reverse();
                KAM_SurfaceDerivatives sd = creator.m_strips[i]->SurfaceDerivatives(t[i][e], c[i], side);
                raised[i] = sd.ProjectCurveDerivatives(along);
                raised[i].point = corner[i][e];
            }
            KAM_Curve3d_ptr second;
            if (raised[0].IsValid() && raised[1].IsValid() &&
                CreateBlendCurve(raised[0], raised[1], f0, f1, second, creator.m_orthogonal))
                curve = second;
        }
        endCurves[e] = AsNurbs(curve);
    }
    if (!endCurves[0] || !endCurves[1]) return;

    for (int i = 0; i < 2; ++i) {
        const KAM_Strip_ptr& strip = creator.m_strips[i];
        for (int e = 0; e < 2; ++e) {
            const double at = i == 0 ? 0.0 : 1.0;
            if (creator.m_crossDirection) {
                if (c[i] > 0) {
                    // The sample leaves the strip into the blend, like the strip's own cross data.
                    KAM_CurveDerivatives d = endCurves[e]->DerivativesAt(at, c[i], i == 0 ? 1 : 0);
                    if (i == 1) d.Reverse();
                    strip->AddCrossDerivatives(d, t[i][e]);
                }
                creator.m_cornerAngles[i][e] = KAM_UNSET_VALUE;
                continue;
            }
            const bool noAngles = KAM_IsUnset(creator.m_endAngle[i][0]) && KAM_IsUnset(creator.m_endAngle[i][1]);
            if (c[i] == 0 ||
                (noAngles && c[i] <= creator.m_endContinuity[i][0] && c[i] <= creator.m_endContinuity[i][1])) {
                creator.m_cornerAngles[i][e] = KAM_UNSET_VALUE;
            } else if (KAM_IsUnset(creator.m_endAngle[i][e]) || creator.m_endContinuity[i][e] < 1) {
                KAM_Point3d d = endCurves[e]->DerivativeAt(at, i == 0 ? 1 : 0);
                if (i == 1) d = -d;
                KAM_SurfaceDerivatives sd = strip->SurfaceDerivatives(t[i][e], 1, e == 0 ? 1 : 0);
                KAM_Point3d tangent, binormal;
                SideFrame(sd, creator.m_invert[i], tangent, binormal);
                creator.m_cornerAngles[i][e] = std::atan2(DotProduct3d(d, binormal), DotProduct3d(d, tangent));
            } else {
                creator.m_cornerAngles[i][e] = e == 0 ? creator.m_endAngle[i][e] : KAM_PI - creator.m_endAngle[i][e];
            }
        }
    }
}

void CreateBlendSurface(KAM_BlendSurfaceCreator& creator, const KAM_KnotVector& knotVector,
                        const KAM_ObjectArray<KAM_Curve3d_ptr>& boundaryCurves,
                        const KAM_NurbsCurve3d_ptr (&endCurves)[2]) {
    if (boundaryCurves.GetCount() != 2 || creator.m_strips.GetCount() != 2) return;
    const KAM_NurbsCurve3d_ptr b0 = AsNurbs(boundaryCurves[0]), b1 = AsNurbs(boundaryCurves[1]);
    if (!b0 || !b1 || b0->Count() != knotVector.Count() || b1->Count() != knotVector.Count()) return;
    const bool rational = b0->IsRational() || b1->IsRational();
    const KAM_KnotVector v(1, KAM_Interval(0.0, 1.0));
    KAM_Ptr<KAM_NurbsSurface> surface = KAM_Ptr<KAM_NurbsSurface>::Adopt(new KAM_NurbsSurface(knotVector, v, rational));
    for (int j = 0; j < 2; ++j) {
        const KAM_NurbsCurve3d& b = j == 0 ? *b0 : *b1;
        for (int i = 0; i < b.Count(); ++i) {
            KAM_Point3d p;
            if (!b.GetCV(i, p) || !surface->SetCV(i, j, p)) return;
            if (rational && !surface->SetWeight(i, j, b.IsRational() ? b.Engine().Weight(i) : 1.0)) return;
        }
    }
    if (!surface->IsValid()) return;
    const int closure = surface->PeriodicContinuity(0);
    if (creator.m_degree > surface->Degree(0) && !surface->IncreaseDegree(0, creator.m_degree)) return;
    if (creator.m_segments > 0) {
        const KAM_KnotVector& ku = surface->Knots(0);
        const int spans = creator.m_avoidMultipleKnots ? ku.Count() - ku.Degree() : ku.SpanCount();
        if (spans < creator.m_segments)
            (void)InsertKnotsBySpanLength(creator.m_segments - spans, surface);  // refused: fewer spans, still a blend
    }
    const int q = creator.m_crossDegree;
    if (q > surface->Degree(1) && !surface->IncreaseDegree(1, q)) return;
    const int countU = surface->Count(0);
    int c[2];
    for (int i = 0; i < 2; ++i) c[i] = std::max(0, std::min(creator.m_continuity[i], creator.m_strips[i]->Order()));

    if (closure < 1) {
        for (int e = 0; e < 2; ++e) {
            const KAM_NurbsCurve3d_ptr& source = (closure == 0) ? endCurves[0] : endCurves[e];
            if (!source) return;
            const KAM_NurbsCurve3d_ptr end = RaisedTo(*source, q);
            if (!end || end->Count() != q + 1) return;
            const int column = e == 0 ? 0 : countU - 1;
            for (int j = 0; j <= q; ++j) {
                KAM_Point3d p;
                if (!end->GetCV(j, p)) return;
                const double w = surface->Weight(column, j <= c[0] ? 0 : q);
                (void)surface->SetCV(column, j, p);                    // finite points from a valid curve
                if (rational) (void)surface->SetWeight(column, j, w);  // the weight of the row it follows
            }
        }
    }

    const bool refit = creator.m_refined || creator.m_hasCouplings || creator.m_arcLengthCorrelation ||
                       creator.m_degree >= 1 || creator.m_segments >= 1 || creator.m_maxSegments >= 1;
    bool nurbs[2], rebuild[2], angles[2];
    KAM_Curve1d_ptr scaleLaw[2];
    for (int i = 0; i < 2; ++i) {
        nurbs[i] = creator.m_strips[i]->HasNurbsForm();
        const std::vector<ScalingPoint> kept = KeptScalingPoints(creator, i);
        const bool constant = kept.empty() && (closure >= 0 || !(creator.m_limit[i][0] || creator.m_limit[i][1]) ||
                                               KAM_IsExactly(creator.m_endScale[i][0], creator.m_endScale[i][1]));
        if (!constant && c[i] > 0) scaleLaw[i] = FitScaleLaw(creator, i, kept, closure);
        rebuild[i] = refit || !nurbs[i] || !constant;
        angles[i] = KAM_IsSet(creator.m_cornerAngles[i][0]) && KAM_IsSet(creator.m_cornerAngles[i][1]);
    }

    bool shaped = true;
    if ((rebuild[0] || rebuild[1]) && creator.m_shaping) {
        KAM_Array<double> samples;
        const int first = surface->Knots(0).GetSpanParameters(samples, closure, 0);
        const KAM_Interval ud = surface->Domain(0);
        double previous[2];
        KAM_Interval range[2];
        for (int i = 0; i < 2; ++i) {
            range[i] = creator.m_strips[i]->Domain();
            previous[i] = range[i].t0;
        }
        for (int s = 0; s < samples.GetCount(); ++s) {
            const int k = first + s;
            if (closure <= 0 && (k == 0 || k == countU - 1)) continue;
            if (k < 0 || k >= countU) continue;
            const double uk = samples[s];
            const double frac = ud.NormalizedParameterAt(uk);
            KAM_CurveDerivatives record[2];
            KAM_Array<double> factors[2];
            for (int i = 0; i < 2; ++i) {
                const KAM_Strip_ptr& strip = creator.m_strips[i];
                const double r = range[i].ParameterAt(frac);
                KAM_Interval window = range[i];
                KAM_Point3d foot;
                double ti = previous[i];
                RefineClosestPointOnCurve(surface->PointAt(uk, double(i), 1, 0), *strip, previous[i], window, foot, &ti,
                                          nullptr, nullptr);
                if (!KAM_IsNumber(ti)) ti = r;
                previous[i] = ti;
                // The scale law: fitted through the scaling points, else linear between the end
                // scales (constant around a closed side).
                const double linear = closure >= 0
                                          ? creator.m_endScale[i][0]
                                          : (1.0 - frac) * creator.m_endScale[i][0] + frac * creator.m_endScale[i][1];
                const double fitted = scaleLaw[i] ? scaleLaw[i]->PointAt(r, 0) : KAM_UNSET_VALUE;
                const double scale = KAM_IsNumber(fitted) ? fitted : linear;
                factors[i] = CrossFactors(c[i] > 0 ? scale : 1.0, creator.m_lengthRatio[i]);
                if (angles[i] && c[i] > 0) {
                    const double a = closure >= 0 ? creator.m_cornerAngles[i][0]
                                                  : (1.0 - frac) * creator.m_cornerAngles[i][0] +
                                                        frac * creator.m_cornerAngles[i][1];
                    KAM_SurfaceDerivatives sd = strip->SurfaceDerivatives(ti, c[i], 1);
                    KAM_Point3d tangent, binormal;
                    SideFrame(sd, creator.m_invert[i], tangent, binormal);
                    record[i] = sd.DirectionalDerivatives3d(std::cos(a) * tangent + std::sin(a) * binormal);
                } else {
                    record[i] = strip->CrossDerivatives(ti, c[i], 1);
                    if (creator.m_invert[i]) {
                        record[i].d1 = -record[i].d1;
                        record[i].d3 = -record[i].d3;
                    }
                }
                record[i].order = c[i];
                KAM_Point3d p;
                if (!surface->GetCV(k, i == 0 ? 0 : q, p)) return;
                record[i].point = p;
            }
            KAM_Curve3d_ptr cross;
            shaped = CreateBlendCurve(record[0], record[1], factors[0], factors[1], cross, creator.m_orthogonal);
            if (!shaped) continue;
            const KAM_NurbsCurve3d_ptr n = AsNurbs(cross);
            const KAM_NurbsCurve3d_ptr raised = n ? RaisedTo(*n, q) : KAM_NurbsCurve3d_ptr();
            if (!raised || raised->Count() != q + 1) {
                shaped = false;
                continue;
            }
            const int period = countU - std::max(closure, 0) - 1;
            for (int j = 1; j < q; ++j) {
                KAM_Point3d p;
                if (!raised->GetCV(j, p)) continue;
                for (int col = closure > 0 ? k % period : k; col<countU; col += closure> 0 ? period : countU) {
                    (void)surface->SetCV(col, j, p);                      // finite points from a valid curve
                    if (rational) (void)surface->SetWeight(col, j, 1.0);  // inner rows are polynomial
                }
            }
        }
    } else if ((rebuild[0] || rebuild[1]) && closure <= 0) {
        // Without shaping the inner rows follow the end columns.
        shaped = BlendInteriorSections(surface);
    }

    KAM_Surface_ptr unaligned;
    unaligned = surface;
    if (!creator.m_matching || !shaped) {
        MarkContinuity(creator, *surface, false);
        creator.m_results.Append(unaligned);
        return;
    }
    KAM_SurfaceAlignOperator align;
    align.Surface = unaligned;
    align.GapTolerance = creator.m_gapTolerance;
    align.Tolerance = ContactTolerance(creator);
    for (int i = 0; i < 2; ++i) {
        const int edge = i == 0 ? 0 : 2;
        const int continuity = std::min(creator.m_continuity[i], 4);
        align.TargetStrips[edge] = creator.m_strips[i];
        align.Continuity[edge] = continuity;
        align.RaiseDegree[edge] = creator.m_raiseDegree[i];
        for (int e = 0; e < 2; ++e)
            align.EndContinuity[edge][e] = creator.m_crossDirection ? continuity
                                           : (creator.m_shaping && angles[i])
                                               ? 0
                                               : std::min(creator.m_endContinuity[i][e], 4);
        const int degreeU = surface->Degree(0);
        const bool high =
            degreeU >= kSmoothDegreeSingleSpan || (degreeU >= kSmoothDegree && surface->Knots(0).SpanCount() > 1);
        const double smooth = KAM_IsSet(creator.m_smoothFactor[i]) ? creator.m_smoothFactor[i] : 0.0;
        align.SmoothingWeights[edge] = std::max(smooth, high ? kHighDegreeSmoothing : 0.0);
        align.ArcLengthMapping[edge] = !creator.m_refined && !creator.m_hasCouplings && creator.m_reparametrize[i];
        align.Adopt[edge] = nurbs[i] && !refit;
        // Without refit the edge keeps the side's own knots.
        align.Adapt[edge] = !refit;
        // A side that was not rebuilt keeps the cross lengths of its corners, orders 1 to 4, with
        // weight 1 at both ends.
        for (int k = 0; k < kCornerOrder; ++k)
            for (int e = 0; e < 2; ++e) align.ScaleFactors[k][edge][e] = rebuild[i] ? 0.0 : 1.0;
    }
    KAM_Ptr<KAM_NurbsSurface> aligned;
    if (align.Align()) aligned = align.ResultSurface();
    if (aligned && aligned->IsValid()) {
        RepassCouplings(creator, boundaryCurves, c, *aligned);
        MarkContinuity(creator, *aligned, !creator.m_hasCouplings || creator.m_couplingParameters.IsEmpty());
        KAM_Surface_ptr result;
        result = aligned;
        creator.m_results.Append(result);
    } else {
        // The alignment works on a copy, so this is the surface as it was before it.
        MarkContinuity(creator, *surface, false);
        creator.m_results.Append(unaligned);
    }
}
