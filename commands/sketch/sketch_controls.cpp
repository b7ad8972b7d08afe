// KAM_DynSketchControl and KAM_PointSketchControl: the controls of the two sketch commands; see sketch_controls.h.
#include "commands/sketch/sketch_controls.h"

#include "display/displayables/display_object.h"
#include "display/displayables/display_parameter.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "framework/analysis/instant_analysis_setup.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "framework/parameters/tool_parameter_access.h"
#include "platform/windows/win_keyboard.h"
#include "ui/tools/point_tool.h"
#include "framework/parameters/parameter_lookup.h"

using namespace sketch;

namespace {

constexpr int kResultChannel = 2048;

int CountOf(const KAM_SelectionParameter_ptr& s) { return s ? s->GetFeatures().GetCount() : 0; }

bool WithinLimits(const KAM_SelectionParameter_ptr& s) {
    if (!s) return false;
    const KAM_SelectionInfo_ptr info = s->GetSelectionInfo();
    const int n = CountOf(s);
    return info && n >= info->m_minimumCount && (info->m_maximumCount <= 0 || n <= info->m_maximumCount);
}

}  // namespace

KAM_DynSketchControl::KAM_DynSketchControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                           const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {}

KAM_DynSketchControl::~KAM_DynSketchControl() {
    if (m_subscribed) KAM_GlobalProjectionBase::Instance()->Unsubscribe(this);
}

KAM_DynSketchOperator* KAM_DynSketchControl::Sketch() const {
    return dynamic_cast<KAM_DynSketchOperator*>(m_operator.Get());
}

KAM_ValueParameterUI_ptr KAM_DynSketchControl::UI(const char* key) const {
    KAM_ValueParameterUI_ptr out;
    if (m_listUI) (void)m_listUI->GetValueParameterUI(key, out);
    return out;
}

void KAM_DynSketchControl::SetPrompt() {
    if (!m_points) return;
    KAM_SelectionInfo_ptr info = m_points->GetSelectionInfo();
    info->m_prompt = KAM_WString(L"Sketch Curve, keep left mouse button pressed while sketching.");
    info->m_kind = KAM_SelectionInfo::kPickStroke;
    info->m_showPreview = true;
    info->m_rubberBand = false;
    info->m_smoothing = true;
    info->m_notifyOnPick = false;
}

void KAM_PointSketchControl::SetPrompt() {
    if (!m_points) return;
    const KAM_SelectionInfo_ptr info = AskFor(m_points, {L"Select curve points", {}, 2, 0});
    info->m_kind = KAM_SelectionInfo::kPickPoints;
    info->m_showPreview = true;
    info->m_rubberBand = true;
    info->m_smoothing = true;
    info->m_notifyOnPick = true;
}

