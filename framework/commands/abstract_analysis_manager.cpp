// KAM_Abstract_AnalysisManager: the bodies that answer "no analyses" and the installed instance.
#include "framework/commands/abstract_analysis_manager.h"

namespace {

KAM_Abstract_AnalysisManager_ptr& Installed() {
    static KAM_Abstract_AnalysisManager_ptr manager;
    return manager;
}

KAM_Abstract_AnalysisManager_ptr& NoAnalyses() {
    static KAM_Abstract_AnalysisManager_ptr manager =
        KAM_Abstract_AnalysisManager_ptr::Adopt(new KAM_Abstract_AnalysisManager);
    return manager;
}

}  // namespace

KAM_AnalysisDefinition_ptr KAM_Abstract_AnalysisManager::FindById(int) const { return {}; }
void KAM_Abstract_AnalysisManager::RemoveByRunId(int) {}
void KAM_Abstract_AnalysisManager::UpdateEmbeddedAnalysesOfRun(int, const KAM_Transaction_ptr&) {}
void KAM_Abstract_AnalysisManager::UpdateEmbeddedAnalysis(int, int, const KAM_Transaction_ptr&) {}
void KAM_Abstract_AnalysisManager::UpdateForChangedFeatures(const KAM_ObjectArray<KAM_FeatureModificationInfo>&) {}

void SetAnalysisManager(const KAM_Abstract_AnalysisManager_ptr& manager) { Installed() = manager; }

KAM_Abstract_AnalysisManager_ptr GetAnalysisManager() { return Installed() ? Installed() : NoAnalyses(); }
