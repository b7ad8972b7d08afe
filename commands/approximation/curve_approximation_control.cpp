// KAM_CurveApproximationControl: the Curve Approximation command's control; see curve_approximation_control.h.
#include "commands/approximation/curve_approximation_control.h"

#include <cmath>
#include <span>
#include <string>

#include "document/wrappers/feature_converter.h"
#include "document/wrappers/rhino_point_object.h"
#include "commands/approximation/approximation_instant_analyses.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "framework/parameters/tool_parameter_access.h"
#include "ui/tools/point_tool.h"
#include "kernel/base/kernel_constants.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/nurbs/nurbs_curve3d.h"
#include "kernel/queries/closest_point_on_curve.h"
#include "kernel/strips/strip.h"
#include "platform/windows/win_keyboard.h"

using namespace curve_approximation;

KAM_WString ContinuityToolText(int order) {
    static const wchar_t* const texts[] = {L"(P)", L"(T)", L"(C)", L"(F)", L"(S)"};
    return KAM_WString(order >= 0 && order <= 4 ? texts[order] : L"");
}

KAM_CurveApproximationControl::KAM_CurveApproximationControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                             const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* approx = dynamic_cast<KAM_CurveApproximationOperator*>(op.Get()))
        m_approx = KAM_CurveApproximationOperator_ptr(approx);
}

void KAM_CurveApproximationControl::CreateParameterUI() {
    for (const char* key : {kDeviationShowButton, kCurvatureShowButton})
        (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, key, false);
    (void)KAM_ParFactory::CreateWStringParameterUI(m_listUI, kToolHeaderText, L"Split #");
    (void)KAM_ParFactory::CreateIntParameterUI(m_listUI, kToolContinuity, 0);
    for (const char* key : {kToolRemove, kToolRemoveAll, kSelectCurveButton, kSelectSplitPointButton})
        (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, key, false);
    ApplyRanges(m_listUI, kParameters);
    m_splitCurve = ValueUI(m_listUI, kSplitCurve);
    m_singleCurve = ValueUI(m_listUI, kSingleCurve);
    m_curveSelection = Selection(m_listUI, kCurveSelection);
    m_selectCurve = ValueUI(m_listUI, kSelectCurveButton);
    m_selectSplitPoint = ValueUI(m_listUI, kSelectSplitPointButton);
    m_solitary = ValueUI(m_listUI, kSolitaryCurve);
    m_gap = ValueUI(m_listUI, kGapTolerance);
    m_angle = ValueUI(m_listUI, kAngleTolerance);
    if (m_curveSelection) {
        AskFor(m_curveSelection,
               {L"Select Curves, Surface Edges or Polylines to re-approximate", {KAM_ObjectType::kCurve}, 1, 0})
            ->m_acceptExtrusions = true;
        m_curveSelection->AddSubObjectFilter(2);
        m_curveSelection->AddSubObjectFilter(1);
        ShowAndBind(m_curveSelection, m_listUI, kSelectCurveButton, true);
        const double gap = m_gap ? m_gap->GetDoubleValue() : RowOf(kParameters, kGapTolerance).value;
        const double angle = m_angle ? m_angle->GetDoubleValue() : RowOf(kParameters, kAngleTolerance).value;
        m_curveSelection->SetChainTolerances(gap, std::fmin(angle, kFiveDegrees));
    }
    m_splitBase = Selection(m_listUI, kSplitPointBaseCurve);
    m_splitTolerance = ValueUI(m_listUI, kSplitTolerance);
    m_splitPoint = Selection(m_listUI, kSplitPoint);
    if (m_splitPoint) {
        AskFor(m_splitPoint, {L"Select Split Point", {}, 1, 1})->m_kind = KAM_SelectionInfo::kPickPoints;
        m_splitPoint->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kSelectSplitPointButton);
    }
    KAM_ParameterBase_ptr tools;
    if (m_listUI && m_listUI->FindParameter(kToolArray, tools, true)) m_toolArray = tools;
    m_continuity = ValueUI(m_listUI, kContinuity);
    m_globalContinuity = ValueUI(m_listUI, kGlobalContinuity);
    m_toolContinuity = ValueUI(m_listUI, kToolContinuity);
    m_toolHeader = ValueUI(m_listUI, kToolHeaderText);
    if (m_operator) m_operator->RegisterInputRecord(kCurveSelection, -1.0);
    EnableSettingsPersistence();
    for (const char* key : {kKeepInputSwitch, kDegree, kDeviation, kDiscMethod, kSingleCurve, kGlobalContinuity})
        (void)m_listUI->SetPersistent(key);
}

