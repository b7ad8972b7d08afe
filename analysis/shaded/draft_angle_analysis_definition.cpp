// The draft angle analysis definition.
#include "analysis/shaded/draft_angle_analysis_definition.h"

#include <cmath>

#include "framework/parameters/par_factory.h"
#include "framework/analysis/definition_parameter_list.h"

namespace {

const char* const kRecalculationKeys[] = {"DAA_DraftVector",     "DAA_DraftAngle",       "DAA_BothDirections",
                                          "DAA_InvertDirection", "DAA_PostionTolerance", "DAA_DefectTolerance",
                                          "DAA_MaxSegmentLength"};

double Clamp(double value, double nonPositive, double minimum, double maximum) {
    if (!(value > 0)) return nonPositive;  // NaN too
    return value < minimum ? minimum : value > maximum ? maximum : value;
}

double Share(double area, double total) { return std::floor(area / total * 100.0 * 100.0 + 0.5) / 100.0; }

}  // namespace

KAM_DraftAngleAnalysisDefinition::KAM_DraftAngleAnalysisDefinition()
    : m_impl(KAM_DraftAngleAnalysisDefinitionImpl_ptr::Adopt(new KAM_DraftAngleAnalysisDefinitionImpl)) {}

KAM_DraftAngleAnalysisDefinition::~KAM_DraftAngleAnalysisDefinition() {
    m_impl.Reset();
    m_draftVector.Reset();
    m_suggestedVector.Reset();
}

KAM_String KAM_DraftAngleAnalysisDefinition::ActivityFlagKey(const KAM_String& instance) {
    return KAM_String(kDraftAngleActivityFlag) + instance;
}

KAM_ParameterList_ptr KAM_DraftAngleAnalysisDefinition::CreateParameters(const KAM_ParameterList_ptr& parent,
                                                                         const KAM_String& listName, bool lock) {
    return KAM_MakeDefinitionList(parent, listName, lock, [&](const KAM_ParameterList_ptr& list) {
        KAM_ParFactory::CreateBoolParameter(list, "DAA_SelectAllOption", false, 1);
        m_draftVector = KAM_ValueParameter_ptr(KAM_ParFactory::CreateVectorParameter(list, "DAA_DraftVector", 1));
        KAM_ParFactory::CreateAngleParameter(list, "DAA_DraftAngle", 0.0);
        KAM_ParFactory::CreateBoolParameter(list, "DAA_BothDirections", false, 1);
        KAM_ParFactory::CreateBoolParameter(list, "DAA_InvertDirection", false, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "DAA_PostionTolerance", 0.01, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "DAA_DefectTolerance", 0.001, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "DAA_MaxSegmentLength", 0.5, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "DAA_GoodAreaSize", KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "DAA_CriticalAreaSize", KAM_UNSET_VALUE, 1);
        KAM_ParFactory::CreateDoubleParameter(list, "DAA_BadAreaSize", KAM_UNSET_VALUE, 1);
        m_suggestedVector =
            KAM_ValueParameter_ptr(KAM_ParFactory::CreateVectorParameter(list, "DAA_SuggestedDraftVector", 1));
    });
}

void KAM_DraftAngleAnalysisDefinition::FetchReferences() {
    m_draftVector = KAM_ValueParameter_ptr();
    m_suggestedVector = KAM_ValueParameter_ptr();
    if (KAM_ValueParameter* p = FindValue("DAA_DraftVector")) m_draftVector = KAM_ValueParameter_ptr(p);
    if (KAM_ValueParameter* p = FindValue("DAA_SuggestedDraftVector")) m_suggestedVector = KAM_ValueParameter_ptr(p);
}

void KAM_DraftAngleAnalysisDefinition::AfterBuildParameterList() { FetchReferences(); }

bool KAM_DraftAngleAnalysisDefinition::NeedsRecalculation(const KAM_String& key) {
    if (key == GetActivityFlagKey()) return true;
    for (const char* k : kRecalculationKeys)
        if (key == KAM_String(k)) return true;
    return false;
}

void KAM_DraftAngleAnalysisDefinition::ApplySelectAllOption(int) {
    const KAM_ParameterList_ptr list = GetParameterList();
    const bool all = list && list->GetBoolValue("DAA_SelectAllOption");
    const int mode = all ? kInputDocument : kInputObjectList;
    const bool changed = GetInputGroup(0).m_mode != mode;
    SetInputGroup(0, mode, all ? "" : kDraftAngleSelection);
    if (changed) {
        SetInputGroupFilter(0, all ? kSelectAllFilter : KAM_AnalysisInputGroup::kAllKinds);
        SetInputGroupUpdateFlag(0, true);
        InvalidateInputCache(0);
    }
}

