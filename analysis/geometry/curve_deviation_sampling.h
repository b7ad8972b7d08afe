// How the deviation records turn a measured curve's vertices into the polyline curve they measure.
#pragma once

#include "platform/opennurbs/on_array.h"

class ON_PolylineCurve;

// A curve that is a polyline of at least this many points is measured at its own vertices.
inline constexpr int kVertexSampledPolyline = 3;

// A new polyline curve of the points, at the given parameters when there is one per point (else at
// their indices).
ON_PolylineCurve* PolylineOfVertices(const ON_3dPointArray& points, const ON_SimpleArray<double>& parameters);