void KAM_CurveApproximationControl::CreateAnalyses() {
    // The input against the result; the command draws its own maximum marker.
    m_deviationAnalysis =
        EnlistDeviationAnalysis(m_listUI, GetRunId(), kInputResults, "", kInputObjectList, kCurveSelection, true);
    if (KAM_ValueParameterUI_ptr filter = ValueUI(m_listUI, kDeviationMaxFilter)) filter->SetBoolValue(true, true);
    m_maxFilterValue = ValueUI(m_listUI, kDeviationMaxFilterValue);
    m_curvatureAnalysis = EnlistCurvatureAnalysis(m_listUI, GetRunId());
    m_adjustScale = ValueUI(m_listUI, kCurvatureAdjustScale);
    for (const char* key :
         {kCurvatureActivityFlag, kCurvatureNbOfPoints, kCurvatureDisplayMode, kCurvatureShowMin, kCurvatureShowMax})
        (void)m_listUI->SetPersistent(key);
}

void KAM_CurveApproximationControl::UpdateAnalysesUI(const KAM_String& key) {
    if (m_deviationAnalysis) m_deviationAnalysis->UpdateUI(m_listUI, key);
    if (m_curvatureAnalysis) m_curvatureAnalysis->UpdateUI(m_listUI, key);
}

bool KAM_CurveApproximationControl::SelectionComplete() const { return IsSelectionComplete(m_curveSelection); }

void KAM_CurveApproximationControl::ApplyStep(int mode) {
    m_needsApply = true;
    ForceApply(kStepName, mode);
}

KAM_WString KAM_CurveApproximationControl::SplitPointLabel(int index) const {
    if (!m_toolArray || index < 0 || index >= m_toolArray->GetElementCount()) return KAM_WString();
    KAM_UiPointToolParameterAccess access(m_toolArray->GetElementList(index));
    return access.GetText();
}

KAM_Point3d KAM_CurveApproximationControl::SplitPointPosition(int index) const {
    if (!m_toolArray || index < 0 || index >= m_toolArray->GetElementCount()) return KAM_Point3d(0, 0, 0);
    KAM_UiPointToolParameterAccess access(m_toolArray->GetElementList(index));
    return PointOf(access.GetToolPosition());
}

void KAM_CurveApproximationControl::RelabelTool(int index, int continuity) {
    if (!m_toolArray || index < 0 || index >= m_toolArray->GetElementCount()) return;
    KAM_UiPointToolParameterAccess access(m_toolArray->GetElementList(index));
    if (access.IsValid()) access.SetText(ContinuityToolText(continuity));
}

