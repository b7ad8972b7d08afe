// The set-up of the instant analyses the three blend controls share.
#include "commands/blend/shared/blend_instant_analyses.h"

#include "framework/parameters/parameter_values.h"

namespace blend_analyses {

void SetInput(KAM_AnalysisDefinition& d, int group, int mode, const KAM_String& key) {
    const bool changed = d.GetInputGroup(group).m_mode != mode;
    d.SetInputGroup(group, mode, key);
    if (!changed) return;
    d.InvalidateInputCache(group);
    d.SetInputGroupFilter(group, -1);
    d.SetInputGroupUpdateFlag(group, true);
}

KAM_CurvatureAnalysisDefinition_ptr NewCurvature(const KAM_ParameterListUI_ptr& list, int runId, int mode,
                                                 const KAM_String& key) {
    const KAM_CurvatureAnalysisDefinition_ptr d =
        KAM_CurvatureAnalysisDefinition_ptr::Adopt(new KAM_CurvatureAnalysisDefinition);
    SetInput(*d, 0, mode, key);
    SetInput(*d, 1, 0, KAM_String(""));
    EnlistAnalysis(d, list, KAM_String(""), runId);
    return d;
}

void StartMatchingValues(const KAM_ParameterListUI_ptr& list, const char* instance) {
    WriteInt(list, KAM_String("SMD_NumberOfPoints") + instance, 100);
    WriteBool(list, KAM_String("SMD_ShowMinDeviation") + instance, false);
    WriteBool(list, KAM_String("SMD_ShowMaxDeviation") + instance, true);
}

void PersistMatchingSettings(const KAM_ParameterListUI_ptr& list, const char* instance) {
    if (!list) return;
    for (const char* k : {"SMD_NumberOfPoints", "SMD_ShowMinDeviation", "SMD_ShowMaxDeviation"})
        (void)list->SetPersistent(KAM_String(k) + instance);
}

void PersistCurvatureSettings(const KAM_ParameterListUI_ptr& list, std::initializer_list<const char*> keys) {
    if (!list) return;
    KAM_String activity;
    KAM_CurvatureAnalysisDefinition::ActivityFlagKey(activity, KAM_String(""));
    (void)list->SetPersistent(activity);
    for (const char* k : keys) (void)list->SetPersistent(k);
}

}  // namespace blend_analyses
