// What the library's static construction builds: the application and plug-in objects, the export
// command and the module's resources.
#include "Rhino_WebGLPlugIn/export_command.h"
#include "Rhino_WebGLPlugIn/rhino_webgl_plugin.h"
#include "platform/module_stub/module_resources.h"
#include "ui/ui_resources.h"

void KamRegisterModuleResources(AFX_MODULE_STATE& state) { KAM_RegisterUiResources(state); }

namespace {

CRhino_WebGLApp the_app;
CRhino_WebGLPlugIn the_plugin;
CCommandKAMWriteWebGL the_write_webgl;

}  // namespace

CRhino_WebGLPlugIn& TheWebGLPlugIn() { return the_plugin; }
CCommandKAMWriteWebGL& TheWriteWebGLCommand() { return the_write_webgl; }
