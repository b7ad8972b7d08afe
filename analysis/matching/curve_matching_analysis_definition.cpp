// KAM_CurveMatchingAnalysisDefinition: parameters, calculation and results.
#include "analysis/matching/curve_matching_analysis_definition.h"

#include "analysis/matching/surface_matching_analysis_definition.h"
#include "framework/parameters/activity_flag_keys.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

constexpr double kRadiansToDegrees = 180.0 / 3.141592653589793;
constexpr int kOkMode = 1;
constexpr int kExternalUpdateMode = 5;

constexpr const char* kRecalculationKeys[] = {
    "CMD_DiagMode",      "CMD_ScalingFactor", "CMD__ShowLabel", "CMD_AdjustScaleButton", "CMD_DevPosition",
    "CMD_DevTangential", "CMD_DevCurvature",  "CMD_DevFlow",    "CMD_DevSpeed",
};

// Degrees of an angle in radians; unset stays unset.
double Degrees(double radians) { return KAM_IsUnset(radians) ? radians : radians * kRadiansToDegrees; }

}  // namespace

KAM_CurveMatchingAnalysisDefinition::KAM_CurveMatchingAnalysisDefinition()
    : m_impl(KAM_CurveMatchingAnalysisDefinitionImpl_ptr::Adopt(new KAM_CurveMatchingAnalysisDefinitionImpl)) {}

KAM_CurveMatchingAnalysisDefinition::~KAM_CurveMatchingAnalysisDefinition() { m_impl.Reset(); }

KAM_String KAM_CurveMatchingAnalysisDefinition::ActivityFlagKey() {
    return KAM_CurveMatchingActivityFlagKey(KAM_String());
}

void KAM_CurveMatchingAnalysisDefinition::InitInputGroups() {
    SetInputGroup(0, kInputObjectList, kObjectSelection);
    SetInputGroup(1, kInputObjectList, kReferenceSelection);
}

KAM_ParameterList_ptr KAM_CurveMatchingAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                            const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateIntParameter(list, "CMD_DiagMode", 1, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "CMD_ScalingFactor", 1.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, "CMD__ShowLabel", true, 1);
        KAM_ParFactory::CreateBoolParameter(list, "CMD_AdjustScaleButton", false, 1);
        for (const char* key :
             {"CMD_DevPosition", "CMD_DevTangential", "CMD_DevCurvature", "CMD_DevFlow", "CMD_DevSpeed"})
            KAM_ParFactory::CreateDoubleParameter(list, key, 0.0, 1);
        KAM_ParFactory::CreateBoolParameter(list, "CMD_ComputePointOnCurvesFlag", true, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "CMD_TParamOnMatchCurve", 0.0, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "CMD_TParamOnRefCurve", 0.0, 1);
    });
}

bool KAM_CurveMatchingAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    if (key.IsEmpty()) return false;
    if (key == GetActivityFlagKey()) return true;
    for (const char* k : kRecalculationKeys)
        if (key == k) return true;
    return false;
}

void KAM_CurveMatchingAnalysisDefinition::ApplyParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    KAM_CurveMatchingAnalysisDefinitionImpl& impl = *m_impl;
    impl.m_modes = list->GetIntValue(KAM_String("CMD_DiagMode"));
    impl.m_scalingFactor = list->GetDoubleValue(KAM_String("CMD_ScalingFactor"));
    impl.m_showLabel = list->GetBoolValue(KAM_String("CMD__ShowLabel"));
    if (!list->GetBoolValue(KAM_String("CMD_ComputePointOnCurvesFlag"))) {
        impl.m_computeEvaluationPoints = false;
        impl.m_parameter = list->GetDoubleValue(KAM_String("CMD_TParamOnMatchCurve"));
        impl.m_referenceParameter = list->GetDoubleValue(KAM_String("CMD_TParamOnRefCurve"));
    }
}

void KAM_CurveMatchingAnalysisDefinition::StoreResults(bool dispatch) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    const KAM_CurveMatchingAnalysisDefinitionImpl& impl = *m_impl;
    list->SetDoubleValue(KAM_String("CMD_DevPosition"), impl.m_position, false);
    list->SetDoubleValue(KAM_String("CMD_DevTangential"), Degrees(impl.m_tangency), false);
    list->SetDoubleValue(KAM_String("CMD_DevCurvature"), impl.m_curvature, false);
    list->SetDoubleValue(KAM_String("CMD_DevFlow"), Degrees(impl.m_flow), false);
    list->SetDoubleValue(KAM_String("CMD_DevSpeed"), impl.m_speed, false);
    if (dispatch) list->DispatchModified();
}

bool KAM_CurveMatchingAnalysisDefinition::Calculate(int transactionMode) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (list)
        for (int g = 0; g < kGroupCount; ++g)
            if (auto* objects = KAM_KindCast<KAM_ObjListParameter>(list->FindChild(GetInputGroup(g).m_key, false)))
                if (RetargetReplacedComponents(*objects)) InvalidateInputCache(g);
    KAM_FeatureList matched, references;
    GetInputFeatures(0, list, matched);
    GetInputFeatures(1, list, references);
    if (!IsActive()) {
        m_impl->ClearDisplayContainer(true);
        return true;
    }
    ApplyParameters(list);
    const bool ok = m_impl->Calculate(matched, references);
    if (ok && transactionMode != kOkMode) StoreResults(transactionMode == kExternalUpdateMode);
    return ok;
}

