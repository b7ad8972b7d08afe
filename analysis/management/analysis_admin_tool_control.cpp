// The background run's control: labels following the analysis manager, label events into the
// definitions and the manager's selection, context-menu commands.
#include "analysis/management/analysis_admin_tool_control.h"

#include <cmath>
#include <unordered_map>

#include "analysis/management/analysis_admin_command.h"
#include "analysis/management/analysis_admin_operator.h"
#include "core/event.h"
#include "core/event_classes.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/kernel_constants.h"
#include "ui/shell/kam_cmds.h"
#include "ui/tools/point_tool.h"

namespace {

constexpr const char* kToolArrayKey = kAnalysisAdminToolArray;
constexpr int kLabelVisible = KAM_3DUIPointTool::kToolVisible;
// Command-table rows an edit may run: the analysis commands.
constexpr int kFirstTableRow = 1;
constexpr int kLastTableRow = 82;

KAM_AnalysisDefinition_ptr FindPersistent(int serialNumber) {
    KAM_AnalysisDefinitionArray all;
    KAM_AnalysisManager::Instance()->GetAnalyses(all);
    for (const KAM_AnalysisDefinition_ptr& d : all)
        if (d && d->GetSerialNumber() == serialNumber) return d;
    return {};
}

// "ToolPos" when it is a usable point, else the place a reset gives an analysis without inputs.
KAM_Point3d LabelPosition(const KAM_AnalysisDefinition& definition) {
    const KAM_Point3d fallback(-5.0 * definition.GetSerialNumber(), 0.0, 0.0);
    KAM_Point3d position = fallback;
    definition.GetToolPosition(position);
    for (double c : {position.x, position.y, position.z})
        if (!std::isfinite(c) || KAM_IsUnset(c)) return fallback;
    return position;
}

// Shown = visible and enabled, written at once (every write of a label costs a copy of the whole
// array into its model); a hidden label is no longer selected.
void SetShown(KAM_UiToolParameterAccess& tool, bool shown) {
    const KAM_ValueParameter_ptr& attributes = tool.GetAttributes();
    if (!attributes) return;
    const int both = kLabelVisible | KAM_UiToolParameterAccess::kToolFlag2;
    const int bits = attributes->GetIntValue();
    const int wanted = shown ? (bits | both) : (bits & ~both);
    if (wanted != bits) attributes->SetIntValue(wanted, false);
    if (!shown) tool.SetSelected(false);
}

KAM_ValueParameterUI_ptr MakeBool(const KAM_ParameterListUI_ptr& list, const char* key) {
    return KAM_ValueParameterUI_ptr(KAM_ParFactory::CreateBoolParameterUI(list, key, false));
}

}  // namespace

KAM_AnalysisAdminToolControl::KAM_AnalysisAdminToolControl(int runId, const KAM_CmdOperatorBase_ptr& op,
                                                           const KAM_ParameterListUI_ptr& list)
    : KAM_CmdControlBase(runId, op, list) {
    AnalysisBackgroundRunning = true;
}

void KAM_AnalysisAdminToolControl::Close() {
    m_toolArray.Reset();
    m_headerText.Reset();
    m_edit.Reset(), m_startAdmin.Reset(), m_delete.Reset(), m_activate.Reset(), m_deactivate.Reset();
    m_hideTool.Reset(), m_resetTool.Reset();
    AnalysisBackgroundRunning = false;
    // The manager holds its subscribers: the control would otherwise live as long as the manager.
    if (m_subscribed) {
        KAM_AnalysisManager::Instance()->Unsubscribe(this, KAM_AnalysisModifyEvent());
        m_subscribed = false;
    }
    KAM_ControlBase::Close();
}

