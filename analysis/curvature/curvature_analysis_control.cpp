// The curvature analysis control: selection set-up, ranges, scale memory, Adjust Scale and the
// enable rules.
#include "analysis/geometry/analysis_values.h"
#include "analysis/curvature/curvature_analysis_control.h"

#include <cmath>

#include "analysis/curvature/curvature_analysis_definition.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/range_edits.h"
#include "framework/parameters/selection_setup.h"
#include "kernel/base/kernel_constants.h"
#include "framework/parameters/par_factory.h"

void KAM_CurvatureAnalysisControl::Close() {
    KAM_AnalysisCmdControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    m_selection.Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_selectButton, &m_displayMode, &m_uDirection, &m_vDirection, &m_invert,
                                        &m_graphs, &m_points, &m_scalingFactor, &m_adjustScale, &m_showMin, &m_showMax})
        p->Reset();
}

void KAM_CurvatureAnalysisControl::CreateParameterUI() {
    if (!m_listUI) return;
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kCurvatureSelectButton, false);
    (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, kCurvatureAdjustScale, false);
    m_selectButton = Find(kCurvatureSelectButton);
    m_adjustScale = Find(kCurvatureAdjustScale);

    m_selection = KAM_SelectionParameter_ptr(FindParameter(kCurvatureSelectedObjects));
    if (const KAM_SelectionInfo_ptr info =
            AskFor(m_selection, {L"Select Curve or Surface for curvature analysis",
                                 {KAM_ObjectType::kCurve, KAM_ObjectType::kSurface, KAM_ObjectType::kPolysurfaceFilter,
                                  KAM_ObjectType::kPolysurface},
                                 1,
                                 0})) {
        m_selection->AddSubObjectFilter(2);
        m_selection->AddSubObjectFilter(1);
        SetFeedbackShown(m_selection, false, KAM_FeedbackMeshes::kSkip);
        info->m_acceptExtrusions = true;
        info->m_allowBlockGeometry = true;
        m_selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kCurvatureSelectButton);
    }

    m_displayMode = Find(kCurvatureDisplayMode);
    m_uDirection = Find(kCurvatureUDirection);
    m_vDirection = Find(kCurvatureVDirection);
    m_invert = Find(kCurvatureInvertGraphDirection);
    m_graphs = Find(kCurvatureNbOfGraphs);
    m_points = Find(kCurvatureNbOfPoints);
    m_scalingFactor = Find(kCurvatureScalingFactor);
    m_showMin = Find(kCurvatureShowMin);
    m_showMax = Find(kCurvatureShowMax);

    SetRangeIfDifferent(m_graphs, 2, 100, 1);
    SetRangeIfDifferent(m_points, 2, 1000, 1);
    SetRangeIfDifferent(m_scalingFactor, 0, kMaxGraphScalingFactor, 1);

    if (m_showMin) m_showMin->SetBoolValue(true, true);
    if (m_showMax) m_showMax->SetBoolValue(true, true);

    EnableSettingsPersistence();
    for (const char* key :
         {kCurvatureDisplayMode, kCurvatureNbOfGraphs, kCurvatureNbOfPoints, kCurvatureShowMin, kCurvatureShowMax})
        (void)m_listUI->SetPersistent(key);
}

bool KAM_CurvatureAnalysisControl::StartInitialSelection() {
    if (!m_selector) return false;
    m_selectionRunning = StartSelection(m_selection, false);
    return m_selectionRunning;
}

int KAM_CurvatureAnalysisControl::DisplayMode() const { return m_displayMode ? m_displayMode->GetIntValue() : 0; }

void KAM_CurvatureAnalysisControl::RememberScale(double scale) {
    if (DisplayMode() == 1)
        m_radiusScale = scale;
    else
        m_curvatureScale = scale;
}

void KAM_CurvatureAnalysisControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    const KAM_AnalysisCmdOperator_ptr& op = GetAnalysisOperator();
    const KAM_AnalysisDefinition_ptr definition =
        op && op->IsKindOf("KAM_CurvatureAnalysisOperator") ? op->GetDefinition() : KAM_AnalysisDefinition_ptr();
    const KAM_CurvatureAnalysisDefinition_ptr curvature(definition);
    if (key == kCurvatureSelectButton) {
        if (m_selectButton && m_selectButton->GetBoolValue() && m_selector)
            m_selectionRunning = StartSelection(m_selection, false);
        return;
    }
    if (key == kCurvatureSelectedObjects) {
        if (IsSelectionComplete(m_selection)) (void)StopSelection(m_selection);
        UpdateEnableStates();
    } else if (key == kCurvatureDisplayMode) {
        if (m_scalingFactor) m_scalingFactor->SetDoubleValue(GetRememberedScale(DisplayMode()), true);
    } else if (key == kCurvatureScalingFactor) {
        if (m_scalingFactor) RememberScale(m_scalingFactor->GetDoubleValue());
    } else if (key == kCurvatureAdjustScale) {
        if (!curvature) return;
        const double suggestion = curvature->GetSuggestedScale();
        if (suggestion == KAM_UNSET_VALUE || !std::isfinite(suggestion)) return;
        double d = std::floor(suggestion * 1000.0 + 0.5) / 1000.0;
        if (d >= kMaxGraphScalingFactor)
            d = kMaxGraphScalingFactor;
        else if (d <= 0.0)
            d = 0.0;
        RememberScale(d);
        if (m_scalingFactor) m_scalingFactor->SetDoubleValue(d, true);
    } else if (key == kCurvatureNbOfGraphs || key == kCurvatureNbOfPoints || key == kCurvatureUDirection ||
               key == kCurvatureVDirection || key == kCurvatureInvertGraphDirection || key == kCurvatureShowMin ||
               key == kCurvatureShowMax) {
    } else {
        (void)HandleExternalNameChange(key);
        return;
    }
    ForceApply("Analyze", KAM_TransactionApply);
}

void KAM_CurvatureAnalysisControl::UpdateEnableStates() {
    const bool complete = IsSelectionComplete(m_selection);
    SetButtonEnabled(kAttributeOkButton, complete);
    SetButtonEnabled(kAttributeApplyButton, complete);
    bool curves = false, surfaces = false;
    if (m_selection)
        for (const KAM_FeatureObj_ptr& f : m_selection->GetFeatures()) {
            if (!f) continue;
            const int kind = f->GetFeatureKind();
            curves = curves || kind == KAM_FeatureObj::kFeatureCurve || kind == KAM_FeatureObj::kFeatureEdge;
            surfaces =
                surfaces || kind == KAM_FeatureObj::kFeatureSurface || kind == KAM_FeatureObj::kFeaturePolysurface;
        }
    SetEnabledIfChanged(m_points, curves || surfaces);
    SetEnabledIfChanged(m_invert, curves || surfaces);
    SetEnabledIfChanged(m_graphs, surfaces);
    SetEnabledIfChanged(m_uDirection, surfaces);
    SetEnabledIfChanged(m_vDirection, surfaces);
    SetEnabledIfChanged(m_adjustScale, complete);
}