void KAM_DynSketchControl::CreateParameterUI() {
    KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
    m_curveSelectButton = UI(kCurveSelectButton);
    m_deviationOptionsButton = UI(kDeviationOptionsButton);
    m_deviationSwitch = UI(kDeviationActiveSwitch);
    if (!IsPointByPoint()) m_overSketch = UI(kOverSketch);
    auto selection = [this](const char* key) {
        return FindBelow<KAM_SelectionParameter_ptr>(KAM_ParameterList_ptr(m_listUI), key);
    };
    m_points = selection(kSelectedPoints);
    m_curves = selection(kSelectedCurves);
    m_reference = selection(kSelectedReference);
    // Picked points are the sketch's input, not a selection to highlight.
    if (m_points) m_points->SetHighlight(false, false);

    if (m_curves) {
        AskFor(m_curves, {L"Select additional curves", {KAM_ObjectType::kCurve}, 1, 0})->m_distinctFromOthers = true;
        ShowAndBind(m_curves, m_listUI, kCurveSelectButton);
    }
    SetPrompt();

    m_color = UI(kColor);
    m_colorArray = UI(kColorArray);
    m_selectButton = UI(kSelectButton);
    m_checkProjection = UI(kCheckProjection);
    m_useProjectionBase = UI(kUseProjectionBase);
    if (m_points) {
        if (m_color) m_points->GetSelectionInfo()->m_previewColor = m_color->GetIntValue();
        m_points->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kSelectButton);
        // The picked positions lie on the reference objects whenever there are any.
        m_points->SetConstraintList(KAM_ObjListParameter_ptr(m_reference));
        m_points->SetConstraintFeatures(KAM_FeatureList());
    }
    m_pixelTolerance = UI(kPixelTolerance);
    m_maxDegree = UI(kMaxDegree);
    m_blendLaw = UI(kBlendLaw);
    ApplyRanges(m_listUI, kParameters);
    {
        KAM_ParameterBase_ptr found;
        if (m_listUI && m_listUI->FindParameter(kToolArray, found, true)) m_toolArray = found;
    }
    m_pointsInitialized = UI(kPointsInitialized);

    EnableSettingsPersistence();
    for (const char* key : {kPixelTolerance, kCheckSnap, kOverSketch, kMaxDegree, kBlendLaw, kColor, kUseProjectionBase,
                            kDeviationActiveSwitch})
        (void)m_listUI->SetPersistent(key);

    if (!m_subscribed) {
        KAM_GlobalProjectionBase::Instance()->Subscribe(
            this, KAM_GlobalProjectionBaseEvent(),
            [](KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
                auto* control = KAM_KindCast<KAM_DynSketchControl>(self);
                if (control && event && event->IsKindOf("KAM_GlobalProjectionBaseEvent"))
                    control->OnGlobalProjectionBaseEvent(*static_cast<KAM_GlobalProjectionBaseEvent*>(event));
            });
        m_subscribed = true;
    }
}

void KAM_DynSketchControl::CreateAnalyses() {
    m_deviation = KAM_DeviationAnalysisDefinition_ptr::Adopt(new KAM_DeviationAnalysisDefinition);
    if (!m_deviation) return;
    // By the framework's names: the step's results against the references' object list.
    m_deviation->SetInputGroup(0, kInputResults, "");
    m_deviation->SetInputGroup(1, kInputObjectList, kSelectedReference);
    EnlistAnalysis(m_deviation, m_listUI, KAM_String(""), GetRunId());
    KAM_String activity;
    KAM_DeviationAnalysisDefinition::ActivityFlagKey(activity, "");
    m_deviationActivity = UI(activity.c_str());
    for (const char* key : {kDeviationNbOfPoints, kDeviationNbOfGraphs, kDeviationScalingFactor})
        (void)m_listUI->SetPersistent(key);
}

bool KAM_DynSketchControl::IsProjectionBaseUsable() const {
    const KAM_Ptr<KAM_GlobalProjectionBase> base = KAM_GlobalProjectionBase::Instance();
    const KAM_ObjListParameter_ptr list = base ? base->GetBaseList() : KAM_ObjListParameter_ptr();
    return base && base->GetActive() && list && list->GetFeatures().GetCount() > 0 && IsOn(m_useProjectionBase);
}

bool KAM_DynSketchControl::UpdateProjectionState(bool apply) {
    const bool usable = IsProjectionBaseUsable();
    if (apply) {
        if (m_reference) m_reference->SetUseGlobalProjectionBase(usable);
        if (m_checkProjection) m_checkProjection->SetBoolValue(usable, false);
    }
    return usable;
}

void KAM_DynSketchControl::RestartPointSelection(bool start) {
    if (!m_points) return;
    if (m_color) m_points->GetSelectionInfo()->m_previewColor = m_color->GetIntValue();
    SetPrompt();
    m_points->Clear(false);
    if (m_selector) m_selectionStarted = StartSelection(m_points, IsPointByPoint() ? start : false);
}

void KAM_DynSketchControl::Refresh() {
    (void)UpdateProjectionState(true);
    UpdateEnableStates();
    RefreshToolStates();
    UpdateDeviationState(true);
    RestartPointSelection(false);
    if (Sketch()) Sketch()->SetNewCurve(true);
}

void KAM_DynSketchControl::UpdateEnableStates() {
    const KAM_Ptr<KAM_GlobalProjectionBase> base = KAM_GlobalProjectionBase::Instance();
    const KAM_ObjListParameter_ptr list = base ? base->GetBaseList() : KAM_ObjListParameter_ptr();
    SetEnabled(m_useProjectionBase, base && base->GetActive() && list && list->GetFeatures().GetCount() > 0);
    SetEnabled(m_curveSelectButton, !IsOn(m_selectButton));
}