void KAM_CurveApproximationControl::AddSplitPoint(const KAM_Point3d& point, int continuity) {
    if (!m_toolArray || !m_continuity) return;
    KAM_Array<int> list = m_continuity->GetIntListValue();
    list.Append(continuity);
    m_continuity->SetIntListValue(list, false);
    int id = 0;
    for (int i = 0; i < m_toolArray->GetElementCount(); ++i) {
        KAM_ParameterList_ptr element = m_toolArray->GetElementList(i);
        KAM_ParameterBase_ptr item;
        if (element && element->FindParameter("ItemId", item, false))
            id = std::max(id, KAM_ValueParameter_ptr(item) ? KAM_ValueParameter_ptr(item)->GetIntValue() + 1 : id);
        id = std::max(id, i + 1);
    }
    KAM_ParameterList_ptr element;
    element = m_toolArray->GetOrAddElement(id, -1, false);
    if (!element) return;
    KAM_UiPointToolParameterAccess access(element);
    if (!access.IsValid()) return;
    access.SetText(ContinuityToolText(continuity));
    const KAM_UiToolParameterAccess_ptr& ui = access.GetUiTool();
    const KAM_FeatureList features = m_curveSelection ? m_curveSelection->GetFeatures() : KAM_FeatureList();
    SetBits(ui->GetAttributes(), tool_bits::kShown | tool_bits::kEnabled, 0);
    ui->SetReferenceGeometry(features);
    SetBits(ui->GetAttributes(),
            (features.GetCount() > 0 ? tool_bits::kReferenceChanged : 0) | tool_bits::kKeepOnReference, 0);
    if (access.GetToolPosition()) access.GetToolPosition()->SetPointValue(point, false);
    SetBit(access.GetAttributes(), tool_bits::kPointFixed, features.GetCount() == 0);
    m_toolArray->HandleArrayModified(-1, true);
}

void KAM_CurveApproximationControl::RemoveSplitPoint(int index) {
    if (!m_toolArray || !m_continuity) return;
    const int n = m_toolArray->GetElementCount();
    KAM_Array<int> list = m_continuity->GetIntListValue();
    if (index < 0 || index >= n || index >= list.GetCount()) return;
    KAM_Array<int> kept;
    for (int i = 0; i < list.GetCount(); ++i)
        if (i != index) kept.Append(list[i]);
    m_continuity->SetIntListValue(kept, true);
    for (int k = index + 1; k < n; ++k) {
        KAM_UiPointToolParameterAccess from(m_toolArray->GetElementList(k));
        KAM_UiPointToolParameterAccess to(m_toolArray->GetElementList(k - 1));
        if (from.GetToolPosition() && to.GetToolPosition())
            to.GetToolPosition()->SetPointValue(PointOf(from.GetToolPosition()), false);
        // The tool that moved takes the label of the continuity that moved with it.
        if (to.IsValid() && k - 1 < kept.GetCount()) to.SetText(ContinuityToolText(kept[k - 1]));
    }
    m_toolArray->RemoveElement(n - 1, true);
    m_toolArray->HandleArrayModified(-1, true);
    if (m_current >= m_toolArray->GetElementCount()) m_current = m_toolArray->GetElementCount() - 1;
}

void KAM_CurveApproximationControl::ClearSplitPoints() {
    if (m_continuity) m_continuity->SetIntListValue(KAM_Array<int>(), true);
    if (m_toolArray) {
        m_toolArray->RemoveAllElements(true);
        m_toolArray->HandleArrayModified(-1, true);
    }
    if (m_splitCurve) m_splitCurve->SetBoolValue(false, true);
    m_current = -1;
}

void KAM_CurveApproximationControl::UpdateToolReferenceGeometry() {
    if (!m_toolArray) return;
    const KAM_FeatureList features = m_curveSelection ? m_curveSelection->GetFeatures() : KAM_FeatureList();
    for (int i = 0; i < m_toolArray->GetElementCount(); ++i) {
        KAM_UiPointToolParameterAccess access(m_toolArray->GetElementList(i));
        if (!access.IsValid()) continue;
        access.GetUiTool()->SetReferenceGeometry(features);
        SetBits(access.GetUiTool()->GetAttributes(),
                (features.GetCount() > 0 ? tool_bits::kReferenceChanged : 0) | tool_bits::kKeepOnReference, 0);
        SetBit(access.GetAttributes(), tool_bits::kPointFixed, features.GetCount() == 0);
        access.DispatchModified();
    }
}

