// KAM_PatchFromCurvesControl: the Surface from Curves command's control. The curve pick takes two to
// four curves or edges and ends by itself at the fourth; the reference follows the global projection
// base while the user asks for it and the base is active and holds objects. Nothing computes before
// Apply or OK. Two instant deviation analyses compare the result with the curves ("CrvDev") and with
// the reference ("RefDev").
#pragma once

#include "analysis/deviation/deviation_analysis_definition.h"
#include "commands/patches/patch_from_curves_operator.h"
#include "commands/patches/projection_base_control.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kPatchCurvesDeviationInstance = "CrvDev";
inline constexpr const char* kPatchReferenceDeviationInstance = "RefDev";

class KAM_PatchFromCurvesControl : public KAM_ProjectionBaseControl {
    KAM_DECLARE_KIND(KAM_PatchFromCurvesControl, "KAM_ProjectionBaseControl", "KAM_CmdControlBase", "KAM_ControlBase",
                     "KAM_EventSubscriber")

public:
    KAM_PatchFromCurvesControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateAnalyses() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;

    virtual void OnReserved1() {}
    virtual void OnReserved2() {}
    // The analysis switches and their Options buttons are enabled when results exist (the reference
    // one also needs the base in use).
    virtual void UpdateAnalysisUI();
    // True when an analysis needed the key and was recalculated.
    virtual bool HandleAnalysisParameter(const KAM_String& key);

    const KAM_DeviationAnalysisDefinition_ptr& GetCurveDeviation() const { return m_curveDeviation; }
    const KAM_DeviationAnalysisDefinition_ptr& GetReferenceDeviation() const { return m_referenceDeviation; }

private:
    // The reactions to the dialog's edits.
    void StartCurveSelection();
    void TakePickedCurves();
    void FollowProjectionBaseChoice();

    static void OnProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    void HandleProjectionBaseEvent();
    bool HasResults() const;

    KAM_PatchFromCurvesOperator_ptr m_patchOperator;
    KAM_SelectionParameter_ptr m_curveSelection;
    KAM_ValueParameterUI_ptr m_selectButton, m_curveShowButton, m_referenceShowButton, m_curveActivity,
        m_referenceActivity;
    KAM_DeviationAnalysisDefinition_ptr m_curveDeviation, m_referenceDeviation;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_PatchFromCurvesControl);
