// Sample parameters and points of curves and surfaces, and KAM_KnotVector::GetSampleParameters.
#include "kernel/nurbs/sampling.h"

#include <utility>

#include "kernel/base/polyline_curve3d.h"
#include "kernel/base/sample_parameters.h"
#include "kernel/nurbs/batch_evaluation.h"
#include "kernel/nurbs/knot_vector.h"
#include "kernel/nurbs/nurbs_curve1d.h"
#include "kernel/nurbs/nurbs_curve2d.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/nurbs/polyline_curve2d.h"

namespace {

// Limits of the sampling that takes no limits of its own: at least 30 values.
constexpr int kDefaultMinimum = 30;
void ClipAndClose(const KAM_Interval& interval, KAM_Array<double>& list) {
    ClipToInterval(interval, list);
    IncludeIntervalEnds(interval, list);
}

// Degree-1 knots with enough control points and no values per span are the samples themselves.
bool KnotsAreSamples(const KAM_KnotVector& knots, int minimum, int perSpan) {
    return knots.Degree() == 1 && knots.Count() >= minimum && perSpan <= 0;
}

template <class Polyline>
void PolylineParameters(const Polyline& polyline, const KAM_Interval* interval, KAM_Array<double>& out) {
    KAM_Array<double> list(polyline.Parameters());
    if (interval && *interval != polyline.Domain()) ClipAndClose(*interval, list);
    out = std::move(list);
}

}  // namespace

// The rule of NURBS geometry for one knot vector with the given domain.
void KnotSampleParameters(const KAM_KnotVector& knots, const KAM_Interval& domain, const KAM_Interval* interval,
                          int minimum, int perSpan, int maximum, KAM_Array<double>& out) {
    if (KnotsAreSamples(knots, minimum, perSpan)) {
        KAM_Array<double> list;
        if (!knots.GetKnots(list)) return;
        if (interval && *interval != domain) ClipAndClose(*interval, list);
        out = std::move(list);
        return;
    }
    knots.GetSampleParameters(out, interval, minimum, perSpan, maximum);
}

void KAM_KnotVector::GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum, int perSpan,
                                         int maximum) const {
    if (!IsValid(false)) return;
    KAM_Array<double> list;
    if (!GetGrevilleAbscissae(list) || list.IsEmpty()) return;
    const KAM_Interval domain = Domain();
    const int d = m_degree, c = m_count, n = KnotCount();
    // Averaging equal end knots may round; a clamped end is the domain end exactly.
    if (m_knots[0] == m_knots[d - 1]) list[0] = domain.Min();
    if (m_knots[n - 1] == m_knots[c - 1]) list[list.GetCount() - 1] = domain.Max();
    ClipAndClose(interval ? *interval : domain, list);
    SubdivideParameters(list, minimum, perSpan, maximum);
    out = std::move(list);
}

void GetCurve2dSampleParameters(const KAM_Curve2d_ptr& curve, KAM_Array<double>& parameters,
                                const KAM_Interval* interval, int minimum, int perSpan, int maximum) {
    if (!curve || !curve->IsValid()) return;
    if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(curve)) {
        KnotSampleParameters(nurbs->Engine().Knots(), nurbs->Domain(), interval, minimum, perSpan, maximum, parameters);
        return;
    }
    if (const KAM_PolylineCurve2d* polyline = KAM_KindCast<KAM_PolylineCurve2d>(curve)) {
        PolylineParameters(*polyline, interval, parameters);
        return;
    }
    DivideInterval(interval ? *interval : curve->Domain(), parameters, minimum, perSpan, maximum);
}

void KAM_NurbsCurve3d::GetSampleParameters(KAM_Array<double>& out, const KAM_Interval* interval, int minimum,
                                           int perSpan, int maximum) const {
    KnotSampleParameters(Engine().Knots(), Domain(), interval, minimum, perSpan, maximum, out);
}

void KAM_NurbsSurface::GetSampleParameters(int direction, KAM_Array<double>& out, const KAM_Interval* interval,
                                           int minimum, int perSpan, int maximum) const {
    KnotSampleParameters(Knots(direction), Domain(direction), interval, minimum, perSpan, maximum, out);
}

void GetCurve3dSampleParameters(const KAM_Curve3d_ptr& curve, KAM_Array<double>& parameters,
                                const KAM_Interval* interval, int minimum, int perSpan, int maximum) {
    if (!curve || !curve->IsValid()) return;
    curve->GetSampleParameters(parameters, interval, minimum, perSpan, maximum);
}

void GetSurfaceSampleParameters(int direction, const KAM_Surface_ptr& surface, KAM_Array<double>& parameters,
                                const KAM_Interval* interval, int minimum, int perSpan, int maximum) {
    if ((direction != 0 && direction != 1) || !surface || !surface->IsValid()) return;
    surface->GetSampleParameters(direction, parameters, interval, minimum, perSpan, maximum);
}

void SampleCurve1d(const KAM_Curve1d_ptr& curve, KAM_Array<double>& parameters, KAM_Array<double>& values) {
    if (!curve || !curve->IsValid()) return;
    KAM_Array<double> p, v;
    if (const KAM_NurbsCurve1d* nurbs = KAM_KindCast<KAM_NurbsCurve1d>(curve)) {
        const KAM_KnotVector& knots = nurbs->Engine().Knots();
        if (KnotsAreSamples(knots, kDefaultMinimum, 0) && knots.GetKnots(p) && nurbs->GetValues(v)) {
            parameters = std::move(p);
            values = std::move(v);
            return;
        }
        knots.GetSampleParameters(p, nullptr, kDefaultMinimum, 0, 0);
    } else {
        DivideInterval(curve->Domain(), p, kDefaultMinimum, 0, 0);
    }
    if (p.IsEmpty()) return;
    EvaluateCurve1dValues(curve, p, v);
    parameters = std::move(p);
    values = std::move(v);
}

