// What the library's static construction builds: the application and plug-in objects, the export
// command and the module's resources.
#include "Rhino_WebGLPlugIn/export_command.h"
#include "Rhino_WebGLPlugIn/file_dialog.h"
#include "Rhino_WebGLPlugIn/rhino_webgl_plugin.h"
#include "platform/module_stub/module_resources.h"
#include "ui/ui_resources.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) {
    KAM_RegisterUiResources(state);
    // The save dialog's preview pane: the picture, the text and the common dialog's placeholder.
    const int pane = KAM_FileDialog::kPaneTemplate;
    (void)state.RegisterDialogTemplate(pane, L"", WS_CHILD | WS_VISIBLE, 0, 0, 134, 184);
    (void)state.AddDialogItem(pane, L"Static", L"", KAM_FileDialog::kPictureControl, WS_VISIBLE | SS_OWNERDRAW, 18, 18,
                              110, 76);
    (void)state.AddDialogItem(pane, L"Static", L"Info", KAM_FileDialog::kTextControl, WS_VISIBLE | SS_LEFT, 18, 97, 110,
                              77);
    (void)state.AddDialogItem(pane, L"Static", L"", 1119, WS_VISIBLE, 3, 3, 11, 178);
}

namespace {

CRhino_WebGLApp the_app;
CRhino_WebGLPlugIn the_plugin;
CCommandKAMWriteWebGL the_write_webgl;

}  // namespace

CRhino_WebGLPlugIn& TheWebGLPlugIn() { return the_plugin; }
CCommandKAMWriteWebGL& TheWriteWebGLCommand() { return the_write_webgl; }
