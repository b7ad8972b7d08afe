// KAM_CurveSketchingOpImpl: the computation both sketch commands share; see curve_sketching_op_impl.h.
#include "commands/sketch/curve_sketching_op_impl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "analysis/geometry/curve_deviation.h"
#include "analysis/geometry/curve_projection.h"
#include "analysis/geometry/fitting.h"
#include "analysis/geometry/oversketch.h"
#include "analysis/geometry/projections.h"
#include "document/geometry/curve_cv_editing.h"
#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/host_services.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_bounding_box.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_nurbs_curve.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_view.h"

namespace {

constexpr int kStrokeSamples = 20;
constexpr int kExistingSamples = 30;
constexpr int kSearchSamples = 200;
constexpr double kMergedRefitTolerance = 0.01;
constexpr double kProjectionTolerance = 0.001;

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The index of the point nearest p (first of equal distances), -1 for none.
int NearestPoint(const ON_3dPointArray& points, const ON_3dPoint& p, double& distance) {
    int best = -1;
    distance = 0;
    for (int i = 0; i < points.Count(); ++i) {
        const double d = points[i].DistanceTo(p);
        if (best < 0 || d < distance) {
            best = i;
            distance = d;
        }
    }
    return best;
}

// The line of sight through the middle of the active view.
ON_3dVector ViewDirection() { return GetActiveViewFrustumLine(nullptr).Direction(); }

std::unique_ptr<ON_NurbsCurve> NurbsOf(const ON_Curve* curve) {
    if (!curve) return nullptr;
    auto nurbs = std::make_unique<ON_NurbsCurve>();
    if (!curve->GetNurbForm(*nurbs)) return nullptr;
    return nurbs;
}

}  // namespace

std::vector<int> CollectAffectedCurves(const std::vector<int>& modified, const std::vector<int>& starts,
                                       const std::vector<int>& ends) {
    std::vector<int> affected;
    for (int id : modified) {
        for (size_t k = 0; k < starts.size(); ++k)
            if (starts[k] == id) affected.push_back(int(k));
        for (size_t k = 0; k < ends.size(); ++k)
            if (ends[k] == id) affected.push_back(int(k));
    }
    return affected;
}

void KAM_CurveSketchingOpImpl::SetSketchPoints(ON_3dPointArray* points) {
    std::unique_ptr<ON_3dPointArray> owned(points);
    if (!owned || owned->Count() < 1) return;
    m_points = *owned;
    m_moved = false;
    m_noNewPoints = false;
}

KAM_FeatureObj_ptr KAM_CurveSketchingOpImpl::Wrap(ON_NurbsCurve* curve) {
    KAM_Rhino_Object_ptr wrapper = CreateRhinoObjectFromONGeometry(curve);
    if (!wrapper) {
        delete curve;
        return KAM_FeatureObj_ptr();
    }
    // The wrapper owns the curve from here on, whatever its kind.
    if (!dynamic_cast<KAM_Rhino_Curve_Object*>(wrapper.Get())) return KAM_FeatureObj_ptr();
    KAM_FeatureObj_ptr feature;
    feature = wrapper;
    return feature;
}

void KAM_CurveSketchingOpImpl::MoveControlPoint(ON_NurbsCurve& curve, int index, const ON_3dPoint& target, int law) {
    std::unique_ptr<ON_NurbsCurve> moved(MoveCurveCVs(curve, index, target, law));
    if (moved) curve = *moved;
}

