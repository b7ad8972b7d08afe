// KAM_FlangeControl: the Flange command's control; see flange_control.h.
#include "commands/patches/flange_control.h"

#include <algorithm>
#include <cmath>

#include "document/wrappers/feature_converter.h"
#include "framework/commands/reaction_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"
#include "framework/parameters/tool_attribute_bits.h"
#include "kernel/base/plane.h"
#include "kernel/fitting/curve_connect_operator.h"
#include "kernel/strips/strip.h"
#include "platform/windows/win_keyboard.h"

using namespace flange;

namespace {

KAM_Point3d Unit(const KAM_Point3d& v) {
    KAM_Point3d u = v;
    u.Normalize();
    return u;
}

}  // namespace

KAM_FlangeControl::KAM_FlangeControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    if (auto* flange = dynamic_cast<KAM_FlangeOperator*>(op.Get())) m_flange = KAM_FlangeOperator_ptr(flange);
}

int KAM_FlangeControl::Mode() const { return m_directionMode ? m_directionMode->GetIntValue() : 0; }

void KAM_FlangeControl::CreateParameterUI() {
    m_selectButton = ValueUI(m_listUI, kSelectEdgesButton);
    m_gapTolerance = ValueUI(m_listUI, kGapTolerance);
    m_angleTolerance = ValueUI(m_listUI, kAngleTolerance);
    m_directionMode = ValueUI(m_listUI, kDirectionMode);
    m_direction = ValueUI(m_listUI, kFlangeDirection);
    m_length = ValueUI(m_listUI, kFlangeLength);
    m_angle = ValueUI(m_listUI, kFlangeAngle);
    m_bothSides = ValueUI(m_listUI, kBothSides);
    m_singleSurface = ValueUI(m_listUI, kSingleSurface);
    m_invert = ValueUI(m_listUI, kInvertDirection);
    ApplyRanges(m_listUI, kParameters);
    if (m_direction) m_direction->SetPointValue(KAM_Point3d(0, 0, 1), true);

    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kSelectEdges, found, true)) m_edgeSelection = found;
    if (m_edgeSelection) {
        (void)AskFor(m_edgeSelection, {L"Select reference edge(s)", {KAM_ObjectType::kCurve}, 1, 0});
        m_edgeSelection->SetHighlight(true, false);
        m_edgeSelection->SetReferenceSelection(true);
        SetChainTolerances();
        m_edgeSelection->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kSelectEdgesButton);
    }
    if (m_listUI && m_listUI->FindParameter(kVectorTool, found, true)) {
        KAM_ParameterList_ptr list;
        list = found;
        if (list) m_tool = KAM_UiVectorToolParameterAccess_ptr::Adopt(new KAM_UiVectorToolParameterAccess(list));
    }
    if (m_operator && GetImpl()) m_operator->RegisterInputRecord(kSelectEdges, GetImpl()->GetDocumentSettings());
    EnableSettingsPersistence();
    for (const char* key :
         {kDirectionMode, kFlangeDirection, kFlangeLength, kFlangeAngle, kBothSides, kSingleSurface, kInvertDirection})
        (void)m_listUI->SetPersistent(key);
}

void KAM_FlangeControl::SetChainTolerances() {
    if (!m_edgeSelection) return;
    const double angle = std::min(
        m_angleTolerance ? DoubleOf(m_angleTolerance) : RowOf(kParameters, kAngleTolerance).value, 5 * kOneDegree);
    m_edgeSelection->SetChainTolerances(m_gapTolerance ? DoubleOf(m_gapTolerance) : kDefaultGapTolerance, angle);
}

void KAM_FlangeControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone")
            UpdateEnableStates();
        else if (key == kSelectEdges)
            UpdateVectorTool(false);
        return;
    }
    // What follows an edit of the dialog, by key: the edit's own work, then the enable states. Any key
    // not listed refreshes the enable states only.
    using C = KAM_FlangeControl;
    enum : unsigned { kEnables = 1 };
    static const KAM_KeyActionRow<void (C::*)()> kReactions[] = {
        {kSelectEdgesButton, &C::StartEdgeSelection},     {kSelectEdges, &C::ShowVectorTool},
        {kGapTolerance, &C::SetChainTolerances},          {kAngleTolerance, &C::SetChainTolerances},
        {kDirectionMode, &C::ShowVectorTool, kEnables},   {kFlangeDirection, &C::ShowVectorTool, kEnables},
        {kInvertDirection, &C::ShowVectorTool, kEnables}, {kFlangeLength, &C::ShowVectorTool, kEnables},
        {kFlangeAngle, &C::ShowVectorTool, kEnables},     {kVectorTool, &C::HandleToolEvent},
    };
    const auto* row = RowOfKey(kReactions, key);
    if (row) (this->*row->act)();
    if (!row || (row->follows & kEnables)) UpdateEnableStates();
}

