// KAM_SectionAnalysisClassicControl and KAM_SectionAnalysisNControl: the controls of the classic and
// multi-plane section runs. They share the parameter set-up and the enable rules; the classic one
// marks the calculation for the plane set and applies display changes at once, the multi-plane one
// relies on the modified flag and keeps OK and Apply off while a selection runs.
#pragma once

#include "analysis/sections/section_analysis_operator.h"
#include "analysis/sections/section_control_support.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

inline constexpr const char* kSectionSelectButton = "SectionSelectButton";
inline constexpr const char* kSectionSelectRadialButton = "SectionSelectRadialButton";
inline constexpr const char* kSectionSelectCPlane = "SectionSelectCPlane";
inline constexpr const char* kSectionCurvatureActivityFlag = "CurvatureActivityFlag";

class KAM_SectionAnalysisClassicControl : public KAM_SectionControlBase {
    KAM_DECLARE_KIND(KAM_SectionAnalysisClassicControl, "KAM_SectionControlBase", "KAM_AnalysisCmdControlBase",
                     "KAM_AnalysisControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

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

protected:
    KAM_SectionAnalysisClassicControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list,
                                      bool multiPlane);

private:
    // The reactions of HandleParameterDependencies' table besides the shared ones; each answers true.
    bool StopCompleteSelection();
    bool FollowUseAll();
    bool StartRadialSelection();
    bool TakeRadialSelection();
    bool FollowPlaneMode();

    bool m_multiPlane;
};
KAM_DECLARE_PTR(KAM_SectionAnalysisClassicControl);

class KAM_SectionAnalysisNControl : public KAM_SectionAnalysisClassicControl {
    KAM_DECLARE_KIND(KAM_SectionAnalysisNControl, "KAM_SectionAnalysisClassicControl", "KAM_SectionControlBase",
                     "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase", "KAM_ControlBase", "KAM_EventSubscriber")

public:
    KAM_SectionAnalysisNControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
        : KAM_SectionAnalysisClassicControl(runId, op, list, true) {}
};
KAM_DECLARE_PTR(KAM_SectionAnalysisNControl);