void SampleCurve2d(const KAM_Curve2d_ptr& curve, KAM_Array<double>& parameters, KAM_ObjectArray<KAM_Point2d>& points,
                   int minimum, int perSpan, int maximum) {
    if (!curve || !curve->IsValid()) return;
    KAM_Array<double> p;
    if (const KAM_NurbsCurve2d* nurbs = KAM_KindCast<KAM_NurbsCurve2d>(curve)) {
        const KAM_KnotVector& knots = nurbs->Engine().Knots();
        KAM_Array<KAM_Point2d> cvs;
        if (KnotsAreSamples(knots, minimum, perSpan) && knots.GetKnots(p) && nurbs->GetCVs(cvs) &&
            cvs.GetCount() == p.GetCount()) {
            parameters = std::move(p);
            points.SetCount(0);
            for (const KAM_Point2d& cv : cvs) points.Append(cv);
            return;
        }
        p.SetCount(0);
        knots.GetSampleParameters(p, nullptr, minimum, perSpan, maximum);
    } else if (const KAM_PolylineCurve2d* polyline = KAM_KindCast<KAM_PolylineCurve2d>(curve)) {
        parameters = polyline->Parameters();
        points = polyline->Polyline().Points();
        return;
    } else {
        DivideInterval(curve->Domain(), p, minimum, perSpan, maximum);
    }
    if (p.IsEmpty()) return;
    KAM_ObjectArray<KAM_Point2d> q;
    EvaluateCurve2dPoints(curve, p, q);
    parameters = std::move(p);
    points = std::move(q);
}

void SampleCurve3d(const KAM_Curve3d_ptr& curve, KAM_Array<double>& parameters, KAM_ObjectArray<KAM_Point3d>& points) {
    if (!curve || !curve->IsValid()) return;
    KAM_Array<double> p;
    if (const KAM_NurbsCurve3d* nurbs = KAM_KindCast<KAM_NurbsCurve3d>(curve)) {
        const KAM_KnotVector& knots = nurbs->Engine().Knots();
        KAM_Array<KAM_Point3d> cvs;
        if (KnotsAreSamples(knots, kDefaultMinimum, 0) && knots.GetKnots(p) && nurbs->GetCVs(cvs) &&
            cvs.GetCount() == p.GetCount()) {
            parameters = std::move(p);
            points.SetCount(0);
            for (const KAM_Point3d& cv : cvs) points.Append(cv);
            return;
        }
        p.SetCount(0);
        knots.GetSampleParameters(p, nullptr, kDefaultMinimum, 0, 0);
    } else if (const KAM_PolylineCurve3d* polyline = KAM_KindCast<KAM_PolylineCurve3d>(curve)) {
        parameters = polyline->Parameters();
        points = polyline->Polyline().Points();
        return;
    } else {
        curve->GetSampleParameters(p, nullptr, kDefaultMinimum, 0, 0);
    }
    if (p.IsEmpty()) return;
    KAM_ObjectArray<KAM_Point3d> q;
    EvaluateCurvePoints(curve, p, q);
    parameters = std::move(p);
    points = std::move(q);
}

void SampleSurface(const KAM_Surface_ptr& surface, KAM_Array<double>& us, KAM_Array<double>& vs,
                   KAM_Matrix<KAM_Point3d>& grid, const KAM_Interval* uInterval, const KAM_Interval* vInterval,
                   int minimumU, int minimumV, int perSpanU, int perSpanV, int maximumU, int maximumV) {
    if (!surface || !surface->IsValid()) return;
    KAM_Array<double> u, v;
    KAM_Matrix<KAM_Point3d> points;
    const KAM_NurbsSurface* nurbs = KAM_KindCast<KAM_NurbsSurface>(surface);
    if (nurbs && KnotsAreSamples(nurbs->Knots(0), minimumU, perSpanU) &&
        KnotsAreSamples(nurbs->Knots(1), minimumV, perSpanV)) {
        // The bilinear net is its own sample grid; only rows and columns at moved or added
        // interval ends are evaluated.
        if (!nurbs->Knots(0).GetKnots(u) || !nurbs->Knots(1).GetKnots(v)) return;
        const int nu = u.GetCount(), nv = v.GetCount();
        if (nu != nurbs->Count(0) || nv != nurbs->Count(1) || !points.SetSize(nu, nv)) return;
        for (int i = 0; i < nu; ++i)
            for (int j = 0; j < nv; ++j)
                if (!nurbs->GetCV(i, j, points(i, j))) return;
        const bool clipU = uInterval && *uInterval != nurbs->Domain(0);
        const bool clipV = vInterval && *vInterval != nurbs->Domain(1);
        if (clipU) ClipToIntervalWithGrid(0, *uInterval, u, points);
        if (clipV) ClipToIntervalWithGrid(1, *vInterval, v, points);
        if (clipU) IncludeIntervalEndsInGrid(0, surface, *uInterval, u, v, points);
        if (clipV) IncludeIntervalEndsInGrid(1, surface, *vInterval, v, u, points);
    } else {
        GetSurfaceSampleParameters(0, surface, u, uInterval, minimumU, perSpanU, maximumU);
        GetSurfaceSampleParameters(1, surface, v, vInterval, minimumV, perSpanV, maximumV);
        if (u.IsEmpty() || v.IsEmpty()) return;
        EvaluateSurfacePoints(surface, u, v, points);
    }
    // Moved, not copied: a copy of a large grid into fresh memory costs more than its evaluation.
    us = std::move(u);
    vs = std::move(v);
    grid = std::move(points);
}
