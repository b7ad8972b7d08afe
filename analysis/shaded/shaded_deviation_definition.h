// KAM_ShadedDistanceAnalysisDefinition: the persistent shaded deviation analysis. It holds the colour
// range and label switches, hands them to its computation before every run and writes the found
// distance range back into its list.
#pragma once

#include "analysis/shaded/shaded_deviation_computation.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_ui.h"

inline constexpr const char* kSdaActivityFlag = "ShadedDistanceActivityFlag";
inline constexpr const char* kSdaParList = "ShadedDistanceParList";
inline constexpr const char* kSdaSelectedObjects = "SDA_SelectedObjects";
inline constexpr const char* kSdaSelectedReferenceObjects = "SDA_SelectedReferenceObjects";
inline constexpr const char* kSdaMinDist = "SDA_MinDist";
inline constexpr const char* kSdaMaxDist = "SDA_MaxDist";
inline constexpr const char* kSdaShowMin = "SDA_ShowMin";
inline constexpr const char* kSdaShowMax = "SDA_ShowMax";
inline constexpr const char* kSdaColorBar = "SDA_ColorBar";
inline constexpr const char* kSdaLowerRange = "SDA_LowerRange";
inline constexpr const char* kSdaUpperRange = "SDA_UpperRange";

class KAM_ShadedDistanceAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_ShadedDistanceAnalysisDefinition, "KAM_Rhino_AnalysisDefinition", "KAM_AnalysisDefinition",
                     "KAM_Serializable")

public:
    KAM_ShadedDistanceAnalysisDefinition();
    ~KAM_ShadedDistanceAnalysisDefinition() override;

    // Without the instance string.
    KAM_String GetActivityFlagKey() const override { return kSdaActivityFlag; }
    // Active: the computation with the own list. Inactive: analysis mode off, display cleared, true.
    bool Calculate(int transactionMode) override;
    // Inside another command: the range and switches from its sub-list, the features from its input
    // groups; false without a reference. Writes no parameter.
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    // The activity flag, the label switches, the colour bar with its children and the range.
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    using KAM_AnalysisDefinition::BuildParameterListUI;
    void BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI);
    void ClearDisplay(bool redraw);
    // The range (when upper >= lower) and the label switches of the list into the computation.
    void ApplyColorRange(const KAM_ParameterList_ptr& list);
    void GetSelectionLists(KAM_ObjListParameter_ptr& objects, KAM_ObjListParameter_ptr& references) const;
    // The computation against the first reference; unless mode 1 the range written back, published in
    // mode 5.
    bool CalculateWithList(const KAM_ParameterList_ptr& list, int mode);
    // The found range without notification; the colour range too while either end is unset.
    void WriteRange(bool dispatch);

    KAM_ShadedDistanceAnalysisDefinitionImpl& Implementation() { return *m_implementation; }

private:
    void SwitchOff();

    KAM_ShadedDistanceAnalysisDefinitionImpl_ptr m_implementation;
};
KAM_DECLARE_PTR(KAM_ShadedDistanceAnalysisDefinition);
