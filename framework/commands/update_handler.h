// KAM_UpdateHandler: the process-wide object that keeps running commands consistent with changes of
// their inputs made outside them: one request per affected run, re-runs in the external-update mode,
// nested changes folded into the same pass with at most ten nested calls.
#pragma once

#include <deque>
#include <memory>
#include <set>
#include <unordered_map>

#include "core/array.h"
#include "core/event_classes.h"
#include "core/event_subscriber.h"
#include "core/object_array.h"
#include "framework/commands/command_base.h"

// One run to update, with the modifications that touch it.
struct KAM_UpdateRequest {
    static constexpr int kRefresh = 1;
    static constexpr int kRerun = 2;

    KAM_ObjectArray<KAM_FeatureModificationInfo> m_infos{10};
    KAM_Array<int> m_trackedSerialNumbers;  // in step with the infos: the new object's serial number, -1
    KAM_CommandBase_ptr m_command;
    int m_kind = kRerun;
    // Index of the infos by tracked serial number, so that merging stays linear in the infos.
    std::unordered_map<int, std::set<int>> m_bySerial;

    void Clear() {
        m_infos.Clear();
        m_trackedSerialNumbers.SetCount(0);
        m_bySerial.clear();
    }
};

class KAM_UpdateHandler : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_UpdateHandler, "KAM_EventSubscriber")

public:
    static constexpr int kMaxNestedCalls = 10;

    // The singleton, made and subscribed on first use.
    static KAM_UpdateHandler_ptr Instance();
    // Drops the singleton (plug-in unload).
    static void ReleaseInstance();

    void ClearSubscriptions() override;
    virtual void SubscribeEvents();

    void OnFeatureModify(KAM_Event* event);
    void OnCloseDocument(KAM_Event* event);
    void UpdateCommandTree(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos);
    void UpdateCmdUpdateRequests(const KAM_CommandBase_ptr& command, int kind,
                                 const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos);
    static void MergeModificationInfos(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                       KAM_UpdateRequest& request);

    // The running commands, as the runs register them
    void AddCommand(const KAM_CommandBase_ptr& command);
    void RemoveCommand(int runId);
    const KAM_ObjectArray<KAM_CommandBase_ptr>& GetCommands() const { return m_commands; }
    int GetQueueCount() const { return static_cast<int>(m_queue.size()); }
    int GetRecursionCount() const { return m_recursionCount; }
    const KAM_UpdateRequest& GetModificationInfos() const { return m_modificationInfos; }

private:
    KAM_UpdateHandler() = default;
    void Clear();

    int m_sourceRunId = -1;
    KAM_ObjectArray<KAM_CommandBase_ptr> m_commands{10};
    std::deque<std::unique_ptr<KAM_UpdateRequest>> m_queue;
    std::unordered_map<int, KAM_UpdateRequest*> m_queuedByRunId;
    KAM_UpdateRequest m_modificationInfos;
    bool m_topLevel = true;
    int m_recursionCount = 0;
};
