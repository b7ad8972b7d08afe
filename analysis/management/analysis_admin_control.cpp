// The analysis management control: list rebuilds, the management actions of the buttons and the
// list widget, and the enable states.
#include "analysis/management/analysis_admin_control.h"

#include <cstring>

#include "analysis/curvature/curvature_analysis_control.h"
#include "analysis/management/analysis_admin_operator.h"
#include "framework/analysis/analysis_control_base.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_values.h"
#include "ui/shell/kam_cmds.h"

namespace {

const char* const kActionKeys[] = {kAnalysisAdminEdit,       kAnalysisAdminDelete,    kAnalysisAdminActivate,
                                   kAnalysisAdminDeactivate, kAnalysisAdminShowTools, kAnalysisAdminHideTools};

void RunTableRow(int commandId) {
    if (commandId >= kFirstTableCommandId && commandId <= kLastTableCommandId) RunTableCommand(commandId);
}

KAM_Array<int> Positions(const KAM_ValueParameterUI_ptr& p) { return p ? p->GetIntListValue() : KAM_Array<int>(); }

}  // namespace

KAM_AnalysisAdminControl::~KAM_AnalysisAdminControl() { UnsubscribeManager(); }

void KAM_AnalysisAdminControl::OnAnalysisModifyCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&,
                                                  int) {
    auto* control = static_cast<KAM_AnalysisAdminControl*>(self);
    // The manager announces a removal while the definition is still listed: the list leaves it out.
    const auto* modify = KAM_KindCast<KAM_AnalysisModifyEvent>(event);
    const int was = control->m_leavingSerial;
    if (modify && modify->m_changeKind == KAM_AnalysisManager::kRemoved)
        control->m_leavingSerial = modify->m_serialNumber;
    control->Refresh();
    control->m_leavingSerial = was;
}

void KAM_AnalysisAdminControl::GetListedAnalyses(KAM_AnalysisDefinitionArray& out) const {
    KAM_AnalysisDefinitionArray all;
    KAM_AnalysisManager::Instance()->GetAnalyses(all);
    out.Empty();
    for (const KAM_AnalysisDefinition_ptr& d : all)
        if (d && (m_leavingSerial < 0 || d->GetSerialNumber() != m_leavingSerial)) out.Append(d);
}

void KAM_AnalysisAdminControl::UnsubscribeManager() {
    if (m_subscribedManager) m_subscribedManager->Unsubscribe(this);
    m_subscribedManager.Reset();
}

void KAM_AnalysisAdminControl::Close() {
    if (m_state == kClosedAfterCancel || m_state == kClosedAfterOk) return;
    KAM_ControlBase_ptr keep(this);
    AnalysisManagementRunning = false;
    // A closed control no longer hears the manager: its refreshes would reach no dialog.
    UnsubscribeManager();
    PublishInvalidate();
    KAM_ControlBase::Close();
    if (m_state != kClosedAfterCancel && m_state != kClosedAfterOk) return;
    for (KAM_ValueParameterUI_ptr* p :
         {&m_edit, &m_delete, &m_activate, &m_deactivate, &m_showTools, &m_hideTools, &m_itemList, &m_selItems,
          &m_delItems, &m_itemRsc, &m_itemDblClick, &m_itemAttr, &m_attrModified})
        p->Reset();
    m_creation.Clear();
    m_registered.Reset();
}

bool KAM_AnalysisAdminControl::QueryFinishOnSave(bool& ok) {
    ok = true;
    return false;
}

void KAM_AnalysisAdminControl::CreateParameterUI() {
    if (!m_listUI) return;
    for (const char* key : kActionKeys) (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, key, false);
    for (const KAM_AnalysisCreationRow& e : AnalysisCreationTable)
        (void)KAM_ParFactory::CreateBoolParameterUI(m_listUI, e.actionName, false);
    m_edit = Find(kAnalysisAdminEdit);
    m_delete = Find(kAnalysisAdminDelete);
    m_activate = Find(kAnalysisAdminActivate);
    m_deactivate = Find(kAnalysisAdminDeactivate);
    m_showTools = Find(kAnalysisAdminShowTools);
    m_hideTools = Find(kAnalysisAdminHideTools);
    m_creation.Clear();
    for (const KAM_AnalysisCreationRow& e : AnalysisCreationTable) m_creation.Append(Find(e.actionName));

    m_registered = KAM_ParameterListUI_ptr(FindParameter(kAnalysisAdminRegistered));
    m_itemList = Find(kAnalysisAdminItemList);
    m_selItems = Find(kAnalysisAdminSelItems);
    m_delItems = Find(kAnalysisAdminDelItems);
    m_itemRsc = Find(kAnalysisAdminItemRsc);
    m_itemDblClick = Find(kAnalysisAdminItemDblClick);
    m_itemAttr = Find(kAnalysisAdminItemAttr);
    m_attrModified = Find(kAnalysisAdminAttrModified);

    if (!m_subscribedManager) {
        const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
        manager->Subscribe(this, KAM_AnalysisModifyEvent(), &OnAnalysisModifyCB);
        m_subscribedManager = manager;
    }
}

