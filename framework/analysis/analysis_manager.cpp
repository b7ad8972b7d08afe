// KAM_AnalysisManager: the list of definitions, its selection, names, updates and toggle groups,
// and KAM_AnalysisModifyEvent::Publish.
#include "framework/analysis/analysis_manager.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <utility>

#include "document/events/model_event_handler.h"

namespace {

KAM_AnalysisManager_ptr& Singleton() {
    static KAM_AnalysisManager_ptr manager;
    return manager;
}

bool IsPersistent(const KAM_AnalysisDefinition_ptr& d) { return d && !d->IsTemporary(); }

void OnCloseDocumentEvent(KAM_EventSubscriber* subscriber, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
    static_cast<KAM_AnalysisManager*>(subscriber)->OnCloseDocument();
}

// The number a name carries between "(" at position start and the next ")": leading spaces and a
// sign accepted, digits up to the first other character, none counting as 0. False without a ")"
// or beyond 64 bits; read in 64 bits so that the largest 32-bit number has a successor.
bool NumberInParentheses(const KAM_WString& name, std::size_t start, int64_t& value) {
    std::size_t close = start + 1;
    while (close < name.GetLength() && name[close] != L')') ++close;
    if (close >= name.GetLength()) return false;
    std::string digits;
    for (std::size_t i = start + 1; i < close; ++i) digits += static_cast<char>(name[i] < 128 ? name[i] : '?');
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(digits.c_str(), &end, 10);
    if (errno == ERANGE) return false;
    value = n;
    return true;
}

}  // namespace

void KAM_AnalysisModifyEvent::Publish(int serialNumber, int changeKind) {
    KAM_AnalysisModifyEvent event(serialNumber, changeKind);
    KAM_AnalysisManager::Instance()->KAM_EventSubscriber::Publish(event);
}

KAM_AnalysisManager_ptr KAM_AnalysisManager::Instance() {
    KAM_AnalysisManager_ptr& m = Singleton();
    if (!m) m = KAM_AnalysisManager_ptr::Adopt(new KAM_AnalysisManager);
    return m;
}

void KAM_AnalysisManager::ReleaseInstance() {
    KAM_AnalysisManager_ptr& m = Singleton();
    if (!m) return;
    if (m->m_subscribed) KAM_ModelEventHandler::Instance()->Unsubscribe(m.Get());
    m->m_definitions.Empty();
    m->m_current.Reset();
    m->ClearSubscriptions();
    m.Reset();
}

void KAM_AnalysisManager::PublishKind(int serialNumber, int kind) {
    KAM_AnalysisModifyEvent event(serialNumber, kind);
    KAM_EventSubscriber::Publish(event);
}

int KAM_AnalysisManager::IndexOfSerial(int serialNumber) const {
    for (int i = 0; i < m_definitions.GetCount(); ++i)
        if (m_definitions[i] && m_definitions[i]->GetSerialNumber() == serialNumber) return i;
    return -1;
}

void KAM_AnalysisManager::DropCurrentIf(int serialNumber) {
    if (m_current && m_current->GetSerialNumber() == serialNumber) m_current.Reset();
}

void KAM_AnalysisManager::DropReplacedStorage() {
    if (!m_definitions.HasPreviousStorage()) return;
    KAM_AnalysisDefinitionArray listed(m_definitions);  // the elements alone
    m_definitions = std::move(listed);                  // the old storages go with `listed`
}

void KAM_AnalysisManager::ClearToggleGroups() {
    for (KAM_AnalysisToggleGroup& g : m_toggleGroups) {
        g.m_on = true;
        g.m_commandId = -1;
        g.m_remembered.Empty();
    }
    // Emptied arrays keep the storages their growth replaced, with the definitions remembered then:
    // the records go, storages and all, before a definition they remembered can outlive its document.
    const KAM_ObjectArray<KAM_AnalysisToggleGroup> dropped(std::move(m_toggleGroups));
}

void KAM_AnalysisManager::EnsureDocumentSubscription() {
    if (m_subscribed) return;
    KAM_ModelEventHandler::Instance()->Subscribe(this, KAM_CloseDocumentEvent(), &OnCloseDocumentEvent);
    m_subscribed = true;
    ClearToggleGroups();
}