void KAM_DynSketchControl::RefreshToolReferences() {
    if (!m_toolArray || m_toolArray->GetElementCount() == 0) return;
    const KAM_FeatureList references =
        IsProjectionBaseUsable() && m_reference ? m_reference->GetFeatures() : KAM_FeatureList();
    for (int i = 0; i < m_toolArray->GetElementCount(); ++i) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_toolArray, i);
        if (!tool) continue;
        tool->GetUiTool()->SetReferenceGeometry(references);
        tool->GetUiTool()->SetToolFlagsBit16(true);
        tool->DispatchModified();
    }
}

void KAM_DynSketchControl::RefreshToolStates() {
    if (!m_toolArray) return;
    const bool on = IsOn(m_pointsInitialized);
    for (int i = 0; i < m_toolArray->GetElementCount(); ++i) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccess(m_toolArray, i);
        if (!tool) continue;
        if (!tool->GetUiTool()->GetAttributes()) continue;
        SetBit(tool->GetUiTool()->GetAttributes(), tool_bits::kShown, on);
        tool->GetUiTool()->SetToolFlag2(on);
    }
    m_toolArray->DispatchModified();
}

void KAM_DynSketchControl::HandleToolArray() {
    if (!m_toolArray) return;
    bool moved = false;
    for (int id : GetToolEventIds(m_toolArray)) {
        const KAM_UiPointToolParameterAccess_ptr tool = GetPointToolAccessById(m_toolArray, id);
        if (tool && tool->TakeEvent() == KAM_3DUIPointTool::kEventMoved) moved = true;
    }
    if (!IsOn(m_pointsInitialized)) return;
    const int mode = GetForcedTransactionMode();
    // The curves follow a drag's first move, later moves only with Shift held; the release applies.
    if (moved && (m_CurrentTransactionMode != KAM_TransactionDynamicStep || GetAsyncKeyState(VK_SHIFT) < 0))
        ForceApply("ChangePoint", KAM_TransactionDynamicStep);
    if (mode == KAM_TransactionDynamicEnd) ForceApply("ChangePoint", KAM_TransactionDynamicEnd);
}

// The edits in the dialog and the views; each answers whether the analysis' options follow.
const KAM_DynSketchControl::Reaction KAM_DynSketchControl::kUiReactions[] = {
    {kSelectButton, &KAM_DynSketchControl::TakeSelectButton},
    {kSelectedPoints, &KAM_DynSketchControl::TakePoints},
    {kCurveSelectButton, &KAM_DynSketchControl::PickCurves},
    {kSelectedCurves, &KAM_DynSketchControl::TakeCurves},
    {kColor, &KAM_DynSketchControl::TakeColor},
    {kUseProjectionBase, &KAM_DynSketchControl::TakeUseProjectionBase},
    {kToolArray, &KAM_DynSketchControl::TakeToolArray},
};

void KAM_DynSketchControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone") {
            RefreshToolStates();
            UpdateEnableStates();
        } else if (key == "UndoRedoDone") {
            (void)UpdateProjectionState(true);
            RefreshToolStates();
            UpdateEnableStates();
            UpdateAnalysisUI(key);
            RefreshToolReferences();
        } else if (key == kSelectedReference) {
            RefreshToolReferences();
        }
        return;
    }
    const Reaction* row = nullptr;
    for (const Reaction& r : kUiReactions)
        if (key == r.key) row = &r;
    bool after = false;
    if (row) {
        after = (this->*row->react)();
    } else {
        bool handled = false;
        (void)HandleAnalysisParameter(key, handled);
        after = handled;
    }
    if (after) {
        UpdateEnableStates();
        UpdateAnalysisUI(key);
    }
}

bool KAM_DynSketchControl::TakeSelectButton() {
    if (!IsOn(m_selectButton)) return false;
    RestartPointSelection(false);
    RefreshToolReferences();
    RefreshToolStates();
    return true;
}

