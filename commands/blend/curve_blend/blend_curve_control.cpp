// The Curve Blend control's life cycle, parameter UI, instant analysis, enable states and end tools.
#include "commands/blend/curve_blend/blend_curve_control.h"

#include "commands/blend/shared/blend_instant_analyses.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/control_base_impl.h"
#include "commands/blend/curve_blend/blend_curve_keys.h"
#include "framework/parameters/parameter_values.h"
#include "framework/commands/selector.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "framework/parameters/vector_tool_rest.h"

using namespace tool_bits;
using namespace curve_blend;

KAM_BlendCurveControl::KAM_BlendCurveControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                             const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* blend = dynamic_cast<KAM_BlendCurveOperator*>(op.Get())) m_blend = KAM_BlendCurveOperator_ptr(blend);
}

KAM_ValueParameterUI_ptr KAM_BlendCurveControl::UI(const KAM_String& key) const { return ValueUI(m_listUI, key); }

void KAM_BlendCurveControl::CreateParameterUI() {
    const KAM_ParameterListUI_ptr& l = m_listUI;
    if (!l) return;
    (void)KAM_ParFactory::CreateBoolParameterUI(l, kCurvatureShowButton, false);
    for (int i = 0; i < 2; ++i)
        (void)KAM_ParFactory::CreateBoolParameterUI(l, SideKey(kStartReferenceSelection, i), false);
    (void)KAM_ParFactory::CreateWStringParameterUI(l, kToolHeaderText, L"End Continuity");
    (void)KAM_ParFactory::CreateIntParameterUI(l, kToolContinuity, 0);
    for (const char* k : {kToolAngleFlag, kToolInvert, kToolResetShape, kAutoApplyFlag})
        (void)KAM_ParFactory::CreateBoolParameterUI(l, k, false);

    for (int i = 0; i < 2; ++i) {
        m_selections[i] = Selection(l, SideKey(kSelectedReference, i));
        const KAM_SelectionParameter_ptr& p = m_selections[i];
        if (p) {
            const KAM_SelectionInfo_ptr info = p->GetSelectionInfo();
            info->m_prompt = KAM_WString(i == 0 ? L"Select reference 1" : L"Select reference 2");
            p->BindStartParameter(KAM_ParameterList_ptr(l), SideKey(kStartReferenceSelection, i));
            // Points and curves, and edges as sub-objects.
            info->AddGeometryFilter(1);
            info->AddGeometryFilter(4);
            p->AddSubObjectFilter(2);
            p->AddSubObjectFilter(1);
            p->SetHighlight(true, false);
            info->m_acceptExtrusions = true;
            info->m_minimumCount = 1;
            info->m_maximumCount = 1;
        }
    }
    ApplyRanges(l, kParameters);
    for (int i = 0; i < 2; ++i) {
        const KAM_ParameterList_ptr list = ToolList(l, SideKey(kVectorTool, i));
        if (list) m_tools[i] = KAM_UiVectorToolParameterAccess_ptr::Adopt(new KAM_UiVectorToolParameterAccess(list));
    }
    if (m_impl && m_operator)
        for (int i = 0; i < 2; ++i)
            m_operator->RegisterInputRecord(SideKey(kSelectedReference, i), m_impl->GetDocumentSettings());
    EnableSettingsPersistence();
    const KAM_String stored[] = {SideKey(kContinuityEdge, 0), SideKey(kContinuityEdge, 1), kScaleFactorCoupling,
                                 kLengthRatioCoupling};
    for (const KAM_String& k : stored) (void)l->SetPersistent(k);
}

void KAM_BlendCurveControl::CreateAnalyses() {
    m_curvature = blend_analyses::NewCurvature(m_listUI, m_runId, 1, KAM_String(kCurveChain));
    blend_analyses::PersistCurvatureSettings(
        m_listUI, {kCurvatureNbOfPoints, kCurvatureDisplayMode, kCurvatureShowMin, kCurvatureShowMax});
}

void KAM_BlendCurveControl::Close() {
    m_curvature.Reset();
    KAM_CmdControlBase::Close();
}

void KAM_BlendCurveControl::Refresh() {
    for (const KAM_UiVectorToolParameterAccess_ptr& t : m_tools) {
        if (!t || !t->IsValid()) continue;
        SetVectorToolAtRest(*t);
        SetBits(t->GetAttributes(), kVectorBaseFixed | kVectorDirectionFixed,
                kVectorInRotationPlane | kVectorSnapAngle);
        SetBits(t->GetUiTool()->GetAttributes(), 0, kShown);
        t->GetUiTool()->SetToolFlag2(false);
        SetBits(t->GetAttributes(), 0, kVectorLengthShown);
    }
    UpdateEnableStates();
    if (m_selector) (void)StartSelection(m_selections[0], false);
}

// Enable states

