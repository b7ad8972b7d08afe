// The Fillet Surface control's life cycle: its interface-only parameters and ranges, the set
// selections and reference picks, the two vector tools, the stored settings and the instant analyses.
#include "commands/blend/fillet_surface/fillet_surface_control.h"

#include "commands/blend/shared/blend_instant_analyses.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/control_base_impl.h"
#include "commands/blend/fillet_surface/fillet_surface_keys.h"
#include "framework/parameters/parameter_values.h"
#include "framework/commands/selector.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/vector_tool_rest.h"

using namespace fillet_surface;

namespace {

constexpr int kPolysurfaceFilter = 0x200000;
constexpr int kSurfaceFilter = 8;

}  // namespace

const char* const KAM_FilletSurfaceControl::kMatchingInstance[2] = {"Edge0", "Edge1"};
const char* const KAM_FilletSurfaceControl::kFittingInstance[2] = {"FittingEdge0", "FittingEdge1"};

KAM_FilletSurfaceControl::KAM_FilletSurfaceControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                   const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* fillet = dynamic_cast<KAM_FilletSurfaceOperator*>(op.Get()))
        m_fillet = KAM_FilletSurfaceOperator_ptr(fillet);
}

KAM_ValueParameterUI_ptr KAM_FilletSurfaceControl::UI(const KAM_String& key) const { return ValueUI(m_listUI, key); }