void KAM_CurveApproximationControl::DetectSplitPoints() {
    if (!m_curveSelection) return;
    const KAM_FeatureList features = m_curveSelection->GetFeatures();
    KAM_ObjectArray<KAM_Strip_ptr> strips, converted;
    CollectFeatureStrips(features, strips);
    ConvertPolylineStrips(strips, converted);
    const double gap = m_gap ? m_gap->GetDoubleValue() : 0.5;
    const double angle = m_angle ? m_angle->GetDoubleValue() : RowOf(kParameters, kAngleTolerance).value;
    const bool solitary = IsOn(m_solitary);
    KAM_CurveConnectOperator connect;
    connect.m_inputStrips = converted;
    connect.m_gapTolerance = solitary ? 0.001 : gap;
    connect.m_chainAngleTolerance = angle;
    if (!connect.Connect() || features.GetCount() != converted.GetCount()) return;
    KAM_Strip_ptr chain = connect.Strip(0);
    bool allDegree1 = true;
    if (connect.m_stripChains.GetCount() > 0) {
        const KAM_ArrayHolder<KAM_Strip_ptr>& members = connect.m_stripChains[0];
        if (members.GetCount() < converted.GetCount()) {
            KAM_FeatureList reduced;
            for (int i = 0; i < members.GetCount(); ++i)
                for (int j = 0; j < converted.GetCount(); ++j)
                    if (converted[j].Get() == members[i].Get()) reduced.Append(features[j]);
            m_curveSelection->Clear(false);
            for (int i = 0; i < reduced.GetCount(); ++i) (void)m_curveSelection->AddObject(reduced[i], false);
            m_curveSelection->SetModified(true);
            m_curveSelection->UpdateDocumentSelection();
        }
        for (int i = 0; i < members.GetCount() && allDegree1; ++i) {
            KAM_NurbsCurve3d_ptr nurbs = members[i] ? members[i]->GetNurbsCurve() : KAM_NurbsCurve3d_ptr();
            allDegree1 = nurbs && nurbs->Degree() == 1;
        }
    }
    KAM_ArrayHolder<KAM_Point3d> points;
    KAM_Array<double> angles;
    const int joints = connect.GetJointPoints(points);
    (void)connect.GetJointAngles(angles);
    const double splitTolerance = m_splitTolerance ? m_splitTolerance->GetDoubleValue() : kFiveDegrees;
    for (int i = 0; i < joints && i < points.GetCount(); ++i) {
        const double a = i < angles.GetCount() ? angles[i] : 0.0;
        if (allDegree1 || a > splitTolerance) AddSplitPoint(points[i], 0);
    }
    if (m_splitBase && chain) {
        KAM_FeatureObj_ptr base =
            features.GetCount() == 1 ? features[0] : CreateFeatureFromGeometry(KAM_Geometry_ptr(chain));
        if (base && m_splitBase->GetCount() == 0) (void)m_splitBase->AddObject(base, true);
    }
}

void KAM_CurveApproximationControl::UpdateActiveSelection() {
    const KAM_SelectionParameter_ptr active = GetActiveSelectionParameter();
    if (SelectionComplete() && IsOn(m_splitCurve)) {
        (void)StartSelection(m_splitPoint, false);
    } else if (active && m_splitPoint && active.Get() == m_splitPoint.Get()) {
        (void)StopSelection(m_splitPoint);
        (void)StartSelection(m_curveSelection, false);
    } else if (!active || (m_curveSelection && active.Get() != m_curveSelection.Get())) {
        (void)StartSelection(m_curveSelection, false);
    }
}

void KAM_CurveApproximationControl::UpdateDeviationLine() {
    // Without the deviation analysis the marker goes; with it, it follows the analysis' switch and scale.
    if (!m_approx) return;
    if (m_deviationAnalysis)
        m_approx->UpdateMaxDeviationLine(m_deviationAnalysis->IsActive(), m_deviationAnalysis->GetScalingFactor());
    else
        m_approx->UpdateMaxDeviationLine(false, 1.0);
}

// The model's notifications; the analyses' displays follow each. After a step or an undo the enable
// states are refreshed here: the base control does not after a dynamic step or an undo.
const KAM_CurveApproximationControl::Reaction KAM_CurveApproximationControl::kModelReactions[] = {
    {"TransactionDone", &KAM_CurveApproximationControl::FollowStep, false},
    {"UndoRedoDone", &KAM_CurveApproximationControl::FollowUndoRedo, false},
    {kCurveSelection, &KAM_CurveApproximationControl::FollowCurves, false},
    {kDeviationValue, &KAM_CurveApproximationControl::FollowAchievedDeviation, false},
};

