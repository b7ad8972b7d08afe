// The light-lines control.
#include "analysis/sections/light_lines_control.h"

#include "analysis/sections/light_lines_operator.h"
#include "display/displayables/light_line_state.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/selection_setup.h"

void KAM_LightLinesControl::CreateParameterUI() {
    if (!m_listUI) return;
    for (const char* key : {kInvertDirection, kSetXDirection, kSetYDirection, kSetZDirection})
        (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, key, false);
    using Op = KAM_LightLinesOperator;
    m_selection = KAM_SelectionParameter_ptr(FindParameter(Op::kSelection));
    if (const KAM_SelectionInfo_ptr info =
            AskFor(m_selection, {L"Select Surfaces / Meshes",
                                 {KAM_ObjectType::kSurface, KAM_ObjectType::kPolysurfaceFilter, KAM_ObjectType::kMesh},
                                 0,
                                 0})) {
        info->m_distinctFromOthers = true;
        m_selection->SetHighlight(true, true);
    }
    if (const KAM_ValueParameterUI_ptr direction = Find(Op::kDirection)) {
        const KAM_UIAttributes& a = direction->GetAttributes();
        if (a.m_minimum != -1.0 || a.m_maximum != 1.0 || a.m_step != 0.1) direction->SetRealRange(-1.0, 1.0, 0.1);
        direction->SetVectorValue(KAM_Point3d(1, 0, 0), true);
    }
    if (const KAM_ValueParameterUI_ptr enable = Find(Op::kEnable)) enable->SetBoolValue(true, true);
    if (const KAM_ValueParameterUI_ptr transparent = Find(Op::kTransparent)) transparent->SetBoolValue(false, true);
    if (const KAM_ValueParameterUI_ptr cycles = Find(Op::kCycles)) {
        const KAM_UIAttributes& a = cycles->GetAttributes();
        if (a.m_minimum != Op::kMinCycles || a.m_maximum != Op::kMaxCycles || a.m_step != 1.0)
            cycles->SetRange(Op::kMinCycles, Op::kMaxCycles, 1);
        cycles->SetIntValue(kDefaultCycles, true);
    }
    SetSettingsFile(L"KAMLightLines");
    EnableSettingsPersistence();
    for (const char* key : {Op::kTransparent, Op::kMode, Op::kCycles, Op::kDirection, Op::kProjection})
        (void)m_listUI->SetPersistent(key);
}

void KAM_LightLinesControl::Refresh() {
    // A stored count outside the dialog's range (a hand-edited settings file) is brought into it.
    if (const KAM_ValueParameterUI_ptr cycles = Find(KAM_LightLinesOperator::kCycles)) {
        const int stored = cycles->GetIntValue();
        if (KAM_LightLinesOperator::ClampCycles(stored) != stored)
            cycles->SetIntValue(KAM_LightLinesOperator::ClampCycles(stored), true);
    }
    SetButtonEnabled(kAttributeOkButton, true);
    UpdateEnableStates();
    Apply(KAM_TransactionApply, "LightLines");
}

void KAM_LightLinesControl::UpdateEnableStates() { SetButtonEnabled(kAttributeApplyButton, true); }

void KAM_LightLinesControl::OnCancel() { KAM_LightLineState::Get().m_active = false; }

void KAM_LightLinesControl::SetDirection(double x, double y, double z) {
    if (const KAM_ValueParameterUI_ptr direction = Find(KAM_LightLinesOperator::kDirection))
        direction->SetVectorValue(KAM_Point3d(x, y, z), true);
    ForceApply("LightLines", KAM_TransactionApply);
}

void KAM_LightLinesControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    using Op = KAM_LightLinesOperator;
    if (!fromUI) {
        if (key == "TransactionDone" || key == "UndoRedoDone") UpdateEnableStates();
        return;
    }
    if (key == Op::kSelectButton) {
        if (m_selection) {
            m_selection->Clear(true);
            m_selectionRunning = StartSelection(m_selection, false);
        }
        UpdateEnableStates();
    } else if (key == Op::kDirection || key == Op::kEnable || key == Op::kCycles || key == Op::kTransparent ||
               key == Op::kMode || key == Op::kProjection) {
        ForceApply("LightLines", KAM_TransactionApply);
    } else if (key == kInvertDirection) {
        KAM_Point3d d(0, 0, 0);
        if (const KAM_ValueParameterUI_ptr direction = Find(Op::kDirection)) direction->GetPointValue(d);
        SetDirection(-d.x, -d.y, -d.z);
    } else if (key == kSetXDirection) {
        SetDirection(1, 0, 0);
    } else if (key == kSetYDirection) {
        SetDirection(0, 1, 0);
    } else if (key == kSetZDirection) {
        SetDirection(0, 0, 1);
    }
}
