// Curve sampling into polylines for edge display, analysis graphs and fits: even steps per span,
// and a thinned form whose kept points stand a minimum distance apart.
#pragma once

class ON_Curve;
class ON_PolylineCurve;

// One span: n points at even steps over the domain (only the end point for n <= 1). Several spans:
// m = n / spans + 5 points per span (shared ends counted once), spans * (m - 1) + 1 in all. Null for a
// null curve or n < 0. The caller owns the result.
ON_PolylineCurve* SampleCurveToPolyline(const ON_Curve* curve, int n);
// The samples of SampleCurveToPolyline thinned so that consecutive kept points are at least d apart;
// the first and the last sample are always kept. Null for a null curve, n < 2 or d below 1e-5.
ON_PolylineCurve* SampleCurveThinned(const ON_Curve* curve, int n, double d);
