// The surface chain's operator and control behind the command framework; see topological_selection_control.h.
#include "commands/selection/topological_selection_control.h"

#include <cmath>

#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

using namespace topological_selection;

KAM_TopologicalSelectionOperator::KAM_TopologicalSelectionOperator()
    : m_impl(KAM_TopologicalSelectionOpImpl_ptr::Adopt(new KAM_TopologicalSelectionOpImpl)) {}

void KAM_TopologicalSelectionOperator::AddParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    KAM_ParFactory::CreateParameters(list, kParameters);
}

void KAM_TopologicalSelectionOperator::ReadCriteria(const KAM_ParameterList_ptr& list) {
    if (!list || !m_impl) return;
    KAM_TopologicalSelectionOpImpl& impl = *m_impl;
    impl.m_checkPosition = list->GetBoolValue(kCheckPosition);
    impl.m_positionTolerance = list->GetDoubleValue(kInputPosition);
    impl.m_checkTangency = list->GetBoolValue(kCheckTangency);
    impl.m_tangencyLimit = std::cos(list->GetDoubleValue(kInputTangency));
    impl.m_checkAverageNormals = list->GetBoolValue(kCheckAverageSurfaceNormals);
    impl.m_checkCurvature = list->GetBoolValue(kCheckCurvature);
    impl.m_curvatureTolerance = list->GetDoubleValue(kInputCurvature);
    impl.m_numberOfPoints = list->GetIntValue(kNumberOfPoints);
    impl.m_transitivity = list->GetBoolValue(kCheckTransitivity);
    impl.m_shadedDisplay = list->GetBoolValue(kCheckShadedDisplay);
    impl.m_resultColor = list->GetIntValue(kColorDisplay);
}

bool KAM_TopologicalSelectionOperator::SelectChain(const KAM_ParameterList_ptr& list) {
    if (!list || !m_impl) return false;
    KAM_ParameterBase_ptr found;
    KAM_ObjListParameter_ptr seed;
    if (list->FindParameter(kSelectedSurface, found, true)) seed = found;
    if (!seed || seed->GetCount() == 0) return false;
    const KAM_FeatureList seeds = CopyFeatureList(seed->GetFeatures());
    ReadCriteria(list);
    (void)m_impl->Execute(seeds);
    return true;
}

KAM_TopologicalSelectionControl::KAM_TopologicalSelectionControl(KAM_ControlBase* owner) : m_owner(owner) {
    if (m_owner) m_listUI = m_owner->GetParameterListUI();
    m_operator = KAM_TopologicalSelectionOperator_ptr::Adopt(new KAM_TopologicalSelectionOperator);
    CreateFeedbackDisplayParameter();
    AddSelectButtonParameter();
    CreateParameterUI();
}

void KAM_TopologicalSelectionControl::CreateFeedbackDisplayParameter() {
    m_seedHighlight = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
    KAM_DisplayParameterSurface& s = *m_seedHighlight;
    s.m_borderColor = kColorYellow;
    s.m_borderWidth = 2;
    s.m_isoColor = kColorYellow;
    s.m_shaded = false;
    s.m_showSegments = false;
    s.m_showControlPoints = false;
    s.m_showUV = false;
}

void KAM_TopologicalSelectionControl::AddSelectButtonParameter() {
    if (m_listUI) KAM_ParFactory::CreateParametersUI(m_listUI, kControlParameters);
}

void KAM_TopologicalSelectionControl::CreateParameterUI() {
    m_selectButton = ValueUI(m_listUI, kSelectSurfButton);
    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter(kSelectedSurface, found, true)) m_selectedSurface = found;
    if (m_selectedSurface) {
        AskFor(m_selectedSurface, {L"Select Surface", {KAM_ObjectType::kSurface}, 1, 1})->m_singleFaceOnly = true;
        m_selectedSurface->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kSelectSurfButton);
        if (m_selectButton) m_selectButton->SetBoolValue(false, true);
        if (m_selectedSurface->GetSelectionFeedback()) {
            KAM_DisplayParameter_ptr parameter;
            parameter = m_seedHighlight;
            m_selectedSurface->GetSelectionFeedback()->SetDisplayParameter(parameter);
        }
        m_selectedSurface->SetHighlight(true, true);
    }
    m_checkPosition = ValueUI(m_listUI, kCheckPosition);
    m_inputPosition = ValueUI(m_listUI, kInputPosition);
    m_checkTangency = ValueUI(m_listUI, kCheckTangency);
    m_inputTangency = ValueUI(m_listUI, kInputTangency);
    m_checkAverageNormals = ValueUI(m_listUI, kCheckAverageSurfaceNormals);
    m_checkCurvature = ValueUI(m_listUI, kCheckCurvature);
    m_inputCurvature = ValueUI(m_listUI, kInputCurvature);
    m_numberOfPoints = ValueUI(m_listUI, kNumberOfPoints);
    m_checkTransitivity = ValueUI(m_listUI, kCheckTransitivity);
    m_colorDisplay = ValueUI(m_listUI, kColorDisplay);
    m_checkShaded = ValueUI(m_listUI, kCheckShadedDisplay);
    ApplyRanges(m_listUI, kParameters);
}