void KAM_FilletSurfaceControl::CreateParameterUI() {
    // Only Apply and OK compute.
    m_applyOnDemand = true;
    m_needsApply = false;
    const KAM_ParameterListUI_ptr& l = m_listUI;
    if (!l) return;
    for (const char* k : {kCurvatureShowButton, kMatchingAnalysisActivityFlag, kMatchingAnalysisOptionsButton,
                          kMatchingAnalysisAdjustScaleButton, kFittingAnalysisActivityFlag,
                          kFittingAnalysisOptionsButton, kFittingAnalysisAdjustScaleButton})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);
    for (int s = 0; s < 2; ++s) {
        (void)KAM_ParFactory::CreateBoolParameterUI(l, KAM_String(kMatchingShowButton) + kMatchingInstance[s], false);
        (void)KAM_ParFactory::CreateBoolParameterUI(l, KAM_String(kFittingShowButton) + kFittingInstance[s], false);
    }
    for (const char* stem : {kStartSelSet, kStartSelRefPos})
        for (int s = 0; s < 2; ++s) (void)KAM_ParFactory::CreateBoolParameterUI(l, SideKey(stem, s), false);
    for (int s = 0; s < 2; ++s) {
        m_startSet[s] = UI(SideKey(kStartSelSet, s));
        m_startReference[s] = UI(SideKey(kStartSelRefPos, s));
    }

    m_radius = UI(kRadius);
    m_smoothing = UI(kSmoothingFactor);
    m_shape = UI(kShapeFactor);
    ApplyRanges(l, kParameters);
    m_filletType = UI(kFilletType);
    m_join = UI(kJoin);
    for (int s = 0; s < 2; ++s) {
        m_invert[s] = UI(SideKey(kInvert, s));
        m_match[s] = UI(SideKey(kMatch, s));
        m_trim[s] = UI(SideKey(kTrim, s));
        m_enlargeMin[s] = UI(SideKey(kEnlargeMin, s));
        m_enlargeMax[s] = UI(SideKey(kEnlargeMax, s));
    }

    // The set selections and the reference picks that must lie on them.
    const wchar_t* const setPrompts[2] = {L"Select surface set 1", L"Select surface set 2"};
    const wchar_t* const pointPrompts[2] = {L"Select reference point on set 1", L"Select reference point on set 2"};
    for (int s = 0; s < 2; ++s) {
        m_sets[s] = Selection(l, SideKey(kSet, s));
        if (const KAM_SelectionParameter_ptr& p = m_sets[s]) {
            const KAM_SelectionInfo_ptr info = p->GetSelectionInfo();
            info->m_prompt = KAM_WString(setPrompts[s]);
            info->AddGeometryFilter(kPolysurfaceFilter);
            info->AddGeometryFilter(kSurfaceFilter);
            info->m_minimumCount = 1;
            info->m_maximumCount = 0;
            info->m_distinctFromOthers = true;
            p->SetHighlight(true, false);
            p->UpdateDocumentSelection();
            p->BindStartParameter(KAM_ParameterList_ptr(l), SideKey(kStartSelSet, s));
        }
        m_references[s] = Selection(l, SideKey(kReferencePoint, s));
        if (const KAM_SelectionParameter_ptr& p = m_references[s]) {
            const KAM_SelectionInfo_ptr info = p->GetSelectionInfo();
            info->m_prompt = KAM_WString(pointPrompts[s]);
            info->m_kind = KAM_SelectionInfo::kPickPoints;
            info->m_minimumCount = info->m_maximumCount = 1;
            p->SetHighlight(true, false);
            p->UpdateDocumentSelection();
            if (m_sets[s]) p->SetConstraintList(KAM_ObjListParameter_ptr(m_sets[s]));
            p->Clear(false);
            p->BindStartParameter(KAM_ParameterList_ptr(l), SideKey(kStartSelRefPos, s));
        }
    }
    for (int s = 0; s < 2; ++s)
        if (m_sets[s]) m_sets[s]->SetExclusionList(KAM_ObjListParameter_ptr(m_sets[1 - s]));

    for (int s = 0; s < 2; ++s) {
        m_position[s] = UI(SideKey(kPositionSet, s));
        m_normal[s] = UI(SideKey(kNormalSet, s));
    }

    // The vector tools stay hidden until their set is picked.
    for (int s = 0; s < 2; ++s) {
        const KAM_ParameterList_ptr list = ToolList(l, SideKey(kVectorToolSet, s));
        if (list) m_tools[s] = KAM_UiVectorToolParameterAccess_ptr::Adopt(new KAM_UiVectorToolParameterAccess(list));
        const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[s];
        if (!t || !t->IsValid()) continue;
        SetVectorToolAtRest(*t);
        SetBits(t->GetAttributes(), tool_bits::kVectorBaseFixed | tool_bits::kVectorDirectionFixed,
                tool_bits::kVectorTipFixed | tool_bits::kVectorInRotationPlane | tool_bits::kVectorClickHidden |
                    tool_bits::kVectorSnapAngle | tool_bits::kVectorLengthShown);
        SetBits(t->GetUiTool()->GetAttributes(), tool_bits::kLabelOnlyWhenHot, tool_bits::kShown);
        t->GetUiTool()->SetToolFlag2(false);
    }

    EnableSettingsPersistence();
    // The stored settings, in the order the store keeps them.
    const KAM_String stored[] = {kMatchingAnalysisActivityFlag,
                                 kFittingAnalysisActivityFlag,
                                 kRadius,
                                 kSmoothingFactor,
                                 kFilletType,
                                 kContinuity,
                                 SideKey(kMatch, 0),
                                 SideKey(kMatch, 1),
                                 SideKey(kTrim, 0),
                                 SideKey(kTrim, 1),
                                 SideKey(kEnlargeMin, 0),
                                 SideKey(kEnlargeMax, 0),
                                 SideKey(kEnlargeMin, 1),
                                 SideKey(kEnlargeMax, 1),
                                 kJoin};
    for (const KAM_String& k : stored) (void)l->SetPersistent(k);
}

