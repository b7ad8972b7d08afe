// The main plug-in object: start-up, shut-down, the menu rows it answers, help and the chunk.
#include "Rhino_ModelingPlugIn/rhino_modeling_plugin.h"

#include <cstdlib>
#include <new>
#include <string>

#include "Rhino_ModelingPlugIn/about_dialog.h"
#include "Rhino_ModelingPlugIn/analysis_host_commands.h"
#include "Rhino_ModelingPlugIn/analysis_commands.h"
#include "Rhino_ModelingPlugIn/light_lines_commands.h"
#include "Rhino_ModelingPlugIn/normal_curvature_commands.h"
#include "Rhino_ModelingPlugIn/analysis_management_commands.h"
#include "Rhino_ModelingPlugIn/deviation_commands.h"
#include "Rhino_ModelingPlugIn/shaded_deviation_commands.h"
#include "Rhino_ModelingPlugIn/global_options_page.h"
#include "Rhino_ModelingPlugIn/matching_commands.h"
#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "Rhino_ModelingPlugIn/section_commands.h"
#include "Rhino_ModelingPlugIn/section_dynamic_command.h"
#include "Rhino_ModelingPlugIn/control_point_modeling_command.h"
#include "analysis/geometry/analysis_geometry_startup.h"
#include "analysis/management/analyses_in_document.h"
#include "commands/approximation/curve_approximation_dialog.h"
#include "commands/approximation/edge_approximation_dialog.h"
#include "commands/approximation/surface_approximation_dialog.h"
#include "commands/helix/helix_surf_dialog.h"
#include "commands/patches/flange_dialog.h"
#include "commands/patches/surfaces_from_curve_net_dialog.h"
#include "commands/patches/patch_from_curves_dialog.h"
#include "commands/smoothing/smooth_cmd_dialog.h"
#include "commands/patches/multi_blend_dialog.h"
#include "commands/patches/patch4_points_dialog.h"
#include "commands/patches/patch_trim_dialog.h"
#include "commands/sketch/sketch_dialogs.h"
#include "commands/matching/curve_matching_dialog.h"
#include "commands/matching/surface_align_dialog.h"
#include "commands/matching/surface_matching_dialog.h"
#include "commands/blend/surface_blend/blend_surface_dialog.h"
#include "commands/blend/curve_blend/blend_curve_dialog.h"
#include "commands/blend/fillet_surface/fillet_surface_dialog.h"
#include "commands/approximation/projection_dialog.h"
#include "commands/selection/submesh_creation_command.h"
#include "commands/selection/quick_surfacing_command.h"
#include "commands/symmetry/align_symmetry_plane_dialog.h"
#include "commands/symmetry/create_symmetry_dialog.h"
#include "commands/selection/surface_chain_selection_command.h"
#include "commands/selection/projection_base_selection.h"
#include "core/settings.h"
#include "display/displayables/display_options.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "framework/analysis/analysis_display.h"
#include "framework/analysis/analysis_manager.h"
#include "framework/commands/update_handler.h"
#include "framework/host/host_framework.h"
#include "framework/parameters/document_access.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/projection_base.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_object.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_attrs_mgr.h"
#include "ui/color_bar.h"
#include "ui/group_box.h"
#include "ui/progress.h"
#include "ui/shell/definition.h"
#include "ui/shell/help.h"
#include "ui/shell/kam_cmds.h"
#include "ui/tools/tool_display.h"

