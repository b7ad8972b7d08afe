// Deviation graphs of surfaces along iso-lines and of mesh vertices.
#include "analysis/geometry/surface_deviation.h"

#include <functional>
#include <limits>
#include <memory>

#include "analysis/geometry/projections.h"
#include "analysis/geometry/polyline_utilities.h"
#include "document/conversions/face_queries.h"
#include "document/geometry/host_geometry_utilities.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_intersection_cache.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"

namespace {

constexpr int kBrepGraphLines = 10;
constexpr int kBrepGraphPoints = 10;
// Iso-lines of trimmed faces are cut to the face by projection with this tolerance.
constexpr double kFacePieceTolerance = 0.1;

// The candidate nearest p (the first of equal ones); false without one.
bool NearestFoot(const ON_3dPoint& p, const ON_SimpleArray<ON_3dPoint>& feet, ON_3dPoint& q) {
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < feet.Count(); ++i) {
        const double d = p.DistanceTo(feet[i]);
        if (d < best) {
            best = d;
            q = feet[i];
        }
    }
    return best < std::numeric_limits<double>::max();
}

}  // namespace

KAM_SurfaceDeviation::~KAM_SurfaceDeviation() { ClearLines(); }

void KAM_SurfaceDeviation::ClearLines() {
    for (int i = 0; i < SampleLines.Count(); ++i) delete SampleLines[i];
    for (int i = 0; i < GraphLines.Count(); ++i) delete GraphLines[i];
    SampleLines.Empty();
    GraphLines.Empty();
}

ON_SimpleArray<ON_PolylineCurve*> KAM_SurfaceDeviation::BuildIsoLineGraphs(const ON_Surface* surface, int lines,
                                                                           int points) {
    ON_SimpleArray<ON_PolylineCurve*> out;
    if (!surface || lines < 2 || points < 2 || lines > kMaxDeviationSamples / points) return out;
    // The fixed parameter's direction and the running one.
    const int fixed = InvertUV == 1 ? 1 : 0, running = 1 - fixed;
    ON_Interval range[2] = {surface->Domain(0), surface->Domain(1)};
    const ON_BrepFace* face = ON_BrepFace::Cast(surface);
    const bool trimmed = face && !IsFaceUntrimmed(face);
    if (trimmed) {
        ON_BoundingBox box;
        (void)GetFaceOuterLoopBox(*face, box, 0.0, nullptr);
        if (!box.IsValid()) return out;
        range[0] = ON_Interval(box.m_min.x, box.m_max.x);
        range[1] = ON_Interval(box.m_min.y, box.m_max.y);
    }
    if (!range[0].IsValid() || !range[1].IsValid()) return out;
    MinPoint = MaxPoint = surface->PointAt(range[0][0], range[1][0]);
    for (int i = 0; i < lines; ++i) {
        const double c = range[fixed].ParameterAt(double(i) / (lines - 1));
        ON_3dPointArray pts;
        for (int j = 0; j < points; ++j) {
            const double r = range[running].ParameterAt(double(j) / (points - 1));
            pts.Append(fixed == 0 ? surface->PointAt(c, r) : surface->PointAt(r, c));
        }
        if (!trimmed) {
            out.Append(new ON_PolylineCurve(pts));
            continue;
        }
        const ON_PolylineCurve line(pts);
        ON_SimpleArray<ON_PolylineCurve*> pieces = ProjectPolylineToSurfaceAlongVector(
            &line, false, ClosestPointMode, Direction, surface, kFacePieceTolerance);
        out.Append(pieces.Count(), pieces.Array());
    }
    return out;
}

bool KAM_SurfaceDeviation::ComputeSurfaceToSurfaceAlongVector(const ON_Surface* measured, int lines, int points,
                                                              const ON_Surface* reference) {
    if (!measured || !reference || lines < 2 || points < 2) return false;
    ON_SimpleArray<ON_PolylineCurve*> graphs = BuildIsoLineGraphs(measured, lines, points);
    const bool ok = MeasureLinesToSurfaceAlongVector(graphs, measured, reference);
    DeleteArrayObjects(graphs);
    return ok;
}

bool KAM_SurfaceDeviation::ComputeSurfaceToGeometry(const ON_Surface* measured, int lines, int points,
                                                    const ON_Mesh* reference) {
    if (!measured || !reference || lines < 2 || points < 2) return false;
    ON_SimpleArray<ON_PolylineCurve*> graphs = BuildIsoLineGraphs(measured, lines, points);
    const bool ok = MeasureLinesToGeometry(graphs, measured, reference);
    DeleteArrayObjects(graphs);
    return ok;
}