void KAM_FlangeControl::StartEdgeSelection() {
    if (IsOn(m_selectButton) && GetSelector()) (void)StartSelection(m_edgeSelection, false);
}

void KAM_FlangeControl::ShowVectorTool() { UpdateVectorTool(true); }

void KAM_FlangeControl::UpdateVectorTool(bool show) {
    if (!m_tool || !m_tool->IsValid()) return;
    const KAM_ValueParameter_ptr& ui = m_tool->GetUiTool()->GetAttributes();
    if (!m_operator || !m_operator->CanExecute(nullptr, 0) || !m_edgeSelection) {
        SetBits(ui, 0, tool_bits::kShown | tool_bits::kKeepOnReference);
        SetBits(m_tool->GetAttributes(), 0, tool_bits::kVectorInRotationPlane);
        if (show) m_tool->DispatchModified();
        return;
    }
    const KAM_FeatureList& features = m_edgeSelection->GetFeatures();
    m_tool->GetUiTool()->SetReferenceGeometry(features);
    SetBits(ui, tool_bits::kKeepOnReference, 0);

    KAM_ObjectArray<KAM_Strip_ptr> strips;
    CollectFeatureStrips(features, strips);
    KAM_CurveConnectOperator connect;
    connect.m_inputCurves.Clear();
    for (int i = 0; i < strips.GetCount(); ++i)
        if (strips[i]) connect.m_inputStrips.Append(KAM_Strip_ptr(KAM_KindCast<KAM_Strip>(strips[i]->Duplicate())));
    connect.m_gapTolerance = m_gapTolerance ? DoubleOf(m_gapTolerance) : kDefaultGapTolerance;
    connect.m_chainAngleTolerance =
        m_angleTolerance ? DoubleOf(m_angleTolerance) : RowOf(kParameters, kAngleTolerance).value;
    KAM_Strip_ptr strip;
    if (connect.Connect()) strip = connect.Strip(0);
    if (!strip && strips.GetCount() > 0) strip = strips[0];
    if (!strip) return;

    const KAM_Interval domain = strip->Domain();
    const double s = domain.Min() != KAM_UNSET_VALUE ? domain.Min() : domain[0];
    const int mode = Mode();
    KAM_Point3d P = strip->PointAt(s, 1);
    KAM_Point3d D(0, 0, 1);
    if (mode == KAM_FlangeOperator::kModeNormal) {
        KAM_SurfaceDerivatives record = strip->StripDerivativesAt(s, 1, 1);
        if (strip->Order() > 0 && record.order >= 0) {
            record.ComputeNormal();
            if (record.normal != KAM_UNSET_POINT) D = record.normal;
        }
    } else if (mode == KAM_FlangeOperator::kModeX) {
        D = KAM_Point3d(1, 0, 0);
    } else if (mode == KAM_FlangeOperator::kModeY) {
        D = KAM_Point3d(0, 1, 0);
    }
    m_tool->GetOrigin()->SetPointValue(P, false);
    SetBits(m_tool->GetAttributes(), tool_bits::kVectorBaseFixed, 0);
    const double length = m_length ? DoubleOf(m_length) : RowOf(kParameters, kFlangeLength).value;
    if (mode == KAM_FlangeOperator::kModeVector) {
        m_tool->GetDirection()->SetVectorValue(PointOf(m_direction), false);
        m_tool->SetLength(length);
        SetBits(m_tool->GetAttributes(), 0, tool_bits::kVectorSnapAngle | tool_bits::kVectorInRotationPlane);
    } else {
        const KAM_Point3d T = strip->TangentAt(s, 1);
        const KAM_Point3d A = CrossProduct3d(T, D);
        if (IsOn(m_invert)) D = -1.0 * D;
        KAM_Plane plane;
        if (plane.CreateFromFrame(P, D, A) && m_tool->GetRotationPlaneParameter())
            m_tool->GetRotationPlaneParameter()->SetPlaneValue(plane, false);
        if (m_tool->GetAngleIncrement()) m_tool->GetAngleIncrement()->SetDoubleValue(1.0, false);
        const double a = m_angle ? DoubleOf(m_angle) : 0.0;
        const KAM_Point3d direction = std::cos(a) * Unit(D) + std::sin(a) * Unit(A);
        m_tool->GetDirection()->SetVectorValue(direction, false);
        m_tool->SetLength(length);
        SetBits(m_tool->GetAttributes(), tool_bits::kVectorSnapAngle | tool_bits::kVectorInRotationPlane, 0);
    }
    SetBits(ui, tool_bits::kShown, 0);
    if (show) m_tool->DispatchModified();
}