bool KAM_CurveSketchingOpImpl::ComputeCurves() {
    if (m_moved || m_noNewPoints) {
        m_points.SetCount(0);
        return true;
    }
    const int n = m_points.Count();
    ON_3dPointArray points(n > 0 ? n : 1);
    for (int i = 0; i < n; ++i) {
        ON_3dPoint p = m_points[i];
        if (m_projection && p.IsValid()) ProjectPoint(p, false);
        points.Append(p);
    }
    const ON_PolylineCurve polyline(points);
    std::unique_ptr<ON_NurbsCurve> curve(ApproximatePolylineByNurbs(&polyline, n < 3 ? 1 : m_maxDegree));
    if (!curve) return false;
    if (m_projection) ProjectCurve(*curve);
    if (m_snap) (void)SnapCurveEnds(*curve);
    const int replaced = m_oversketch ? Oversketch(*curve) : -1;
    const KAM_FeatureObj_ptr feature = Wrap(curve.release());
    if (!feature) return false;
    // Without a last curve to renew, the curve is kept as a new one: the user's points are never lost.
    if (m_newCurve || m_curves.IsEmpty()) {
        if (replaced >= 0 && replaced < m_curves.GetCount())
            m_curves[replaced] = feature;
        else
            m_curves.Append(feature);
    } else {
        m_curves[m_curves.GetCount() - 1] = feature;
    }
    return true;
}

void KAM_CurveSketchingOpImpl::CollectCurveEndPoints(ON_3dPointArray& points, std::vector<int>& starts,
                                                     std::vector<int>& ends) const {
    points.SetCount(0);
    starts.clear();
    ends.clear();
    auto indexOf = [&points](const ON_3dPoint& p) {
        for (int i = 0; i < points.Count(); ++i)
            if (points[i].DistanceTo(p) < kEndPointCoincidence) return i;
        points.Append(p);
        return points.Count() - 1;
    };
    for (int k = 0; k < m_curves.GetCount(); ++k) {
        const ON_Curve* curve = GetFeatureONCurve(m_curves[k]);
        if (!curve) {
            // Keeps the lists aligned with the curves; the index points at nothing.
            starts.push_back(-1);
            ends.push_back(-1);
            continue;
        }
        starts.push_back(indexOf(curve->PointAtStart()));
        ends.push_back(indexOf(curve->PointAtEnd()));
    }
}

void KAM_CurveSketchingOpImpl::MoveCurveEnds(const std::vector<int>& modified, const ON_3dPointArray& points,
                                             const std::vector<int>& starts, const std::vector<int>& ends) {
    m_moved = true;
    if (modified.empty()) return;
    const std::vector<int> affected = CollectAffectedCurves(modified, starts, ends);
    for (int i = 0; i < m_curves.GetCount(); ++i) {
        if (!Contains(affected, i) || i >= int(starts.size()) || i >= int(ends.size())) continue;
        std::unique_ptr<ON_NurbsCurve> nurbs = NurbsOf(GetFeatureONCurve(m_curves[i]));
        if (!nurbs) continue;
        const int ids[2] = {starts[size_t(i)], ends[size_t(i)]};
        for (int side = 0; side < 2; ++side) {
            const int a = ids[side];
            if (a < 0 || a >= points.Count()) continue;
            ON_3dPoint p = points[a];
            if (m_snap && Contains(modified, a)) (void)SnapPointToCurveEnds(affected, p);
            if (m_projection && p.IsValid()) ProjectPoint(p, true);
            MoveControlPoint(*nurbs, side == 0 ? 0 : nurbs->CVCount() - 1, p, m_blendLaw);
        }
        if (m_projection) ProjectCurve(*nurbs);
        const KAM_FeatureObj_ptr feature = Wrap(nurbs.release());
        if (feature) m_curves[i] = feature;
    }
}

void KAM_CurveSketchingOpImpl::GetResultObjects(KAM_FeatureList& out) const { out = CopyFeatureList(m_curves); }

