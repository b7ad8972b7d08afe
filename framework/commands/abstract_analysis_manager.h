// KAM_Abstract_AnalysisManager: what the command framework asks of the analysis manager, and the
// process-wide instance that answers "no analyses" until the analysis framework installs its own.
#pragma once

#include "core/event_classes.h"
#include "core/event_subscriber.h"
#include "core/object_array.h"

class KAM_Transaction;
KAM_DECLARE_PTR(KAM_Transaction);
// The analysis framework's definitions; the framework only passes them on.
class KAM_AnalysisDefinition;
KAM_DECLARE_PTR(KAM_AnalysisDefinition);

// Publishes KAM_AnalysisModifyEvent. The bodies here do nothing: the analysis framework's
// KAM_AnalysisManager derives from this class and is installed at plug-in start-up.
class KAM_Abstract_AnalysisManager : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_Abstract_AnalysisManager, "KAM_EventSubscriber")

public:
    // The definition with that serial number: none here.
    virtual KAM_AnalysisDefinition_ptr FindById(int serialNumber) const;
    // Removes (and announces) every definition a run created.
    virtual void RemoveByRunId(int runId);
    // Recalculates the active definitions of the run from its parameters.
    virtual void UpdateEmbeddedAnalysesOfRun(int runId, const KAM_Transaction_ptr& transaction);
    // Recalculates or clears the definitions of that analysis id (and run id unless negative).
    virtual void UpdateEmbeddedAnalysis(int runId, int analysisId, const KAM_Transaction_ptr& transaction);
    // Recalculates the persistent definitions whose inputs the infos touch.
    virtual void UpdateForChangedFeatures(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos);
};
KAM_DECLARE_PTR(KAM_Abstract_AnalysisManager);

// The process-wide manager: the "no analyses" one until another is installed; installing an empty
// pointer puts that one back.
void SetAnalysisManager(const KAM_Abstract_AnalysisManager_ptr& manager);
KAM_Abstract_AnalysisManager_ptr GetAnalysisManager();
