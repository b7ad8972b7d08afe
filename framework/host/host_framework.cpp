#include "framework/host/host_framework.h"

#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/control_base.h"
#include "framework/host/rhino_control_base_impl.h"
#include "framework/host/rhino_selector_impl.h"

namespace {

KAM_ControlBaseImpl_ptr MakeControlImpl(KAM_ControlBase&) {
    return KAM_ControlBaseImpl_ptr::Adopt(new KAM_RhinoControlBaseImpl);
}

KAM_Selector_ptr MakeSelector(KAM_ControlBase&) {
    return KAM_Selector_ptr::Adopt(new KAM_Selector(KAM_SelectorImpl_ptr::Adopt(new KAM_RhinoSelectorImpl)));
}

}  // namespace

void KAM_InstallHostFramework() {
    KAM_CmdControlBase::SetHostFactories(&MakeControlImpl, &MakeSelector);
    SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr(KAM_AnalysisManager::Instance()));
}

void KAM_RemoveHostFramework() {
    KAM_CmdControlBase::SetHostFactories(nullptr, nullptr);
    // The analysis display the host control implementations made: its container is a host conduit,
    // and nothing of the framework may draw after its removal.
    KAM_RhinoAnalysisDisplay::ReleaseInstance();
    SetAnalysisManager(KAM_Abstract_AnalysisManager_ptr());
}