void KAM_AnalysisManager::AddDefinition(const KAM_AnalysisDefinition_ptr& definition) {
    if (!definition || FindAnalysisDefinition(m_definitions, definition.Get()) >= 0) return;
    m_definitions.Append(definition);
    if (definition->IsTemporary()) return;
    EnsureDocumentSubscription();
    PublishKind(definition->GetSerialNumber(), kAdded);
}

bool KAM_AnalysisManager::EnlistInstantAnalysis(const KAM_AnalysisDefinition_ptr& definition, int runId) {
    if (!definition) return false;
    definition->SetRunId(runId);
    definition->SetTemporary(true);
    const KAM_AnalysisManager_ptr manager = Instance();
    if (manager && !manager->FindById(definition->GetSerialNumber())) manager->AddDefinition(definition);
    return true;
}

void KAM_AnalysisManager::ReplaceDefinition(const KAM_AnalysisDefinition_ptr& oldDefinition,
                                            const KAM_AnalysisDefinition_ptr& newDefinition) {
    if (!newDefinition) return;
    const int at = FindAnalysisDefinition(m_definitions, oldDefinition.Get());
    if (at < 0) {
        AddDefinition(newDefinition);
        return;
    }
    const KAM_AnalysisDefinition_ptr old = m_definitions[at];
    const int serial = old->GetSerialNumber();
    DropCurrentIf(serial);
    old->SetActive(false);
    (void)old->Calculate(0);  // inactive: clears its display
    PublishKind(serial, kSwitchedOff);
    newDefinition->SetSerialNumber(serial);
    m_definitions[at] = newDefinition;
    DropReplacedStorage();
    PublishKind(serial, kSwitchedOn);
}

void KAM_AnalysisManager::RemoveDefinition(const KAM_AnalysisDefinition_ptr& definition) {
    const int at = FindAnalysisDefinition(m_definitions, definition.Get());
    if (at >= 0) {
        const KAM_AnalysisDefinition_ptr listed = m_definitions[at];
        DropCurrentIf(listed->GetSerialNumber());
        PublishKind(listed->GetSerialNumber(), kRemoved);
        const int still =
            FindAnalysisDefinition(m_definitions, listed.Get());  // a subscriber may have changed the list
        if (still >= 0) m_definitions.RemoveAt(still);
        DropReplacedStorage();
    }
    if (m_definitions.IsEmpty()) KAM_AnalysisDefinition::ResetSerialCounter();
}

void KAM_AnalysisManager::RemoveByRunId(int runId) {
    for (int i = m_definitions.GetCount() - 1; i >= 0; --i) {
        if (i >= m_definitions.GetCount()) continue;
        const KAM_AnalysisDefinition_ptr d = m_definitions[i];
        if (!d || d->GetRunId() != runId) continue;
        PublishKind(d->GetSerialNumber(), kRemoved);
        const int still = FindAnalysisDefinition(m_definitions, d.Get());
        if (still >= 0) m_definitions.RemoveAt(still);
    }
    DropReplacedStorage();
}

void KAM_AnalysisManager::OnCloseDocument() {
    m_current.Reset();
    const KAM_AnalysisDefinitionArray listed = m_definitions;
    for (const KAM_AnalysisDefinition_ptr& d : listed)
        if (d) d->Deactivate();
    PublishKind(-1, kRemoved);
    {
        // Every storage goes, also those a growth replaced: the list is empty before the first
        // definition is let go, while the document is still whole.
        KAM_AnalysisDefinitionArray dropped(std::move(m_definitions));
        m_definitions = KAM_AnalysisDefinitionArray();
    }
    KAM_AnalysisDefinition::ResetSerialCounter();
    ClearToggleGroups();
}

int KAM_AnalysisManager::GetAnalysisCount() const {
    int n = 0;
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions)
        if (IsPersistent(d)) ++n;
    return n;
}

void KAM_AnalysisManager::GetAnalyses(KAM_AnalysisDefinitionArray& out) const {
    out.Empty();
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions)
        if (IsPersistent(d)) out.Append(d);
}

KAM_AnalysisDefinition_ptr KAM_AnalysisManager::GetAnalysisAt(int n) const {
    if (n < 0) return {};
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions)
        if (IsPersistent(d) && n-- == 0) return d;
    return {};
}

KAM_AnalysisDefinition_ptr KAM_AnalysisManager::FindById(int serialNumber) const {
    const int at = IndexOfSerial(serialNumber);
    return at >= 0 ? m_definitions[at] : KAM_AnalysisDefinition_ptr();
}