void KAM_AnalysisAdminControl::Refresh() {
    if (m_state != kRunning || !m_setUp) return;
    RebuildList();
    UpdateButtons();
}

void KAM_AnalysisAdminControl::RebuildList() {
    if (!m_registered) return;
    KAM_AnalysisDefinitionArray listed;
    GetListedAnalyses(listed);
    KAM_ObjectArray<KAM_WString> names;
    KAM_Array<int> bitmaps, selected, attributes;
    for (int i = 0; i < listed.GetCount(); ++i) {
        const KAM_AnalysisDefinition_ptr& d = listed[i];
        names.Append(d->GetExternalName());
        bitmaps.Append(d->GetBitmapId());
        if (d->IsSelected()) selected.Append(i);
        attributes.Append((d->IsEdited() ? kAnalysisItemEdited : 0) + (d->IsActive() ? 0 : kAnalysisItemInactive));
    }
    // The widget hears of the whole rebuild once, as changes of the list, not as the user's.
    const bool was = m_internalChange;
    m_internalChange = true;
    if (m_itemRsc) m_itemRsc->SetIntListValue(bitmaps, false);
    if (m_itemList) m_itemList->SetWStringListValue(names, false);
    if (m_selItems) m_selItems->SetIntListValue(selected, false);
    if (m_itemAttr) {
        m_itemAttr->SetIntListValue(attributes, false);
        if (m_itemAttr->IsModified() && m_attrModified) m_attrModified->SetBoolValue(true, false);
    }
    m_registered->DispatchModified();
    m_internalChange = was;
}

void KAM_AnalysisAdminControl::Edit() {
    RunTableRow(MakeFirstSelectedCurrent());
    UpdateButtons();
}

void KAM_AnalysisAdminControl::HandleParameterDependencies(const KAM_String& key, bool fromUI) {
    if (!fromUI) return;
    const KAM_AnalysisAdminOperator_ptr op(m_operator);
    if (key == kAnalysisAdminEdit || key == kAnalysisAdminItemDblClick) {
        Edit();
    } else if (key == kAnalysisAdminDelete) {
        if (DeleteSelectedAnalyses()) RebuildList();
        UpdateButtons();
    } else if (key == kAnalysisAdminActivate || key == kAnalysisAdminDeactivate) {
        (void)SetSelectedAnalysesActive(key == kAnalysisAdminActivate);
        UpdateButtons();
    } else if (key == kAnalysisAdminShowTools || key == kAnalysisAdminHideTools) {
        ShowSelectedAnalysisTools(key == kAnalysisAdminShowTools);
        UpdateButtons();
    } else if (key == kAnalysisAdminItemList) {
        if (op) op->RenameFromList();
    } else if (key == kAnalysisAdminSelItems) {
        SelectAnalysesByIndices(Positions(m_selItems));
        UpdateButtons();
    } else if (key == kAnalysisAdminDelItems) {
        const bool removed = DeleteAnalysesAtIndices(Positions(m_delItems));
        if (removed) RebuildList();
        if (m_delItems) m_delItems->SetIntListValue(KAM_Array<int>(), true);
        if (removed) UpdateButtons();
    } else {
        for (const KAM_AnalysisCreationRow& e : AnalysisCreationTable)
            if (key == e.actionName) {
                RunTableRow(KAM_IdNumber(e.commandId));
                UpdateButtons();
                return;
            }
    }
}

void KAM_AnalysisAdminControl::UpdateButtons() {
    if (m_state != kRunning) return;
    const KAM_AnalysisManager_ptr manager = KAM_AnalysisManager::Instance();
    for (int n = 0; n < m_creation.GetCount() && n < kAnalysisCreationCount; ++n)
        SetEnabledIfChanged(m_creation[n],
                            !manager->IsEditedByCommand(KAM_IdNumber(AnalysisCreationTable[n].commandId)));

    KAM_AnalysisDefinitionArray selected;
    manager->GetSelectedAnalyses(selected);
    for (int i = selected.GetCount() - 1; i >= 0; --i)
        if (!selected[i] || selected[i]->GetSerialNumber() == m_leavingSerial) selected.RemoveAt(i);
    bool single = selected.GetCount() == 1 && selected[0] && !manager->IsEditedByCommand(selected[0]->GetCommandId());
    bool free = false, active = false, inactive = false, labelShown = false, labelHidden = false;
    for (const KAM_AnalysisDefinition_ptr& d : selected) {
        if (!d) continue;
        if (d->IsEdited()) {
            single = false;
        } else {
            free = true;
            (d->IsActive() ? active : inactive) = true;
        }
        (d->IsToolVisible() ? labelShown : labelHidden) = true;
    }
    SetEnabledIfChanged(m_edit, single);
    SetEnabledIfChanged(m_itemDblClick, single);
    SetEnabledIfChanged(m_delete, free);
    SetEnabledIfChanged(m_activate, inactive);
    SetEnabledIfChanged(m_deactivate, active);
    SetEnabledIfChanged(m_showTools, labelHidden);
    SetEnabledIfChanged(m_hideTools, labelShown);
}
