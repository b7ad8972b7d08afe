// The surface inspection definition.
#include "analysis/shaded/surface_inspection_definition.h"

#include <cmath>
#include <cstring>

#include "framework/parameters/par_factory.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

const char* const kRecalculationKeys[] = {"SI_uParam",        "SI_vParam",     "SI_SurfPoint",
                                          "SI_ShowTangents",  "SI_ShowNormal", "SI_ShowPrincipalCurvatureDir",
                                          "SI_ScalingFactor", "SI_ShowLabels", "SI_UseLength"};

const char* const kResultKeys[] = {
    "SI_uTangent_x",        "SI_uTangent_y",        "SI_uTangent_z",        "SI_uTangentLength",    "SI_vTangent_x",
    "SI_vTangent_y",        "SI_vTangent_z",        "SI_vTangentLength",    "SI_Normal_x",          "SI_Normal_y",
    "SI_Normal_z",          "SI_MinPrincCurvDir_x", "SI_MinPrincCurvDir_y", "SI_MinPrincCurvDir_z", "SI_MinPrincCurv",
    "SI_MaxPrincCurvDir_x", "SI_MaxPrincCurvDir_y", "SI_MaxPrincCurvDir_z", "SI_MaxPrincCurv"};

double LengthOf(const KAM_Point3d& v) {
    const double squared = v.SquaredLength();
    return squared > 0 ? std::sqrt(squared) : 0.0;
}

}  // namespace

KAM_SurfaceInspectionDefinition::KAM_SurfaceInspectionDefinition()
    : m_impl(KAM_SurfaceInspectionDefinitionImpl_ptr::Adopt(new KAM_SurfaceInspectionDefinitionImpl)) {}

KAM_SurfaceInspectionDefinition::~KAM_SurfaceInspectionDefinition() {
    m_impl.Reset();
    m_toolAccess.Reset();
    m_surfacePoint.Reset();
}

KAM_String KAM_SurfaceInspectionDefinition::ActivityFlagKey(const KAM_String& instance) {
    return KAM_String(kSurfaceInspectionActivityFlag) + instance;
}

KAM_ParameterList_ptr KAM_SurfaceInspectionDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                        const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateDoubleParameter(list, "SI_uParam", KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "SI_vParam", KAM_UNSET_VALUE, 1);
        m_surfacePoint = KAM_ValueParameter_ptr(KAM_ParFactory::CreatePointParameter(list, "SI_SurfPoint", 1));
        const KAM_ParameterList_ptr tool = KAM_ParFactory::CreatePointToolParameter(list, "SI_ToolSurfPoint", 0);
        m_toolAccess = tool ? KAM_PointToolParameterAccess_ptr::Adopt(new KAM_PointToolParameterAccess(tool))
                            : KAM_PointToolParameterAccess_ptr();
        KAM_ParFactory::CreateBoolParameter(list, "SI_ShowTangents", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "SI_ShowNormal", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "SI_ShowPrincipalCurvatureDir", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "SI_ShowLabels", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "SI_UseLength", false, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "SI_ScalingFactor", 1.0, 1);
        for (const char* key : kResultKeys) KAM_ParFactory::CreateDoubleParameter(list, key, KAM_UNSET_VALUE, 1);
    });
}

bool KAM_SurfaceInspectionDefinition::NeedsRecalculation(const KAM_String& key) {
    if (key == GetActivityFlagKey()) return true;
    for (const char* k : kRecalculationKeys)
        if (key == KAM_String(k)) return true;
    return false;
}

void KAM_SurfaceInspectionDefinition::ApplyParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    KAM_SurfaceInspectionDefinitionImpl& impl = *m_impl;
    const double u = list->GetDoubleValue("SI_uParam");
    const double v = list->GetDoubleValue("SI_vParam");
    if (u != impl.m_u || v != impl.m_v) {
        impl.m_u = u;
        impl.m_v = v;
        impl.m_evaluation = KAM_SurfaceDerivatives();
    }
    impl.m_showTangents = list->GetBoolValue("SI_ShowTangents");
    impl.m_showNormal = list->GetBoolValue("SI_ShowNormal");
    impl.m_showPrincipalDirections = list->GetBoolValue("SI_ShowPrincipalCurvatureDir");
    impl.m_showLabels = list->GetBoolValue("SI_ShowLabels");
    impl.m_useLength = list->GetBoolValue("SI_UseLength");
    impl.m_scalingFactor = list->GetDoubleValue("SI_ScalingFactor");
}

