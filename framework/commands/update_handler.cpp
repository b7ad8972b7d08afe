#include "framework/commands/update_handler.h"

#include "document/events/model_event_handler.h"
#include "framework/commands/abstract_analysis_manager.h"

namespace {

KAM_UpdateHandler_ptr& Singleton() {
    static KAM_UpdateHandler_ptr handler;
    return handler;
}

int SerialOf(const KAM_BaseUnknown_ptr& object) {
    auto* feature = dynamic_cast<const KAM_FeatureObj*>(object.Get());
    return feature ? static_cast<int>(feature->GetSerialNumber()) : -1;
}

void OnFeatureModifyCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    static_cast<KAM_UpdateHandler*>(self)->OnFeatureModify(event);
}

void OnCloseDocumentCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
    static_cast<KAM_UpdateHandler*>(self)->OnCloseDocument(event);
}

}  // namespace

KAM_UpdateHandler_ptr KAM_UpdateHandler::Instance() {
    KAM_UpdateHandler_ptr& handler = Singleton();
    if (!handler) {
        handler = KAM_UpdateHandler_ptr::Adopt(new KAM_UpdateHandler);
        handler->SubscribeEvents();
    }
    return handler;
}

void KAM_UpdateHandler::ReleaseInstance() {
    KAM_UpdateHandler_ptr& handler = Singleton();
    if (!handler) return;
    if (KAM_ModelEventHandler_ptr model = KAM_ModelEventHandler::Existing()) model->Unsubscribe(handler.Get());
    handler->ClearSubscriptions();
    handler.Reset();
}

void KAM_UpdateHandler::SubscribeEvents() {
    KAM_ModelEventHandler_ptr model = KAM_ModelEventHandler::Instance();
    model->Subscribe(this, KAM_FeatureModifyEvent(), &OnFeatureModifyCB);
    model->Subscribe(this, KAM_CloseDocumentEvent(), &OnCloseDocumentCB);
}

void KAM_UpdateHandler::Clear() {
    m_queue.clear();
    m_queuedByRunId.clear();
    m_commands.Clear();
    m_modificationInfos.Clear();
}

void KAM_UpdateHandler::ClearSubscriptions() {
    Clear();
    KAM_EventSubscriber::ClearSubscriptions();
}

void KAM_UpdateHandler::OnCloseDocument(KAM_Event*) { Clear(); }

void KAM_UpdateHandler::AddCommand(const KAM_CommandBase_ptr& command) {
    if (!command) return;
    for (const KAM_CommandBase_ptr& c : m_commands)
        if (c && c->GetRunId() == command->GetRunId()) return;
    m_commands.Append(command);
}

void KAM_UpdateHandler::RemoveCommand(int runId) {
    for (int i = 0; i < m_commands.GetCount(); ++i)
        if (m_commands[i] && m_commands[i]->GetRunId() == runId) {
            m_commands.RemoveAt(i);
            return;
        }
}

void KAM_UpdateHandler::OnFeatureModify(KAM_Event* event) {
    auto* modify = dynamic_cast<KAM_FeatureModifyEvent*>(event);
    if (!modify) return;
    const KAM_ObjectArray<KAM_FeatureModificationInfo> infos = modify->GetModifications();
    if (infos.IsEmpty()) return;
    m_sourceRunId = infos[0].m_reservedInt;
    UpdateCommandTree(infos);
}

void KAM_UpdateHandler::UpdateCommandTree(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) {
    KAM_UpdateHandler_ptr keep(this);
    const bool outermost = m_topLevel;
    if (outermost) {
        m_recursionCount = 0;
        m_topLevel = false;
        m_queue.clear();
        m_queuedByRunId.clear();
        m_modificationInfos.Clear();
    } else if (++m_recursionCount > kMaxNestedCalls) {
        return;
    }
    // A copy: a run asked here may end and leave the list.
    const KAM_ObjectArray<KAM_CommandBase_ptr> commands = m_commands;
    for (const KAM_CommandBase_ptr& command : commands) {
        if (!command || command->GetRunId() == m_sourceRunId) continue;
        KAM_ObjectArray<KAM_FeatureModificationInfo> out{10};
        bool pending = false;
        if (command->IsInputModified(infos, out, pending))
            UpdateCmdUpdateRequests(command, pending ? KAM_UpdateRequest::kRerun : KAM_UpdateRequest::kRefresh, out);
    }
    MergeModificationInfos(infos, m_modificationInfos);
    if (!outermost) return;
    while (!m_queue.empty()) {
        KAM_UpdateRequest* request = m_queue.front().get();
        const KAM_CommandBase_ptr command = request->m_command;
        if (command && request->m_kind == KAM_UpdateRequest::kRerun) {
            const bool handled = command->ExternalUpdate(*request);
            command->AfterExternalUpdate(true, handled);
        } else if (command && request->m_kind == KAM_UpdateRequest::kRefresh) {
            command->AfterExternalUpdate(true, false);
        }
        auto found = m_queuedByRunId.find(command ? command->GetRunId() : -1);
        if (found != m_queuedByRunId.end() && found->second == request) m_queuedByRunId.erase(found);
        m_queue.pop_front();
    }
    GetAnalysisManager()->UpdateForChangedFeatures(m_modificationInfos.m_infos);
    m_topLevel = true;
    m_modificationInfos.Clear();
}

void KAM_UpdateHandler::UpdateCmdUpdateRequests(const KAM_CommandBase_ptr& command, int kind,
                                                const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) {
    if (!command) return;
    auto found = m_queuedByRunId.find(command->GetRunId());
    if (found == m_queuedByRunId.end()) {
        auto request = std::make_unique<KAM_UpdateRequest>();
        request->m_command = command;
        MergeModificationInfos(infos, *request);
        request->m_kind = kind;
        m_queuedByRunId[command->GetRunId()] = request.get();
        m_queue.push_back(std::move(request));
        return;
    }
    MergeModificationInfos(infos, *found->second);
    if (found->second->m_kind != KAM_UpdateRequest::kRerun) found->second->m_kind = kind;
}

void KAM_UpdateHandler::MergeModificationInfos(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                               KAM_UpdateRequest& request) {
    for (const KAM_FeatureModificationInfo& info : infos) {
        const int f = info.newObject ? SerialOf(info.newObject) : -1;
        if (info.oldObject) {
            auto slot = request.m_bySerial.find(SerialOf(info.oldObject));
            if (slot != request.m_bySerial.end() && !slot->second.empty()) {
                const int i = *slot->second.begin();
                slot->second.erase(slot->second.begin());
                request.m_infos[i].newObject = info.newObject;
                request.m_infos[i].m_type = info.m_type;
                request.m_trackedSerialNumbers[i] = f;
                request.m_bySerial[f].insert(i);
                continue;
            }
        }
        request.m_bySerial[f].insert(request.m_infos.GetCount());
        request.m_infos.Append(info);
        request.m_trackedSerialNumbers.Append(f);
    }
}