void KAM_FilletSurfaceControl::CreateAnalyses() {
    const char* const keys[7] = {nullptr,
                                 "SMD_DiagMode",
                                 "SMD_AdjustScaleButton",
                                 "SMD_ScalingFactor",
                                 "SMD_NumberOfPoints",
                                 "SMD_ShowMinDeviation",
                                 "SMD_ShowMaxDeviation"};
    for (int a = 0; a < 2; ++a) {
        for (int s = 0; s < 2; ++s) {
            const char* instance = a == 0 ? kMatchingInstance[s] : kFittingInstance[s];
            KAM_SurfaceMatchingAnalysisDefinition_ptr& d = a == 0 ? m_matching[s] : m_fitting[s];
            d = KAM_SurfaceMatchingAnalysisDefinition_ptr::Adopt(new KAM_SurfaceMatchingAnalysisDefinition);
            blend_analyses::SetInput(*d, 0, 1, a == 0 ? SideKey(kSet, s) : SideKey(kTrimmedSurfaceEdge, s));
            blend_analyses::SetInput(*d, 1, 5, SideKey(kFilletSurfaceEdge, s));
            EnlistAnalysis(d, m_listUI, instance, m_runId);
            for (int k = 0; k < 7; ++k) {
                const KAM_String key = k == 0 ? KAM_SurfaceMatchingAnalysisDefinition::ActivityFlagKey(instance)
                                              : KAM_String(keys[k]) + instance;
                m_analysisUI[a][s][k] = UI(key.c_str());
            }
            blend_analyses::StartMatchingValues(m_listUI, instance);
        }
    }
    m_curvature = blend_analyses::NewCurvature(m_listUI, m_runId, 2, KAM_String(""));
    m_curvatureAdjustScale = UI(kCurvatureAdjustScale);
    for (int s = 0; s < 2; ++s)
        for (const char* instance : {kMatchingInstance[s], kFittingInstance[s]})
            blend_analyses::PersistMatchingSettings(m_listUI, instance);
    blend_analyses::PersistCurvatureSettings(
        m_listUI, {kCurvatureNbOfPoints, kCurvatureDisplayMode, kCurvatureUDirection, kCurvatureVDirection,
                   kCurvatureShowMin, kCurvatureShowMax, kCurvatureInvertGraphDirection});
}

void KAM_FilletSurfaceControl::Close() {
    m_matching[0].Reset();
    m_matching[1].Reset();
    m_curvature.Reset();
    KAM_CmdControlBase::Close();
}

void KAM_FilletSurfaceControl::StartDynamic(const KAM_String& toolName) {
    if (toolName == SideKey(kVectorToolSet, 0) || toolName == SideKey(kVectorToolSet, 1)) return;
    KAM_CmdControlBase::StartDynamic(toolName);
}

void KAM_FilletSurfaceControl::EndDynamic(const KAM_String& toolName) {
    if (toolName == SideKey(kVectorToolSet, 0) || toolName == SideKey(kVectorToolSet, 1)) return;
    KAM_CmdControlBase::EndDynamic(toolName);
}

void KAM_FilletSurfaceControl::Refresh() {
    const bool matching = ReadBool(m_listUI, kMatchingAnalysisActivityFlag);
    const bool fitting = ReadBool(m_listUI, kFittingAnalysisActivityFlag);
    for (int s = 0; s < 2; ++s) {
        if (m_analysisUI[0][s][0]) m_analysisUI[0][s][0]->SetBoolValue(matching, true);
        if (m_analysisUI[1][s][0]) m_analysisUI[1][s][0]->SetBoolValue(fitting, true);
    }
    UpdateEnableStates();
    if (m_selector) (void)StartSelection(m_sets[0], false);
}

void KAM_FilletSurfaceControl::UpdateAnalysesUI(const KAM_String& key) {
    for (const KAM_SurfaceMatchingAnalysisDefinition_ptr* d :
         {&m_matching[0], &m_matching[1], &m_fitting[0], &m_fitting[1]})
        if (*d) (*d)->UpdateUI(KAM_ParameterList_ptr(m_listUI), key);
    if (m_curvature) m_curvature->UpdateUI(m_listUI, key);
}

void KAM_FilletSurfaceControl::ToggleAnalyses() {
    if (!m_operator) return;
    for (const KAM_AnalysisDefinition* d : {static_cast<const KAM_AnalysisDefinition*>(m_matching[0].Get()),
                                            static_cast<const KAM_AnalysisDefinition*>(m_matching[1].Get()),
                                            static_cast<const KAM_AnalysisDefinition*>(m_fitting[0].Get()),
                                            static_cast<const KAM_AnalysisDefinition*>(m_fitting[1].Get()),
                                            static_cast<const KAM_AnalysisDefinition*>(m_curvature.Get())})
        if (d) m_operator->ToggleAnalysis(m_runId, d->GetSerialNumber());
}