void KAM_AnalysisAdminToolControl::CreateParameterUI() {
    m_headerText =
        KAM_ValueParameterUI_ptr(KAM_ParFactory::CreateWStringParameterUI(m_listUI, "AnalysisHeaderText", L""));
    m_edit = MakeBool(m_listUI, "EditAnalysis");
    m_startAdmin = MakeBool(m_listUI, "StartAdmin");
    m_delete = MakeBool(m_listUI, "DeleteAnalysis");
    m_activate = MakeBool(m_listUI, "ActivateAnalysis");
    m_deactivate = MakeBool(m_listUI, "DeactivateAnalysis");
    m_hideTool = MakeBool(m_listUI, "HideTool");
    m_resetTool = MakeBool(m_listUI, "ResetTool");
    m_toolArray = KAM_ParameterArrayUI_ptr(FindParameter(kToolArrayKey));
    if (!m_subscribed) {
        KAM_AnalysisManager::Instance()->Subscribe(this, KAM_AnalysisModifyEvent(),
                                                   &KAM_AnalysisAdminToolControl::OnAnalysisModifyCB);
        m_subscribed = true;
    }
}

void KAM_AnalysisAdminToolControl::OnAnalysisModifyCB(KAM_EventSubscriber* self, KAM_Event* event,
                                                      KAM_EventSubscriber_ptr&, int) {
    const auto* e = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
    if (e) static_cast<KAM_AnalysisAdminToolControl*>(self)->OnAnalysisModify(e->m_serialNumber, e->m_changeKind);
}

void KAM_AnalysisAdminToolControl::Refresh() { OnAnalysisModify(-1, 17); }

void KAM_AnalysisAdminToolControl::RunTableRow(int id) { RunTableCommand(id); }

void KAM_AnalysisAdminToolControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    if (key == kToolArrayKey) {
        HandleToolEvents();
    } else if (key == "EditAnalysis") {
        const int id = MakeFirstSelectedCurrent();
        if (id >= kFirstTableRow && id <= kLastTableRow) RunTableRow(id);
    } else if (key == "StartAdmin") {
        if (!AnalysisManagementRunning) RunTableRow(kAnalysisManagementTypeId);
    } else if (key == "DeleteAnalysis") {
        (void)DeleteSelectedAnalyses();
    } else if (key == "ActivateAnalysis") {
        (void)SetSelectedAnalysesActive(true);
    } else if (key == "DeactivateAnalysis") {
        (void)SetSelectedAnalysesActive(false);
    } else if (key == "HideTool") {
        ShowLabels(false, true);
    } else if (key == "ResetTool") {
        ResetSelectedToolPositions();
    }
}

void KAM_AnalysisAdminToolControl::HandleToolEvents() {
    if (!m_toolArray) return;
    const KAM_Array<int> ids = GetToolEventIds(m_toolArray);
    bool selectionChanged = false;
    KAM_Array<int> moved;
    for (int id : ids) {
        const KAM_UiPointToolParameterAccess_ptr label = GetPointToolAccessById(m_toolArray, id);
        if (!label) continue;
        const int code = label->TakeEvent();
        if (code == KAM_3DUIPointTool::kEventHot || code == KAM_3DUIPointTool::kEventDragging)
            selectionChanged = true;
        else if (code == KAM_3DUIPointTool::kEventMoved)
            moved.Append(id);
    }
    const int mode = GetForcedTransactionMode();
    if (selectionChanged && mode != KAM_TransactionDynamicStep && mode != KAM_TransactionDynamicEnd) {
        (void)KAM_AnalysisManager::Instance()->SelectByIds(GetSelectedToolIds(m_toolArray));
        UpdateEnableStates();
    }
    for (int id : moved) {
        const KAM_AnalysisDefinition_ptr definition = FindPersistent(id);
        const KAM_UiPointToolParameterAccess_ptr label = GetPointToolAccessById(m_toolArray, id);
        if (!definition || !label || !label->GetToolPosition()) continue;
        KAM_Point3d point(0.0, 0.0, 0.0);
        label->GetToolPosition()->GetPointValue(point);
        definition->SetToolPosition(point);
    }
}