bool KAM_DynSketchControl::TakePoints() {
    if (WithinLimits(m_points) && Sketch()) {
        const bool taken = Sketch()->TakeSelectedPoints();
        if (m_pointsInitialized) m_pointsInitialized->SetBoolValue(taken, false);
        RefreshToolReferences();
        Sketch()->SetNewCurve(true);
        if (taken) ForceApply(kStepName, KAM_TransactionApply);
    }
    return false;
}

bool KAM_DynSketchControl::PickCurves() {
    if (IsOn(m_curveSelectButton)) {
        if (GetActiveSelectionParameter() == m_points) (void)StopSelection(m_points);
        if (m_curves) m_curves->Clear(false);
        (void)StartSelection(m_curves, false);
    }
    return false;
}

bool KAM_DynSketchControl::TakeCurves() {
    if (WithinLimits(m_curves) && Sketch()) {
        (void)Sketch()->TakeSelectedCurves();
        RefreshToolReferences();
        Sketch()->SetNewCurve(true);
        ForceApply(kStepName, KAM_TransactionApply);
    }
    return false;
}

bool KAM_DynSketchControl::TakeColor() {
    if (m_points && m_color) m_points->GetSelectionInfo()->m_previewColor = m_color->GetIntValue();
    return false;
}

bool KAM_DynSketchControl::TakeUseProjectionBase() {
    if (GetActiveSelectionParameter() == m_points) (void)StopSelection(m_points);
    const bool usable = UpdateProjectionState(true);
    UpdateDeviationState(true);
    bool step = false;
    if (Sketch() && Sketch()->CanExecute("", KAM_TransactionApply)) {
        step = IsOn(m_pointsInitialized);
        if (step) ForceApply(usable ? "Projectin Base On" : "Projection Base Off", KAM_TransactionApply);
    } else if (m_points) {
        m_points->Clear(false);
    }
    RefreshToolReferences();
    RefreshToolStates();
    if (!step && m_toolArray) m_toolArray->DispatchModified();
    return true;
}

bool KAM_DynSketchControl::TakeToolArray() {
    HandleToolArray();
    return false;
}

void KAM_PointSketchControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI && key == "UndoRedoDone") {
        KAM_DynSketchControl::HandleParameterDependencies(key, fromUI);
        auto* op = dynamic_cast<KAM_PointSketchOperator*>(Sketch());
        ON_3dPoint from;
        if (op && op->GetContinuationPoint(from) && m_points) {
            KAM_SelectionInfo_ptr info = m_points->GetSelectionInfo();
            info->m_fixedStart = true;
            info->m_fixedStartPoint = KAM_Point3d(from.x, from.y, from.z);
            if (m_color) info->m_previewColor = m_color->GetIntValue();
        } else {
            if (Sketch()) Sketch()->SetNewCurve(true);
            if (m_points) {
                m_points->Clear(false);
                m_points->GetSelectionInfo()->m_fixedStart = false;
            }
            RestartPointSelection(true);
        }
        return;
    }
    if (fromUI && key == kSelectButton && !IsOn(m_selectButton)) {
        // Enter ends the curve: the next point starts a new one.
        const KAM_ValueParameter_ptr start = m_points ? m_points->GetStartParameter() : KAM_ValueParameter_ptr();
        if ((!start || !start->GetBoolValue()) && WithinLimits(m_points)) {
            StoreParameterState();
            RestartPointSelection(true);
            if (Sketch()) Sketch()->SetNewCurve(true);
        }
        return;
    }
    if (fromUI && key == kSelectedPoints) {
        if (WithinLimits(m_points) && Sketch()) {
            const bool taken = Sketch()->TakeSelectedPoints();
            if (m_pointsInitialized) m_pointsInitialized->SetBoolValue(taken, false);
            RefreshToolReferences();
            m_points->GetSelectionInfo()->m_fixedStart = false;
            if (taken) ForceApply(kStepName, KAM_TransactionApply);
        } else {
            StoreParameterState();
        }
        return;
    }
    KAM_DynSketchControl::HandleParameterDependencies(key, fromUI);
}

