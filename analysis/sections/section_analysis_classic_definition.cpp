// The classic section definition: its parameters, the plane families, the settings hand-over and
// the full and incremental calculations.
#include "analysis/sections/section_analysis_classic_definition.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/feature_geometry.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

constexpr double kSmallestStep = 2.220446049250313e-16;
constexpr double kShortTangent = 1.490116119385e-8;

// int() of the formulas: truncation toward zero.
double Truncate(double x) { return std::trunc(x); }

bool IsUsable(const KAM_BoundingBox& box) { return !box.IsEmpty(); }

KAM_Point3d Centre(const KAM_BoundingBox& box) {
    if (!IsUsable(box)) return {KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE};
    return 0.5 * (box.m_min + box.m_max);
}

KAM_Plane PlaneFromNormal(const KAM_Point3d& point, const KAM_Point3d& normal) {
    KAM_Plane plane;
    if (!plane.CreateFromNormal(point, normal)) return KAM_Plane();
    return plane;
}

const KAM_ValueParameter* ValueOf(const KAM_ParameterList& list, const char* key) {
    return KAM_KindCast<KAM_ValueParameter>(const_cast<KAM_ParameterList&>(list).FindChild(key, true));
}

}  // namespace

double SnapToStepGrid(double base, double step, double value) {
    const double s = std::fabs(step);
    if (s < kSmallestStep) return 0.0;
    if (value < base) return base - std::floor((base - value) / s) * s;
    return base + std::floor((value - base) / s) * s;
}

int BoundedPlaneCount(double count) {
    if (count > kMaxSectionPlanes) return -1;
    // NaN and counts below one come from boxes without inputs: no planes, and no refused step.
    return count >= 1.0 ? static_cast<int>(count) : 0;
}

void ApplySectionSelectAllOption(KAM_AnalysisDefinition& definition) {
    const KAM_ParameterList_ptr list = definition.GetParameterList();
    const bool all = list && list->GetBoolValue(kSectionUseAllObjects);
    const int mode = all ? kInputDocument : kInputObjectList;
    const bool changed = definition.GetInputGroup(0).m_mode != mode;
    definition.SetInputGroup(0, mode, all ? KAM_String() : KAM_String(kSectionSelectedObjects));
    definition.SetInputGroupFilter(
        0, all ? KAM_SectionAnalysisClassicDefinition::kAllSectionKinds : KAM_AnalysisInputGroup::kAllKinds);
    if (changed) {
        definition.InvalidateInputCache(0);
        definition.SetInputGroupUpdateFlag(0, true);
    }
}

KAM_SectionAnalysisClassicDefinition::KAM_SectionAnalysisClassicDefinition()
    : m_impl(new KAM_SectionAnalysisClassicDefinitionImpl), m_planes(new KAM_ObjectArray<KAM_Plane>(10)) {}

KAM_SectionAnalysisClassicDefinition::~KAM_SectionAnalysisClassicDefinition() {
    m_impl->Release();
    delete m_planes;
    m_radialObjects.Reset();
}

KAM_ParameterList_ptr KAM_SectionAnalysisClassicDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                             const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateBoolParameter(list, kSectionUseAllObjects, true, 1);
        KAM_ParFactory::CreateObjListParameter(list, kSectionSelectedObjects, 1);
        KAM_ParFactory::CreateIntParameter(list, kSectionOffsetMode, 0, 1);
        KAM_ParFactory::CreateIntParameter(list, kSectionNbOfPlanes, 10, 1);
        KAM_ParFactory::CreateIntParameter(list, kSectionPlane, 1, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSectionOffset, 100.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSectionDiscrete, 0.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, kSectionCheckCurvature, false, 1);
        KAM_ParFactory::CreateLongParameter(list, kSectionColor, 255);
        KAM_ParFactory::CreatePlaneParameter(list, kSectionDefinedPlane, 1);
        KAM_ParFactory::CreateBoolParameter(list, kSectionClippingPlane, false, 0);
        KAM_ParFactory::CreateBoolParameter(list, kSectionPlaneCap, false, 0);
        KAM_ParFactory::CreateIntParameter(list, kSectionCurvatureDisplayMode, 0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, kSectionCurvatureScalingFactor, 1.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, kSectionCurvatureInvertGraphDirection, false, 1);
        KAM_ParFactory::CreateObjListParameter(list, kSectionSelectedRadialObjects, 1);
    });
}