void KAM_CurveSketchingOpImpl::ProjectPoint(ON_3dPoint& point, bool closestPoint) const {
    if (!m_projection || m_references.IsEmpty() || !m_references[0]) return;
    const KAM_FeatureObj_ptr& reference = m_references[0];
    const auto* wrapper = dynamic_cast<const KAM_Rhino_Object*>(reference.Get());
    if (!wrapper) return;
    const ON_Mesh* mesh = dynamic_cast<const KAM_Rhino_Mesh_Object*>(wrapper) ? GetFeatureONMesh(reference) : nullptr;
    const ON_Surface* surface =
        dynamic_cast<const KAM_Rhino_Surface_Object*>(wrapper) ? wrapper->GetONSurface() : nullptr;
    const ON_Brep* brep =
        dynamic_cast<const KAM_Rhino_Brep_Object*>(wrapper) ? KAM_Rhino_Brep_Object::GetONBrep(*wrapper) : nullptr;
    if (!mesh && !surface && !brep) return;
    const ON_Line sight = GetActiveViewFrustumLine(&point);
    const ON_3dVector direction = sight.Direction();
    ON_SimpleArray<ON_3dPoint> hits;
    auto add = [&hits](const ON_SimpleArray<ON_3dPoint>& more) { hits.Append(more.Count(), more.Array()); };
    if (mesh) add(ProjectPointsToMeshAlongVector(point, closestPoint, direction, mesh));
    if (surface) add(ProjectPointsToSurfaceAlongVector(point, closestPoint, direction, surface));
    if (brep) add(ProjectPointsToBrepAlongVector(point, closestPoint, direction, brep));
    if (hits.Count() == 0) return;
    // The sight line runs from the near plane to the far one: the smallest parameter is the front sheet.
    point = hits[0];
    double best = 0;
    const bool measured = sight.ClosestPointTo(hits[0], &best);
    for (int i = 1; measured && i < hits.Count(); ++i) {
        double t = 0;
        if (sight.ClosestPointTo(hits[i], &t) && t < best) {
            best = t;
            point = hits[i];
        }
    }
}

void KAM_CurveSketchingOpImpl::ProjectCurve(ON_NurbsCurve& curve) const {
    if (!m_projection || m_references.IsEmpty() || !m_references[0]) return;
    const KAM_FeatureObj_ptr& reference = m_references[0];
    const auto* wrapper = dynamic_cast<const KAM_Rhino_Object*>(reference.Get());
    if (!wrapper) return;
    const ON_3dVector direction = ViewDirection();
    const int degree = curve.Degree();
    ON_SimpleArray<ON_NurbsCurve*> results;
    auto add = [&results](const ON_SimpleArray<ON_NurbsCurve*>& more) { results.Append(more.Count(), more.Array()); };
    if (dynamic_cast<const KAM_Rhino_Surface_Object*>(wrapper))
        add(ProjectCurveToSurfaceAlongVector(&curve, true, false, direction, wrapper->GetONSurface(), degree,
                                             kProjectionTolerance));
    if (dynamic_cast<const KAM_Rhino_Mesh_Object*>(wrapper))
        add(ProjectCurveToMeshAlongVector(&curve, true, true, direction, GetFeatureONMesh(reference), degree,
                                          kProjectionTolerance));
    if (dynamic_cast<const KAM_Rhino_Brep_Object*>(wrapper))
        if (ON_NurbsCurve* c = ProjectCurveToBrepAlongVector(
                &curve, direction, KAM_Rhino_Brep_Object::GetONBrep(*wrapper), degree, kProjectionTolerance))
            results.Append(c);
    if (results.Count() > 0 && results[0]) curve = *results[0];
    for (int i = 0; i < results.Count(); ++i) delete results[i];
}

bool KAM_CurveSketchingOpImpl::SnapCurveEnds(ON_NurbsCurve& curve) const {
    if (!m_snap) return false;
    ON_3dPointArray points;
    std::vector<int> starts, ends;
    CollectCurveEndPoints(points, starts, ends);
    if (points.Count() == 0 || curve.CVCount() < 2) return false;
    bool moved = false;
    int taken = -1;
    for (int side = 0; side < 2; ++side) {
        const int cv = side == 0 ? 0 : curve.CVCount() - 1;
        ON_3dPoint p;
        if (!curve.GetCV(cv, p)) continue;
        double distance = 0;
        const int nearest = NearestPoint(points, p, distance);
        if (nearest < 0 || nearest == taken) continue;
        const double reach = GetActiveViewPixelSize(m_pixelTolerance, &points[nearest]);
        if (!(distance < reach)) continue;
        MoveControlPoint(curve, cv, points[nearest], m_blendLaw);
        taken = nearest;
        moved = true;
    }
    return moved;
}

