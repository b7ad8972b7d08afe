// KAM_PatchTrimControl: the Surface Split command's control. It asks for the limiting object, then
// for the surface (picked inside the area to keep); settings changes wait for Apply or OK. Two
// instant analyses follow the results: the split curve against the parts ("CrvDev") and the parts
// against the picked surface ("RefDev").
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/patches/patch_trim_operator.h"
#include "framework/commands/control_base.h"
#include "framework/parameters/selection_parameter.h"

class KAM_PatchTrimControl : public KAM_CmdControlBase {
    KAM_DECLARE_KIND(KAM_PatchTrimControl, "KAM_CmdControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr const char* kStepName = "SurfaceSplit";

    KAM_PatchTrimControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    void SyncCurveDeviation(bool fromSwitch);
    void SyncSurfaceDeviation(bool fromSwitch);
    void UpdateAnalysisUI(const KAM_String& key);

    const KAM_DeviationAnalysisDefinition_ptr& GetCurveDeviation() const { return m_curveDeviation; }
    const KAM_DeviationAnalysisDefinition_ptr& GetSurfaceDeviation() const { return m_surfaceDeviation; }

private:
    // The reactions to the dialog's edits.
    void StartTrimObjectSelection();
    void TakeTrimObject();
    void StartSurfaceSelection();
    void TakeSurface();
    void FollowCurveSwitch();
    void FollowSurfaceSwitch();

    bool HasResults() const;
    void Sync(const KAM_DeviationAnalysisDefinition_ptr& analysis, const KAM_ValueParameterUI_ptr& flag,
              const KAM_ValueParameterUI_ptr& sw, bool wanted, bool fromSwitch);
    void Toggle(const KAM_DeviationAnalysisDefinition_ptr& analysis);

    KAM_PatchTrimOperator_ptr m_trim;
    KAM_SelectionParameter_ptr m_surfaceSelection;
    KAM_ValueParameterUI_ptr m_surfaceButton, m_surfacePoint;
    KAM_SelectionParameter_ptr m_trimObjectSelection;
    KAM_ValueParameterUI_ptr m_trimObjectButton, m_curveFlag, m_surfaceFlag;
    KAM_ValueParameterUI_ptr m_curveShowButton, m_surfaceShowButton, m_surfaceSwitch, m_curveSwitch;
    KAM_DeviationAnalysisDefinition_ptr m_curveDeviation, m_surfaceDeviation;
};
KAM_DECLARE_PTR(KAM_PatchTrimControl);
