// KAM_SectionAnalysisClassicControl and KAM_SectionAnalysisNControl: the controls of the classic and
// multi-plane section runs. They share the parameter set-up and the enable rules; the classic one
// marks the calculation for the plane set and applies display changes at once, the multi-plane one
// relies on the modified flag and keeps OK and Apply off while a selection runs.
#pragma once

#include "framework/parameters/parameter_values.h"
#include "analysis/sections/section_analysis_operator.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kSectionSelectButton = "SectionSelectButton";
inline constexpr const char* kSectionSelectRadialButton = "SectionSelectRadialButton";
inline constexpr const char* kSectionSelectCPlane = "SectionSelectCPlane";
inline constexpr const char* kSectionCurvatureActivityFlag = "CurvatureActivityFlag";

class KAM_SectionAnalysisClassicControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_SectionAnalysisClassicControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_SectionAnalysisClassicControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    void OnOk() override;
    void OnNewAnalysis() override;

    // "SectionDefinedPlane" := the collected construction plane of the index; nothing out of range.
    void ApplyConstructionPlane(int index);

    bool IsMultiPlane() const { return m_multiPlane; }
    bool IsModified() const { return m_needsApply; }
    int GetSavedPlaneMode() const { return m_savedPlaneMode; }

protected:
    KAM_SectionAnalysisClassicControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list,
                                      bool multiPlane);

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    int IntOf(const KAM_ValueParameterUI_ptr& p) const { return p ? p->GetIntValue() : 0; }
    bool BoolOf(const KAM_ValueParameterUI_ptr& p) const { return p && p->GetBoolValue(); }
    void MarkCalculation();
    void SetPlaneMode(int mode);
    // The reactions of HandleParameterDependencies' table, each before its follow-ups.
    void StopCompleteSelection();
    void FollowUseAll();
    void StartRadialSelection();
    void TakeRadialSelection();
    void FollowPlaneMode();
    void RememberScale();
    void PressSuggestScale();
    void FollowCurvatureActivity();
    void RestoreRememberedScale();
    void RequestCommit();
    KAM_ValueParameterUI_ptr RememberedScale() const;

    bool m_multiPlane;
    KAM_SelectionParameter_ptr m_selection, m_radialSelection;
    KAM_ValueParameterUI_ptr m_selectButton, m_useAll, m_plane, m_selectRadial, m_selectCPlane, m_definedPlane,
        m_offsetMode, m_count, m_offset, m_discrete, m_color, m_checkCurvature, m_activity, m_displayMode, m_scaling,
        m_scaleCurvature, m_scaleRadius, m_invert, m_suggest, m_save;
    int m_savedPlaneMode = 1;
};
KAM_DECLARE_PTR(KAM_SectionAnalysisClassicControl);

class KAM_SectionAnalysisNControl : public KAM_SectionAnalysisClassicControl {
    KAM_DECLARE_KIND(KAM_SectionAnalysisNControl, "KAM_SectionAnalysisClassicControl", "KAM_AnalysisCmdControlBase",
                     "KAM_AnalysisControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_SectionAnalysisNControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
        : KAM_SectionAnalysisClassicControl(runId, op, list, true) {}
};
KAM_DECLARE_PTR(KAM_SectionAnalysisNControl);