void KAM_AnalysisAdminToolControl::UpdateEnableStates() {
    if (!m_edit) return;
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    KAM_AnalysisDefinitionArray selected;
    manager->GetSelectedAnalyses(selected);
    bool anyEdited = false;
    int free = 0, active = 0, inactive = 0;
    for (const KAM_AnalysisDefinition_ptr& d : selected) {
        if (!d) continue;
        if (d->IsEdited()) {
            anyEdited = true;
            continue;
        }
        ++free;
        (d->IsActive() ? active : inactive) += 1;
    }
    const bool single = selected.GetCount() == 1 && selected[0] && !anyEdited &&
                        !manager->IsEditedByCommand(selected[0]->GetCommandId());
    const auto enable = [](const KAM_ValueParameterUI_ptr& p, bool on) {
        if (!p) return;
        KAM_UIAttributes& a = p->GetAttributes();
        if (a.m_enabled != on) {
            a.m_enabled = on;
            a.m_changed = true;
        }
        p->SendAttributeChange(true);
    };
    enable(m_edit, single);
    enable(m_startAdmin, !AnalysisManagementRunning);
    enable(m_delete, free > 0);
    enable(m_activate, inactive > 0);
    enable(m_deactivate, active > 0);
}

bool KAM_AnalysisAdminToolControl::CreateLabel(const KAM_AnalysisDefinition& definition) {
    const int id = definition.GetSerialNumber();
    if (!m_toolArray || m_toolArray->IndexOfElementId(id) >= 0) return false;
    (void)m_toolArray->GetOrAddElement(id, -1, false);
    const KAM_UiPointToolParameterAccess_ptr label = GetPointToolAccessById(m_toolArray, id);
    if (!label) return true;
    if (label->GetToolPosition()) label->GetToolPosition()->SetPointValue(LabelPosition(definition), false);
    KAM_UiToolParameterAccess& tool = *label->GetUiTool();
    const bool visible = definition.IsToolVisible();
    SetShown(tool, visible);
    label->GetUiTool()->SetSelected(false);
    const KAM_WString name = definition.GetExternalName();
    label->SetText(name);
    if (const KAM_ValueParameterUI_ptr& item = tool.GetItemUI()) {
        KAM_UIAttributes& a = item->GetAttributes();
        a.m_index = definition.GetBitmapId();
        item->SendAttributeChange(true);
        a.m_toolState = true;
        item->SendAttributeChange(true);
    }
    return true;
}

bool KAM_AnalysisAdminToolControl::CreateMissingLabels(int serialNumber) {
    bool changed = false;
    if (serialNumber >= 0) {
        const KAM_AnalysisDefinition_ptr d = FindPersistent(serialNumber);
        return d && CreateLabel(*d);
    }
    KAM_AnalysisDefinitionArray all;
    KAM_AnalysisManager::Instance()->GetAnalyses(all);
    for (const KAM_AnalysisDefinition_ptr& d : all)
        if (d) changed = CreateLabel(*d) || changed;
    return changed;
}

bool KAM_AnalysisAdminToolControl::RemoveLabels(int serialNumber) {
    const KAM_ParameterArray_ptr& model = m_toolArray->GetModel();
    bool changed = false;
    for (int i = m_toolArray->GetElementCount() - 1; i >= 0; --i) {
        const KAM_ParameterBase_ptr element = m_toolArray->GetElement(i);
        if (!element) continue;
        const int id = element->GetElementId();
        if (serialNumber >= 0 ? id != serialNumber : static_cast<bool>(FindPersistent(id))) continue;
        m_toolArray->RemoveElement(i, false);
        if (model) model->RemoveElement(model->IndexOfElementId(id), false);
        changed = true;
    }
    return changed;
}

