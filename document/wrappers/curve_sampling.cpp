// Curve sampling into polylines.
#include "document/wrappers/curve_sampling.h"

#include <vector>

#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"

namespace {

// The smallest distance a thinned polyline keeps between its points, and the gap below which its last
// point already stands for the curve's end.
constexpr double kThinningMinimum = 1e-5;
// Samples added to every span beyond the span's share of the count.
constexpr int kExtraSamplesPerSpan = 5;

void AppendSteps(const ON_Curve& curve, double t0, double t1, int count, ON_3dPointArray& points) {
    // count - 1 points from t0, the parameter advanced by adding the step.
    const double step = (t1 - t0) / (count - 1);
    double t = t0;
    for (int k = 0; k < count - 1; ++k, t += step) points.Append(curve.PointAt(t));
}

}  // namespace

ON_PolylineCurve* SampleCurveToPolyline(const ON_Curve* curve, int n) {
    if (!curve || n < 0) return nullptr;
    const int spans = curve->SpanCount();
    ON_3dPointArray points;
    if (spans <= 1) {
        const ON_Interval dom = curve->Domain();
        if (n > 1) AppendSteps(*curve, dom[0], dom[1], n, points);
        points.Append(curve->PointAt(dom[1]));
    } else {
        std::vector<double> knots(static_cast<size_t>(spans) + 1);
        int m = n;
        if (curve->GetSpanVector(knots.data())) {
            m = n / spans + kExtraSamplesPerSpan;
        } else {
            // Without the span parameters the whole domain stands as one span of m samples.
            const ON_Interval dom = curve->Domain();
            knots.assign({dom[0], dom[1]});
        }
        if (m < 2) m = 2;
        for (size_t i = 0; i + 1 < knots.size(); ++i) AppendSteps(*curve, knots[i], knots[i + 1], m, points);
        points.Append(curve->PointAt(knots.back()));
    }
    return new ON_PolylineCurve(points);
}

ON_PolylineCurve* SampleCurveThinned(const ON_Curve* curve, int n, double d) {
    if (!curve || n < 2 || d < kThinningMinimum) return nullptr;
    ON_PolylineCurve* samples = SampleCurveToPolyline(curve, n);
    if (!samples) return nullptr;
    const ON_3dPointArray& p = samples->m_pline;
    const int count = p.Count();
    ON_3dPointArray out;
    if (count > 0) out.Append(p[0]);
    int k = 0;
    while (k + 1 < count) {
        int j = k + 1;
        while (p[k].DistanceTo(p[j]) < d && j < count - 1) ++j;
        out.Append(p[j]);
        k = j;
    }
    if (count > 0 && out[out.Count() - 1].DistanceTo(p[count - 1]) >= kThinningMinimum) out.Append(p[count - 1]);
    delete samples;
    return new ON_PolylineCurve(out);
}
