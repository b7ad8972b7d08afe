// Stands in for the background analysis command beside the main plug-in in the session tests: the
// analysis controls run "! TQAnalysisBackground" on Apply and OK, and each run is counted and printed.
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_plugin.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

int g_runs = 0;

class BackgroundPlugIn : public CRhinoPlugIn {
public:
    ON_UUID PlugInID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000077b1"); }
    const wchar_t* PlugInName() const override { return L"BackgroundStandInPlugIn"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override { return 1; }
} the_plugin;

class BackgroundCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000077b2"); }
    const wchar_t* EnglishCommandName() override { return L"TQAnalysisBackground"; }
    result RunCommand(const CRhinoCommandContext&) override {
        RhinoApp().Print(L"background run %d\n", ++g_runs);
        return success;
    }
} the_background;

}  // namespace