namespace {

constexpr const char* kDisplayModeIdText = "3f6c2a9e-5b1d-4e7a-9c20-7d4b8e1f0a36";

// The menu layout of the main group: S a sub-menu with its title, E its end, | a separator.
void AddMenuLayout(KAM_Definition& d) {
    auto commands = [&d](std::initializer_list<int> ids) {
        for (int id : ids) {
            if (id == KAM_kMenuSeparator)
                d.AddMenuSeparator();
            else
                d.AddMenuCommand(id);
        }
    };
    constexpr int S = KAM_kMenuSeparator;
    d.BeginSubmenu(L"Plyra Analysis");
    commands({47, 46, S, 51, 50, 69, S, 48, 67, S, 52, 53, 49, S, 56, 54, 55, 57, 68, S, 58, S, 59, S, 45});
    d.EndSubmenu();
    d.AddMenuSeparator();
    commands({22, 34, 79, 78, 30, 61});
    d.AddMenuSeparator();
    d.BeginSubmenu(L"Surface Functions");
    commands({26, 60, 40, 44, 82, S, 35, 36, 37, 41, 63, 25, 24, 33, 43, S, 62});
    d.EndSubmenu();
    d.BeginSubmenu(L"Curve Functions");
    commands({28, 29, 39, 38, 23});
    d.EndSubmenu();
    commands({S, 42, S, 21, S, 20});
}

// The plug-in's display mode: made from the standard shaded one in the plug-in's colours when it is
// missing; its name is given back in every case, the user's other changes kept.
void EnsureDisplayMode() {
    const ON_UUID id = KAM_PlugInDisplayModeId();
    CDisplayAttrsMgrListDesc* entry = CRhinoDisplayAttrsMgr::FindDisplayAttrsDesc(id);
    if (!entry) {
        entry = CRhinoDisplayAttrsMgr::AppendNewEntry(true, true, true);
        if (!entry || !entry->m_pAttrs) return;
        if (const CDisplayPipelineAttributes* shaded = CRhinoDisplayAttrsMgr::StdShadedAttrs())
            *entry->m_pAttrs = *shaded;
        CDisplayPipelineAttributes& a = *entry->m_pAttrs;
        a.SetUuid(id);
        entry->m_bShadedPipelineRequired = false;
        entry->m_bWireframePipelineRequired = false;
        a.m_BackgroundColor = ON_Color(0, 37, 61);
        a.m_eBackgroundStyle = 2;
        a.m_SelectedColor = ON_Color(0, 255, 85);
        a.m_dShine = 38.25;
        a.m_AmbientColor = ON_Color(37, 37, 37);
        a.m_LightDiffuseColor = ON_Color(255, 255, 255);
        a.m_LightSpecularColor = ON_Color(255, 255, 255);
        a.m_LightDirection = ON_3dVector(0.8, -0.575, -0.2);
        a.m_WireColor = ON_Color(0, 255, 0);
        a.m_IsocurveColor = ON_Color(0, 255, 0);
        a.m_LockedColor = ON_Color(174, 100, 210);
        a.m_GridColor = ON_Color(0, 255, 255);
    }
    if (entry->m_pAttrs) entry->m_pAttrs->SetName(KAM_kPlugInDisplayModeName);
}

}  // namespace

ON_UUID KAM_PlugInDisplayModeId() {
    static bool converted = false;
    static ON_UUID id{};
    if (!converted) converted = ON_UuidFromString(kDisplayModeIdText, id);
    return id;
}

CRhino_ModelingPlugIn::CRhino_ModelingPlugIn() : m_versionText(L"5.0.74") {}

CRhino_ModelingPlugIn::~CRhino_ModelingPlugIn() = default;

ON_UUID CRhino_ModelingPlugIn::PlugInID() const {
    ON_UUID id{};
    (void)ON_UuidFromString(KAM_kModelingPlugInIdText, id);
    return id;
}

const wchar_t* CRhino_ModelingPlugIn::PlugInName() const { return L"TQ Plyra Plugin"; }

const wchar_t* CRhino_ModelingPlugIn::PlugInVersion() const { return m_versionText; }

