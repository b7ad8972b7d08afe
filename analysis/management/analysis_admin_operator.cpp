// The analysis management operator, its parameter list and the management actions.
#include "analysis/management/analysis_admin_operator.h"

#include <cstring>

#include "framework/analysis/analysis_definition.h"
#include "framework/parameters/par_factory.h"

const KAM_AnalysisCreationRow AnalysisCreationTable[kAnalysisCreationCount] = {
    {KAM_CommandId::kCurvatureAnalysis, "CreateCurvature"},
    {KAM_CommandId::kCurveMatchingAnalysis, "CreateCurveMatching"},
    {KAM_CommandId::kDistanceAnalysis, "CreateDistance"},
    {KAM_CommandId::kDeviationAnalysis, "CreateDeviation"},
    {KAM_CommandId::kSectionAnalysis, "CreateSections"},
    {KAM_CommandId::kShadedCurvatureAnalysis, "CreateShadedCurvature"},
    {KAM_CommandId::kSurfaceMatchingAnalysis, "CreateSurfaceMatching"},
    {KAM_CommandId::kDraftAngleAnalysis, "CreateDraftAngle"},
    {KAM_CommandId::kShadedDeviationAnalysis, "CreateShadedDeviation"},
};

KAM_String GetAnalysisCreationName(int commandId) {
    for (const KAM_AnalysisCreationRow& e : AnalysisCreationTable)
        if (KAM_IdNumber(e.commandId) == commandId) return KAM_String(e.actionName);
    return KAM_String();
}

namespace {

KAM_AnalysisManager_ptr Manager() { return KAM_AnalysisManager::Instance(); }

void PublishModify(const KAM_AnalysisManager_ptr& manager, int serialNumber, int kind) {
    KAM_AnalysisModifyEvent event(serialNumber, kind);
    manager->Publish(event);
}

// Switched off, emptied and taken out of the manager; an edited one is kept.
bool Delete(const KAM_AnalysisManager_ptr& manager, const KAM_AnalysisDefinition_ptr& d) {
    if (!d || d->IsEdited()) return false;
    d->SetActive(false);
    (void)d->Calculate(KAM_AnalysisManager::kExternalUpdateMode);
    manager->RemoveDefinition(d);
    return true;
}

}  // namespace

void GetSelectedAnalysisIndices(KAM_Array<int>& out) {
    out.SetCount(0);
    const KAM_AnalysisManager_ptr manager = Manager();
    KAM_AnalysisDefinitionArray all, selected;
    manager->GetAnalyses(all);
    manager->GetSelectedAnalyses(selected);
    for (int i = 0; i < all.GetCount(); ++i)
        for (const KAM_AnalysisDefinition_ptr& s : selected)
            if (s && all[i] && s->GetSerialNumber() == all[i]->GetSerialNumber()) {
                out.Append(i);
                break;
            }
}

void GetAnalysisItemAttributes(KAM_Array<int>& out) {
    out.SetCount(0);
    KAM_AnalysisDefinitionArray all;
    Manager()->GetAnalyses(all);
    for (const KAM_AnalysisDefinition_ptr& d : all) {
        int attribute = 0;
        if (d && d->IsEdited()) attribute += kAnalysisItemEdited;
        if (d && !d->IsActive()) attribute += kAnalysisItemInactive;
        out.Append(attribute);
    }
}

void SelectAnalysesByIndices(const KAM_Array<int>& positions) {
    const KAM_AnalysisManager_ptr manager = Manager();
    if (positions.GetCount() == 0) {
        (void)manager->DeselectAll(true);
        return;
    }
    KAM_Array<int> serials;
    for (int i = 0; i < positions.GetCount(); ++i)
        if (const KAM_AnalysisDefinition_ptr d = manager->GetAnalysisAt(positions[i]))
            serials.Append(d->GetSerialNumber());
    (void)manager->DeselectAll(false);
    bool any = false;
    for (int i = 0; i < serials.GetCount(); ++i) any = manager->Select(serials[i]) || any;
    if (any) PublishModify(manager, -1, KAM_AnalysisManager::kSelectionChanged);
}

int MakeFirstSelectedCurrent() {
    const KAM_AnalysisManager_ptr manager = Manager();
    KAM_AnalysisDefinition_ptr first;
    (void)manager->GetFirstSelected(first);
    if (!first) return 0;
    manager->SetCurrentDefinition(first);
    return first->GetCommandId();
}

