// KAM_PatchTrimOpImpl: the Surface Split computation on host objects; see patch_trim_op_impl.h.
#include "commands/patches/patch_trim_op_impl.h"

#include <algorithm>

#include "analysis/geometry/curve_deviation.h"
#include "commands/patches/trim_curve_finder.h"
#include "display/host/display.h"
#include "document/conversions/face_queries.h"
#include "document/geometry/host_geometry_utilities.h"
#include "document/wrappers/curve_sampling.h"
#include "document/wrappers/feature_geometry.h"
#include "document/wrappers/rhino_curve_object.h"
#include "document/wrappers/rhino_object.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/commands/wait_cursor.h"
#include "kernel/creators/surface_trim_operator.h"
#include "kernel/nurbs/nurbs_surface.h"
#include "kernel/queries/surface_closest_point.h"
#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_polyline.h"
#include "platform/opennurbs/on_polyline_curve.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/rhino/rhino_app.h"

namespace {

constexpr double kSmallSetting = 1e-5;
constexpr wchar_t kFailureMessage[] = L"Trimming not successful. Please check your input geometry and tolerance.\n";

double PickDistance(const ON_3dPoint& pick, const KAM_Surface_ptr& part) {
    KAM_Point3d q;
    KAM_Point2d uv;
    double distance = 1.7976931348623157e308;
    int flags[2] = {-1, -1};
    ClosestPointOnSurface(KAM_Point3d(pick.x, pick.y, pick.z), part, q, &uv, &distance, flags);
    return distance;
}

}  // namespace

KAM_PatchTrimOpImpl::KAM_PatchTrimOpImpl() : m_preview(std::make_unique<KAM_Display>()) {}

KAM_PatchTrimOpImpl::~KAM_PatchTrimOpImpl() = default;

void KAM_PatchTrimOpImpl::SetLimitingObjects(KAM_ObjectArray<KAM_FeatureObj_ptr>* list) {
    m_calculatedTrimObjects.Clear();
    m_limitingObjects.Clear();
    if (!list) return;
    for (int i = 0; i < list->GetCount(); ++i) {
        const KAM_FeatureObj_ptr& f = (*list)[i];
        if (f && f->IsKindOf("KAM_Rhino_Curve_Object")) m_calculatedTrimObjects.Append(f);
        m_limitingObjects.Append(f);
    }
    delete list;
}

KAM_ObjectArray<KAM_FeatureObj_ptr>* KAM_PatchTrimOpImpl::GetResults() const {
    return new KAM_ObjectArray<KAM_FeatureObj_ptr>(m_results);
}

KAM_ObjectArray<KAM_FeatureObj_ptr>* KAM_PatchTrimOpImpl::GetCalculatedTrimObjects() const {
    return new KAM_ObjectArray<KAM_FeatureObj_ptr>(m_calculatedTrimObjects);
}

double KAM_PatchTrimOpImpl::EdgeDeviation(const KAM_Surface_ptr& part, const ON_Curve* splitCurve) {
    if (!part || !splitCurve) return kNoDeviation;
    const KAM_Rhino_Object_ptr wrapper = CreateRhinoObjectFromGeometry(KAM_Geometry_ptr(part));
    const ON_Surface* surface = wrapper ? GetFeatureONSurface(*wrapper) : nullptr;
    if (!surface) return kNoDeviation;
    const int side = FindSurfaceSideNearestCurve(surface, splitCurve);
    std::unique_ptr<ON_Curve> edge(side > 0 ? GetSurfaceIsoCurve(surface, side) : nullptr);
    if (!edge) return kNoDeviation;
    KAM_CurveDeviation dev;
    if (dev.ComputeCurveToCurve(edge.get(), splitCurve, kEdgeSamples) && dev.Valid && dev.MaxIndex >= 0)
        return dev.MaxDeviation;
    return kNoDeviation;
}

double KAM_PatchTrimOpImpl::TargetDistance(const KAM_Surface_ptr& part, const ON_Surface* target) {
    if (!part || !target) return kNoDeviation;
    constexpr int kSteps = 12;
    const KAM_Interval du = part->Domain(0), dv = part->Domain(1);
    double worst = 0.0;
    for (int i = 0; i <= kSteps; ++i)
        for (int j = 0; j <= kSteps; ++j) {
            KAM_Point3d p;
            if (!part->EvPoint(du.ParameterAt(double(i) / kSteps), dv.ParameterAt(double(j) / kSteps), p, 0, 0))
                return kNoDeviation;
            const ON_3dPoint q(p.x, p.y, p.z);
            double s = 0, t = 0;
            if (!target->GetClosestPoint(q, &s, &t)) return kNoDeviation;
            worst = std::max(worst, q.DistanceTo(target->PointAt(s, t)));
        }
    return worst;
}

