// The analysis geometry's start-up: the document layer's hooks.
#include "analysis/geometry/analysis_geometry_startup.h"

#include "analysis/geometry/curve_deviation.h"
#include "document/geometry/curve_deviation_hook.h"
#include "platform/opennurbs/on_polyline.h"

namespace {

// A default record (closest points, no overlap, no filters) of a against b.
void MeasureCurveToCurve(KAM_CurveDeviationRecord& record, const ON_Curve& a, const ON_Curve& b, int n) {
    KAM_CurveDeviation deviation;
    record = KAM_CurveDeviationRecord();
    if (!deviation.ComputeCurveToCurve(&a, &b, n) || !deviation.SamplePoints) return;
    record.valid = deviation.Valid;
    record.minimum = deviation.MinDeviation;
    record.minimum_point = deviation.MinPoint;
    record.minimum_index = deviation.MinIndex;
    record.samples.Append(deviation.SamplePoints->Count(), deviation.SamplePoints->Array());
}

}  // namespace

void InitializeAnalysisGeometry() { SetCurveToCurveDeviation(&MeasureCurveToCurve); }