void KAM_DynSketchControl::OnGlobalProjectionBaseEvent(const KAM_GlobalProjectionBaseEvent& event) {
    if (event.m_kind != KAM_GlobalProjectionBaseEvent::kActiveChanged &&
        event.m_kind != KAM_GlobalProjectionBaseEvent::kSetFromDialog)
        return;
    const bool usable = UpdateProjectionState(true);
    const bool can = Sketch() && Sketch()->CanExecute("", KAM_TransactionApply);
    if (!can && m_points) m_points->Clear(false);
    if (GetActiveSelectionParameter() == m_points) (void)StopSelection(m_points);
    RefreshToolReferences();
    RefreshToolStates();
    if (usable && can) {
        Apply(KAM_TransactionApply, "");
        (void)UpdateDisplayObjects(true);
    }
    UpdateDeviationState(true);
    UpdateEnableStates();
}

void KAM_DynSketchControl::Close() {
    if (m_subscribed) {
        KAM_GlobalProjectionBase::Instance()->Unsubscribe(this);
        m_subscribed = false;
    }
    if (m_reference) m_reference->SetUseGlobalProjectionBase(false);
    m_reference.Reset();
    m_deviation.Reset();
    KAM_CmdControlBase::Close();
}

bool KAM_DynSketchControl::UpdateDisplayObjects(bool redraw) {
    if (!m_container) return false;
    const bool removed = m_container->RemoveByName(m_resultDisplayName.c_str(), false);
    if (!m_operator) return removed;
    const KAM_FeatureList& outputs = m_operator->GetOutputFeatures();
    const KAM_Array<int> colors = m_colorArray ? m_colorArray->GetIntListValue() : KAM_Array<int>();
    const int current = m_color ? m_color->GetIntValue() : kColorRed;
    const bool onBase = IsProjectionBaseUsable();
    for (int i = 0; i < outputs.GetCount(); ++i) {
        auto* p = new KAM_DisplayParameterCurve;
        // Fewer colours than curves (right after an undo): all in the current colour.
        p->m_color = colors.GetCount() >= outputs.GetCount() ? colors[i] : current;
        p->m_width = 6;
        p->m_showControlPoints = false;
        p->m_showEndPoints = false;
        if (onBase) p->m_geometryMask = kResultChannel;
        (void)m_container->Add(KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject(
            m_resultDisplayName.c_str(), KAM_BaseUnknown_ptr(outputs[i]), KAM_DisplayParameter_ptr::Adopt(p), false)));
    }
    if (outputs.IsEmpty() && !removed) return false;
    TakeReferenceFeature();
    m_container->PublishChange(m_resultDisplayName.c_str(), redraw);
    return true;
}

void KAM_DynSketchControl::UpdateDeviationState(bool fromSwitch) {
    if (!m_deviation) return;
    if (!fromSwitch) {
        if (m_deviationSwitch && m_deviationActivity)
            m_deviationSwitch->SetBoolValue(m_deviationActivity->GetBoolValue(), true);
        return;
    }
    const bool wanted = IsOn(m_deviationSwitch) && IsProjectionBaseUsable() && CountOf(m_reference) > 0;
    if (wanted == m_deviation->IsActive()) return;
    if (m_deviationActivity) m_deviationActivity->SetBoolValue(wanted, true);
    m_deviation->SetActive(wanted);
    if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_deviation->GetSerialNumber());
}

void KAM_DynSketchControl::UpdateAnalysisUI(const KAM_String& key) {
    if (m_deviation) m_deviation->UpdateUI(m_listUI, key);
    const bool usable = IsProjectionBaseUsable();
    SetEnabled(m_deviationOptionsButton, usable);
    SetEnabled(m_deviationSwitch, usable);
}

bool KAM_DynSketchControl::HandleAnalysisParameter(const KAM_String& key, bool& handled) {
    handled = false;
    if (key == kDeviationActiveSwitch) {
        UpdateDeviationState(true);
        handled = true;
    } else if (m_deviation && m_deviation->NeedsRecalculation(key)) {
        if (key == m_deviation->GetActivityFlagKey()) UpdateDeviationState(false);
        if (m_operator) m_operator->ToggleAnalysis(GetRunId(), m_deviation->GetSerialNumber());
        handled = true;
    }
    return handled;
}
