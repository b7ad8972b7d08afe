// The hidden command that picks the document-wide projection base; see projection_base_selection.h.
#include "commands/selection/projection_base_selection.h"

#include "commands/selection/projection_base_selection_keys.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/projection_base.h"
#include "framework/parameters/selection_setup.h"

using namespace projection_base_selection;

namespace {

constexpr int kGrey = 0xC0C0C0;
constexpr int kPolysurfaceObjectType = 0x200000;

KAM_ProjectionBaseSelCommand* g_command = nullptr;

KAM_FeatureList Features(const KAM_SelectionParameter_ptr& selection) {
    return selection ? selection->GetFeatures() : KAM_FeatureList(10);
}

}  // namespace

void KAM_ProjectionBaseSelOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kListName, 1);
    KAM_ParFactory::CreateParameters(m_parameterList, kParameters);
    if (!m_parameterList->IsLocked()) m_parameterList->SetLocked(true);
}

KAM_ProjectionBaseSelControl::KAM_ProjectionBaseSelControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                           const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    KAM_GlobalProjectionBase::Instance()->Subscribe(this, KAM_GlobalProjectionBaseEvent(), &OnBaseEvent);
}

void KAM_ProjectionBaseSelControl::OnBaseEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&,
                                               int) {
    auto* control = KAM_KindCast<KAM_ProjectionBaseSelControl>(self);
    if (control && event && event->IsKindOf("KAM_GlobalProjectionBaseEvent"))
        control->OnGlobalProjectionBaseEvent(*static_cast<KAM_GlobalProjectionBaseEvent*>(event));
}

void KAM_ProjectionBaseSelControl::Close() {
    m_meshHighlight.Reset();
    m_surfaceHighlight.Reset();
    m_brepHighlight.Reset();
    m_currentHighlight.Reset();
    // The unload ends this run before the base singleton goes.
    KAM_GlobalProjectionBase::Instance()->Unsubscribe(this);
    m_startButton.Reset();
    m_selection.Reset();
    KAM_ControlBase::Close();
}

void KAM_ProjectionBaseSelControl::CreateParameterUI() {
    if (m_listUI) {
        (void)m_listUI->GetValueParameterUI(kStartKey, m_startButton);
        KAM_ParameterBase_ptr found;
        if (m_listUI->FindParameter(kSelectionKey, found, true)) m_selection = found;
    }
    if (m_selection) {
        AskFor(m_selection, {L"Select projection Base",
                             {KAM_ObjectType::kMesh, KAM_ObjectType::kSurface, kPolysurfaceObjectType},
                             1,
                             1})
            ->m_acceptExtrusions = true;
        m_selection->SetHighlight(true, true);
        m_selection->BindStartParameter(KAM_ParameterList_ptr(m_listUI), kStartKey);
    }
    m_meshHighlight = KAM_DisplayParameterMesh_ptr::Adopt(new KAM_DisplayParameterMesh);
    m_meshHighlight->m_color = kGrey;
    m_meshHighlight->m_shaded = true;
    m_meshHighlight->m_wires = false;
    m_currentHighlight = m_meshHighlight;

    m_surfaceHighlight = KAM_DisplayParameterSurface_ptr::Adopt(new KAM_DisplayParameterSurface);
    m_surfaceHighlight->m_borderColor = kGrey;
    m_surfaceHighlight->m_showControlPoints = false;
    m_surfaceHighlight->m_shaded = true;
    m_surfaceHighlight->m_borderWidth = 2;

    m_brepHighlight = KAM_DisplayParameterBrep_ptr::Adopt(new KAM_DisplayParameterBrep);
    m_brepHighlight->m_color = kGrey;
    m_brepHighlight->m_shaded = true;
    m_brepHighlight->m_width = 2;
}

void KAM_ProjectionBaseSelControl::ShowByDisplayFlag() {
    if (m_selection) m_selection->SetHighlight(KAM_GlobalProjectionBase::Instance()->GetDisplay(), true);
}

