// The main plug-in object: start-up, shut-down, the menu rows it answers, help and the chunk.
#include "Rhino_ModelingPlugIn/rhino_modeling_plugin.h"

#include <cstdlib>
#include <new>
#include <string>

#include "Rhino_ModelingPlugIn/about_dialog.h"
#include "Rhino_ModelingPlugIn/global_options_page.h"
#include "Rhino_ModelingPlugIn/options_dock_bar.h"
#include "analysis/geometry/analysis_geometry_startup.h"
#include "analysis/management/analyses_in_document.h"
#include "analysis/sections/light_lines_operator.h"
#include "display/displayables/light_line_state.h"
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
#include "ui/dialog_singleton.h"
#include "ui/group_box.h"
#include "ui/progress.h"
#include "ui/shell/definition.h"
#include "ui/shell/help.h"
#include "ui/shell/kam_cmds.h"
#include "ui/tools/tool_display.h"

namespace {

constexpr const char* kDisplayModeIdText = "3f6c2a9e-5b1d-4e7a-9c20-7d4b8e1f0a36";

// The menu layout of the main group: the rows by id, S a separator.
void AddMenuLayout(KAM_Definition& d) {
    using Id = KAM_CommandId;
    constexpr Id S = Id::kNone;
    auto commands = [&d](std::initializer_list<Id> ids) {
        for (Id id : ids) {
            if (id == S)
                d.AddMenuSeparator();
            else
                d.AddMenuCommand(id);
        }
    };
    d.BeginSubmenu(L"Plyra Analysis");
    commands({Id::kAnalysisBackground,
              Id::kAnalysisManagement,
              S,
              Id::kCurveMatchingAnalysis,
              Id::kSurfaceMatchingAnalysis,
              Id::kGlobalMatchingAnalysis,
              S,
              Id::kSectionDynamic,
              Id::kSectionAnalysis,
              S,
              Id::kDeviationAnalysis,
              Id::kDistanceAnalysis,
              Id::kCurvatureAnalysis,
              S,
              Id::kShadedDeviationAnalysis,
              Id::kShadedCurvatureAnalysis,
              Id::kShadedNormalCurvatureAnalysis,
              Id::kDraftAngleAnalysis,
              Id::kLightLines,
              S,
              Id::kScaleView,
              S,
              Id::kWriteWebGL,
              S,
              Id::kAnalysisOnlineHelp});
    d.EndSubmenu();
    d.AddMenuSeparator();
    commands({Id::kControlPointModeling, Id::kSmoothing, Id::kAlignSymmetryPlane, Id::kCreateSymmetry, Id::kProjection,
              Id::kSubmeshCreation});
    d.AddMenuSeparator();
    d.BeginSubmenu(L"Surface Functions");
    commands({Id::kSurfaceFromPoints, Id::kSurfaceFromCurves, Id::kSurfaceBlend, Id::kFilletSurface,
              Id::kSurfacesFromCurveNet, S, Id::kSurfaceMatching, Id::kSurfaceAlign, Id::kMultiBlend, Id::kSurfaceSplit,
              Id::kSurfaceOnMesh, Id::kSurfaceApproximation, Id::kEdgeApproximation, Id::kFlange, Id::kHelixSurface, S,
              Id::kSurfaceChainSelection});
    d.EndSubmenu();
    d.BeginSubmenu(L"Curve Functions");
    commands({Id::kPointSketch, Id::kDynSketch, Id::kCurveBlend, Id::kCurveMatching, Id::kCurveApproximation});
    d.EndSubmenu();
    commands({S, Id::kPlyraOptions, S, Id::kOnlineHelp, S, Id::kAbout});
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
    // A run still open ends with Cancel, and every kept dialog goes; then the light-line conduit, the
    // analysis display and the host sides they reach.
    KAM_ReleaseAllDialogs();
    ReleaseLightLinesConduit();
    KAM_LightLineState::Get().m_active = false;
    KAM_RhinoAnalysisDisplay::ReleaseInstance();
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
    switch (static_cast<KAM_CommandId>(id)) {
        case KAM_CommandId::kAbout: {
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            (void)ShowAboutDialog(GetPlugInDisplayName().c_str(), GetPlugInProductCode().c_str());
            break;
        }
        case KAM_CommandId::kOnlineHelp: OpenHelpStartPage(KAM_kModelingStartPage); break;
        case KAM_CommandId::kAnalysisOnlineHelp: OpenHelpStartPage(KAM_kAnalysisStartPage); break;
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
