// The multi-plane section definition: parameters, plane families, curvature samples, suggested scale
// and the full and incremental calculations.
#include "analysis/sections/section_analysis_n_definition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "framework/commands/wait_cursor.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/polyline2d.h"
#include "kernel/base/surface.h"
#include "kernel/base/surface_derivatives.h"
#include "kernel/nurbs/polyline_curve2d.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

constexpr double kSmallestStep = 2.220446049250313e-16;
constexpr double kUnitNormalTolerance = 1.490116119385e-8;
constexpr double kParallelAngle = 0.001745329252;
constexpr double kDegenerateLength = 0.001;
constexpr double kDegenerateDot = 1e-5;

KAM_Plane PlaneFromNormal(const KAM_Point3d& point, const KAM_Point3d& normal) {
    KAM_Plane plane;
    (void)plane.CreateFromNormal(point, normal);
    return plane;
}

KAM_Plane WorldXY() { return PlaneFromNormal({0, 0, 0}, {0, 0, 1}); }

KAM_Point3d Centre(const KAM_BoundingBox& box) {
    if (box.IsEmpty()) return {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    return 0.5 * (box.m_min + box.m_max);
}

// The plane count of the formulas as an int; false (no planes) above the cap.
bool FillPlanes(KAM_ObjectArray<KAM_Plane>& planes, double count, const std::function<KAM_Plane(int)>& plane) {
    planes.Empty();
    const int n = BoundedPlaneCount(count);
    if (n < 0) return false;
    planes.Reserve(n);
    for (int i = 0; i < n; ++i) planes.Append(plane(i));
    return true;
}

void SetPoint(double (&out)[3], const KAM_Point3d& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

}  // namespace

// ---- plane families ------------------------------------------------------------------------------

bool ComputeAxisSectionPlanes(KAM_ObjectArray<KAM_Plane>& planes, int axis, const KAM_BoundingBox& box, int mode,
                              int count, double step, double position) {
    const KAM_Point3d c = Centre(box);
    const int a = std::clamp(axis, 1, 3) - 1;
    const double lo = box.m_min[a], hi = box.m_max[a];
    double n = count, first = 0.0;
    if (mode == kSectionByNumber) {
        step = (hi - lo) / count;
        first = lo + step / 2.0;
    } else if (mode == kSectionByOffset) {
        if (std::fabs(step) < kSmallestStep) return FillPlanes(planes, 0, nullptr);
        first = SnapToStepGrid(0.0, step, lo);
        n = std::trunc((std::floor(hi / step) * step - first) / step + 0.5) + 1.0;
    } else if (mode == kSectionDiscreteMode) {
        n = 1;
        step = 0.0;
        first = position;
    }
    return FillPlanes(planes, n, [&](int i) {
        const double p = first + i * step;
        KAM_Point3d point = c, normal{0, 0, 0};
        point[a] = p;
        normal[a] = 1.0;
        return PlaneFromNormal(point, normal);
    });
}

bool ComputeRadialSectionPlanes(KAM_ObjectArray<KAM_Plane>& planes, int, int mode, int count, double position,
                                const KAM_Curve3d& curve) {
    const KAM_Interval domain = curve.Domain();
    double t0 = domain.Min(), t1 = domain.Max();
    if (KAM_IsUnset(t0) || KAM_IsUnset(t1)) t0 = domain[0];
    double n = count, step = 0.0, first = t0;
    if (mode == kSectionByNumber) {
        // One plane sits at the start rather than dividing the range by zero.
        step = KAM_IsUnset(t0) || KAM_IsUnset(t1) ? KAM_UNSET_VALUE
               : count > 1                        ? std::fabs(t1 - t0) / (count - 1)
                                                  : 0.0;
    } else if (mode == kSectionByOffset) {
        n = 0;
    } else if (mode == kSectionDiscreteMode) {
        n = 1;
        first = position;
    }
    return FillPlanes(planes, n, [&](int i) {
        const double t = first + i * step;
        KAM_Point3d point;
        if (!curve.EvPoint(t, point, 0)) return WorldXY();
        const KAM_Point3d d = curve.DerivativeAt(t, 0);
        KAM_Plane plane;
        if (!plane.CreateFromNormal(point, d)) return WorldXY();
        return plane;
    });
}

void GetBoxExtremesAlongNormal(const KAM_Plane& plane, const KAM_BoundingBox& box, KAM_Point3d& first,
                               KAM_Point3d& second) {
    const KAM_Point3d c = Centre(box);
    const KAM_Point3d& z = plane.zAxis;
    double lo = DBL_MAX, hi = DBL_MIN;
    for (int i = 0; i < 8; ++i) {
        const KAM_Point3d corner((i & 1) ? box.m_max.x : box.m_min.x, (i & 2) ? box.m_max.y : box.m_min.y,
                                 (i & 4) ? box.m_max.z : box.m_min.z);
        const double d = DotProduct3d(corner - c, z);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    KAM_Point3d unit = z;
    (void)unit.UnitizeAndGetLength();
    first = c + lo * unit;
    second = c + hi * unit;
}

bool ComputeParallelSectionPlanes(KAM_ObjectArray<KAM_Plane>& planes, const KAM_BoundingBox& box, int mode, int count,
                                  double step, double position, const KAM_Plane& plane) {
    KAM_Point3d e0, e1;
    GetBoxExtremesAlongNormal(plane, box, e0, e1);
    const double length = Distance3d(e0, e1);
    const KAM_Point3d& n = plane.zAxis;
    const bool usable = !KAM_IsUnset(plane.d) && std::fabs(1.0 - n.SquaredLength()) <= kUnitNormalTolerance;
    const double v = usable ? DotProduct3d(n, e0) + plane.d : KAM_UNSET_VALUE;
    const double w = usable ? DotProduct3d(n, e1) + plane.d : KAM_UNSET_VALUE;
    double planesCount = count, first = 0.0;
    if (mode == kSectionByNumber) {
        step = 0.9 * length / count;
        first = (v + w) / 2.0 - 0.45 * length + step / 2.0;
    } else if (mode == kSectionByOffset) {
        if (std::fabs(step) < kSmallestStep) return FillPlanes(planes, 0, nullptr);
        first = SnapToStepGrid(0.0, step, v);
        const double last = SnapToStepGrid(0.0, step, w);
        planesCount = std::trunc((last + step - first) / step + 0.5) + 1.0;
    } else if (mode == kSectionDiscreteMode) {
        planesCount = 1;
        step = 0.0;
        first = position;
    }
    return FillPlanes(planes, planesCount,
                      [&](int i) { return PlaneFromNormal(plane.origin + (first + i * step) * n, n); });
}

// ---- curvature samples ---------------------------------------------------------------------------

double IdentityValue(double x) { return x; }
double ReciprocalValue(double x) { return 1.0 / x; }

void ProjectDirectionIntoPlane(KAM_Point3d& out, const KAM_Point3d& a, const KAM_Plane& plane) {
    if (a.SquaredLength() > 0.0 && AreParallel3d(a, plane.zAxis, kParallelAngle)) {
        out = plane.zAxis;
        return;
    }
    KAM_Point3d projected;
    (void)plane.ClosestPointTo(plane.origin + 1000.0 * a, projected);
    out = projected - plane.origin;
    (void)out.UnitizeAndGetLength();
}

void SamplePolylineCurvature(const KAM_Polyline3d& polyline,
                             const KAM_SectionAnalysisNDefinitionImpl::PlaneResult& entry, KAM_SectionSamples& out,
                             double& minimum, double& maximum, KAM_SectionValueFunction value) {
    minimum = DBL_MAX;
    maximum = -DBL_MAX;
    out.clear();
    const KAM_ObjectArray<KAM_Point3d>& p = polyline.Points();
    const int n = p.GetCount();
    if (n < 3) return;
    double cx = 0.0, cy = 0.0;  // the previous triple's centre in its plane's coordinates
    auto sample = [&](const KAM_Point3d& at, const KAM_Point3d& centre, double v) {
        KAM_SectionAnalysisNDefinitionImpl::CurvatureSample s;
        SetPoint(s.point, at);
        KAM_Point3d direction;
        ProjectDirectionIntoPlane(direction, centre - at, entry.plane);
        (void)direction.UnitizeAndGetLength();
        SetPoint(s.direction, direction);
        s.value = v;
        out.push_back(s);
    };
    for (int i = 0; i + 2 < n; ++i) {
        const KAM_Point3d &p0 = p[i], &p1 = p[i + 1], &p2 = p[i + 2];
        const KAM_Point3d a = p1 - p0, b = p2 - p1;
        const double la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
        bool degenerate = la < kDegenerateLength || lb < kDegenerateLength;
        if (!degenerate) {
            const double dot = (a.x * b.x + a.y * b.y) / (la * lb);
            degenerate = std::fabs(dot - 1.0) <= kDegenerateDot || std::fabs(dot + 1.0) <= kDegenerateDot;
        }
        KAM_Plane frame;
        const bool framed = frame.CreateFromFrame(p0, a, p2 - p0);
        KAM_Point3d centre = p1;
        if (framed) {
            // The triple in the frame: q0 at the origin, q1, q2; the centre where the perpendicular
            // bisectors of q0q1 and q1q2 meet.
            const KAM_Point3d r1 = p1 - p0, r2 = p2 - p0;
            const double x1 = DotProduct3d(r1, frame.xAxis), y1 = DotProduct3d(r1, frame.yAxis);
            const double x2 = DotProduct3d(r2, frame.xAxis), y2 = DotProduct3d(r2, frame.yAxis);
            const double det = x1 * (y2 - y1) - y1 * (x2 - x1);
            if (std::fabs(det) > kSmallestStep) {
                const double k1 = 0.5 * (x1 * x1 + y1 * y1);
                const double k2 = 0.5 * ((x2 * x2 + y2 * y2) - (x1 * x1 + y1 * y1));
                cx = (k1 * (y2 - y1) - y1 * k2) / det;
                cy = (x1 * k2 - (x2 - x1) * k1) / det;
            }
            centre = p0 + cx * frame.xAxis + cy * frame.yAxis;
        }
        const double r = Distance3d(centre, p1);
        const double v = degenerate ? 0.0 : value(r);
        if (i == 0) sample(p0, centre, v);
        sample(p1, centre, v);
        if (i + 3 == n) sample(p2, centre, v);
        if (v < minimum) minimum = v;
        if (v > maximum) maximum = v;
    }
}

void SampleCurveOnSurfaceCurvature(const KAM_Surface& surface, const KAM_Polyline2d& polyline,
                                   const KAM_SectionAnalysisNDefinitionImpl::PlaneResult& entry,
                                   KAM_SectionSamples& out, double& minimum, double& maximum,
                                   KAM_SectionValueFunction value) {
    const KAM_ObjectArray<KAM_Point2d>& p = polyline.Points();
    const int n = p.GetCount();
    if (n < 2) return;
    for (int i = 0; i < n; ++i) {
        KAM_SurfaceDerivatives d = surface.DerivativesAt(p[i].x, p[i].y, 2, 0, 0);
        const KAM_Point2d direction = i == 0       ? p[1] - p[0]
                                      : i == n - 1 ? p[n - 2] - p[n - 1]
                                                   : 0.5 * (p[i + 1] - p[i - 1]);
        double v = 0.0;
        if (d.order >= 2) {
            d.ComputeNormal();
            const double k = d.NormalCurvature(direction);
            v = k == KAM_UNSET_VALUE ? 0.0 : value(k);
            if (i > 0 && i < n - 1 && !d.IsRegular()) v = 0.0;
        }
        KAM_SectionAnalysisNDefinitionImpl::CurvatureSample s;
        SetPoint(s.point, d.point);
        KAM_Point3d graph{0, 0, 0};
        if (d.order >= 1) ProjectDirectionIntoPlane(graph, d.normal, entry.plane);
        SetPoint(s.direction, graph);
        s.value = v;
        out.push_back(s);
        if (i == 0) {
            minimum = maximum = v;
        } else {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
}

// ---- the definition ------------------------------------------------------------------------------

KAM_SectionAnalysisNDefinition::KAM_SectionAnalysisNDefinition()
    : m_planes(new KAM_ObjectArray<KAM_Plane>(10)),
      m_impl(new KAM_SectionAnalysisNDefinitionImpl),
      m_display(std::make_unique<KAM_SectionAnalysisNDisplay>()) {}

KAM_SectionAnalysisNDefinition::~KAM_SectionAnalysisNDefinition() {
    m_display->container->RemoveByName(nullptr);
    m_display->container->Redraw();
    m_display.reset();
    m_impl->Release();
    m_scalingFactor.Reset();
    m_checkCurvature.Reset();
    m_displayMode.Reset();
    m_invert.Reset();
    m_suggestScale.Reset();
    m_color.Reset();
    delete m_planes;
    m_radialObjects.Reset();
}

KAM_ParameterList_ptr KAM_SectionAnalysisNDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                       const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateBoolParameter(list, kSectionUseAllObjects, true, 1);
        KAM_ParFactory::CreateObjListParameter(list, kSectionSelectedObjects, 1);
        KAM_ParFactory::CreateIntParameter(list, kSectionOffsetMode, 0, 1);
        KAM_ParFactory::CreateIntParameter(list, kSectionNbOfPlanes, 10, 1);
        KAM_ParFactory::CreateIntParameter(list, kSectionPlane, 1, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSectionOffset, 100.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSectionDiscrete, 0.0, 1);
        KAM_ParFactory::CreatePlaneListParameter(list, kSectionPlaneList);
        KAM_ParFactory::CreateBoolParameter(list, kSectionCheckCurvature, false, 1);
        KAM_ParFactory::CreateLongParameter(list, kSectionColor, 255);
        KAM_ParFactory::CreatePlaneParameter(list, kSectionDefinedPlane, 1);
        KAM_ParFactory::CreateBoolParameter(list, kSectionClippingPlane, false, 0);
        KAM_ParFactory::CreateBoolParameter(list, kSectionClipPlaneInvert, false, 0);
        KAM_ParFactory::CreateBoolParameter(list, kSectionPlaneCap, false, 0);
        KAM_ParFactory::CreateBoolParameter(list, kSectionCurvatureInvertGraphDirection, false, 1);
        KAM_ParFactory::CreateIntParameter(list, kSectionCurvatureDisplayMode, 0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSectionCurvatureScalingFactor, 1.0, 1);
        KAM_ParFactory::CreateObjListParameter(list, kSectionSelectedRadialObjects, 1);
    });
}

void KAM_SectionAnalysisNDefinition::AfterBuildParameterList() {
    const KAM_ParameterList_ptr list = GetParameterList();
    m_radialObjects = list ? KAM_ObjListParameter_ptr(list->FindChild(kSectionSelectedRadialObjects, true))
                           : KAM_ObjListParameter_ptr();
}

void KAM_SectionAnalysisNDefinition::ApplySelectAllOption(int) { ApplySectionSelectAllOption(*this); }

void KAM_SectionAnalysisNDefinition::GetResultFeatures(KAM_FeatureList& out) { m_impl->GetSectionCurves(out); }

void KAM_SectionAnalysisNDefinition::BindDisplayParameters() {
    const KAM_ParameterList_ptr list = GetParameterList();
    auto bind = [&](KAM_ValueParameter_ptr& ref, const char* key) {
        ref = list ? KAM_ValueParameter_ptr(list->FindChild(key, true)) : KAM_ValueParameter_ptr();
    };
    bind(m_scalingFactor, kSectionCurvatureScalingFactor);
    bind(m_checkCurvature, kSectionCheckCurvature);
    bind(m_displayMode, kSectionCurvatureDisplayMode);
    bind(m_invert, kSectionCurvatureInvertGraphDirection);
    bind(m_suggestScale, kSectionSuggestScale);
    bind(m_color, kSectionColor);
}

void KAM_SectionAnalysisNDefinition::EnsurePlanes() {
    if (m_planesValid) return;
    m_box = m_impl->GetBoundingBox();
    m_planesValid = true;
    if (const KAM_ParameterList_ptr list = GetParameterList()) ComputePlanes(*list);
}

void KAM_SectionAnalysisNDefinition::ComputePlanes(const KAM_ParameterList& list) {
    const int mode = list.GetIntValue(kSectionOffsetMode);
    const int kind = list.GetIntValue(kSectionPlane);
    const int count = list.GetIntValue(kSectionNbOfPlanes);
    const double step = list.GetDoubleValue(kSectionOffset);
    const double position = list.GetDoubleValue(kSectionDiscrete);
    m_stepRefused = false;
    bool accepted = true;
    if (kind >= kSectionPlaneX && kind <= kSectionPlaneZ) {
        accepted = ComputeAxisSectionPlanes(*m_planes, kind, m_box, mode, count, step, position);
    } else if (kind == kSectionPlaneRadial) {
        // A list the operator built never passed through AfterBuildParameterList.
        if (!m_radialObjects)
            m_radialObjects = KAM_ObjListParameter_ptr(
                const_cast<KAM_ParameterList&>(list).FindChild(kSectionSelectedRadialObjects, true));
        KAM_Curve3d_ptr curve;
        if (m_radialObjects && m_radialObjects->GetCount() > 0)
            curve = GetFeatureCurve3d(m_radialObjects->GetObject(0));
        if (curve)
            accepted = ComputeRadialSectionPlanes(*m_planes, kind, mode, count, position, *curve);
        else
            m_planes->Empty();
    } else if (kind == kSectionPlaneCPlane) {
        const auto* p = KAM_KindCast<KAM_ValueParameter>(
            const_cast<KAM_ParameterList&>(list).FindChild(kSectionDefinedPlane, true));
        KAM_Plane defined;
        if (p && p->GetPlaneValue(defined))
            accepted = ComputeParallelSectionPlanes(*m_planes, m_box, mode, count, step, position, defined);
        else
            m_planes->Empty();
    }
    m_stepRefused = !accepted;
}

void KAM_SectionAnalysisNDefinition::RunPasses() {
    m_impl->RunPrepareWorkers(*m_planes);
    m_impl->RunSectionWorkers(*m_planes);
    m_display->records = &m_impl->GetActiveRecords();
}

bool KAM_SectionAnalysisNDefinition::Calculate(int) {
    if (!IsActive()) {
        m_display->container->RemoveByName(nullptr);
        m_display->container->Redraw();
        return true;
    }
    const KAM_WaitCursor cursor;
    BindDisplayParameters();
    m_box = KAM_BoundingBox();
    m_planesValid = false;
    KAM_FeatureList features(10);
    GetInputFeatures(0, GetParameterList(), features);
    m_impl->Clear();
    m_display->container->RemoveByName(nullptr);
    m_display->container->Redraw();
    for (const KAM_FeatureObj_ptr& feature : features) {
        m_impl->AddObject(feature);
        m_planesValid = false;
    }
    EnsurePlanes();
    RunPasses();
    if (m_checkCurvature && m_checkCurvature->GetBoolValue()) ComputeSectionCurvatures();
    UpdateDisplay();
    return true;
}

bool KAM_SectionAnalysisNDefinition::CalculateIncremental(int,
                                                          const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) {
    if (!IsActive()) {
        m_display->container->RemoveByName(nullptr);
        m_display->container->Redraw();
        return true;
    }
    BindDisplayParameters();
    const KAM_WaitCursor cursor;
    for (const KAM_FeatureModificationInfo& info : infos) {
        const KAM_FeatureObj_ptr oldObject(info.oldObject), newObject(info.newObject);
        int id = -1;
        if (info.m_type == 1) {
            if (!oldObject || !newObject) continue;
            m_planesValid = false;
            id = m_impl->ReplaceObject(oldObject, newObject);
        } else if (info.m_type == 2 || info.m_type == 6) {
            if (!oldObject) continue;
            m_planesValid = false;
            id = m_impl->RemoveObject(oldObject);
        } else if (info.m_type >= 3 && info.m_type <= 5) {
            if (!newObject) continue;
            m_planesValid = false;
            m_impl->AddObject(newObject);
        }
        if (id != -1) (void)m_display->container->RemoveById(id);
    }
    RunPasses();
    ComputeSectionCurvatures();
    UpdateDisplay();
    return true;
}

void KAM_SectionAnalysisNDefinition::ComputeSectionCurvatures() {
    m_largestCurvature = -DBL_MAX;
    for (KAM_SectionAnalysisNDefinitionImpl::ObjectRecord* record : m_impl->GetActiveRecords()) {
        if (!record->curvatureDone) {
            record->curvatureDone = true;
            // The record's own samples only: a running maximum of the records before it would stay
            // with this record after they leave the input.
            record->largestCurvature = 0.0;
            for (KAM_SectionAnalysisNDefinitionImpl::ResultVector& results : record->results)
                for (KAM_SectionAnalysisNDefinitionImpl::PlaneResult& entry : results) {
                    const bool own = record->mode == KAM_SectionAnalysisNDefinitionImpl::kOwnKernel;
                    const int curves = own ? entry.contours->GetCount() : entry.polylines->GetCount();
                    entry.samples.assign(static_cast<std::size_t>(curves), KAM_SectionSamples());
                    for (int k = 0; k < curves; ++k) {
                        double lo = DBL_MAX, hi = -DBL_MAX;
                        bool sampled = false;
                        if (own) {
                            const KAM_CurveOnSurface_ptr& contour = (*entry.contours)[k];
                            const KAM_Curve2d_ptr curve2d = contour ? contour->Curve2d() : KAM_Curve2d_ptr();
                            const auto* polyline = curve2d ? KAM_KindCast<KAM_PolylineCurve2d>(curve2d.Get()) : nullptr;
                            const KAM_Surface_ptr surface = contour ? contour->Surface() : KAM_Surface_ptr();
                            if (!polyline || !surface) continue;
                            SampleCurveOnSurfaceCurvature(*surface, polyline->Polyline(), entry,
                                                          entry.samples[static_cast<std::size_t>(k)], lo, hi,
                                                          IdentityValue);
                            sampled = polyline->PointCount() >= 2;
                        } else {
                            const KAM_Polyline3d_ptr& polyline = (*entry.polylines)[k];
                            if (!polyline) continue;
                            SamplePolylineCurvature(*polyline, entry, entry.samples[static_cast<std::size_t>(k)], lo,
                                                    hi, ReciprocalValue);
                            // Fewer than three points give no samples and extremes at the largest double,
                            // which must not reach the suggested scale.
                            sampled = polyline->PointCount() >= 3;
                        }
                        if (!sampled) continue;
                        record->largestCurvature = std::max({std::fabs(lo), std::fabs(hi), record->largestCurvature});
                    }
                }
        }
        m_largestCurvature = std::max(m_largestCurvature, record->largestCurvature);
    }
}

double KAM_SectionAnalysisNDefinition::GetSuggestedScale() const {
    const double current = m_scalingFactor ? m_scalingFactor->GetDoubleValue() : 1.0;
    if (m_box.IsEmpty()) return current;
    const double length = 0.1 * Distance3d(m_box.m_min, m_box.m_max);
    if (length <= 1e-5 || !(m_largestCurvature > 0.0)) return current;
    double scale = length / std::min(m_largestCurvature, kSuggestDivisorCap);
    if (m_displayMode && m_displayMode->GetIntValue() == 1) scale *= kRadiusScaleFactor;
    return std::isfinite(scale) ? scale : current;
}

void KAM_SectionAnalysisNDefinition::UpdateDisplay() {
    if (m_suggestScale && m_suggestScale->GetBoolValue()) {
        m_suggestScale->SetBoolValue(false, false);
        if (m_scalingFactor) m_scalingFactor->SetDoubleValue(GetSuggestedScale(), true);
    }
    KAM_SectionAnalysisNDisplay& d = *m_display;
    d.graphScale = m_scalingFactor ? m_scalingFactor->GetDoubleValue() : 1.0;
    d.showCurvatureGraphs = m_checkCurvature && m_checkCurvature->GetBoolValue();
    d.radiusMode = m_displayMode && m_displayMode->GetIntValue() == 1;
    d.sectionColor = m_color ? static_cast<int>(m_color->GetLongValue()) : 255;
    d.invertGraphDirection = m_invert && m_invert->GetBoolValue();
    d.records = &m_impl->GetActiveRecords();
    d.Build();
}

void KAM_SectionAnalysisNDefinition::Deactivate() {
    ReleaseObjects();
    KAM_Rhino_AnalysisDefinition::Deactivate();
}

void KAM_SectionAnalysisNDefinition::ReleaseObjects() {
    m_display->container->RemoveByName(nullptr);
    m_display->container->Redraw();
    m_display->records = nullptr;
    m_impl->ReleaseAll();
    m_planesValid = false;
}