bool KAM_SurfaceDeviation::ComputeSurfaceToBrep(const ON_Surface* measured, const ON_Brep* reference) {
    if (!measured || !reference) return false;
    ON_SimpleArray<ON_PolylineCurve*> graphs = BuildIsoLineGraphs(measured, kBrepGraphLines, kBrepGraphPoints);
    const bool ok = MeasureLinesToBrep(graphs, reference);
    DeleteArrayObjects(graphs);
    return ok;
}

void KAM_SurfaceDeviation::BeginGraphs(bool replace) {
    DeviationSum = 0.0;
    MinDeviation = std::numeric_limits<double>::max();
    MaxDeviation = -std::numeric_limits<double>::max();
    Valid = false;
    // A new result has no extremes yet: positions of an earlier one would pass for this one's.
    MinLine = MinIndex = MaxLine = MaxIndex = -1;
    if (replace) ClearLines();
}

void KAM_SurfaceDeviation::KeepSample(double d, int line, int position, const ON_3dPoint& p) {
    DeviationSum += d;
    const int taken = TakeExtremes(d);
    if (taken & kNewMaximum) {
        MaxLine = line;
        MaxIndex = position;
        MaxPoint = p;
    }
    if (taken & kNewMinimum) {
        MinLine = line;
        MinIndex = position;
        MinPoint = p;
    }
}

void KAM_SurfaceDeviation::AddSample(const ON_3dPoint& p, const ON_3dPoint& q, int line, ON_Polyline& samples,
                                     ON_Polyline& feet) {
    const double d = p.DistanceTo(q);
    if (IsFilteredOut(d)) return;
    KeepSample(d, line, samples.Count(), p);
    samples.Append(p);
    feet.Append(q);
}

void KAM_SurfaceDeviation::EndGraphs() {
    if (MinLine < 0 || MinIndex < 0) MinDeviation = kAnalysisUnsetValue;
    if (MaxLine < 0 || MaxIndex < 0) MaxDeviation = kAnalysisUnsetValue;
    Kind = kDeviationGraph;
    LineCount = SampleLines.Count();
}

void KAM_SurfaceDeviation::StoreLine(ON_Polyline* samples, ON_Polyline* feet) {
    if (samples->Count() == 0) {
        delete samples;
        delete feet;
        return;
    }
    SampleLines.Append(samples);
    GraphLines.Append(feet);
}

bool KAM_SurfaceDeviation::MeasuredNormal(const ON_Surface& measured, const ON_3dPoint& p, ON_3dVector& normal) const {
    double s = 0.0, t = 0.0;
    if (!measured.GetClosestPoint(p, &s, &t)) return false;
    normal = measured.NormalAt(s, t);
    return normal.IsValid() && normal.Length() > 0.0;
}

bool KAM_SurfaceDeviation::MeasureLinesToSurfaceAlongVector(const ON_SimpleArray<ON_PolylineCurve*>& lines,
                                                            const ON_Surface* measured, const ON_Surface* reference) {
    BeginGraphs(true);
    if (!measured || !reference || lines.Count() == 0) {
        EndGraphs();
        return false;
    }
    // Every sample meets the same reference: triangulate it once.
    const ON_IntersectionCacheScope seeds;
    for (int l = 0; l < lines.Count(); ++l) {
        if (!lines[l]) continue;
        const ON_Polyline& pl = lines[l]->m_pline;
        auto samples = std::make_unique<ON_Polyline>();
        auto feet = std::make_unique<ON_Polyline>();
        // A sample without a foot, or filtered out, closes the run.
        auto close_run = [&] {
            StoreLine(samples.release(), feet.release());
            samples = std::make_unique<ON_Polyline>();
            feet = std::make_unique<ON_Polyline>();
        };
        for (int i = 0; i < pl.Count(); ++i) {
            const ON_3dPoint& p = pl[i];
            ON_3dPoint q;
            bool found = false;
            if (p.IsValid()) {
                ON_3dVector normal;
                if (ClosestPointMode && OverlapMode) {
                    if (MeasuredNormal(*measured, p, normal))
                        found = NearestFoot(p, ProjectPointsToSurfaceAlongVector(p, false, normal, reference), q);
                } else {
                    found =
                        NearestFoot(p, ProjectPointsToSurfaceAlongVector(p, ClosestPointMode, Direction, reference), q);
                }
            }
            const double d = found ? p.DistanceTo(q) : 0.0;
            if (!found || IsFilteredOut(d)) {
                close_run();
                continue;
            }
            KeepSample(d, l, samples->Count(), p);
            samples->Append(p);
            feet->Append(q);
        }
        close_run();
    }
    EndGraphs();
    Valid = LineCount > 0;
    UpdateBoundingBox();
    return true;
}