int KAM_AnalysisManager::CountByCommandId(int commandId) const {
    int n = 0;
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions)
        if (IsPersistent(d) && d->GetCommandId() == commandId) ++n;
    return n;
}

bool KAM_AnalysisManager::IsEditedByCommand(int commandId) const {
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions)
        if (IsPersistent(d) && d->GetCommandId() == commandId && d->IsEdited()) return true;
    return false;
}

void KAM_AnalysisManager::GetNamesAndBitmapIds(KAM_ObjectArray<KAM_WString>& names, KAM_Array<int>& bitmapIds) const {
    names.Empty();
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions) {
        if (!IsPersistent(d)) continue;
        names.Append(d->GetExternalName());
        bitmapIds.Append(d->GetBitmapId());
    }
}

KAM_WString KAM_AnalysisManager::MakeUniqueExternalName(int ownSerial, int commandId,
                                                        const KAM_WString& proposed) const {
    const std::size_t length = proposed.GetLength();
    bool conflict = false;
    int64_t highest = 0;
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions) {
        if (!IsPersistent(d) || d->GetSerialNumber() == ownSerial || d->GetCommandId() != commandId) continue;
        const KAM_WString name = d->GetExternalName();
        if (name == proposed) conflict = true;
        if (name.GetLength() <= length || name[length] != L'(') continue;
        if (name.Left(static_cast<int>(length)) == proposed) conflict = true;
        int64_t k = 0;
        if (NumberInParentheses(name, length, k) && k > highest) highest = k;
    }
    if (!conflict) return proposed;
    KAM_WString answer(proposed);
    KAM_WString number;
    number.Format(L"(%lld)", static_cast<long long>(highest) + 1);
    answer += number;
    return answer;
}

bool KAM_AnalysisManager::Select(int serialNumber) {
    const int at = IndexOfSerial(serialNumber);
    if (at < 0) return false;
    const KAM_AnalysisDefinition_ptr& d = m_definitions[at];
    if (!IsPersistent(d) || d->IsSelected()) return false;
    d->SetSelected(true);
    return true;
}

bool KAM_AnalysisManager::SelectByIds(const KAM_Array<int>& serialNumbers) {
    bool changed = DeselectAll(false);
    for (int serial : serialNumbers)
        if (Select(serial)) changed = true;
    if (changed) PublishKind(-1, kSelectionChanged);
    return changed;
}

bool KAM_AnalysisManager::DeselectAll(bool publish) {
    bool changed = false;
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions) {
        if (!IsPersistent(d) || !d->IsSelected()) continue;
        d->SetSelected(false);
        changed = true;
    }
    if (changed && publish) PublishKind(-1, kSelectionChanged);
    return changed;
}

void KAM_AnalysisManager::GetSelectedAnalyses(KAM_AnalysisDefinitionArray& out) const {
    out.Empty();
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions)
        if (d && d->IsSelected()) out.Append(d);
}

int KAM_AnalysisManager::GetFirstSelected(KAM_AnalysisDefinition_ptr& out) const {
    out.Reset();
    int index = 0;
    for (const KAM_AnalysisDefinition_ptr& d : m_definitions) {
        if (!IsPersistent(d)) continue;
        if (d->IsSelected()) {
            out = d;
            return index;
        }
        ++index;
    }
    return -1;
}

void KAM_AnalysisManager::UpdateEmbeddedAnalysesOfRun(int runId, const KAM_Transaction_ptr& transaction) {
    const KAM_AnalysisDefinitionArray listed = m_definitions;
    for (const KAM_AnalysisDefinition_ptr& d : listed) {
        if (!d || d->GetRunId() != runId || !d->IsActive()) continue;
        (void)d->CalculateFromCommandList(false, transaction);  // the event tells the displays either way
        PublishKind(d->GetSerialNumber(), kRecalculated);
    }
}

void KAM_AnalysisManager::UpdateEmbeddedAnalysis(int runId, int serialNumber, const KAM_Transaction_ptr& transaction) {
    const KAM_AnalysisDefinitionArray listed = m_definitions;
    for (const KAM_AnalysisDefinition_ptr& d : listed) {
        if (!d || d->GetSerialNumber() != serialNumber || (runId >= 0 && d->GetRunId() != runId)) continue;
        const bool active = d->IsActive();
        (void)d->CalculateFromCommandList(!active, transaction);
        PublishKind(serialNumber, active ? kRecalculated : kSwitchedOff);
    }
}