bool KAM_TopologicalSelectionControl::SeedCountWithinLimits() const {
    const KAM_SelectionInfo_ptr info =
        m_selectedSurface ? m_selectedSurface->GetSelectionInfo() : KAM_SelectionInfo_ptr();
    if (!info) return false;
    const int c = m_selectedSurface->GetCount();
    return c >= info->m_minimumCount && (info->m_maximumCount == 0 || c <= info->m_maximumCount);
}

bool KAM_TopologicalSelectionControl::HandleParameterChange(const KAM_String& key, bool fromUI) {
    if (!m_owner || !fromUI) return false;
    if (key == kSelectSurfButton) {
        if (!m_selectButton) return false;
        if (m_selectButton->GetBoolValue()) RestartSelection();
        return true;
    }
    if (key == kSelectedSurface) {
        m_state = kReady;
        return true;
    }
    if (key == kCheckPosition || key == kCheckTangency || key == kCheckAverageSurfaceNormals ||
        key == kCheckCurvature) {
        if (SeedCountWithinLimits()) m_state = kReady;
        UpdateEnableStates();
        return true;
    }
    if (key == kInputPosition || key == kInputTangency || key == kInputCurvature || key == kNumberOfPoints ||
        key == kCheckTransitivity) {
        if (SeedCountWithinLimits()) m_state = kReady;
        return true;
    }
    if (key == kColorDisplay || key == kCheckShadedDisplay) {
        if (SeedCountWithinLimits() && m_operator && m_operator->GetImpl()) {
            KAM_TopologicalSelectionOpImpl& impl = *m_operator->GetImpl();
            if (KAM_DisplayContainer* c = impl.GetDisplayContainer()) (void)c->RemoveByKind(nullptr, false);
            m_operator->ReadCriteria(KAM_ParameterList_ptr(m_listUI));
            (void)impl.StartDisplayThread();
        }
        return true;
    }
    return false;
}

bool KAM_TopologicalSelectionControl::RunSelection() {
    if (!m_operator || !SeedCountWithinLimits()) return false;
    m_state = kComputing;
    DisableInputs();
    const bool done = m_operator->SelectChain(KAM_ParameterList_ptr(m_listUI));
    m_state = kComputed;
    UpdateEnableStates();
    return done;
}

void KAM_TopologicalSelectionControl::RestartSelection() {
    if (m_operator && m_operator->GetImpl())
        if (KAM_DisplayContainer* c = m_operator->GetImpl()->GetDisplayContainer()) {
            (void)c->RemoveByKind(nullptr, false);
            c->Redraw();
        }
    if (m_selectedSurface) m_selectedSurface->Clear(true);
    if (m_owner && m_owner->GetSelector()) (void)m_owner->StartSelection(m_selectedSurface, false);
    m_state = kPicking;
}

void KAM_TopologicalSelectionControl::UpdateEnableStates() {
    SetEnabled(m_selectButton, true);
    if (m_checkPosition && !m_checkPosition->GetBoolValue()) m_checkPosition->SetBoolValue(true, true);
    SetEnabled(m_checkPosition, false);
    SetEnabled(m_inputPosition, true);
    SetEnabled(m_checkTangency, true);
    const bool tangency = IsOn(m_checkTangency);
    SetEnabled(m_inputTangency, tangency);
    SetEnabled(m_checkAverageNormals, tangency);
    SetEnabled(m_checkCurvature, true);
    SetEnabled(m_inputCurvature, IsOn(m_checkCurvature));
    SetEnabled(m_numberOfPoints, true);
    SetEnabled(m_checkTransitivity, true);
}

void KAM_TopologicalSelectionControl::DisableInputs() {
    for (const KAM_ValueParameterUI_ptr& p :
         {m_selectButton, m_checkPosition, m_inputPosition, m_checkTangency, m_inputTangency, m_checkAverageNormals,
          m_checkCurvature, m_inputCurvature, m_numberOfPoints, m_checkTransitivity})
        SetEnabled(p, false);
}

void KAM_TopologicalSelectionControl::ReleaseAll() {
    m_owner = nullptr;
    m_listUI.Reset();
    m_operator.Reset();
    m_seedHighlight.Reset();
    m_selectedSurface.Reset();
    for (KAM_ValueParameterUI_ptr* p : {&m_selectButton, &m_checkPosition, &m_inputPosition, &m_checkTangency,
                                        &m_inputTangency, &m_checkAverageNormals, &m_checkCurvature, &m_inputCurvature,
                                        &m_numberOfPoints, &m_checkTransitivity, &m_colorDisplay, &m_checkShaded})
        p->Reset();
}
