// KAM_ON_SurfaceCurvatureLine: curvature sampled along parameter-plane lines of host surfaces and faces,
// the builders of iso-lines, lines from a point and lines along polylines, and EvaluateSurfaceFrame.
#pragma once

#include "core/array.h"
#include "core/base_unknown.h"
#include "core/object_array.h"
#include "kernel/base/surface_derivatives.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_point.h"

class ON_Curve;
class ON_Interval;
class ON_Polyline;
class ON_Surface;

// The curvature measure a line samples.
enum KAM_CurvatureLineKind : int {
    kCurvatureLineNone = 0,
    kCurvatureLineNormal = 1,  // normal curvature in the line's direction
    kCurvatureLineGaussian = 2,
    kCurvatureLineMean = 4,
};

// One piece of a parameter-plane line inside a face: its samples (u, v) in order and one curvature
// value per sample, KAM_UNSET_VALUE where the measure is undefined.
class KAM_ON_SurfaceCurvatureLine : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ON_SurfaceCurvatureLine)

public:
    KAM_ON_SurfaceCurvatureLine() = default;
    ~KAM_ON_SurfaceCurvatureLine() override;

    // Appends a sample and keeps the extremes of |value| (the first of equal ones); unset values
    // never become an extreme.
    void AppendSample(const ON_2dPoint& uv, double value);

    int m_curvatureKind = kCurvatureLineNone;
    ON_2dPointArray m_samples;
    KAM_Array<double> m_values{10};
    int m_minIndex = -1;  // smallest |value|; -1 while there is none
    int m_maxIndex = -1;  // largest |value|
};
KAM_DECLARE_PTR(KAM_ON_SurfaceCurvatureLine);

// The pieces of one line; an iso-line set holds one list per iso-line.
using KAM_ON_SurfaceCurvatureLineList = KAM_ObjectArray<KAM_ON_SurfaceCurvatureLine_ptr>;
using KAM_ON_SurfaceCurvatureLineSet = KAM_ObjectArray<KAM_ON_SurfaceCurvatureLineList>;

// Every list replaced by an empty one (releasing its lines), then the count set to 0.
void ClearIsoLineSet(KAM_ON_SurfaceCurvatureLineSet& set);

// More samples than this on one line are refused rather than allocated.
inline constexpr int kMaxCurvatureLinePoints = 1 << 20;

// The record of the host surface at (u, v): depth 0 the point, 1 first, 2 second, 3 third partials;
// any other depth or a failed host evaluation gives the invalid record (order -1).
KAM_SurfaceDerivatives& EvaluateSurfaceFrame(const ON_Surface& surface, KAM_SurfaceDerivatives& record, double u,
                                             double v, int depth);

// `surface` may be an ON_BrepFace: lines are then clipped to its trimmed region. Every edge margin is
// first normalised (NormalizeEdgeMargin). All builders empty their output first and answer false
// for bad arguments with the output empty.

// Direction 1: lines of constant u running in v; 0: constant v. False unless count and points are at
// least 2; also false when any line failed (the others stay in the set).
bool BuildIsoCurvatureLines(const ON_Surface* surface, int direction, int count, KAM_ON_SurfaceCurvatureLineSet& out,
                            int points, double edge_margin);
bool BuildIsoCurvatureLine(const ON_Surface* surface, int direction, double parameter,
                           KAM_ON_SurfaceCurvatureLineList& out, int points, double edge_margin);
// From p along d to the border of the domain, 100 samples of the kind; kind 0 builds nothing and is
// true. False for p outside the domain or d zero.
bool BuildCurvatureLinesOnFace(const ON_Surface* surface, const ON_2dPoint& p, const ON_2dVector& d,
                               KAM_ON_SurfaceCurvatureLineList& out, int kind, double edge_margin);
// One line per run of polyline vertices (x = u, y = v) inside the face, one sample per vertex, normal
// curvature along the polyline (negated when asked; unset stays unset). False for an invalid polyline.
bool BuildCurvatureLinesAlongPolyline(const ON_Surface* surface, const ON_Polyline& polyline,
                                      KAM_ON_SurfaceCurvatureLineList& out, bool negate, double edge_margin);

// The iso-line at `parameter` across the domain, its ends pulled in by relative_margin (clamped to
// [0, 0.25]) of the cross length. A parameter within 2^-23 outside the iso domain is moved in by the
// same fraction; farther outside fails.
bool IsoLineEndPoints(const ON_Surface* surface, int direction, double parameter, ON_2dPoint& start, ON_2dPoint& end,
                      double relative_margin);
// Where the ray from p along d leaves the closed domain rectangle; false for p outside or d zero.
bool LineEndInDomain(const ON_Surface* surface, const ON_2dPoint& p, const ON_2dVector& d, ON_2dPoint& end);
// The runs of the polyline inside the face as new polylines appended to out (the caller deletes them);
// for a plain surface a copy of the whole polyline.
bool SplitPolylineForFace(const ON_Surface* surface, const ON_Polyline& polyline, ON_SimpleArray<ON_Polyline*>& out,
                          double edge_margin);
// Samples the parameter-plane line over the intervals, about `points` samples in all in proportion to
// the intervals' lengths; a line shorter than the margin gives no pieces and true. False on a failed
// line evaluation or an unknown kind (the piece being sampled is kept with its samples).
bool SampleCurvatureAlongLine(const ON_Surface* surface, const ON_Curve& line,
                              const ON_SimpleArray<ON_Interval>& intervals, int points, int kind,
                              KAM_ON_SurfaceCurvatureLineList& out, double edge_margin);
