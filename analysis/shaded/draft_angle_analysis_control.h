// KAM_DraftAngleAnalysisControl: the control of one draft angle run: the selection set-up, the
// direction buttons, the suggested direction, the named construction plane, a draft vector taken from
// a listed construction plane, the border curves written once a calculation succeeded, the enable rules, and
// the steps a change asks for (a direction drag recomputes at its start and end, and at every move
// only while Shift is held).
#pragma once

#include "framework/parameters/parameter_values.h"
#include "analysis/shaded/draft_angle_analysis_definition.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

class KAM_DraftAngleAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_DraftAngleAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    static constexpr const char* kSetX = "DAA_SetDraftDirection_X";
    static constexpr const char* kSetY = "DAA_SetDraftDirection_Y";
    static constexpr const char* kSetZ = "DAA_SetDraftDirection_Z";
    static constexpr const char* kCreateCPlane = "DAA_CreateCPlane";
    static constexpr const char* kSelectCPlane = "DAA_SelectCPlane";
    static constexpr const char* kSuggest = "DAA_SuggestDraftDirection";
    static constexpr const char* kWriteCurves = "DAA_WriteCurves";
    static constexpr const char* kStepName = "DraftAngleAnalyis";

    using KAM_AnalysisCmdControlBase::KAM_AnalysisCmdControlBase;

    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    void OnNewAnalysis() override { (void)StartInitialSelection(); }
    bool StartInitialSelection();
    // The draft vector becomes the normal of the collected construction plane of that index (views'
    // planes first, then the named ones); an index out of range changes nothing.
    void SetDraftVectorFromCPlane(int index);

    KAM_DraftAngleAnalysisDefinition_ptr GetDefinition() const;

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    bool Bool(const char* key) const;
    void StartObjectSelection();
    void DisableBeforeStep();
    void ApplyStep(int mode);
    void SetDraftVector(double x, double y, double z);
    // The reactions of the dialog's edits; false when nothing follows.
    bool PressSelectObject();
    bool ChangeSelectAll();
    bool TakeSelection();
    bool SetDraftX();
    bool SetDraftY();
    bool SetDraftZ();
    bool CreateConstructionPlane();
    bool TakeSuggestedVector();
    bool FollowVectorTool();
    bool WriteDefectCurves();

    KAM_SelectionParameter_ptr m_selection;
    bool m_selectionRunning = false;
};
KAM_DECLARE_PTR(KAM_DraftAngleAnalysisControl);