void KAM_FlangeControl::ApplyRule() {
    if (GetForcedTransactionMode() == KAM_TransactionDynamicEnd)
        ForceApply(kStepName, KAM_TransactionDynamicEnd);
    else if (GetAsyncKeyState(VK_SHIFT) < 0)
        ForceApply(kStepName, KAM_TransactionDynamicStep);
}

void KAM_FlangeControl::HandleToolEvent() {
    if (!m_tool || !m_tool->IsValid()) return;
    const int event = m_tool->TakeEvent();
    if (event == 0) return;
    const int mode = Mode();
    const bool turning = mode >= KAM_FlangeOperator::kModeNormal && mode <= KAM_FlangeOperator::kModeZ;
    const KAM_Plane plane = m_tool->GetRotationPlane();
    KAM_Point3d d(0, 0, 0);
    m_tool->GetDirection()->GetPointValue(d);
    const KAM_Point3d X = plane.xAxis, Y = plane.yAxis;
    // The tool's plane with its x axis reversed: the flange mirrored at the plane normal to D.
    auto flipPlane = [&]() {
        KAM_Plane flipped;
        if (flipped.CreateFromFrame(plane.origin, -1.0 * X, Y) && m_tool->GetRotationPlaneParameter())
            m_tool->GetRotationPlaneParameter()->SetPlaneValue(flipped, false);
        if (m_invert) m_invert->SetBoolValue(!m_invert->GetBoolValue(), true);
    };
    if (event == tool_bits::kEventVectorClicked) {
        if (turning) {
            flipPlane();
            const double a = m_angle ? DoubleOf(m_angle) : 0.0;
            const double length = m_length ? DoubleOf(m_length) : RowOf(kParameters, kFlangeLength).value;
            m_tool->GetDirection()->SetVectorValue(length * (std::cos(a) * (-1.0 * X) + std::sin(a) * Y), false);
        } else {
            m_tool->GetDirection()->SetVectorValue(-1.0 * d, false);
            if (m_direction) m_direction->SetPointValue(-1.0 * PointOf(m_direction), true);
        }
        m_tool->DispatchModified();
        ForceApply(kStepName, 0);
        return;
    }
    if (event == tool_bits::kEventVectorTurned) {
        if (turning) {
            double a = std::atan2(DotProduct3d(Y, d), DotProduct3d(X, d));
            if (a < -kPi / 2 || a > kPi / 2) {
                flipPlane();
                a = a < -kPi / 2 ? -kPi - a : kPi - a;
            }
            if (m_angle) m_angle->SetDoubleValue(a, true);
        } else if (m_direction) {
            const double keep = PointOf(m_direction).Length();
            m_direction->SetPointValue(keep * Unit(d), true);
        }
    } else if (event == tool_bits::kEventVectorTipMoved) {
        if (m_length) m_length->SetDoubleValue(m_tool->GetLength(), true);
    }
    ApplyRule();
}

void KAM_FlangeControl::Refresh() {
    if (m_tool && m_tool->IsValid()) {
        m_tool->GetOrigin()->SetPointValue(KAM_Point3d(0, 0, 0), false);
        m_tool->GetDirection()->SetVectorValue(KAM_Point3d(0, 0, 1), true);
    }
    UpdateEnableStates();
    if (GetSelector()) (void)StartSelection(m_edgeSelection, false);
}

void KAM_FlangeControl::UpdateEnableStates() {
    const bool can = m_operator && m_operator->CanExecute(nullptr, 0);
    const bool vector = Mode() == KAM_FlangeOperator::kModeVector;
    SetButtonEnabled(kAttributeOkButton, can);
    SetButtonEnabled(kAttributeApplyButton, can);
    SetEnabled(m_direction, vector);
    SetEnabled(m_angle, !vector);
    SetEnabled(m_invert, !vector);
    SetEnabled(m_singleSurface, IsOn(m_bothSides));
}

void KAM_FlangeControl::Close() {
    m_tool.Reset();
    m_flange.Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_selectButton, &m_gapTolerance, &m_angleTolerance, &m_directionMode,
                                        &m_direction, &m_length, &m_angle, &m_bothSides, &m_singleSurface, &m_invert})
        p->Reset();
    m_edgeSelection.Reset();
    KAM_ControlBase::Close();
}
