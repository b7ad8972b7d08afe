// KAM_ShadedNormalCurvatureAnalysisDefinition: the persistent shaded normal curvature analysis. It
// holds the layout of the section planes and the colour range, hands them to its computation before
// every run and writes the found range, its quarter values and their radii back into its list.
#pragma once

#include "analysis/shaded/shaded_normal_curvature_computation.h"
#include "framework/analysis/rhino_analysis_definition.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_ui.h"

inline constexpr const char* kSncActivityFlag = "ShadedNormalCurvatureActivityFlag";
inline constexpr const char* kSncParList = "ShadedNormalCurvatureParList";
inline constexpr const char* kSncSurfaceSelection = "SNC_SurfaceSelection";
inline constexpr const char* kSncCurveSelection = "SNC_CurveSelection";
inline constexpr const char* kSncMode = "SNC_Mode";
inline constexpr const char* kSncCurveCount = "SNC_CurveCount";
inline constexpr const char* kSncCurveIndent = "SNC_CurveIndent";
inline constexpr const char* kSncEvalCount = "SNC_EvalCount";
inline constexpr const char* kSncColorBar = "SNC_ColorBar";
inline constexpr const char* kSncMinValueRange = "SNC_MinValueRange";
inline constexpr const char* kSncMidValue1 = "SNC_MidValue1";
inline constexpr const char* kSncMidValue2 = "SNC_MidValue2";
inline constexpr const char* kSncMidValue3 = "SNC_MidValue3";
inline constexpr const char* kSncMaxValueRange = "SNC_MaxValueRange";
inline constexpr const char* kSncRadiusValue[5] = {"SNC_RadiusValue0", "SNC_RadiusValue1", "SNC_RadiusValue2",
                                                   "SNC_RadiusValue3", "SNC_RadiusValue4"};
inline constexpr const char* kSncScaleMin = "SNC_ScaleMin";
inline constexpr const char* kSncScaleMax = "SNC_ScaleMax";
inline constexpr const char* kSncLowerRange = "SNC_LowerRange";
inline constexpr const char* kSncUpperRange = "SNC_UpperRange";

class KAM_ShadedNormalCurvatureAnalysisDefinition : public KAM_Rhino_AnalysisDefinition {
    KAM_DECLARE_KIND(KAM_ShadedNormalCurvatureAnalysisDefinition, "KAM_Rhino_AnalysisDefinition",
                     "KAM_AnalysisDefinition", "KAM_Serializable")

public:
    KAM_ShadedNormalCurvatureAnalysisDefinition();
    ~KAM_ShadedNormalCurvatureAnalysisDefinition() override;

    // Without the instance string.
    KAM_String GetActivityFlagKey() const override { return kSncActivityFlag; }
    // Active: the computation with the own list. Inactive: the display cleared, true.
    bool Calculate(int transactionMode) override;
    // With clear false, an existing sub-list "ShadedNormalCurvatureParList" and the analysis active:
    // the computation with the own list in mode 0. Otherwise the display cleared, true.
    bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction) override;
    // The layout, scale and range keys and the activity flag.
    bool NeedsRecalculation(const KAM_String& key) override;
    KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                           bool lock) override;
    using KAM_AnalysisDefinition::BuildParameterListUI;
    void BuildParameterListUI(const KAM_ParameterListUI_ptr& commandUI);
    void ClearDisplay(bool redraw);
    // The colour range from the own list into the computation (when upper >= lower) and its display,
    // the meshes refined again, no new computation.
    void ApplyColorRange();
    void GetSelectionLists(KAM_ObjListParameter_ptr& surfaces, KAM_ObjListParameter_ptr& curves) const;
    // The settings, the computation, and (unless mode 1) the values written back; notified in mode 5.
    bool CalculateWithList(const KAM_ParameterList_ptr& list, int mode);
    // The settings that pass their guards into the computation.
    void TransferSettings(const KAM_ParameterList_ptr& list);
    // The found range, quarter values and radii written without notification; the scale ends only
    // widened, snapped to six decimals.
    void UpdateScaleValues(bool dispatch);

    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl& Implementation() { return *m_implementation; }

private:
    KAM_ShadedNormalCurvatureAnalysisDefinitionImpl_ptr m_implementation;
};
KAM_DECLARE_PTR(KAM_ShadedNormalCurvatureAnalysisDefinition);