// The edits in the dialog and the views, and whether the active selection follows; the base control
// refreshes the enable states once after each.
const KAM_CurveApproximationControl::Reaction KAM_CurveApproximationControl::kUiReactions[] = {
    {kSelectCurveButton, &KAM_CurveApproximationControl::PickCurves, false},
    {kSelectSplitPointButton, &KAM_CurveApproximationControl::PickSplitPoint, false},
    {kCurveSelection, &KAM_CurveApproximationControl::TakeCurves, true},
    {kSplitPoint, &KAM_CurveApproximationControl::TakeSplitPoint, true},
    {kGapTolerance, &KAM_CurveApproximationControl::TakeChainTolerances, false},
    {kAngleTolerance, &KAM_CurveApproximationControl::TakeChainTolerances, false},
    {kSplitCurve, &KAM_CurveApproximationControl::TakeSplitSwitch, true},
    {kGlobalContinuity, &KAM_CurveApproximationControl::TakeGlobalContinuity, false},
    {kToolContinuity, &KAM_CurveApproximationControl::TakeToolContinuity, false},
    {kToolRemove, &KAM_CurveApproximationControl::RemoveCurrentSplitPoint, false},
    {kToolRemoveAll, &KAM_CurveApproximationControl::RemoveAllSplitPoints, false},
    {kToolArray, &KAM_CurveApproximationControl::TakeToolEvent, false},
    // Options recompute at once, as the command does for every other change of its result.
    {kDegree, &KAM_CurveApproximationControl::ApplyOption, false},
    {kDeviation, &KAM_CurveApproximationControl::ApplyOption, false},
    {kDiscMethod, &KAM_CurveApproximationControl::ApplyOption, false},
    {kSingleCurve, &KAM_CurveApproximationControl::ApplyOption, false},
};

void KAM_CurveApproximationControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    const std::span<const Reaction> rows =
        fromUI ? std::span<const Reaction>(kUiReactions) : std::span<const Reaction>(kModelReactions);
    const Reaction* row = nullptr;
    for (const Reaction& r : rows)
        if (key == r.key) row = &r;
    if (!fromUI) {
        if (row) (void)(this->*row->react)();
        UpdateAnalysesUI(key);
        return;
    }
    if (row) {
        // A reaction that ends early leaves the active selection as it is.
        if ((this->*row->react)() && row->reselects) UpdateActiveSelection();
    } else if (m_deviationAnalysis && m_deviationAnalysis->NeedsRecalculation(key)) {
        UpdateDeviationLine();
        UpdateAnalysesUI(key);
        if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_deviationAnalysis->GetSerialNumber());
    } else if (m_curvatureAnalysis && m_curvatureAnalysis->NeedsRecalculation(key)) {
        UpdateAnalysesUI(key);
        if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_curvatureAnalysis->GetSerialNumber());
    }
}

bool KAM_CurveApproximationControl::FollowStep() {
    UpdateDeviationLine();
    UpdateEnableStates();
    return true;
}

bool KAM_CurveApproximationControl::FollowUndoRedo() {
    UpdateToolReferenceGeometry();
    UpdateDeviationLine();
    UpdateEnableStates();
    return true;
}

bool KAM_CurveApproximationControl::FollowCurves() {
    ClearSplitPoints();
    if (m_splitPoint) m_splitPoint->Clear(true);
    DetectSplitPoints();
    return true;
}

