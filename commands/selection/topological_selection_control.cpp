// The surface chain's operator and control behind the command framework; see topological_selection_control.h.
#include "commands/selection/topological_selection_control.h"

#include <cmath>

#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "framework/parameters/selection_setup.h"

namespace {

constexpr double kDegree = 0.017453292519943295;
constexpr double kRightAngle = 1.5707963267948966;

// Writes the enabled attribute when it differs and publishes it.

}  // namespace

KAM_TopologicalSelectionOperator::KAM_TopologicalSelectionOperator()
    : m_impl(KAM_TopologicalSelectionOpImpl_ptr::Adopt(new KAM_TopologicalSelectionOpImpl)) {}

KAM_TopologicalSelectionOperator::~KAM_TopologicalSelectionOperator() = default;

void KAM_TopologicalSelectionOperator::AddParameters(const KAM_ParameterList_ptr& list) {
    if (!list) return;
    (void)KAM_ParFactory::CreateObjListParameter(list, "TSS_SelectedSurface", 1);
    (void)KAM_ParFactory::CreateBoolParameter(list, "TSS_CheckPosition", true, 1);
    (void)KAM_ParFactory::CreateDoubleParameter(list, "TSS_InputPosition", 0.1, 1);
    (void)KAM_ParFactory::CreateBoolParameter(list, "TSS_CheckTangency", false, 1);
    (void)KAM_ParFactory::CreateAngleParameter(list, "TSS_InputTangency", 1.0471975511965976);
    (void)KAM_ParFactory::CreateBoolParameter(list, "TSS_CheckAverageSurfaceNormals", false, 1);
    (void)KAM_ParFactory::CreateBoolParameter(list, "TSS_CheckCurvature", false, 1);
    (void)KAM_ParFactory::CreateDoubleParameter(list, "TSS_InputCurvature", 0.1, 1);
    (void)KAM_ParFactory::CreateIntParameter(list, "TSS_NumberOfPoints", 10, 1);
    (void)KAM_ParFactory::CreateBoolParameter(list, "TSS_CheckTransitivity", true, 1);
    (void)KAM_ParFactory::CreateLongParameter(list, "TSS_ColorDisplay", 0xFF0000);
    (void)KAM_ParFactory::CreateBoolParameter(list, "TSS_CheckShadedDisplay", true, 1);
}

void KAM_TopologicalSelectionOperator::ReadCriteria(const KAM_ParameterList_ptr& list) {
    if (!list || !m_impl) return;
    KAM_TopologicalSelectionOpImpl& impl = *m_impl;
    impl.m_checkPosition = list->GetBoolValue("TSS_CheckPosition");
    impl.m_positionTolerance = list->GetDoubleValue("TSS_InputPosition");
    impl.m_checkTangency = list->GetBoolValue("TSS_CheckTangency");
    impl.m_tangencyLimit = std::cos(list->GetDoubleValue("TSS_InputTangency"));
    impl.m_checkAverageNormals = list->GetBoolValue("TSS_CheckAverageSurfaceNormals");
    impl.m_checkCurvature = list->GetBoolValue("TSS_CheckCurvature");
    impl.m_curvatureTolerance = list->GetDoubleValue("TSS_InputCurvature");
    impl.m_numberOfPoints = list->GetIntValue("TSS_NumberOfPoints");
    impl.m_transitivity = list->GetBoolValue("TSS_CheckTransitivity");
    impl.m_shadedDisplay = list->GetBoolValue("TSS_CheckShadedDisplay");
    impl.m_resultColor = list->GetIntValue("TSS_ColorDisplay");
}

bool KAM_TopologicalSelectionOperator::SelectChain(const KAM_ParameterList_ptr& list) {
    if (!list || !m_impl) return false;
    KAM_ParameterBase_ptr found;
    KAM_ObjListParameter_ptr seed;
    if (list->FindParameter("TSS_SelectedSurface", found, true)) seed = found;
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

KAM_TopologicalSelectionControl::~KAM_TopologicalSelectionControl() = default;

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
    if (m_listUI) (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, "TSS_SelectSurfButton", false);
}

void KAM_TopologicalSelectionControl::CreateParameterUI() {
    m_selectButton = ValueUI(m_listUI, "TSS_SelectSurfButton");
    KAM_ParameterBase_ptr found;
    if (m_listUI && m_listUI->FindParameter("TSS_SelectedSurface", found, true)) m_selectedSurface = found;
    if (m_selectedSurface) {
        AskFor(m_selectedSurface, {L"Select Surface", {KAM_ObjectType::kSurface}, 1, 1})->m_singleFaceOnly = true;
        m_selectedSurface->BindStartParameter(KAM_ParameterList_ptr(m_listUI), "TSS_SelectSurfButton");
        if (m_selectButton) m_selectButton->SetBoolValue(false, true);
        if (m_selectedSurface->GetSelectionFeedback()) {
            KAM_DisplayParameter_ptr parameter;
            parameter = m_seedHighlight;
            m_selectedSurface->GetSelectionFeedback()->SetDisplayParameter(parameter);
        }
        m_selectedSurface->SetHighlight(true, true);
    }
    m_checkPosition = ValueUI(m_listUI, "TSS_CheckPosition");
    m_inputPosition = ValueUI(m_listUI, "TSS_InputPosition");
    m_checkTangency = ValueUI(m_listUI, "TSS_CheckTangency");
    m_inputTangency = ValueUI(m_listUI, "TSS_InputTangency");
    m_checkAverageNormals = ValueUI(m_listUI, "TSS_CheckAverageSurfaceNormals");
    m_checkCurvature = ValueUI(m_listUI, "TSS_CheckCurvature");
    m_inputCurvature = ValueUI(m_listUI, "TSS_InputCurvature");
    m_numberOfPoints = ValueUI(m_listUI, "TSS_NumberOfPoints");
    m_checkTransitivity = ValueUI(m_listUI, "TSS_CheckTransitivity");
    m_colorDisplay = ValueUI(m_listUI, "TSS_ColorDisplay");
    m_checkShaded = ValueUI(m_listUI, "TSS_CheckShadedDisplay");
    if (m_inputPosition) m_inputPosition->SetRealRange(0.01, 1.0, 0.01);
    if (m_inputTangency) m_inputTangency->SetRealRange(0.0, kRightAngle, kDegree);
    if (m_inputCurvature) m_inputCurvature->SetRealRange(0.01, 1.0, 0.01);
    if (m_numberOfPoints) m_numberOfPoints->SetRealRange(10.0, 25.0, 1.0);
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
    if (key == "TSS_SelectSurfButton") {
        if (!m_selectButton) return false;
        if (m_selectButton->GetBoolValue()) RestartSelection();
        return true;
    }
    if (key == "TSS_SelectedSurface") {
        m_state = kReady;
        return true;
    }
    if (key == "TSS_CheckPosition" || key == "TSS_CheckTangency" || key == "TSS_CheckAverageSurfaceNormals" ||
        key == "TSS_CheckCurvature") {
        if (SeedCountWithinLimits()) m_state = kReady;
        UpdateEnableStates();
        return true;
    }
    if (key == "TSS_InputPosition" || key == "TSS_InputTangency" || key == "TSS_InputCurvature" ||
        key == "TSS_NumberOfPoints" || key == "TSS_CheckTransitivity") {
        if (SeedCountWithinLimits()) m_state = kReady;
        return true;
    }
    if (key == "TSS_ColorDisplay" || key == "TSS_CheckShadedDisplay") {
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