void KAM_DraftAngleAnalysisDefinition::ApplyParameters(const KAM_ParameterList_ptr& list) {
    KAM_DraftAngleAnalysisDefinitionImpl& impl = *m_impl;
    KAM_Point3d d{0, 0, 0};
    if (m_draftVector) m_draftVector->GetPointValue(d);
    if (!d.IsSet() || !std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) d = {0, 0, 0};
    if (d.SquaredLength() > 0) d.Normalize();
    impl.m_draft[0] = d.x;
    impl.m_draft[1] = d.y;
    impl.m_draft[2] = d.z;
    if (!list) return;
    impl.m_angle = list->GetDoubleValue("DAA_DraftAngle");
    if (!std::isfinite(impl.m_angle)) impl.m_angle = 0.0;
    impl.m_bothDirections = list->GetBoolValue("DAA_BothDirections");
    impl.m_invertDirection = list->GetBoolValue("DAA_InvertDirection");
    impl.m_positionTolerance = Clamp(list->GetDoubleValue("DAA_PostionTolerance"), 0.01, 0.001, 0.1);
    impl.m_defectTolerance = Clamp(list->GetDoubleValue("DAA_DefectTolerance"), 0.001, 0.001, 0.1);
    const double length = list->GetDoubleValue("DAA_MaxSegmentLength");
    impl.m_maxSegmentLength2 = length * length;
}

void KAM_DraftAngleAnalysisDefinition::StoreResults(bool notify) {
    const KAM_ParameterList_ptr list = GetParameterList();
    if (!list) return;
    const KAM_DraftAngleAnalysisDefinitionImpl& impl = *m_impl;
    const double bad = impl.m_areas[0], critical = impl.m_areas[1], good = impl.m_areas[2];
    const double total = bad + critical + good;
    // Unset areas, or none at all to share, leave the shares unset: no 0/0 in the document.
    if (KAM_IsSet(bad) && KAM_IsSet(critical) && KAM_IsSet(good) && total > 0) {
        list->SetDoubleValue("DAA_GoodAreaSize", Share(good, total), false);
        list->SetDoubleValue("DAA_CriticalAreaSize", Share(critical, total), false);
        list->SetDoubleValue("DAA_BadAreaSize", Share(bad, total), false);
        if (m_suggestedVector)
            m_suggestedVector->SetVectorValue({impl.m_suggested[0], impl.m_suggested[1], impl.m_suggested[2]}, false);
    } else {
        for (const char* key : {"DAA_GoodAreaSize", "DAA_CriticalAreaSize", "DAA_BadAreaSize"})
            list->SetDoubleValue(key, KAM_UNSET_VALUE, false);
        if (m_suggestedVector)
            m_suggestedVector->SetVectorValue({KAM_UNSET_VALUE, KAM_UNSET_VALUE, KAM_UNSET_VALUE}, true);
    }
    list->SetDoubleValue("DAA_PostionTolerance", impl.m_positionTolerance, false);
    list->SetDoubleValue("DAA_DefectTolerance", impl.m_defectTolerance, false);
    if (notify) list->DispatchModified();
}

bool KAM_DraftAngleAnalysisDefinition::Calculate(int transactionMode) {
    KAM_FeatureList features = NewFeatureList(10);
    GetInputFeatures(0, GetParameterList(), features);
    if (!IsActive()) {
        m_impl->ClearDisplay();
        return true;
    }
    ApplyParameters(GetParameterList());
    const bool result = m_impl->Calculate(features);
    if (result && transactionMode != 1) StoreResults(transactionMode == 5);
    return result;
}

bool KAM_DraftAngleAnalysisDefinition::CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) {
    if (!clear) {
        const KAM_ParameterList_ptr sub = GetSubList(kDraftAngleParList, transaction);
        if (sub && IsActive()) {
            KAM_FeatureList features = NewFeatureList(10);
            CollectGroupFeatures(0, transaction, features);
            ApplyParameters(sub);
            const bool result = m_impl->Calculate(features);
            if (result) StoreResults(false);
            return result;
        }
    }
    m_impl->ClearDisplay();
    return true;
}

void KAM_DraftAngleAnalysisDefinition::BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI) {
    KAM_MakeCommandSubListUI(commandUI, kDraftAngleParList, kDraftAngleActivityFlag,
                             [&](const KAM_ParameterListUI_ptr& sub) {
                                 (void)KAM_ParFactory::CreateDoubleParameterUI(sub, "DAA_DraftAngle", KAM_UNSET_VALUE);
                                 (void)KAM_ParFactory::CreateBoolParameterUI(sub, "DAA_BothDirections", false);
                                 (void)KAM_ParFactory::CreateBoolParameterUI(sub, "DAA_InvertDirection", false);
                                 (void)KAM_ParFactory::CreateDoubleParameterUI(sub, "DAA_PostionTolerance", 0.01);
                                 (void)KAM_ParFactory::CreateDoubleParameterUI(sub, "DAA_DefectTolerance", 0.001);
                                 (void)KAM_ParFactory::CreateDoubleParameterUI(sub, "DAA_MaxSegmentLength", 0.5);
                             });
}
