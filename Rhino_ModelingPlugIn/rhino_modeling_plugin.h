// CRhino_ModelingPlugIn: the main plug-in object the host loads: its identity, the start-up order
// every other part relies on, the menu rows it answers itself, its help and its document chunk.
#pragma once

#include "platform/rhino/rhino_plugin.h"
#include "ui/tools/rhino_graphical_environment.h"
#include "ui/tools/rhino_tool_display_factory.h"

class KAM_Dialog_TQ_About;

class CRhino_ModelingPlugIn : public CRhinoUtilityPlugIn {
public:
    CRhino_ModelingPlugIn();
    ~CRhino_ModelingPlugIn() override;

    ON_UUID PlugInID() const override;
    const wchar_t* PlugInName() const override;
    const wchar_t* PlugInVersion() const override;
    int OnLoadPlugIn() override;
    void OnUnloadPlugIn() override;
    BOOL OnDisplayPlugInHelp(HWND window) const override;
    BOOL OnPlugInMenuCommand(WPARAM id) override;
    bool WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileWriteOptions& options) override;
    bool ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options) override;
    void AddPagesToOptionsDialog(HWND parent, ON_SimpleArray<CRhinoOptionsDialogPage*>& pages) override;

    // False while the about dialog cannot be made.
    bool ShowAboutDialog(const wchar_t* productTitle, const char* productCode);

    HMENU GetPlugInMenu() const { return m_plugInMenu; }

private:
    ON_wString m_versionText;
    HMENU m_plugInMenu = nullptr;
    KAM_Dialog_TQ_About* m_aboutDialog = nullptr;
    // What the in-view tools draw through and ask the views, made at start-up.
    KAM_RhinoGraphicalToolDisplayFactory m_toolDisplayFactory;
    KAM_RhinoGraphicalEnvironment m_graphicalEnvironment;
};

// The plug-in's display mode, made or renamed at start-up.
inline constexpr const wchar_t* KAM_kPlugInDisplayModeName = L"TQ Plyra Display";
ON_UUID KAM_PlugInDisplayModeId();

// The plug-in object, built with the library.
CRhino_ModelingPlugIn& ThePlugIn();