bool KAM_PatchTrimOpImpl::Execute() {
    m_results.Clear();
    m_rebuilds = 0;
    m_resultDegree = 0;
    m_edgeDeviation = m_targetDistance = kNoDeviation;
    if (!m_target || m_limitingObjects.IsEmpty()) return false;
    {
        KAM_WaitCursor wait;
        const ON_Surface* T = GetFeatureONSurface(m_target);
        // The parts are rebuilt from the whole surface: a trimmed face would lose its trims.
        const ON_Brep* brep = GetFeatureONBrep(m_target);
        const ON_BrepFace* face = GetFeatureONBrepFace(m_target);
        if ((face && !IsFaceUntrimmed(face)) || (brep && brep->m_F.Count() == 1 && !IsFaceUntrimmed(&brep->m_F[0])))
            T = nullptr;
        if (T) {
            const KAM_FeatureObj_ptr& limit = m_limitingObjects[0];
            const ON_Curve* C = GetFeatureONCurve(limit);
            const ON_Surface* S = GetFeatureONSurface(limit);
            KAM_TrimCurveFinder finder;
            if (m_edgeTolerance >= kSmallSetting) finder.edgeTolerance = m_edgeTolerance;
            if (m_maxEdgeDeviation >= kSmallSetting) finder.maxEdgeDeviation = m_maxEdgeDeviation;
            finder.allowExtrapolation = m_allowExtrapolation;
            if (C || S) {
                if (C) (void)finder.SetCurveLimit(T, C);
                if (S) (void)finder.SetSurfaceLimit(T, S);
                // Widened edge tolerance first, then a tighter boundary bound with it.
                for (int attempt = 0; attempt < 2 && !finder.found; ++attempt) {
                    if (attempt == 0)
                        finder.edgeTolerance *= 10.0;
                    else
                        finder.maxEdgeDeviation *= 0.1;
                    if (finder.curve)
                        finder.FindFromCurve();
                    else if (finder.limitSurface)
                        finder.FindFromSurface();
                    if (!finder.found && finder.allowExtrapolation && finder.curve && finder.ExtendCurve())
                        finder.FindFromCurve();
                }
                if (!finder.found) {
                    if (finder.missRecorded) ShowMiss(finder);
                    RhinoApp().Print(kFailureMessage);
                } else if (!BuildParts(finder)) {
                    RhinoApp().Print(kFailureMessage);
                }
            }
            finder.Clear();
        }
    }
    if (m_results.IsEmpty()) return false;
    m_preview->ClearAll();
    m_preview->RedrawDocument();
    return true;
}

void KAM_PatchTrimOpImpl::ShowMiss(const KAM_TrimCurveFinder& finder) {
    m_preview->ClearAll();
    std::unique_ptr<ON_PolylineCurve> samples(finder.curve ? SampleCurveToPolyline(finder.curve.get(), kPreviewSamples)
                                                           : nullptr);
    if (samples) {
        m_preview->m_polylineStyle = KAM_Display::PolylineStyle();
        m_preview->m_polylineStyle.colour = kPreviewColour;
        m_preview->m_polylineStyle.width = kPreviewWidth;
        (void)m_preview->AddPolyline(samples.get());
    }
    m_preview->AddDistanceLine(finder.missPointOnEdge, finder.missPointOnCurve, finder.missDistance);
    m_preview->RedrawDocument();
}