bool KAM_CurveSketchingOpImpl::SnapPointToCurveEnds(const std::vector<int>& excluded, ON_3dPoint& point) const {
    // A tolerance below one pixel snaps nothing, as the world-size snapping of new ends.
    const CRhinoView* view = RhinoApp().ActiveView();
    if (!view || m_pixelTolerance < 1) return false;
    const ON_2dPoint at = WorldToScreen(*view, point);
    if (!at.IsValid()) return false;
    double best = -1;
    ON_3dPoint target;
    for (int k = 0; k < m_curves.GetCount(); ++k) {
        if (Contains(excluded, k)) continue;
        const ON_Curve* curve = GetFeatureONCurve(m_curves[k]);
        if (!curve) continue;
        for (const ON_3dPoint& end : {curve->PointAtStart(), curve->PointAtEnd()}) {
            const ON_2dPoint s = WorldToScreen(*view, end);
            if (!s.IsValid()) continue;
            const double d = std::hypot(s.x - at.x, s.y - at.y);
            if (best < 0 || d < best) {
                best = d;
                target = end;
            }
        }
    }
    if (best < 0 || m_pixelTolerance < std::floor(best)) return false;  // whole pixels, without an int of a far point
    point = target;
    return true;
}

int KAM_CurveSketchingOpImpl::Oversketch(ON_NurbsCurve& curve) const {
    if (!m_oversketch) return -1;
    const int index = FindOversketchedCurve(curve);
    if (index < 0) return -1;
    std::unique_ptr<ON_PolylineCurve> stroke(SampleCurveToPolyline(&curve, kStrokeSamples));
    std::unique_ptr<ON_PolylineCurve> existing(
        SampleCurveToPolyline(GetFeatureONCurve(m_curves[index]), kExistingSamples));
    if (!stroke || !existing) return -1;
    const ON_3dPoint centre = stroke->BoundingBox().Center();
    const double tolerance = GetActiveViewPixelSize(m_pixelTolerance, &centre);
    std::unique_ptr<ON_PolylineCurve> merged(
        OversketchPolyline(existing.get(), stroke.get(), ViewDirection(), tolerance));
    if (!merged) return -1;
    std::unique_ptr<ON_NurbsCurve> refit(RefitOversketchPolyline(merged.get(), kMergedRefitTolerance, m_maxDegree));
    if (!refit) return -1;
    if (m_projection) ProjectCurve(*refit);
    curve = *refit;
    return index;
}

int KAM_CurveSketchingOpImpl::FindOversketchedCurve(const ON_NurbsCurve& curve) const {
    if (m_curves.IsEmpty()) return -1;
    const ON_3dVector direction = ViewDirection();
    int found = -1;
    double smallest = 0;
    for (int k = 0; k < m_curves.GetCount(); ++k) {
        std::unique_ptr<ON_PolylineCurve> samples(
            SampleCurveToPolyline(GetFeatureONCurve(m_curves[k]), kSearchSamples));
        if (!samples) continue;
        KAM_CurveDeviation deviation;
        deviation.OverlapMode = true;
        deviation.Direction = direction;
        if (!deviation.ComputeInViewPlane(samples.get(), &curve) || !deviation.Valid) continue;
        if (deviation.MaxDeviation == kAnalysisUnsetValue) continue;
        if (found < 0 || deviation.MaxDeviation < smallest) {
            found = k;
            smallest = deviation.MaxDeviation;
        }
    }
    return found;
}