void KAM_AnalysisManager::UpdateForChangedFeatures(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) {
    const KAM_AnalysisDefinitionArray listed = m_definitions;
    for (const KAM_AnalysisDefinition_ptr& d : listed) {
        if (!IsPersistent(d) || d->IsEdited()) continue;
        KAM_ObjectArray<KAM_FeatureModificationInfo> used;
        if (!d->updateInput(infos, used)) continue;
        if (d->IsActive()) {
            if (!d->CalculateIncremental(kExternalUpdateMode, used)) (void)d->Calculate(kExternalUpdateMode);
            PublishKind(d->GetSerialNumber(), kRecalculated);
        }
        if (!d->HasInputs() && d->IsToolVisible()) PublishKind(d->GetSerialNumber(), kInputsLost);
    }
}

void KAM_AnalysisManager::ActivateAll(bool on) {
    bool changed = false;
    const KAM_AnalysisDefinitionArray listed = m_definitions;
    for (const KAM_AnalysisDefinition_ptr& d : listed) {
        if (!IsPersistent(d) || d->IsEdited() || d->IsActive() == on) continue;
        d->SetActive(on);
        (void)d->Calculate(kExternalUpdateMode);
        changed = true;
    }
    if (changed) PublishKind(-1, on ? kSwitchedOn : kSwitchedOff);
    ClearToggleGroups();
}

void KAM_AnalysisManager::ResetToolPositions() {
    const KAM_AnalysisDefinitionArray listed = m_definitions;
    for (const KAM_AnalysisDefinition_ptr& d : listed) {
        if (!IsPersistent(d)) continue;
        (void)d->ResetToolPosition();  // announced whatever it answered
        PublishKind(d->GetSerialNumber(), kToolPositionReset);
    }
}

void KAM_AnalysisManager::DeleteAll() {
    for (int i = m_definitions.GetCount() - 1; i >= 0; --i) {
        if (i >= m_definitions.GetCount()) continue;
        const KAM_AnalysisDefinition_ptr d = m_definitions[i];
        if (IsPersistent(d) && !d->IsEdited()) RemoveDefinition(d);
    }
}

KAM_AnalysisToggleGroup& KAM_AnalysisManager::GetToggleGroup(int commandId) {
    for (KAM_AnalysisToggleGroup& g : m_toggleGroups)
        if (g.m_commandId == commandId) return g;
    KAM_AnalysisToggleGroup g;
    g.m_commandId = commandId;
    m_toggleGroups.Append(g);
    return m_toggleGroups[m_toggleGroups.GetCount() - 1];
}

void KAM_AnalysisManager::ToggleType(int commandId, bool all) {
    KAM_AnalysisToggleGroup& group = GetToggleGroup(commandId);
    const KAM_AnalysisDefinitionArray listed = m_definitions;
    if (group.m_on) {
        if (listed.IsEmpty()) return;
        bool any = false;
        for (const KAM_AnalysisDefinition_ptr& d : listed) {
            if (!IsPersistent(d) || d->IsEdited() || d->GetCommandId() != commandId || !d->IsActive()) continue;
            d->SetActive(false);
            (void)d->Calculate(kExternalUpdateMode);
            PublishKind(d->GetSerialNumber(), kSwitchedOff);
            GetToggleGroup(commandId).m_remembered.Append(d);
            any = true;
        }
        if (!any) return;
        GetToggleGroup(commandId).m_on = false;
        PublishKind(-1, kSwitchedOff);
        return;
    }
    const KAM_AnalysisDefinitionArray walked = all ? listed : group.m_remembered;
    bool any = false;
    for (const KAM_AnalysisDefinition_ptr& d : walked) {
        if (!d || (!all && IndexOfSerial(d->GetSerialNumber()) < 0) || d->IsActive()) continue;
        d->SetActive(true);
        (void)d->Calculate(kExternalUpdateMode);
        PublishKind(d->GetSerialNumber(), kSwitchedOn);
        any = true;
    }
    KAM_AnalysisToggleGroup& after = GetToggleGroup(commandId);
    after.m_remembered = KAM_AnalysisDefinitionArray();  // storages and all
    after.m_on = true;
    if (any) PublishKind(-1, kSwitchedOn);
}
