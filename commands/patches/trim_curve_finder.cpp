// KAM_TrimCurveFinder: the split curve on a target surface; see trim_curve_finder.h.
#include "commands/patches/trim_curve_finder.h"

#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/curve_projection.h"
#include "document/geometry/curve_intersections.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/geometry/plane_sections.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

constexpr int kCurveOnTargetSamples = 100;
constexpr int kBoundarySamples = 30;
constexpr int kProjectionMaxDegree = 11;
constexpr double kSmallSetting = 1e-5;

double MaximumOf(const KAM_CurveDeviation& dev, bool measured) {
    if (measured && dev.Valid && dev.SamplePoints && dev.SamplePoints->Count() > 0 && dev.MaxIndex >= 0)
        return dev.MaxDeviation;
    return KAM_TrimCurveFinder::kNoDeviation;
}

}  // namespace

void KAM_TrimCurveFinder::ClearMiss() {
    missRecorded = false;
    missDistance = 1.7976931348623157e308;
}

void KAM_TrimCurveFinder::RecordMiss(double distance, const ON_3dPoint& onEdge, const ON_3dPoint& onCurve,
                                     bool replace) {
    if (missRecorded && !replace) return;
    missRecorded = true;
    missDistance = distance;
    missPointOnEdge = onEdge;
    missPointOnCurve = onCurve;
}

bool KAM_TrimCurveFinder::TestCurve(bool replaceMiss) {
    double distance = 1.7976931348623157e308;
    ON_3dPoint onEdge(0, 0, 0), onCurve(0, 0, 0);
    const int answer = FindCurveCrossingDirection(curve.get(), target.get(), edgeTolerance, distance, onEdge, onCurve);
    if (answer == 1 || answer == 2) {
        found = true;
        runsAlongU = answer == 1;
        return true;
    }
    RecordMiss(distance, onEdge, onCurve, replaceMiss);
    return false;
}

int KAM_TrimCurveFinder::ComputeAfresh() {
    ClearMiss();
    Compute();
    return found ? 0 : -1;
}

int KAM_TrimCurveFinder::SetCurveLimit(const ON_Surface* targetSurface, const ON_Curve* limit) {
    if (targetSurface && targetSurface->IsValid()) target.reset(targetSurface->DuplicateSurface());
    if (limit && limit->IsValid()) curve.reset(limit->DuplicateCurve());
    limitSurface.reset();
    if (!target || !curve) return -1;
    return ComputeAfresh();
}

int KAM_TrimCurveFinder::SetSurfaceLimit(const ON_Surface* targetSurface, const ON_Surface* limit) {
    if (targetSurface && targetSurface->IsValid()) target.reset(targetSurface->DuplicateSurface());
    if (limit && limit->IsValid()) limitSurface.reset(limit->DuplicateSurface());
    curve.reset();
    if (!target || !limitSurface) return -1;
    return ComputeAfresh();
}

bool KAM_TrimCurveFinder::ExtendCurve() {
    ON_Curve* extended = curve ? ExtendCurveByFraction(curve.get(), kExtendFraction) : nullptr;
    if (!extended) return false;
    curve.reset(extended);
    return true;
}

void KAM_TrimCurveFinder::Compute() {
    found = false;
    if (curve)
        FindFromCurve();
    else if (limitSurface)
        FindFromSurface();
    if (!found && allowExtrapolation && curve && ExtendCurve()) FindFromCurve();
}

void KAM_TrimCurveFinder::FindFromCurve() {
    found = false;
    if (!curve || !target) return;
    std::unique_ptr<ON_NurbsCurve> nurbs(curve->NurbsCurve());
    if (!nurbs) return;
    KAM_CurveDeviation dev;
    const double d = MaximumOf(dev, dev.ComputeCurveToSurface(curve.get(), target.get(), kCurveOnTargetSamples));
    ON_SimpleArray<ON_NurbsCurve*> candidates;
    if (d < kOnTargetTolerance) {
        candidates.Append(nurbs.release());
    } else {
        candidates = ProjectCurveToSurfaceAlongVector(nurbs.get(), false, false, ON_3dVector(0, 0, 1), target.get(),
                                                      kProjectionMaxDegree, kOnTargetTolerance);
    }
    for (int i = 0; i < candidates.Count(); ++i) {
        if (!found && candidates[i]) {
            curve.reset(candidates[i]->DuplicateCurve());
            if (curve) (void)TestCurve(false);
        }
        delete candidates[i];
    }
    if (found) ClearMiss();
}

void KAM_TrimCurveFinder::FindFromSurface() {
    found = false;
    if (!limitSurface || !target) return;
    for (int side = kBoundaryUStart; side <= kBoundaryVStart; ++side) {
        std::unique_ptr<ON_Curve> boundary(GetSurfaceIsoCurve(limitSurface.get(), side));
        if (!boundary) continue;
        KAM_CurveDeviation dev;
        dev.OverlapMode = true;
        const double d = MaximumOf(dev, dev.ComputeCurveToSurface(boundary.get(), target.get(), kBoundarySamples));
        const double limit = maxEdgeDeviation > kSmallSetting ? maxEdgeDeviation : 0.5;
        if (!(dev.GraphPoints && dev.GraphPoints->Count() > 3 && d < limit)) continue;
        curve = std::move(boundary);
        FindFromCurve();
        if (!found && allowExtrapolation && ExtendCurve()) FindFromCurve();
        if (found) return;
    }
    ON_SimpleArray<ON_Curve*> sections;
    if (IntersectSurfaces(limitSurface.get(), target.get(), sections) && sections.Count() > 0 && sections[0]) {
        curve.reset(sections[0]->DuplicateCurve());
        if (curve) (void)TestCurve(true);
    }
    for (int i = 0; i < sections.Count(); ++i) delete sections[i];
    sections.Empty();
    if (found || !allowExtrapolation) return;
    ON_Surface* extended = ExtendSurfaceByFraction(limitSurface.get(), kExtendFraction);
    if (!extended) return;
    limitSurface.reset(extended);
    const int side = FindBoundaryClosestToSurface(target.get(), limitSurface.get());
    if (side < kBoundaryUStart || side > kBoundaryVStart) return;
    // u-min extends u at its start, v-max v at its end, u-max u at its end, v-min v at its start.
    const int dir = side == kBoundaryUStart || side == kBoundaryUEnd ? 0 : 1;
    const int end = side == kBoundaryVEnd || side == kBoundaryUEnd ? 1 : 0;
    std::unique_ptr<ON_Surface> grown(ExtendSurfaceSide(target.get(), dir, end, kExtendFraction));
    if (!grown) return;
    if (IntersectSurfaces(limitSurface.get(), grown.get(), sections) && sections.Count() > 0 && sections[0])
        curve.reset(sections[0]->DuplicateCurve());
    for (int i = 0; i < sections.Count(); ++i) delete sections[i];
}

void KAM_TrimCurveFinder::Clear() {
    found = false;
    curve.reset();
    limitSurface.reset();
    target.reset();
}
