#include "framework/host/host_framework.h"

#include "framework/commands/control_base.h"
#include "framework/host/rhino_control_base_impl.h"

namespace {

KAM_ControlBaseImpl_ptr MakeControlImpl(KAM_CmdControlBase&) {
    return KAM_ControlBaseImpl_ptr::Adopt(new KAM_RhinoControlBaseImpl);
}

}  // namespace

void KAM_InstallHostFramework() { KAM_CmdControlBase::SetHostFactories(&MakeControlImpl, nullptr); }

void KAM_RemoveHostFramework() { KAM_CmdControlBase::SetHostFactories(nullptr, nullptr); }
