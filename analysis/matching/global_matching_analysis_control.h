// KAM_GlobalMatchingAnalysisControl: the control of one global matching run. It binds the "GMD_"
// parameters to the dialog, keeps the selection state and the status text, starts the background
// pairing on Apply and follows the pairing's progress record. The record's events come from the
// worker while it holds the record's mutex, so they reach the control through a relay that handles
// them on the user-interface thread only.
#pragma once

#include "framework/parameters/parameter_values.h"
#include <memory>

#include "analysis/matching/global_matching_analysis_definition.h"
#include "analysis/matching/global_matching_analysis_operator.h"
#include "analysis/matching/global_matching_progress_relay.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/selection_parameter.h"

class KAM_GlobalMatchingAnalysisControl : public KAM_AnalysisCmdControlBase {
    KAM_DECLARE_KIND(KAM_GlobalMatchingAnalysisControl, "KAM_AnalysisCmdControlBase", "KAM_AnalysisControlBase",
                     "KAM_ControlBase", "KAM_EventSubscriber")

public:
    // Selection states.
    static constexpr int kNothingSelected = 1;
    static constexpr int kSelecting = 2;
    static constexpr int kReady = 3;
    static constexpr int kPairing = 4;
    static constexpr int kFinished = 5;
    static constexpr int kNoRunPoints = 2147483646;

    static const wchar_t* const kBelowRangeWarning;
    static const wchar_t* const kAboveRangeWarning;
    static const wchar_t* const kErrorText;

    KAM_GlobalMatchingAnalysisControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                      const KAM_ParameterListUI_ptr& list);

    void Close() override;
    void CreateParameterUI() override;
    void HandleParameterDependencies(const KAM_String& key, bool fromUI) override;
    void Refresh() override;
    void UpdateEnableStates() override;
    // Only a plain Apply starts a run; the step then runs asynchronously.
    void OnApply() override;
    // The analysis labels' background run is not started for this analysis.
    void OnOk() override {}
    void OnNewAnalysis() override;
    // A change of the progress record, on the user-interface thread.
    void OnProgressEvent(const KAM_GlobalMatchingProgressRelay::Change& change);

    void StartObjectSelection();
    void KeepRangeOrdered(const KAM_String& changedKey);
    void CheckToleranceAgainstG0Range();
    void ApplyFilterSettings();
    void ShowFinishedStatus();
    void DisableAllWhileRunning();

    int GetSelectionState() const { return m_selectionState; }
    const KAM_WString& GetStatusText() const { return m_status; }
    bool IsModelChanged() const { return m_modelChanged; }
    KAM_GlobalMatchingAnalysisDefinition_ptr GetDefinition() const;

private:
    KAM_ValueParameterUI_ptr Find(const char* key) const { return ValueUI(m_listUI, key); }
    void SetStatus(const KAM_WString& text);
    void ShowSelectedCountStatus();
    bool AllOn() const;
    double Double(const char* key) const;
    int Int(const char* key) const;
    bool Bool(const char* key) const;
    void ShowFeedback(bool on);
    // The reactions of the dialog's edits, given the edited key.
    void PressSelectObjects(const KAM_String& key);
    void ChangeSelectAll(const KAM_String& key);
    void TakeObjectSelection(const KAM_String& key);
    void ChangeShowDefectivesOnly(const KAM_String& key);
    void ShowSelectedPairs(const KAM_String& key);

    KAM_SelectionParameter_ptr m_selection;
    KAM_ThreadProgressInfo_ptr m_progress;
    std::unique_ptr<KAM_GlobalMatchingProgressRelay> m_relay;
    KAM_WString m_status;
    int m_selectionState = kNothingSelected;
    double m_runTolerance;
    int m_runPoints = kNoRunPoints;
    bool m_modelChanged = false;
};
KAM_DECLARE_PTR(KAM_GlobalMatchingAnalysisControl);