bool KAM_CurveApproximationControl::FollowAchievedDeviation() {
    if (!m_deviationAnalysis) return false;
    // The graphs stop a little above what the fit reached.
    const KAM_ValueParameterUI_ptr achieved = ValueUI(m_listUI, kDeviationValue);
    const double d = achieved ? achieved->GetDoubleValue() : 0.0;
    if (m_maxFilterValue && d != KAM_UNSET_VALUE) m_maxFilterValue->SetDoubleValue(std::fmax(1.2 * d, 0.01), false);
    m_deviationAnalysis->UpdateUI(m_listUI, kDeviationMaxFilterValue);
    if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_deviationAnalysis->GetSerialNumber());
    return true;
}

bool KAM_CurveApproximationControl::PickCurves() {
    if (IsOn(m_selectCurve) && GetSelector()) (void)StartSelection(m_curveSelection, false);
    return true;
}

bool KAM_CurveApproximationControl::PickSplitPoint() {
    if (IsOn(m_selectSplitPoint)) (void)StartSelection(m_splitPoint, false);
    return true;
}

bool KAM_CurveApproximationControl::TakeCurves() {
    ClearSplitPoints();
    if (m_splitPoint) m_splitPoint->Clear(true);
    if (m_splitBase) m_splitBase->Clear(true);
    if (m_solitary) m_solitary->SetBoolValue(m_curveSelection && m_curveSelection->GetCount() == 1, true);
    if (!SelectionComplete()) return true;
    DetectSplitPoints();
    // Asked for now, the step runs after the edit and the selection that follows it.
    ApplyStep(KAM_TransactionApply);
    return true;
}

bool KAM_CurveApproximationControl::TakeSplitPoint() {
    const auto* picked = m_splitPoint && m_splitPoint->GetCount() > 0
                             ? dynamic_cast<const KAM_Rhino_Point_Object*>(m_splitPoint->GetObject(0).Get())
                             : nullptr;
    if (!picked) {
        (void)StopSelection(m_splitPoint);
        return false;
    }
    const ON_3dPoint at = picked->GetLocation();
    AddSplitPoint(KAM_Point3d(at.x, at.y, at.z), m_globalContinuity ? m_globalContinuity->GetIntValue() : 0);
    m_splitPoint->Clear(true);
    m_needsApply = true;
    ForceApply("Split Curve", KAM_TransactionApply);
    return true;
}

bool KAM_CurveApproximationControl::TakeChainTolerances() {
    if (m_curveSelection)
        m_curveSelection->SetChainTolerances(
            m_gap ? m_gap->GetDoubleValue() : RowOf(kParameters, kGapTolerance).value,
            std::fmin(m_angle ? m_angle->GetDoubleValue() : RowOf(kParameters, kAngleTolerance).value, kFiveDegrees));
    return true;
}

bool KAM_CurveApproximationControl::TakeSplitSwitch() {
    if (IsOn(m_splitCurve)) return true;
    ClearSplitPoints();
    ApplyStep(KAM_TransactionApply);
    return true;
}

bool KAM_CurveApproximationControl::TakeGlobalContinuity() {
    const int value = m_globalContinuity ? m_globalContinuity->GetIntValue() : 0;
    KAM_Array<int> list = m_continuity ? m_continuity->GetIntListValue() : KAM_Array<int>();
    bool changed = false;
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] != value) {
            list[i] = value;
            RelabelTool(i, value);
            changed = true;
        }
    if (changed) {
        m_continuity->SetIntListValue(list, true);
        ApplyStep(KAM_TransactionApply);
    }
    return true;
}

bool KAM_CurveApproximationControl::TakeToolContinuity() {
    KAM_Array<int> list = m_continuity ? m_continuity->GetIntListValue() : KAM_Array<int>();
    if (m_current >= 0 && m_current < list.GetCount()) {
        const int value = m_toolContinuity ? m_toolContinuity->GetIntValue() : 0;
        list[m_current] = value;
        m_continuity->SetIntListValue(list, true);
        RelabelTool(m_current, value);
        ApplyStep(KAM_TransactionApply);
    }
    return true;
}

bool KAM_CurveApproximationControl::RemoveCurrentSplitPoint() {
    RemoveSplitPoint(m_current);
    ApplyStep(KAM_TransactionApply);
    return true;
}

