// KAM_AnalysisManager: the process-wide owner of the analysis definitions, which keeps them in step
// with the host document and announces every change as a KAM_AnalysisModifyEvent on itself.
#pragma once

#include "framework/analysis/analysis_definition.h"
#include "framework/commands/abstract_analysis_manager.h"

class KAM_AnalysisManager;
KAM_DECLARE_PTR(KAM_AnalysisManager);

// The analyses one ToggleType switched off, to be switched on again by the next.
struct KAM_AnalysisToggleGroup {
    bool m_on = true;
    int32_t m_commandId = -1;
    KAM_AnalysisDefinitionArray m_remembered;
};

// "Persistent" below: a definition whose temporary flag is false. Everything runs on the host's
// user-interface thread.
class KAM_AnalysisManager : public KAM_Abstract_AnalysisManager {
    KAM_DECLARE_KIND(KAM_AnalysisManager, "KAM_Abstract_AnalysisManager", "KAM_EventSubscriber")

public:
    // Event kinds
    enum Kind : int {
        kAdded = 1,
        kTakenOver = 2,
        kCommitted = 3,
        kRemoved = 4,
        kRenamed = 5,
        kRecalculated = 6,
        kSelectionChanged = 7,
        kSwitchedOn = 8,
        kSwitchedOff = 9,
        kToolPositionReset = 10,
        kShowLabel = 11,
        kInputsLost = 12,
        kShowAllLabels = 13,
        kHideAllLabels = 14,
        kShowSelectedLabels = 15,
        kHideSelectedLabels = 16,
    };
    // The transaction mode of updates that come from the host document.
    static constexpr int kExternalUpdateMode = 5;

    // The singleton, made on first use; ReleaseInstance drops it (plug-in unload, tests).
    static KAM_AnalysisManager_ptr Instance();
    static void ReleaseInstance();

    // The list
    void AddDefinition(const KAM_AnalysisDefinition_ptr& definition);
    // A command run's instant analysis: marked as the run's and temporary, then listed with the
    // singleton once (no event). False for no definition.
    static bool EnlistInstantAnalysis(const KAM_AnalysisDefinition_ptr& definition, int runId);
    void ReplaceDefinition(const KAM_AnalysisDefinition_ptr& oldDefinition,
                           const KAM_AnalysisDefinition_ptr& newDefinition);
    void RemoveDefinition(const KAM_AnalysisDefinition_ptr& definition);
    void RemoveByRunId(int runId) override;
    void OnCloseDocument();
    void EnsureDocumentSubscription();

    // Queries over the persistent definitions, unless said otherwise
    int GetAnalysisCount() const;
    void GetAnalyses(KAM_AnalysisDefinitionArray& out) const;
    KAM_AnalysisDefinition_ptr GetAnalysisAt(int n) const;
    // Any listed definition.
    KAM_AnalysisDefinition_ptr FindById(int serialNumber) const override;
    int CountByCommandId(int commandId) const;
    bool IsEditedByCommand(int commandId) const;
    void GetNamesAndBitmapIds(KAM_ObjectArray<KAM_WString>& names, KAM_Array<int>& bitmapIds) const;
    KAM_WString MakeUniqueExternalName(int ownSerial, int commandId, const KAM_WString& proposed) const;
    const KAM_AnalysisDefinitionArray& GetDefinitions() const { return m_definitions; }

    // Selection
    bool Select(int serialNumber);
    bool SelectByIds(const KAM_Array<int>& serialNumbers);
    bool DeselectAll(bool publish);
    void GetSelectedAnalyses(KAM_AnalysisDefinitionArray& out) const;  // any listed definition
    int GetFirstSelected(KAM_AnalysisDefinition_ptr& out) const;       // -1 when none

    // Calculation
    void UpdateEmbeddedAnalysesOfRun(int runId, const KAM_Transaction_ptr& transaction) override;
    // A negative run id matches every run.
    void UpdateEmbeddedAnalysis(int runId, int serialNumber, const KAM_Transaction_ptr& transaction) override;
    void UpdateForChangedFeatures(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos) override;
    void ActivateAll(bool on);
    void ResetToolPositions();
    void DeleteAll();
    KAM_AnalysisToggleGroup& GetToggleGroup(int commandId);
    void ToggleType(int commandId, bool all);

    // The definition the next analysis command shall edit.
    const KAM_AnalysisDefinition_ptr& GetCurrentDefinition() const { return m_current; }
    void SetCurrentDefinition(const KAM_AnalysisDefinition_ptr& definition) { m_current = definition; }

private:
    void PublishKind(int serialNumber, int kind);
    void ClearToggleGroups();
    int IndexOfSerial(int serialNumber) const;
    void DropCurrentIf(int serialNumber);
    // Lets go of the storage a growth of the list replaced, which still refers to the definitions
    // listed then, gone or not: those would outlive their document.
    void DropReplacedStorage();

    KAM_AnalysisDefinition_ptr m_current;
    bool m_subscribed = false;
    KAM_AnalysisDefinitionArray m_definitions;
    KAM_ObjectArray<KAM_AnalysisToggleGroup> m_toggleGroups;
};