int CRhino_ModelingPlugIn::OnLoadPlugIn() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    std::wstring commandLine = RhinoApp().CommandLine() ? RhinoApp().CommandLine() : L"";
    for (wchar_t& c : commandLine)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (commandLine.find(L"/SCHEME=KAMHERON") != std::wstring::npos) return -1;

    StartHostDocumentAdapter();
    InitializeAnalysisGeometry();
    KAM_InstallHostFramework();
    EnsureDisplayMode();
    CreateSettingsStore();

    KAM_Definition_ptr definition;
    if (definition) {
        definition->SetPlugIn(this);
        if (definition->BeginMenuGroup(KAM_kMainMenuGroup)) {
            AddMenuLayout(*definition.Get());
            m_plugInMenu = definition->BuildMenu();
        }
    }

    if (!std::getenv("KAM_DEV")) {
        (void)LoadPlugInToolbar(PlugInFileName(), L"KAM_DIAG.tb", L"KAM Analysis");
        (void)LoadPlugInToolbar(PlugInFileName(), L"KAM_MOD.tb", L"KAM Modeling");
    }

    // The options bar, hidden until TQPlyraOptions shows it; the host keeps it.
    (void)RhinoUiDockBarManager().CreateRhinoDockBar(RUNTIME_CLASS(KAM_Plyra_DockBarOptions), PlugInID(), false,
                                                     AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_ANY, nullptr,
                                                     KAM_kPlyraOptionsBarStyle);

    KAM_SetToolDisplayFactory(&m_toolDisplayFactory);
    KAM_SetGraphicalEnvironment(&m_graphicalEnvironment);
    return CRhinoUtilityPlugIn::OnLoadPlugIn();
}

void CRhino_ModelingPlugIn::OnUnloadPlugIn() {
    // The about window's code leaves with the library.
    if (m_aboutDialog) {
        if (m_aboutDialog->GetSafeHwnd()) (void)m_aboutDialog->DestroyWindow();
        delete m_aboutDialog;
        m_aboutDialog = nullptr;
    }
    KAM_Settings::DeleteInstance();
    // The tools' factory and environment are the plug-in's fields and leave the process with the
    // library, so nothing may reach them through the process-wide pointers after this.
    KAM_SetToolDisplayFactory(nullptr);
    KAM_SetGraphicalEnvironment(nullptr);
    if (m_plugInMenu) (void)RemovePlugInMenuFromRhino(m_plugInMenu);
    m_plugInMenu = nullptr;
    // A run still open ends with Cancel; its analysis, the manager's list and the analysis display
    // go before the host sides they reach.
    ReleaseAnalysisDialogs();
    ReleaseMatchingDialogs();
    ReleaseSectionDialogs();
    ReleaseLightLinesAndDraftDialogs();
    ReleaseNormalCurvatureDialogs();
    ReleaseAnalysisManagementDialog();
    ReleaseAnalysisLabelDialog();
    ReleaseSectionDynamicDialog();
    ReleaseDeviationDialogs();
    ReleaseShadedDeviationDialogs();
    KAM_RhinoAnalysisDisplay::ReleaseInstance();
    // The commands' dialogs, kept between runs.
    KAM_SubmeshCreationDialogWnd::ReleaseInstance();
    KAM_CreateSymmetryDialogWnd::ReleaseInstance();
    KAM_AlignSymmetryPlaneDialogWnd::ReleaseInstance();
    KAM_HelixSurfDialogWnd::ReleaseInstance();
    KAM_CurveMatchingDialogWnd::ReleaseInstance();
    KAM_SurfaceAlignDialogWnd::ReleaseInstance();
    KAM_SurfaceMatchingDialogWnd::ReleaseInstance();
    KAM_BlendSurfaceDialogWnd::ReleaseInstance();
    KAM_BlendCurveDialogWnd::ReleaseInstance();
    KAM_FilletSurfaceDialogWnd::ReleaseInstance();
    KAM_CurveApproximationDialogWnd::ReleaseInstance();
    KAM_SurfaceApproximationDialogWnd::ReleaseInstance();
    KAM_EdgeApproximationDialogWnd::ReleaseInstance();
    KAM_SurfaceChainSelectionDialogWnd::ReleaseInstance();
    KAM_QuickSurfacingDialogWnd::ReleaseInstance();
    ReleaseControlPointModelingDialog();
    KAM_ProjectionDialogWnd::ReleaseInstance();
    KAM_FlangeDialogWnd::ReleaseInstance();
    KAM_SurfacesFromCurveNetDialogWnd::ReleaseInstance();
    KAM_PatchFromCurvesDialogWnd::ReleaseInstance();
    KAM_SmoothCmdDialogWnd::ReleaseInstance();
    KAM_MultiBlendDialogWnd::ReleaseInstance();
    KAM_Patch4PointsDialogWnd::ReleaseInstance();
    KAM_DynSketchDialogWnd::ReleaseInstance();
    KAM_PointSketchDialogWnd::ReleaseInstance();
    KAM_PatchTrimDialogWnd::ReleaseInstance();
    // The projection base's background pick ends before the host sides and the base go.
    ReleaseProjectionBaseSelection();
    // The framework's host sides and the singletons start-up and the runs made.
    KAM_RemoveHostFramework();
    KAM_AnalysisManager::ReleaseInstance();
    KAM_UpdateHandler::ReleaseInstance();
    KAM_PlyraDisplayOptions::DeleteInstance();
    KAM_GlobalProjectionBase::ReleaseInstance();
    KAM_FeatureOptions::ReleaseInstance();
    KAM_ModelEventHandler::ReleaseInstance();
    SetDocumentAccess(KAM_Abstract_DocumentAccess_ptr());
    SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
    KAM_GroupBox::ReleaseSharedFont();
    KAM_ColorBar::ReleaseSmallFont();
    KAM_Progress::ReleaseSmallFont();
    CRhinoUtilityPlugIn::OnUnloadPlugIn();
}