bool KAM_CurveApproximationControl::RemoveAllSplitPoints() {
    ClearSplitPoints();
    ApplyStep(KAM_TransactionApply);
    return true;
}

bool KAM_CurveApproximationControl::TakeToolEvent() {
    if (!m_toolArray) return false;
    KAM_Array<int> selected;
    bool moved = false;
    for (int i = 0; i < m_toolArray->GetElementCount(); ++i) {
        KAM_UiPointToolParameterAccess access(m_toolArray->GetElementList(i));
        if (!access.IsValid()) continue;
        if (access.GetUiTool()->IsSelected()) selected.Append(i);
        if (access.TakeEvent() == KAM_3DUIPointTool::kEventMoved) moved = true;
    }
    if (selected.GetCount() == 1) {
        m_current = selected[0];
        const std::wstring header = L"Split  (#" + std::to_wstring(m_current + 1) + L")";
        if (m_toolHeader) m_toolHeader->SetWStringValue(header.c_str(), true);
        const KAM_Array<int>& list = m_continuity ? m_continuity->GetIntListValue() : KAM_Array<int>();
        if (m_toolContinuity && m_current < list.GetCount()) m_toolContinuity->SetIntValue(list[m_current], true);
    }
    const int mode = GetForcedTransactionMode();
    if (moved && GetAsyncKeyState(VK_SHIFT) < 0) {
        ApplyStep(KAM_TransactionDynamicStep);
        return true;
    }
    if (mode == KAM_TransactionDynamicStart && GetAsyncKeyState(VK_CONTROL) < 0 && m_current >= 0) {
        const KAM_Array<int>& list = m_continuity ? m_continuity->GetIntListValue() : KAM_Array<int>();
        AddSplitPoint(SplitPointPosition(m_current), m_current < list.GetCount() ? list[m_current] : 0);
    }
    if (mode == KAM_TransactionDynamicEnd) ApplyStep(KAM_TransactionDynamicEnd);
    return true;
}

bool KAM_CurveApproximationControl::ApplyOption() {
    if (SelectionComplete()) ApplyStep(KAM_TransactionApply);
    return true;
}

void KAM_CurveApproximationControl::Refresh() {
    UpdateEnableStates();
    UpdateAnalysesUI("");
    if (GetSelector()) (void)StartSelection(m_curveSelection, false);
    if (m_deviationAnalysis) m_deviationAnalysis->SetShowMax();
}

void KAM_CurveApproximationControl::UpdateEnableStates() {
    const bool complete = SelectionComplete(), split = IsOn(m_splitCurve), tools = SplitPointCount() > 0;
    const bool curvature = m_curvatureAnalysis && m_curvatureAnalysis->IsActive();
    SetEnabled(ValueUI(m_listUI, kDeviationShowButton), m_deviationAnalysis && m_deviationAnalysis->IsActive());
    SetEnabled(ValueUI(m_listUI, kCurvatureShowButton), curvature);
    SetEnabled(m_adjustScale, curvature);
    SetEnabled(m_singleCurve, tools);
    SetEnabled(m_selectSplitPoint, complete && split);
    SetButtonEnabled(kAttributeOkButton, complete && (tools || !split));
    SetButtonEnabled(kAttributeApplyButton, complete && (tools || !split));
}

void KAM_CurveApproximationControl::Close() {
    m_deviationAnalysis.Reset();
    m_curvatureAnalysis.Reset();
    m_maxFilterValue.Reset();
    m_adjustScale.Reset();
    m_approx.Reset();
    for (KAM_ValueParameterUI_ptr* p :
         {&m_selectCurve, &m_selectSplitPoint, &m_solitary, &m_splitCurve, &m_singleCurve, &m_continuity,
          &m_globalContinuity, &m_gap, &m_angle, &m_splitTolerance, &m_toolContinuity, &m_toolHeader})
        p->Reset();
    m_curveSelection.Reset();
    m_splitPoint.Reset();
    m_splitBase.Reset();
    m_toolArray.Reset();
    KAM_ControlBase::Close();
}