void KAM_SectionAnalysisClassicDefinition::AfterBuildParameterList() {
    const KAM_ParameterList_ptr list = GetParameterList();
    m_radialObjects = list ? KAM_ObjListParameter_ptr(list->FindChild(kSectionSelectedRadialObjects, true))
                           : KAM_ObjListParameter_ptr();
}

void KAM_SectionAnalysisClassicDefinition::Deactivate() {
    m_impl->ClearAll();
    m_impl->GetContainer().Redraw();
    SetCalculationNeeded(true);
    KAM_Rhino_AnalysisDefinition::Deactivate();
}

void KAM_SectionAnalysisClassicDefinition::ApplySelectAllOption(int) { ApplySectionSelectAllOption(*this); }

void KAM_SectionAnalysisClassicDefinition::GetResultFeatures(KAM_FeatureList& out) {
    const std::unique_ptr<KAM_FeatureList> curves(m_impl->GetSectionCurves());
    for (const KAM_FeatureObj_ptr& f : *curves) out.Append(f);
}

double KAM_SectionAnalysisClassicDefinition::GetExtentAlongNormal(const KAM_Plane& plane) const {
    const KAM_Point3d c = Centre(m_box);
    const KAM_Point3d& z = plane.zAxis;
    double lo = DBL_MAX, hi = DBL_MIN;
    for (int i = 0; i < 8; ++i) {
        const KAM_Point3d corner((i & 1) ? m_box.m_max.x : m_box.m_min.x, (i & 2) ? m_box.m_max.y : m_box.m_min.y,
                                 (i & 4) ? m_box.m_max.z : m_box.m_min.z);
        const double d = DotProduct3d(corner - c, z);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    const double length = z.Length();
    if (!(length > 0.0)) return 0.0;
    const double extent = 0.9 * (hi - lo) / length;
    return extent > 0.0 && std::isfinite(extent) ? extent : 0.0;
}

void KAM_SectionAnalysisClassicDefinition::ComputePlanes(const KAM_ParameterList& list) {
    const int kind = list.GetIntValue(kSectionPlane);
    const int mode = list.GetIntValue(kSectionOffsetMode);
    double count = list.GetIntValue(kSectionNbOfPlanes);
    double step = list.GetDoubleValue(kSectionOffset);
    double first = 0.0;
    const KAM_Point3d c = Centre(m_box);
    m_stepRefused = false;
    m_planes->Empty();

    KAM_Curve3d_ptr curve;
    KAM_Plane defined;
    // A list the operator built never passed through AfterBuildParameterList.
    if (kind == kSectionPlaneRadial && !m_radialObjects)
        m_radialObjects = KAM_ObjListParameter_ptr(
            const_cast<KAM_ParameterList&>(list).FindChild(kSectionSelectedRadialObjects, true));
    if (kind == kSectionPlaneRadial && m_radialObjects && m_radialObjects->GetCount() > 0)
        curve = GetFeatureCurve3d(m_radialObjects->GetObject(0));
    const KAM_NurbsCurve3d* nurbs = curve ? KAM_KindCast<KAM_NurbsCurve3d>(curve.Get()) : nullptr;
    if (kind == kSectionPlaneCPlane)
        if (const KAM_ValueParameter* p = ValueOf(list, kSectionDefinedPlane)) (void)p->GetPlaneValue(defined);

    if (mode == kSectionDiscreteMode) {
        count = 1;
        step = 0.0;
        first = list.GetDoubleValue(kSectionDiscrete);
        if (kind == kSectionPlaneRadial && !(m_radialObjects && m_radialObjects->GetCount() > 0)) count = 0;
    } else if (kind >= kSectionPlaneX && kind <= kSectionPlaneZ) {
        const int a = kind - 1;
        const double lo = m_box.m_min[a], hi = m_box.m_max[a];
        if (mode == kSectionByNumber) {
            step = (hi - lo) / count;
            first = lo + step / 2.0;
        } else if (mode == kSectionByOffset) {
            if (std::fabs(step) < kSmallestStep) {
                count = 0;
            } else {
                first = SnapToStepGrid(0.0, step, lo);
                count = Truncate((Truncate(hi / step) * step - first) / step + 0.5) + 1.0;
                m_stepRefused = BoundedPlaneCount(count) < 0;
            }
        }
    } else if (kind == kSectionPlaneRadial) {
        if (!(m_radialObjects && m_radialObjects->GetCount() > 0)) {
            count = 0;
        } else if (nurbs) {
            const KAM_Interval domain = nurbs->Domain();
            const double t0 = domain.Min(), t1 = domain.Max();
            first = t0;
            // One plane sits at the start rather than dividing the range by zero.
            step = count > 1 ? (t1 - t0) / (count - 1) : 0.0;
        }
    } else if (kind == kSectionPlaneCPlane) {
        const double h = GetExtentAlongNormal(defined);
        if (mode == kSectionByNumber) {
            step = h / count;
            first = -h / 2.0 + step / 2.0;
        } else if (mode == kSectionByOffset) {
            if (std::fabs(step) < kSmallestStep) {
                count = 0;
            } else {
                first = SnapToStepGrid(0.0, step, -h / 2.0);
                count = Truncate((Truncate((h / 2.0) / step) * step - first) / step + 0.5) + 1.0;
                m_stepRefused = BoundedPlaneCount(count) < 0;
            }
        }
    }
    const int n = BoundedPlaneCount(count);
    if (n <= 0) return;
    m_planes->Reserve(n);
    for (int i = 0; i < n; ++i) {
        const double p = first + i * step;
        KAM_Plane plane;  // the world XY plane through the origin unless one is built
        switch (kind) {
            case kSectionPlaneX: plane = PlaneFromNormal({p, c.y, c.z}, {1, 0, 0}); break;
            case kSectionPlaneY: plane = PlaneFromNormal({c.x, p, c.z}, {0, 1, 0}); break;
            case kSectionPlaneZ: plane = PlaneFromNormal({c.x, c.y, p}, {0, 0, 1}); break;
            case kSectionPlaneRadial:
                if (nurbs) {
                    KAM_Point3d point;
                    if (nurbs->EvPoint(p, point, 0)) {
                        KAM_Point3d tangent = nurbs->DerivativeAt(p, 0);
                        if (tangent.SquaredLength() >= kShortTangent) {
                            tangent.UnitizeAndGetLength();
                            plane = PlaneFromNormal(point, tangent);
                        }
                    }
                }
                break;
            case kSectionPlaneCPlane: {
                const KAM_Point3d o = n == 1 ? defined.origin : c;
                plane = PlaneFromNormal(o + p * defined.zAxis, defined.zAxis);
                break;
            }
            default: break;
        }
        m_planes->Append(plane);
    }
}

void KAM_SectionAnalysisClassicDefinition::ApplySettings(KAM_ParameterList& list) {
    ComputePlanes(list);
    // The dragged plane, once the dynamic control has written one.
    KAM_Plane plane;
    if (const KAM_ValueParameter* dynamic = ValueOf(list, kDynamicSectionPlane);
        dynamic && dynamic->GetPlaneValue(plane)) {
        m_planes->Empty();
        m_planes->Append(plane);
        m_impl->SetPlanes(*m_planes);
    }
    m_impl->SetColor(list.GetIntValue(kSectionColor));
    m_impl->m_clipping = list.GetBoolValue(kSectionClippingPlane);
    m_impl->m_caps = list.GetBoolValue(kSectionPlaneCap);
    m_impl->GetContainer().m_clip = !m_impl->m_clipping;
    m_impl->m_curvature = list.GetBoolValue(kSectionCheckCurvature);
    double x = list.GetBoolValue(kSectionSuggestScale) ? m_impl->GetSuggestedScale()
                                                       : list.GetDoubleValue(kSectionCurvatureScalingFactor);
    if (!std::isfinite(x)) x = 1.0;
    x = std::clamp(x, 0.0, kMaxScalingFactor);
    const int displayMode = list.GetIntValue(kSectionCurvatureDisplayMode);
    if (displayMode == 0) list.SetDoubleValue(kSectionScaleFactorCurvature, x, true);
    if (displayMode == 1) list.SetDoubleValue(kSectionScaleFactorRadius, x, true);
    list.SetDoubleValue(kSectionCurvatureScalingFactor, x, true);
    m_impl->m_radiusMode = displayMode == 1;
    m_impl->m_invert = list.GetBoolValue(kSectionCurvatureInvertGraphDirection);
    m_impl->SetCurvatureScale(x);
}

void KAM_SectionAnalysisClassicDefinition::CalculateAll(KAM_ParameterList& list, const KAM_FeatureList& features) {
    ON_3dPoint lo, hi, centre;
    GetFeaturesBoundingBox(features, lo, hi, centre);
    m_box = KAM_BoundingBox({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    ApplySettings(list);
    if (IsCalculationNeeded()) {
        m_impl->ClearAll();
        m_impl->m_largestCurvature = -1.0;
        m_impl->SetPlanes(*m_planes);
        m_impl->Calculate(features);
        SetCalculationNeeded(false);
    }
    if (list.GetBoolValue(kSectionSuggestScale)) {
        double x = m_impl->GetSuggestedScale();
        if (!std::isfinite(x)) x = 1.0;
        x = std::clamp(x, 0.0, kMaxScalingFactor);
        if (x != list.GetDoubleValue(kSectionCurvatureScalingFactor)) {
            list.SetDoubleValue(kSectionCurvatureScalingFactor, x, true);
            const int displayMode = list.GetIntValue(kSectionCurvatureDisplayMode);
            if (displayMode == 0) list.SetDoubleValue(kSectionScaleFactorCurvature, x, true);
            if (displayMode == 1) list.SetDoubleValue(kSectionScaleFactorRadius, x, true);
            m_impl->SetCurvatureScale(x);
        }
        list.SetBoolValue(kSectionSuggestScale, false, true);
    }
    m_impl->UpdateDisplay();
}

bool KAM_SectionAnalysisClassicDefinition::Calculate(int) {
    const KAM_ParameterList_ptr list = GetParameterList();
    KAM_FeatureList features(10);
    GetInputFeatures(0, list, features);
    if (!IsActive() || !list) {
        m_impl->GetContainer().RemoveByName(nullptr);
        m_impl->GetContainer().Redraw();
        return true;
    }
    CalculateAll(*list, features);
    return true;
}

bool KAM_SectionAnalysisClassicDefinition::CalculateIncremental(
    int, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (list) ApplySettings(*list);
    for (const KAM_FeatureModificationInfo& info : infos) {
        const KAM_FeatureObj_ptr oldObject(info.oldObject), newObject(info.newObject);
        const bool modified = info.m_type == 1;
        const bool removed = info.m_type == 2 || info.m_type == 6;
        const bool added = info.m_type >= 3 && info.m_type <= 5;
        if (!modified && !removed && !added) continue;
        if (const KAM_Rhino_Object_ptr fresh{newObject}) {
            ON_BoundingBox box;
            fresh->GetHostBoundingBox(box);
            if (box.IsValid()) {
                (void)m_box.Union({box.m_min.x, box.m_min.y, box.m_min.z});
                (void)m_box.Union({box.m_max.x, box.m_max.y, box.m_max.z});
            }
        }
        if (removed || modified) {
            const int index = m_impl->FindObjectSections(oldObject);
            if (index < 0) continue;
            m_impl->RemoveObjectSections(index);
            if (removed) continue;
        }
        if (m_impl->m_planesSet && newObject) m_impl->AddObjectSections(newObject);
    }
    m_impl->GetContainer().Redraw();
    return true;
}