bool KAM_SurfaceDeviation::MeasureLinesOneByOne(const ON_SimpleArray<ON_PolylineCurve*>& lines,
                                                const std::function<bool(const ON_3dPoint&, ON_3dPoint&)>& foot) {
    for (int l = 0; l < lines.Count(); ++l) {
        if (!lines[l]) continue;
        const ON_Polyline& pl = lines[l]->m_pline;
        auto samples = std::make_unique<ON_Polyline>();
        auto feet = std::make_unique<ON_Polyline>();
        const int stored = SampleLines.Count();
        for (int i = 0; i < pl.Count(); ++i) {
            const ON_3dPoint& p = pl[i];
            ON_3dPoint q;
            if (p.IsValid() && foot(p, q)) AddSample(p, q, stored, *samples, *feet);
        }
        StoreLine(samples.release(), feet.release());
    }
    EndGraphs();
    Valid = LineCount > 0;
    UpdateBoundingBox();
    return true;
}

bool KAM_SurfaceDeviation::MeasureLinesToGeometry(const ON_SimpleArray<ON_PolylineCurve*>& lines,
                                                  const ON_Surface* measured, const ON_Mesh* reference) {
    BeginGraphs(true);
    if (!measured || !reference || lines.Count() == 0) {
        EndGraphs();
        return false;
    }
    return MeasureLinesOneByOne(lines, [&](const ON_3dPoint& p, ON_3dPoint& q) {
        if (!HasValidDirection()) return false;
        if (ClosestPointMode && !OverlapMode) {
            ON_MESH_POINT foot;
            if (!reference->GetClosestPoint(p, &foot)) return false;
            q = foot.m_P;
            return true;
        }
        ON_3dVector direction = Direction;
        if (ClosestPointMode && !MeasuredNormal(*measured, p, direction)) return false;
        return NearestFoot(p, ProjectPointsToMeshAlongVector(p, false, direction, reference), q);
    });
}

bool KAM_SurfaceDeviation::MeasureLinesToBrep(const ON_SimpleArray<ON_PolylineCurve*>& lines,
                                              const ON_Brep* reference) {
    BeginGraphs(true);
    if (!reference || lines.Count() == 0) {
        EndGraphs();
        return false;
    }
    return MeasureLinesOneByOne(lines, [&](const ON_3dPoint& p, ON_3dPoint& q) {
        if (!ClosestPointMode && !HasValidDirection()) return false;
        return NearestFoot(p, ProjectPointsToBrepAlongVector(p, ClosestPointMode, Direction, reference), q);
    });
}

bool KAM_SurfaceDeviation::MeasurePolylineToMesh(const ON_Mesh* measured, const ON_Mesh* reference) {
    if (!measured || !reference) return false;
    BeginGraphs(false);
    const int stored = SampleLines.Count();
    auto samples = std::make_unique<ON_Polyline>();
    auto feet = std::make_unique<ON_Polyline>();
    for (int i = 0; i < measured->m_V.Count(); ++i) {
        const ON_3dPoint p(measured->m_V[i].x, measured->m_V[i].y, measured->m_V[i].z);
        if (!p.IsValid() || (!ClosestPointMode && !HasValidDirection())) continue;
        ON_3dPoint q;
        bool found = false;
        if (!ClosestPointMode || OverlapMode) {
            found = NearestFoot(p, ProjectPointsToMeshAlongVector(p, ClosestPointMode, Direction, reference), q);
        } else {
            ON_MESH_POINT foot;
            found = reference->GetClosestPoint(p, &foot);
            if (found) q = foot.m_P;
        }
        if (found) AddSample(p, q, stored, *samples, *feet);
    }
    StoreLine(samples.release(), feet.release());
    EndGraphs();
    Valid = true;
    UpdateBoundingBox();
    return true;
}

void KAM_SurfaceDeviation::UpdateBoundingBox() {
    if (!Valid) return;
    BoundingBox = ON_BoundingBox();
    for (int l = 0; l < LineCount && l < SampleLines.Count() && l < GraphLines.Count(); ++l) {
        const ON_Polyline& s = *SampleLines[l];
        const ON_Polyline& g = *GraphLines[l];
        ON_BoundingBox samples, tips;
        for (int i = 0; i < s.Count() && i < g.Count(); ++i) {
            samples.Union(s[i]);
            tips.Union(s[i] + (g[i] - s[i]) * ScalingFactor);
        }
        BoundingBox.Union(samples);
        BoundingBox.Union(tips);
    }
}