bool KAM_PatchTrimOpImpl::BuildParts(KAM_TrimCurveFinder& finder) {
    KAM_SurfaceTrimOperator op;
    op.m_cutDirection = finder.runsAlongU ? 1 : 0;
    op.m_partSelection = -1;
    const int a = op.m_cutDirection == 0 ? 1 : 0;

    ON_Surface* targetCopy = finder.target ? finder.target->DuplicateSurface() : nullptr;
    const KAM_Rhino_Object_ptr targetObject = CreateRhinoObjectFromONGeometry(targetCopy);
    if (!targetObject) delete targetCopy;
    const KAM_Geometry_ptr kernelTarget =
        targetObject ? GetFeatureKernelGeometry(KAM_FeatureObj_ptr(targetObject)) : KAM_Geometry_ptr();
    op.m_target = KAM_Surface_ptr(kernelTarget);

    ON_Curve* curveCopy = finder.curve ? finder.curve->DuplicateCurve() : nullptr;
    const KAM_Rhino_Object_ptr curveObject = CreateRhinoObjectFromONGeometry(curveCopy);
    if (!curveObject) delete curveCopy;
    if (curveObject) {
        m_calculatedTrimObjects.Clear();
        m_calculatedTrimObjects.Append(KAM_FeatureObj_ptr(curveObject));
        op.m_splitCurve = KAM_Curve3d_ptr(GetFeatureKernelGeometry(KAM_FeatureObj_ptr(curveObject)));
    } else {
        op.m_limitSurface = KAM_Surface_ptr(GetFeatureKernelGeometry(m_limitingObjects[0]));
    }
    const ON_Curve* splitCurve = curveObject ? GetFeatureONCurve(KAM_FeatureObj_ptr(curveObject)) : nullptr;

    // Degree loop: the degree across the split rises until both new edges meet the curve.
    const auto* nurbsTarget = op.m_target ? KAM_KindCast<KAM_NurbsSurface>(op.m_target) : nullptr;
    KAM_NurbsSurface_ptr D;
    if (nurbsTarget) D = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*nurbsTarget));
    int k = D ? D->Degree(a) : m_maxDegree;
    const int K = std::max(k, m_maxDegree);
    int best = k;
    const double kHuge = 1.7976931348623157e308;
    double E1 = kHuge, E2 = kHuge, B1 = kHuge, B2 = kHuge;
    KAM_ObjectArray<KAM_Surface_ptr> kept;
    int keptDegree = k;
    // A part that was not built is not returned, so it does not hold the loop.
    auto measure = [&](double& e1, double& e2) {
        e1 = op.m_parts.GetCount() > 0 ? EdgeDeviation(op.m_parts[0], splitCurve) : 0.0;
        e2 = op.m_parts.GetCount() > 1 ? EdgeDeviation(op.m_parts[1], splitCurve) : 0.0;
    };
    int n = 0;
    while ((E1 > m_maxEdgeDeviation || E2 > m_maxEdgeDeviation) && k <= K && n < kMaxRebuilds) {
        const bool built = op.Execute();
        ++n;
        if (!built) continue;
        measure(E1, E2);
        kept = op.m_parts;
        keptDegree = k;
        if (B1 > E1 || B2 > E2) {
            B1 = E1;
            B2 = E2;
            best = k;
        }
        if (E1 <= m_maxEdgeDeviation && E2 <= m_maxEdgeDeviation) break;
        if (!D || !D->IncreaseDegreeByOne(a)) break;
        op.m_target = KAM_Surface_ptr(KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*D)));
        ++k;
    }
    if (best < keptDegree && nurbsTarget) {
        auto again = KAM_NurbsSurface_ptr::Adopt(new KAM_NurbsSurface(*nurbsTarget));
        if (again->IncreaseDegree(a, best)) {
            op.m_target = KAM_Surface_ptr(again);
            ++n;
            if (op.Execute()) {
                kept = op.m_parts;
                keptDegree = best;
            }
        }
    }
    m_rebuilds = n;
    m_resultDegree = keptDegree;
    if (kept.IsEmpty()) return false;

    KAM_ObjectArray<KAM_Surface_ptr> returned;
    if (m_bothParts || kept.GetCount() == 1) {
        returned = kept;
    } else {
        const double d1 = PickDistance(m_pickPoint, kept[0]);
        const double d2 = PickDistance(m_pickPoint, kept[1]);
        returned.Append(d1 <= d2 ? kept[0] : kept[1]);
    }
    if (splitCurve) {
        m_edgeDeviation = m_targetDistance = 0.0;
        for (int i = 0; i < returned.GetCount(); ++i) {
            m_edgeDeviation = std::max(m_edgeDeviation, EdgeDeviation(returned[i], splitCurve));
            m_targetDistance = std::max(m_targetDistance, TargetDistance(returned[i], finder.target.get()));
        }
    }
    const KAM_Rhino_Object_ptr reference(m_target);
    for (int i = 0; i < returned.GetCount(); ++i) {
        const KAM_Rhino_Object_ptr result =
            CreateRhinoObjectFromGeometryLike(reference, KAM_Geometry_ptr(returned[i]), false);
        if (!result) continue;
        // Each result takes the next number of the process-wide wrapper counter.
        result->SetStoredSerialNumber(NextTemporarySerialNumber());
        m_results.Append(KAM_FeatureObj_ptr(result));
    }
    return !m_results.IsEmpty();
}