bool SetAnalysisActive(const KAM_AnalysisDefinition_ptr& definition, bool active) {
    if (!definition || definition->IsEdited() || definition->IsActive() == active) return false;
    definition->SetActive(active);
    (void)definition->Calculate(KAM_AnalysisManager::kExternalUpdateMode);
    PublishModify(Manager(), definition->GetSerialNumber(),
                  active ? KAM_AnalysisManager::kSwitchedOn : KAM_AnalysisManager::kSwitchedOff);
    return true;
}

bool SetSelectedAnalysesActive(bool active) {
    KAM_AnalysisDefinitionArray selected;
    Manager()->GetSelectedAnalyses(selected);
    bool any = false;
    for (const KAM_AnalysisDefinition_ptr& d : selected) any = SetAnalysisActive(d, active) || any;
    return any;
}

bool DeleteSelectedAnalyses() {
    const KAM_AnalysisManager_ptr manager = Manager();
    KAM_AnalysisDefinitionArray selected;
    manager->GetSelectedAnalyses(selected);
    bool any = false;
    for (const KAM_AnalysisDefinition_ptr& d : selected) any = Delete(manager, d) || any;
    return any;
}

bool DeleteAnalysesAtIndices(const KAM_Array<int>& positions) {
    const KAM_AnalysisManager_ptr manager = Manager();
    // The analyses are taken first: each removal shifts the positions after it.
    KAM_AnalysisDefinitionArray doomed;
    for (int i = 0; i < positions.GetCount(); ++i)
        if (const KAM_AnalysisDefinition_ptr d = manager->GetAnalysisAt(positions[i])) doomed.Append(d);
    bool any = false;
    for (const KAM_AnalysisDefinition_ptr& d : doomed) any = Delete(manager, d) || any;
    return any;
}

void ShowSelectedAnalysisTools(bool show) {
    PublishModify(Manager(), -1,
                  show ? KAM_AnalysisManager::kShowSelectedLabels : KAM_AnalysisManager::kHideSelectedLabels);
}

void ResetSelectedToolPositions() {
    const KAM_AnalysisManager_ptr manager = Manager();
    KAM_AnalysisDefinitionArray selected;
    manager->GetSelectedAnalyses(selected);
    for (const KAM_AnalysisDefinition_ptr& d : selected) {
        if (!d) continue;
        (void)d->ResetToolPosition();
        PublishModify(manager, d->GetSerialNumber(), KAM_AnalysisManager::kToolPositionReset);
    }
}

KAM_AnalysisAdminOperator::KAM_AnalysisAdminOperator() = default;

void KAM_AnalysisAdminOperator::Close() {
    m_itemList.Reset();
    m_selItems.Reset();
    m_registered.Reset();
    m_toolArray.Reset();
    KAM_CmdOperatorBase::Close();
}

int KAM_AnalysisAdminOperator::Execute(int) { return kStepDone; }

void KAM_AnalysisAdminOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList(kAnalysisAdminListName, 1);
    (void)KAM_ParFactory::CreateIntParameter(m_parameterList, kAnalysisAdminCurrentIndex, 0, 1);
    m_registered = KAM_ParFactory::CreateItemListParameter(m_parameterList, kAnalysisAdminRegistered);
    m_toolArray = KAM_ParFactory::CreatePointToolArrayParameter(m_parameterList, kAnalysisAdminToolArray);
    if (m_registered) {
        m_itemList = KAM_ValueParameter_ptr(m_registered->FindChild(kAnalysisAdminItemList, false));
        m_selItems = KAM_ValueParameter_ptr(m_registered->FindChild(kAnalysisAdminSelItems, false));
        if (!m_registered->IsLocked()) m_registered->SetLocked(true);
    }
    if (!m_parameterList->IsLocked()) m_parameterList->SetLocked(true);
}

void KAM_AnalysisAdminOperator::RenameFromList() {
    const KAM_AnalysisManager_ptr manager = Manager();
    KAM_AnalysisDefinition_ptr first;
    const int position = manager->GetFirstSelected(first);
    if (!first || position < 0 || !m_itemList) return;
    const KAM_ParameterList_ptr list = first->GetParameterList();
    if (!list) return;
    auto* name = KAM_KindCast<KAM_ValueParameter>(list->FindChild(kAnalysisExternalName, true));
    if (!name || name->GetStorageType() != ParTypewStringValue) return;
    const KAM_ObjectArray<KAM_WString>& texts = m_itemList->GetWStringListValue();
    if (position >= texts.GetCount()) return;
    const KAM_WString& text = texts[position];
    if (text == name->GetWStringValue()) return;
    const KAM_WString unique = manager->MakeUniqueExternalName(first->GetSerialNumber(), first->GetCommandId(), text);
    name->SetWStringValue(unique.c_str(), true);
    PublishModify(manager, first->GetSerialNumber(), KAM_AnalysisManager::kRenamed);
}
