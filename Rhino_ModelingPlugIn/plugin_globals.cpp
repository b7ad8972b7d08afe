// What the library's static construction builds before the host's first call: the application and
// plug-in objects and the module's resources (the host commands are in host_commands.cpp).
#include "analysis/management/analysis_admin_dialog.h"
#include "Rhino_ModelingPlugIn/about_dialog.h"
#include "Rhino_ModelingPlugIn/global_options_page.h"
#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "Rhino_ModelingPlugIn/rhino_modeling_plugin.h"
#include "platform/module_stub/module_resources.h"
#include "ui/modeling_app.h"
#include "ui/ui_resources.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) {
    KAM_RegisterUiResources(state);
    KAM_RegisterOptionsBarResources(state);
    KAM_RegisterGlobalOptionsPageResources(state);
    KAM_RegisterAnalysisAdminResources(state);
    // The about window's two product pictures.
    (void)state.RegisterBitmap(KAM_Dialog_TQ_About::kPictureMod, KAM_Dialog_TQ_About::kPictureWidth,
                               KAM_Dialog_TQ_About::kPictureHeight);
    (void)state.RegisterBitmap(KAM_Dialog_TQ_About::kPictureOther, KAM_Dialog_TQ_About::kPictureWidth,
                               KAM_Dialog_TQ_About::kPictureHeight);
}

namespace {

CRhino_ModelingApp the_app;
CRhino_ModelingPlugIn the_plugin;

}  // namespace

CRhino_ModelingPlugIn& ThePlugIn() { return the_plugin; }