void KAM_BlendCurveControl::UpdateEnableStates() {
    const bool can = m_operator && m_operator->CanExecute(kStepName, 0);
    int c[2];
    bool point[2], edge[2], angle[2];
    for (int i = 0; i < 2; ++i) {
        c[i] = ReadInt(m_listUI, SideKey(kContinuityEdge, i));
        const int k = ReadInt(m_listUI, kReferenceGeoType[i]);
        point[i] = k == KAM_FeatureObj::kFeaturePoint;
        edge[i] = k == KAM_FeatureObj::kFeatureEdge;
        angle[i] = ReadBool(m_listUI, SideKey(kAngleFlag, i));
    }
    Enable(m_listUI, kCurveType, c[0] >= 1 && c[1] >= 1 && !point[0] && !point[1]);
    const bool S = IsEnabled(m_listUI, kCurveType) && ReadInt(m_listUI, kCurveType) != 0;
    for (int i = 0; i < 2; ++i) {
        const bool turned = c[i] >= 1 && edge[i] && angle[i];
        Enable(m_listUI, SideKey(kContinuityEdge, i), !point[i]);
        Enable(m_listUI, SideKey(kAngleFlag, i), c[i] >= 1 && edge[i]);
        Enable(m_listUI, SideKey(kAngleEdge, i), turned);
        Enable(m_listUI, SideKey(kScaleFactorEdge, i), c[i] >= 1 && !point[i] && !S);
        Enable(m_listUI, SideKey(kLengthRatioEdge, i), c[i] >= 2 && !point[i] && !S);
        Enable(m_listUI, SideKey(kInvertFlag, i), c[i] >= 1 && !point[i]);
        bool cuttable = true;
        if (m_blend) {
            const KAM_BlendCurveOperator::End& e = m_blend->m_end[i];
            const int kind = e.geoType ? e.geoType->GetIntValue() : 0;
            const bool empty = !e.reference || e.reference->GetCount() == 0;
            const bool side = e.edgeSide && e.edgeSide->GetIntValue() != -1;
            const bool off = !(e.angleFlag && e.angleFlag->GetBoolValue());
            cuttable = empty || kind == KAM_FeatureObj::kFeatureCurve ||
                       kind == KAM_FeatureObj::kFeaturePolylineCurve ||
                       (kind == KAM_FeatureObj::kFeatureEdge && side && off);
        }
        Enable(m_listUI, SideKey(kMergeCurves, i), cuttable);
        Enable(m_listUI, SideKey(kTrimRefCurve, i), cuttable);
        if (const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i]; t && t->IsValid()) {
            const KAM_ValueParameter_ptr& bits = t->GetAttributes();
            SetBit(bits, kVectorBaseFixed, point[i]);
            SetBit(bits, kVectorClickHidden, c[i] < 1 || point[i]);
            SetBit(bits, kVectorTipFixed, c[i] < 1 || point[i] || S);
            SetBit(bits, kVectorInRotationPlane, turned);
            SetBit(bits, kVectorDirectionFixed, !turned);
        }
    }
    Enable(m_listUI, kOrthogonalFlag,
           IsEnabled(m_listUI, SideKey(kInvertFlag, 0)) || IsEnabled(m_listUI, SideKey(kInvertFlag, 1)));
    Enable(m_listUI, kScaleFactorCoupling,
           IsEnabled(m_listUI, SideKey(kScaleFactorEdge, 0)) && IsEnabled(m_listUI, SideKey(kScaleFactorEdge, 1)));
    Enable(m_listUI, kLengthRatioCoupling,
           IsEnabled(m_listUI, SideKey(kLengthRatioEdge, 0)) && IsEnabled(m_listUI, SideKey(kLengthRatioEdge, 1)));
    const bool curvature = m_curvature && m_curvature->IsActive();
    Enable(m_listUI, kCurvatureShowButton, curvature);
    Enable(m_listUI, kCurvatureAdjustScale, curvature);
    SetButtonEnabled(0, can);
    SetButtonEnabled(1, can);
}

// End tools

const wchar_t* KAM_BlendCurveControl::ContinuitySuffix(int code) {
    static const wchar_t* const suffixes[5] = {L" (P)", L" (T)", L" (C)", L" (F)", L" (S)"};
    return suffixes[KAM_BlendCurveOperator::ClampContinuity(code)];
}

void KAM_BlendCurveControl::MakeEndToolLabel(int end, KAM_WString& label) const {
    const int i = end & 1;
    const bool point = ReadInt(m_listUI, kReferenceGeoType[i]) == KAM_FeatureObj::kFeaturePoint;
    const int n = point ? 0 : ReadInt(m_listUI, SideKey(kContinuityEdge, i));
    label = KAM_WString(i == 0 ? L"End 1" : L"End 2") + ContinuitySuffix(n);
}

void KAM_BlendCurveControl::UpdateEndToolLabel(int end) {
    const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[end & 1];
    if (!t || !t->IsValid()) return;
    KAM_WString label;
    MakeEndToolLabel(end, label);
    if (t->GetTextParameter()) t->GetTextParameter()->SetWStringValue(label.c_str(), true);
    SetBit(t->GetAttributes(), kVectorTextShown, true);
}

void KAM_BlendCurveControl::RefreshEndTools() {
    const bool can = m_operator && m_operator->CanExecute(kStepName, 0);
    for (int i = 0; i < 2; ++i) {
        UpdateEndToolLabel(i);
        const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i];
        if (!t || !t->IsValid()) continue;
        const KAM_UiToolParameterAccess_ptr& ui = t->GetUiTool();
        SetBit(ui->GetAttributes(), kShown, can);
        const bool enabled = (ui->GetAttributes()->GetIntValue() & kEnabled) != 0;
        if (enabled == can) continue;
        if (can)
            SetBit(ui->GetAttributes(), kEnabled, true);
        else
            ui->SetToolFlag2(false);
    }
}

void KAM_BlendCurveControl::SyncToolReference(int end) {
    const int i = end & 1;
    const KAM_UiVectorToolParameterAccess_ptr& t = m_tools[i];
    if (!t || !t->IsValid()) return;
    const KAM_UiToolParameterAccess_ptr& ui = t->GetUiTool();
    KAM_FeatureList features;
    if (m_selections[i]) features = m_selections[i]->GetFeatures();
    const KAM_ObjListParameter_ptr& list = ui->GetReferenceGeometry();
    if (list && !IsEqual(list->GetFeatures(), features)) {
        list->Clear(false);
        (void)list->AddObjects(features);
        list->SetModified(false);
        SetBit(ui->GetAttributes(), kReferenceChanged, true);
    }
    SetBit(ui->GetAttributes(), kKeepOnReference, true);
}