void KAM_SurfaceInspectionDefinition::StoreResults(bool notify) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    const KAM_SurfaceInspectionDefinitionImpl& impl = *m_impl;
    list->SetDoubleValue("SI_uParam", impl.m_u, false);
    list->SetDoubleValue("SI_vParam", impl.m_v, false);
    KAM_SurfaceDerivatives record;
    impl.GetSurfacePoint(record);
    if (m_surfacePoint) m_surfacePoint->SetPointValue(record.point, false);
    if (m_toolAccess && m_toolAccess->GetToolPosition()) {
        m_toolAccess->GetToolPosition()->SetPointValue(record.point, false);
        m_toolAccess->DispatchModified();
    }
    KAM_SurfaceDerivatives normalRecord = record;
    normalRecord.ComputeNormal();
    const KAM_Point3d& N = normalRecord.normal;
    // Undefined curvatures leave their directions unset as well: a direction formed from unset
    // parameter directions means nothing.
    const KAM_SurfaceInspectionFrame frame = ComputeSurfaceInspectionFrame(record);
    const double values[] = {record.su.x,  record.su.y,  record.su.z, LengthOf(record.su),
                             record.sv.x,  record.sv.y,  record.sv.z, LengthOf(record.sv),
                             N.x,          N.y,          N.z,         frame.dMin.x,
                             frame.dMin.y, frame.dMin.z, frame.kMin,  frame.dMax.x,
                             frame.dMax.y, frame.dMax.z, frame.kMax};
    static_assert(sizeof values / sizeof values[0] == sizeof kResultKeys / sizeof kResultKeys[0]);
    for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i)
        list->SetDoubleValue(kResultKeys[i], values[i], false);
    if (notify) list->DispatchModified();
}

void KAM_SurfaceInspectionDefinition::ClearContainer() {
    if (m_impl->m_display && m_impl->m_display->m_container) {
        (void)m_impl->m_display->m_container->RemoveByName(nullptr);
        m_impl->m_display->m_container->Redraw();
    }
}

bool KAM_SurfaceInspectionDefinition::Calculate(int transactionMode) {
    KAM_FeatureList features = NewFeatureList(10);
    GetInputFeatures(0, GetParameterList(), features);
    if (!IsActive()) {
        ClearContainer();
        return true;
    }
    ApplyParameters(GetParameterList());
    const bool result = m_impl->Calculate(features);
    if (result && transactionMode != 1) StoreResults(transactionMode == 5);
    return result;
}

bool KAM_SurfaceInspectionDefinition::CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) {
    if (!clear) {
        const KAM_ParameterList_ptr sub = GetSubList(kSurfaceInspectionParList, transaction);
        if (sub && IsActive()) {
            KAM_FeatureList features = NewFeatureList(10);
            CollectGroupFeatures(0, transaction, features);
            ApplyParameters(sub);
            const bool result = m_impl->Calculate(features);
            if (result) StoreResults(false);
            return result;
        }
    }
    ClearContainer();
    return true;
}

bool KAM_SurfaceInspectionDefinition::UpdateDisplay(bool redraw) {
    ApplyParameters(GetParameterList());
    return m_impl->BuildDisplay(redraw);
}

void KAM_SurfaceInspectionDefinition::BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI) {
    KAM_MakeCommandSubListUI(
        commandUI, kSurfaceInspectionParList, kSurfaceInspectionActivityFlag, [&](const KAM_ParameterListUI_ptr& sub) {
            (void)KAM_ParFactory::CreateDoubleParameterUI(sub, "SI_uParam", KAM_UNSET_VALUE);
            (void)KAM_ParFactory::CreateDoubleParameterUI(sub, "SI_vParam", KAM_UNSET_VALUE);
            (void)KAM_ParFactory::CreatePointParameterUI(sub, "SI_SurfPoint");
            (void)KAM_ParFactory::CreateBoolParameterUI(sub, "SI_ShowTangents", false);
            (void)KAM_ParFactory::CreateBoolParameterUI(sub, "SI_ShowNormal", false);
            (void)KAM_ParFactory::CreateBoolParameterUI(sub, "SI_ShowPrincipalCurvatureDir", false);
            (void)KAM_ParFactory::CreateBoolParameterUI(sub, "SI_ShowLabels", true);
            (void)KAM_ParFactory::CreateBoolParameterUI(sub, "SI_UseLength", false);
            const KAM_ValueParameterUI_ptr scale(KAM_ParFactory::CreateDoubleParameterUI(sub, "SI_ScalingFactor", 1.0));
            if (scale) scale->SetRealRange(0.0, 100000.0, 0.5);
        });
}