bool KAM_CurveMatchingAnalysisDefinition::CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) {
    const KAM_ParameterList_ptr sub =
        clear ? KAM_ParameterList_ptr() : GetSubList(KAM_String(kSubListName), transaction);
    if (!sub || !IsActive()) {
        m_impl->ClearDisplayContainer(true);
        return true;
    }
    KAM_FeatureList matched, references;
    CollectGroupFeatures(0, transaction, matched);
    CollectGroupFeatures(1, transaction, references);
    ApplyParameters(sub);
    const bool ok = m_impl->Calculate(matched, references);
    if (ok) StoreResults(false);
    return ok;
}

double* KAM_CurveMatchingAnalysisDefinition::ScaleOfMode(int mode) {
    switch (mode) {
        case 1: return &m_scaleMode1;
        case 2: return &m_scaleMode2;
        case 4: return &m_scaleMode4;
        case 8: return &m_scaleMode8;
        case 16: return &m_scaleMode16;
        default: return nullptr;
    }
}

void KAM_CurveMatchingAnalysisDefinition::UpdateUI(const KAM_ParameterList_ptr& list, const KAM_String& changedKey) {
    if (!list || changedKey.IsEmpty()) return;
    const KAM_String scaleKey("CMD_ScalingFactor");
    const int mode = list->GetIntValue(KAM_String("CMD_DiagMode"));
    if (changedKey == "CMD_DiagMode") {
        if (const auto* ui = KAM_KindCast<const KAM_ParameterListUI>(list.Get()))
            SetUIEnabled(*ui, KAM_String("CMD_AdjustScaleButton"), mode != 1);
        if (const double* s = ScaleOfMode(mode)) list->SetDoubleValue(scaleKey, *s, true);
    } else if (changedKey == "CMD_ScalingFactor") {
        // A typed scale is remembered for the mode, as the surface matching definition does; writing
        // the remembered one back would undo every typed value.
        if (double* s = ScaleOfMode(mode)) *s = list->GetDoubleValue(scaleKey);
    } else if (changedKey == "CMD_AdjustScaleButton") {
        const double suggested = m_impl->GetSuggestedScaleFactor();
        if (KAM_IsUnset(suggested)) return;
        const double s = KAM_SurfaceMatchingAnalysisDefinition::RoundSuggestedScale(suggested);
        if (double* stored = ScaleOfMode(mode)) *stored = s;
        list->SetDoubleValue(scaleKey, s, true);
    }
}

void KAM_CurveMatchingAnalysisDefinition::BuildParameterListUI(const KAM_ParameterListUI_ptr& commandList) {
    if (!commandList) return;
    const KAM_ParameterListUI_ptr sub = KAM_ParFactory::CreateParameterListUI(commandList, KAM_String(kSubListName));
    if (!sub) return;
    using F = KAM_ParFactory;
    (void)F::CreateBoolParameterUI(sub, ActivityFlagKey(), false);
    (void)F::CreateIntParameterUI(sub, "CMD_DiagMode", 1);
    SetUIRange(F::CreateDoubleParameterUI(sub, "CMD_ScalingFactor", 1.0), 0, 100000, 0.5);
    (void)F::CreateBoolParameterUI(sub, "CMD__ShowLabel", true);
    (void)F::CreateBoolParameterUI(sub, "CMD_AdjustScaleButton", false);
    (void)F::CreateBoolParameterUI(sub, "CMD_ComputePointOnCurvesFlag", true);
    (void)F::CreateDoubleParameterUI(sub, "CMD_TParamOnMatchCurve", 0.0);
    (void)F::CreateDoubleParameterUI(sub, "CMD_TParamOnRefCurve", 0.0);
    for (const char* key : {"CMD_DevPosition", "CMD_DevTangential", "CMD_DevCurvature", "CMD_DevFlow", "CMD_DevSpeed"})
        (void)F::CreateDoubleParameterUI(sub, key, 0.0);
    sub->SetLocked(true);
}

void KAM_CurveMatchingAnalysisDefinition::SetEvaluationParameters(double parameter, double referenceParameter) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    list->SetBoolValue(KAM_String("CMD_ComputePointOnCurvesFlag"), false, false);
    list->SetDoubleValue(KAM_String("CMD_TParamOnMatchCurve"), parameter, false);
    list->SetDoubleValue(KAM_String("CMD_TParamOnRefCurve"), referenceParameter, false);
}

bool KAM_CurveMatchingAnalysisDefinition::ResetToolPosition() {
    const ON_3dPoint p = m_impl->GetDefaultLabelPosition();
    SetToolPosition(KAM_Point3d(p.x, p.y, p.z));
    return true;
}

void KAM_CurveMatchingAnalysisDefinition::ClearDisplay(bool redraw) { m_impl->ClearDisplayContainer(redraw); }