void KAM_ProjectionBaseSelControl::Refresh() {
    if (!m_selection) return;
    const KAM_ObjListParameter_ptr base = KAM_GlobalProjectionBase::Instance()->GetBaseList();
    if (base && !IsEqual(base->GetFeatures(), m_selection->GetFeatures())) {
        m_selection->Clear(false);
        (void)m_selection->AddObjects(base->GetFeatures());
        m_selection->SetModified(false);
    }
    if (m_selection->GetSelectionFeedback())
        m_selection->GetSelectionFeedback()->SetDisplayParameter(m_currentHighlight);
    ShowByDisplayFlag();
}

void KAM_ProjectionBaseSelControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (key == kSelectionKey) {
        // Not from the user interface: an undo or redo brought an earlier base back.
        KAM_GlobalProjectionBase::Instance()->SetBaseObjects(
            Features(m_selection),
            fromUI ? KAM_GlobalProjectionBaseEvent::kSetFromDialog : KAM_GlobalProjectionBaseEvent::kSetOtherwise);
        if (fromUI) UpdateFeedbackDisplay();
    } else if (key == kStartKey && fromUI && m_startButton && m_startButton->GetBoolValue()) {
        if (m_selection) m_selection->Clear(false);
    }
}

void KAM_ProjectionBaseSelControl::UpdateFeedbackDisplay() {
    if (!m_selection) return;
    if (m_selection->GetCount() == 0) {
        m_selection->SetHighlight(false, true);
        return;
    }
    const KAM_FeatureObj_ptr first = m_selection->GetFeatures()[0];
    const int kind = first ? first->GetFeatureKind() : 0;
    KAM_DisplayParameter_ptr chosen;
    if (kind == kMeshKind)
        chosen = m_meshHighlight;
    else if (kind == kSurfaceKind)
        chosen = m_surfaceHighlight;
    else if (kind == kBrepKind)
        chosen = m_brepHighlight;
    if (!chosen || kind == m_currentKind) return;
    m_currentKind = kind;
    m_currentHighlight = chosen;
    if (m_selection->GetSelectionFeedback()) m_selection->GetSelectionFeedback()->SetDisplayParameter(chosen);
    // Shown again, so that the feedback is redrawn with the new parameter.
    m_selection->SetHighlight(false, true);
    m_selection->SetHighlight(true, true);
}

void KAM_ProjectionBaseSelControl::OnGlobalProjectionBaseEvent(const KAM_GlobalProjectionBaseEvent& event) {
    switch (event.m_kind) {
        case KAM_GlobalProjectionBaseEvent::kActiveChanged:
        case KAM_GlobalProjectionBaseEvent::kDisplayChanged: ShowByDisplayFlag(); break;
        case KAM_GlobalProjectionBaseEvent::kPickRequested:
            if (GetSelector()) {
                (void)StartSelection(m_selection, false);
                (void)UpdateSelection();
            }
            break;
        default: break;
    }
}

KAM_ProjectionBaseSelCommand::~KAM_ProjectionBaseSelCommand() {
    if (g_command == this) g_command = nullptr;
}

KAM_CmdOperatorBase_ptr KAM_ProjectionBaseSelCommand::CreateOperator() {
    KAM_ProjectionBaseSelOperator_ptr op = KAM_ProjectionBaseSelOperator_ptr::Adopt(new KAM_ProjectionBaseSelOperator);
    op->DefineParameters();
    KAM_CmdOperatorBase_ptr result;
    result = op;
    return result;
}

KAM_ControlBase_ptr KAM_ProjectionBaseSelCommand::CreateControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                                const KAM_ParameterListUI_ptr& list) {
    KAM_ProjectionBaseSelControl_ptr control =
        KAM_ProjectionBaseSelControl_ptr::Adopt(new KAM_ProjectionBaseSelControl(runId, op, list));
    KAM_ControlBase_ptr result;
    result = control;
    return result;
}

KAM_ProjectionBaseSelCommand* KAM_ProjectionBaseSelCommand::Existing() { return g_command; }

void StartProjectionBaseSelection() {
    // The global pointer holds the one reference of its own; the release drops it.
    if (!g_command) g_command = new KAM_ProjectionBaseSelCommand;
    if (g_command->IsStarted()) return;
    (void)g_command->Start(KAM_ProjectionBaseSelCommand::kCommandTypeId, KAM_WString());
}

void ReleaseProjectionBaseSelection() {
    KAM_ProjectionBaseSelCommand* command = g_command;
    if (!command) return;
    g_command = nullptr;
    command->End(true);
    command->Release();
}