BOOL CRhino_ModelingPlugIn::OnDisplayPlugInHelp(HWND window) const {
    OpenPlugInHelp();
    return CRhinoUtilityPlugIn::OnDisplayPlugInHelp(window);
}

BOOL CRhino_ModelingPlugIn::OnPlugInMenuCommand(WPARAM id) {
    switch (id) {
        case 20: {
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            (void)ShowAboutDialog(GetPlugInDisplayName().c_str(), GetPlugInProductCode().c_str());
            break;
        }
        case 21: OpenHelpStartPage(KAM_kModelingStartPage); break;
        case 45: OpenHelpStartPage(KAM_kAnalysisStartPage); break;
        default: RunTableCommand(static_cast<int>(id)); break;
    }
    return TRUE;
}

bool CRhino_ModelingPlugIn::WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive,
                                          const CRhinoFileWriteOptions& options) {
    if (options.Mode(0) || options.Mode(6) || options.Mode(7)) return true;
    if (!archive.Write3dmChunkVersion(2, 0)) return false;
    return WriteAnalysesToDocument(doc, archive);
}

bool CRhino_ModelingPlugIn::ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive,
                                         const CRhinoFileReadOptions& options) {
    int major = 0, minor = 0;
    if (!archive.Read3dmChunkVersion(&major, &minor)) return false;
    if (major > 2 || (major == 2 && minor > 0)) return true;
    if (!options.Mode(1)) return true;
    return ReadAnalysesFromDocument(doc, archive, major, minor);
}

void CRhino_ModelingPlugIn::AddPagesToOptionsDialog(HWND parent, ON_SimpleArray<CRhinoOptionsDialogPage*>& pages) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The host owns the page from here and destroys it with the dialog.
    auto* page = new (std::nothrow) KAM_GlobalOptionsPage(CWnd::FromHandle(parent));
    if (page) pages.Append(page);
}

bool CRhino_ModelingPlugIn::ShowAboutDialog(const wchar_t* productTitle, const char* productCode) {
    if (!m_aboutDialog) {
        auto* dialog = new (std::nothrow) KAM_Dialog_TQ_About(AfxGetMainWnd());
        if (!dialog) return false;
        dialog->SetProductTexts(productTitle, productCode);
        if (!dialog->Create(false)) {
            delete dialog;
            return false;
        }
        m_aboutDialog = dialog;
    }
    // A later About shows the first window again, with its first texts.
    (void)m_aboutDialog->ShowWindow(SW_SHOW);
    m_aboutDialog->UpdateWindow();
    (void)m_aboutDialog->SetFocus();
    return true;
}