void KAM_AnalysisAdminToolControl::ShowLabels(bool show, bool selectedOnly) {
    if (!m_toolArray) return;
    KAM_AnalysisDefinitionArray analyses;
    if (selectedOnly)
        KAM_AnalysisManager::Instance()->GetSelectedAnalyses(analyses);
    else
        KAM_AnalysisManager::Instance()->GetAnalyses(analyses);
    // Labels by element id, found once: a pass over every label stays linear.
    std::unordered_map<int, int> indexOf;
    for (int i = 0; i < m_toolArray->GetElementCount(); ++i)
        if (const KAM_ParameterBase_ptr element = m_toolArray->GetElement(i))
            indexOf.emplace(element->GetElementId(), i);
    bool changed = false;
    for (const KAM_AnalysisDefinition_ptr& d : analyses) {
        if (!d || d->IsToolVisible() == show) continue;
        const auto found = indexOf.find(d->GetSerialNumber());
        const KAM_UiPointToolParameterAccess_ptr label = found == indexOf.end()
                                                             ? KAM_UiPointToolParameterAccess_ptr()
                                                             : GetPointToolAccess(m_toolArray, found->second);
        if (!label) continue;
        SetShown(*label->GetUiTool(), show);
        d->SetToolVisible(show);
        // Recorded now and announced with the others below, in one pass of the array.
        m_toolArray->HandleArrayModified(found->second, false);
        changed = true;
    }
    if (changed) m_toolArray->DispatchModified();
    if (!changed) return;
    const int kind = selectedOnly
                         ? (show ? KAM_AnalysisManager::kShowSelectedLabels : KAM_AnalysisManager::kHideSelectedLabels)
                         : (show ? KAM_AnalysisManager::kShowAllLabels : KAM_AnalysisManager::kHideAllLabels);
    KAM_AnalysisModifyEvent::Publish(-1, kind);
}

void KAM_AnalysisAdminToolControl::OnAnalysisModify(int serialNumber, int kind) {
    if (!m_toolArray) return;
    // Keep the control while its handlers run: a removal may end the run.
    const KAM_ControlBase_ptr keep(this);
    bool changed = false;
    switch (kind) {
        case 0:
        case KAM_AnalysisManager::kRenamed: {
            const KAM_AnalysisDefinition_ptr d = FindPersistent(serialNumber);
            const KAM_UiPointToolParameterAccess_ptr label = GetPointToolAccessById(m_toolArray, serialNumber);
            if (d && label) {
                label->SetText(d->GetExternalName());
                label->DispatchModified();
            }
            return;
        }
        case KAM_AnalysisManager::kAdded: changed = CreateMissingLabels(serialNumber); break;
        case KAM_AnalysisManager::kRemoved: changed = RemoveLabels(serialNumber); break;
        case KAM_AnalysisManager::kSelectionChanged: {
            KAM_AnalysisDefinitionArray selected;
            KAM_AnalysisManager::Instance()->GetSelectedAnalyses(selected);
            KAM_WString text;
            bool any = false;
            for (const KAM_AnalysisDefinition_ptr& d : selected)
                if (d) text = d->GetExternalName(), any = true;
            if (any && m_headerText) m_headerText->SetWStringValue(text.GetBuffer() ? text.GetBuffer() : L"", true);
            return;
        }
        case KAM_AnalysisManager::kToolPositionReset: {
            const KAM_AnalysisDefinition_ptr d = FindPersistent(serialNumber);
            const KAM_UiPointToolParameterAccess_ptr label = GetPointToolAccessById(m_toolArray, serialNumber);
            if (d && label && label->GetToolPosition()) {
                label->GetToolPosition()->SetPointValue(LabelPosition(*d), false);
                label->DispatchModified();
                changed = true;
            }
            break;
        }
        case KAM_AnalysisManager::kShowLabel:
        case KAM_AnalysisManager::kInputsLost: {
            const bool show = kind == KAM_AnalysisManager::kShowLabel;
            const KAM_AnalysisDefinition_ptr d = FindPersistent(serialNumber);
            const KAM_UiPointToolParameterAccess_ptr label = GetPointToolAccessById(m_toolArray, serialNumber);
            if (d && label && d->IsToolVisible() != show) {
                SetShown(*label->GetUiTool(), show);
                label->DispatchModified();
                d->SetToolVisible(show);
            }
            changed = true;
            break;
        }
        case KAM_AnalysisManager::kShowAllLabels:
        case KAM_AnalysisManager::kHideAllLabels:
            ShowLabels(kind == KAM_AnalysisManager::kShowAllLabels, false);
            return;
        case KAM_AnalysisManager::kShowSelectedLabels:
        case KAM_AnalysisManager::kHideSelectedLabels:
            ShowLabels(kind == KAM_AnalysisManager::kShowSelectedLabels, true);
            changed = true;
            break;
        case 17: changed = CreateMissingLabels(-1); break;
        default: return;
    }
    if (changed && m_toolArray) m_toolArray->DispatchModified();
}
