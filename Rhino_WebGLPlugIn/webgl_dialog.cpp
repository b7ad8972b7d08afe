// The export dialog: its widgets, the mode it is shown in and the defaults of every show.
#include "Rhino_WebGLPlugIn/webgl_dialog.h"

#include <cwchar>
#include <string>

#include "Rhino_WebGLPlugIn/file_dialog.h"
#include "Rhino_WebGLPlugIn/page_delivery.h"
#include "Rhino_WebGLPlugIn/rhino_webgl_plugin.h"
#include "display/webgl/rhino_webgl_export.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_message_box.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"
#include "platform/rhino/rhino_render_meshes.h"
#include "platform/rhino/rhino_view.h"
#include "platform/rhino/rhino_visual_analysis_mode.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_stdio.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"

KAM_Rhino_Dialog::KAM_Rhino_Dialog(CWnd* parent, const wchar_t* title, int flags) : KAM_Dialog(parent, title, flags) {
    Register();
    Enable(true);
}

KAM_Rhino_Dialog::~KAM_Rhino_Dialog() { StopWatching(); }

void KAM_Rhino_Dialog::StopWatching() {
    Enable(false);
    if (IsRegistered()) UnRegister();
}

void KAM_Rhino_Dialog::PostNcDestroy() {
    StopWatching();
    ReleaseEventObject();
    KAM_Dialog::PostNcDestroy();
}

void KAM_Rhino_Dialog::EnableAllControls(bool enable) {
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        (void)child->EnableWindow(enable ? TRUE : FALSE);
    Invalidate(TRUE);
    UpdateWindow();
}

KAM_WString GetActiveDocumentBaseName() {
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return KAM_WString();
    // The title as the host keeps it: the saved model's file name without its folder.
    const std::string& path = doc->DocumentFileName();
    const std::size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::wstring title;
    const std::size_t dot = name.rfind('.');
    // The file name is UTF-8; the title keeps its characters.
    const std::string kept = dot == std::string::npos ? name : name.substr(0, dot);
    for (std::size_t i = 0; i < kept.size();) {
        const unsigned char c = static_cast<unsigned char>(kept[i]);
        int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > kept.size()) {
            title += L'\xFFFD';
            ++i;
            continue;
        }
        char32_t code = length == 1 ? c : c & (0x7F >> length);
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(kept[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        title += valid ? static_cast<wchar_t>(code) : L'\xFFFD';
        i += valid ? length : 1;
    }
    KAM_WString out;
    out = title.c_str();
    return out;
}

namespace {

constexpr const wchar_t* kSizeUnknown = L"Approximate file size: ---";

}  // namespace

KAM_WebGL_Dialog::KAM_WebGL_Dialog(CWnd* parent) : KAM_Rhino_Dialog(parent, L"", kOk | kCancel) {}

KAM_WebGL_Dialog::~KAM_WebGL_Dialog() = default;

void KAM_WebGL_Dialog::BuildContents(ETSLayoutPane& root) {
    (void)m_sizeLabel.Create(this, kSizeUnknown);
    (void)m_titleLabel.Create(this, L"HTML Title");
    (void)m_authorLabel.Create(this, L"Author");
    (void)m_titleEdit.Create(this);
    (void)m_authorEdit.Create(this);
    (void)m_linkEdit.Create(this);

    (void)m_styleLabel.Create(this, L"Style");
    (void)m_styleBox.Create(this, false);
    m_styleBox.AddItem(L"Blue Frame", 0);
    m_styleBox.AddItem(L"Grey Frame", 1);
    m_styleBox.AddItem(L"Azur Frame", 2);
    m_styleBox.AddItem(L"Fullscreen", 3);
    m_styleBox.SelectByItemData(0);

    (void)m_linkKindBox.Create(this, false);
    m_linkKindBox.AddItem(L"Mail Link", 1);
    m_linkKindBox.AddItem(L"Web Link", 2);
    m_linkKindBox.AddItem(L"No Link", 3);

    (void)m_textureLabel.Create(this, L"Texture Size");
    (void)m_textureBox.Create(this, false);
    m_textureBox.AddItem(L"Small: 256x256", 1);
    m_textureBox.AddItem(L"Medium: 512x512", 2);
    m_textureBox.AddItem(L"Large: 1024x1024", 3);
    m_textureBox.AddItem(L"Original size", 4);
    m_textureBox.SelectByItemData(1);

    (void)m_variantsLabel.Create(this, L"Variants");
    (void)m_variantsBox.Create(this, false);
    m_variantsBox.AddItem(L"No Variants", 1);
    m_variantsBox.AddItem(L"Switch Variants", 2);
    m_variantsBox.AddItem(L"Automatic Variants", 3);
    m_variantsBox.SelectByItemData(1);

    (void)m_turntableCheck.Create(this, L"Start Turntable");
    m_turntableCheck.SetCheck(1);
    (void)m_zipCheck.Create(this, L"Send ZIP file");
    m_zipCheck.SetCheck(0);
    (void)m_notesCheck.Create(this, L"Show Notes");
    m_notesCheck.SetCheck(0);
    (void)m_dotsCheck.Create(this, L"Show Dots");
    m_dotsCheck.SetCheck(1);

    ETSLayoutPane& column = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& row = column.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    ETSLayoutPane& left = row.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE, 3);
    ETSLayoutPane& right = row.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    for (CWnd* w :
         {static_cast<CWnd*>(&m_titleLabel), static_cast<CWnd*>(&m_authorLabel), static_cast<CWnd*>(&m_linkKindBox),
          static_cast<CWnd*>(&m_textureLabel), static_cast<CWnd*>(&m_styleLabel), static_cast<CWnd*>(&m_variantsLabel),
          static_cast<CWnd*>(&m_turntableCheck), static_cast<CWnd*>(&m_dotsCheck), static_cast<CWnd*>(&m_notesCheck),
          static_cast<CWnd*>(&m_zipCheck)})
        (void)AddItem(left, w, ETS_NORESIZE);
    const CSize titleSize(150, 0);
    (void)AddItem(right, &m_titleEdit, ETS_GROW_HORZ, titleSize, titleSize);
    for (CWnd* w :
         {static_cast<CWnd*>(&m_authorEdit), static_cast<CWnd*>(&m_linkEdit), static_cast<CWnd*>(&m_textureBox),
          static_cast<CWnd*>(&m_styleBox), static_cast<CWnd*>(&m_variantsBox)})
        (void)AddItem(right, w, ETS_GROW_HORZ);
    (void)AddItem(column, &m_sizeLabel, ETS_GROW_HORZ);
}

void KAM_WebGL_Dialog::Refresh() {
    if (!m_linkKindBox.GetSafeHwnd() || !m_linkEdit.GetSafeHwnd()) return;
    const int selected = m_linkKindBox.GetCurSel();
    if (selected < 0) return;
    (void)m_linkEdit.EnableWindow(m_linkKindBox.GetItemData(selected) != 3 ? TRUE : FALSE);
}

void KAM_WebGL_Dialog::OnCommandHook(int, int, NMHDR*) { Refresh(); }

void KAM_WebGL_Dialog::UnsubscribeAll() {
    if (GetSafeHwnd()) (void)KillTimer(kTickTimer);
    m_viewportDisplay.Disable();
    KAM_Dialog::UnsubscribeAll();
}

void KAM_WebGL_Dialog::OnDocumentOpened() {
    m_rememberedTitle = KAM_WString();
    m_rememberedAuthor = KAM_WString();
}

void KAM_WebGL_Dialog::SetExportMode(int mode) {
    EnableAllControls(true);
    m_exportMode = mode;
    m_lastEstimate = 0.0f;
    m_viewportDisplay.Enable();
    const bool document = RhinoApp().ActiveDoc() != nullptr;
    const KAM_WString title = m_rememberedTitle.IsEmpty() && document ? GetActiveDocumentBaseName() : m_rememberedTitle;
    if (m_titleEdit.GetSafeHwnd()) m_titleEdit.SetText(title.c_str(), false);
    KAM_WString author = m_rememberedAuthor;
    if (author.IsEmpty() && document)
        author = static_cast<const wchar_t*>(RhinoApp().ActiveDoc()->Properties().RevisionHistory().m_sCreatedBy);
    if (m_authorEdit.GetSafeHwnd()) m_authorEdit.SetText(author.c_str(), false);
    SetWindowText(mode == kEmailMode ? L"Send TQ WebGL HTML file via email..." : L"Export TQ WebGL HTML file...");
    if (m_zipCheck.GetSafeHwnd()) (void)m_zipCheck.EnableWindow(mode == kEmailMode ? TRUE : FALSE);
    if (m_sizeLabel.GetSafeHwnd()) m_sizeLabel.SetWindowText(kSizeUnknown);
    if (GetSafeHwnd()) {
        (void)KillTimer(kTickTimer);
        (void)SetTimer(kTickTimer, 50, nullptr);
    }
    Refresh();
}

void KAM_WebGL_Dialog::OnTimerTick() {
    const float triangles = static_cast<float>(m_viewportDisplay.m_triangles);
    const float meshes = static_cast<float>(m_viewportDisplay.m_meshes);
    const float curves = static_cast<float>(m_viewportDisplay.m_curves);
    const float points = static_cast<float>(m_viewportDisplay.m_points);
    float estimate = (meshes * 280.0f + triangles * 136.0f) / 1024.0f / 1024.0f + 0.12f;
    estimate = estimate + (curves * 270.0f + points * 25.0f) / 1024.0f / 1024.0f;
    if (m_exportMode == kEmailMode && m_zipCheck.GetSafeHwnd() && m_zipCheck.GetCheck() == 1) estimate *= 0.12f;
    if (estimate != m_lastEstimate) {
        m_lastEstimate = estimate;
        if (m_sizeLabel.GetSafeHwnd()) {
            wchar_t text[64];
            (void)swprintf(text, 64, L"Approximate file size: %.1f MB", static_cast<double>(estimate));
            m_sizeLabel.SetWindowText(text);
        }
    }
    if (GetSafeHwnd()) (void)SetTimer(kTickTimer, 500, nullptr);
}

BOOL KAM_WebGL_Dialog::OnHelpInfo() {
    OpenWebGLHelp(L"::writewebgl.htm");
    return TRUE;
}

LRESULT KAM_WebGL_Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HELP) return OnHelpInfo();
    return KAM_Rhino_Dialog::WindowProc(message, wParam, lParam);
}

namespace {

std::wstring EditText(const CWnd& edit) {
    if (!edit.GetSafeHwnd()) return std::wstring();
    CString text;
    edit.GetWindowText(text);
    return text.GetString();
}

int SelectedDatum(const KAM_ComboBox& box, int none) {
    if (!box.GetSafeHwnd()) return none;
    const int selected = box.GetCurSel();
    return selected < 0 ? none : static_cast<int>(box.GetItemData(selected));
}

bool Ticked(const KAM_CheckBox& box) { return box.GetSafeHwnd() && box.GetCheck() == 1; }

// Whether the object is drawn in a shaded analysis mode of the main plug-in (its name starts "KAM").
bool InMainPlugInAnalysis(const CRhinoObject& object) {
    for (const ON_UUID& id : object.AnalysisModes()) {
        const CRhinoVisualAnalysisMode* mode = CRhinoVisualAnalysisMode::Mode(id);
        if (!mode || mode->Style() == CRhinoVisualAnalysisMode::wireframe_style) continue;
        ON_wString name;
        mode->GetAnalysisModeName(name);
        if (std::wstring(static_cast<const wchar_t*>(name)).rfind(L"KAM", 0) == 0) return true;
    }
    return false;
}

unsigned int Colour(ON_Color c) { return static_cast<unsigned int>(c); }

std::wstring& LastPagePath() {
    static std::wstring path;  // made on first use, kept while the plug-in is loaded
    return path;
}

}  // namespace

std::wstring KAM_CompleteLink(const std::wstring& link, int kind) {
    if (kind == 3) return std::wstring();
    if (link.empty() || link.find(L"://") != std::wstring::npos || link.find(L"mailto:") != std::wstring::npos)
        return link;
    if (kind == 1) return L"mailto:" + link;
    if (kind == 2) return L"http://" + link;
    return link;
}

namespace {

// The main plug-in's three temporary files. A set left by an earlier or failed run would be spliced
// into a page whose partner never wrote them, so they go before the exchange and on every way out.
class KAM_PartnerFilesSweep {
public:
    KAM_PartnerFilesSweep() { Sweep(); }
    ~KAM_PartnerFilesSweep() { Sweep(); }
    KAM_PartnerFilesSweep(const KAM_PartnerFilesSweep&) = delete;
    KAM_PartnerFilesSweep& operator=(const KAM_PartnerFilesSweep&) = delete;

private:
    static void Sweep() {
        const std::wstring folder = GetTempFolder();
        if (folder.empty()) return;
        for (const wchar_t* name : {L"AnaWebGL", L"AnaWebGLDIV", L"AnaWebGLTextures"})
            (void)DeleteFileW((folder + name).c_str());
    }
};

// The page is written to a temporary beside it and renamed into place once whole, so that a full
// disk or a failed write never leaves a cut page where the old one was. The temporary goes on every
// way out but the rename.
class KAM_PageTemporary {
public:
    explicit KAM_PageTemporary(const std::wstring& page) : m_page(page) {
        const size_t slash = page.find_last_of(L"\\/");
        const size_t name = slash == std::wstring::npos ? 0 : slash + 1;
        m_path = page.substr(0, name) + L"." + page.substr(name) + L".tmp";
    }
    ~KAM_PageTemporary() {
        if (!m_placed) (void)DeleteFileW(m_path.c_str());
    }
    KAM_PageTemporary(const KAM_PageTemporary&) = delete;
    KAM_PageTemporary& operator=(const KAM_PageTemporary&) = delete;
    const std::wstring& Path() const { return m_path; }
    bool Place() {
        m_placed = MoveFileExW(m_path.c_str(), m_page.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
        return m_placed;
    }

private:
    std::wstring m_page, m_path;
    bool m_placed = false;
};

// What the page leaves out, by kind: points and point clouds have no form in the page, and a mesh
// without usable vertices or faces cannot be drawn.
struct KAM_LeftOut {
    int points = 0, clouds = 0, meshes = 0;
    // One line for the command window, empty when nothing is left out.
    std::wstring Line() const {
        std::wstring kinds;
        const int total = points + clouds + meshes;
        auto add = [&](int n, const wchar_t* one, const wchar_t* many) {
            if (n == 0) return;
            if (!kinds.empty()) kinds += L", ";
            kinds += std::to_wstring(n) + L" " + (n == 1 ? one : many);
        };
        add(points, L"point", L"points");
        add(clouds, L"point cloud", L"point clouds");
        add(meshes, L"mesh that cannot be drawn", L"meshes that cannot be drawn");
        if (total == 0) return std::wstring();
        return L"The WebGL page leaves out " + std::to_wstring(total) + (total == 1 ? L" object: " : L" objects: ") +
               kinds + L".";
    }
};

void ShowWriteFailure(const std::wstring& file) {
    (void)RhinoMessageBox((L"Failed to write file :  " + file).c_str(), L"Error", MB_OK);
}

}  // namespace

bool KAM_WebGL_Dialog::ExportPage(const wchar_t* path) {
    const std::wstring file = path ? path : L"";
    const KAM_PartnerFilesSweep sweep;
    // A page of no document would be an empty file that passes for an export.
    if (!RhinoApp().ActiveDoc() || !RhinoApp().ActiveView()) return false;
    KAM_PageTemporary temporary(file);
    {
        std::FILE* probe = file.empty() ? nullptr : WinFopen(temporary.Path().c_str(), L"w");
        if (!probe) {
            ShowWriteFailure(file);
            return false;
        }
        (void)std::fclose(probe);
    }
    const std::wstring title = EditText(m_titleEdit), author = EditText(m_authorEdit);
    m_rememberedTitle = title.c_str();
    m_rememberedAuthor = author.c_str();
    std::wstring link = EditText(m_linkEdit);
    if (!link.empty() && m_linkKindBox.GetSafeHwnd() && m_linkKindBox.GetCurSel() >= 0)
        link = KAM_CompleteLink(link, SelectedDatum(m_linkKindBox, 0));
    const int frameStyle = SelectedDatum(m_styleBox, 0);
    const int textureQuality = SelectedDatum(m_textureBox, 1);
    const bool partner = IsMainPlugInLoaded();
    const std::wstring createdUsing =
        std::wstring(L"free TQ WebGL Export for Rhino version ") + TheWebGLPlugIn().PlugInVersion();
    if (partner) {
        wchar_t probeScript[64];
        (void)swprintf(probeScript, 64, L"TQWriteWebGL_Plyra %d", 6);
        if (RhinoApp().RunScript(probeScript, 0)) (void)RhinoApp().RunScript(L"TQWriteWebGL_Plyra 0", 0);
    }
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    CRhinoView* view = RhinoApp().ActiveView();
    if (!doc || !view) return false;
    const CDisplayPipelineAttributes attributes = *view->DisplayPipeline().DisplayAttrs();
    KAM_Rhino_WebGLExport writer(doc, attributes);
    writer.m_textureQuality = textureQuality;
    writer.CollectMaterials();
    if (attributes.m_eFillMode == CDisplayPipelineAttributes::fill_bitmap && !attributes.m_sBitmapFileName.IsEmpty())
        (void)writer.ExportTexture(attributes.m_sBitmapFileName, false, true, false, 1.0);
    writer.m_animate = Ticked(m_turntableCheck);
    writer.m_title = title;
    writer.m_author = author;
    writer.m_authorLink = link;
    if (Ticked(m_notesCheck)) writer.m_notes = static_cast<const wchar_t*>(doc->Properties().Notes().m_notes);
    writer.m_creatorName = createdUsing;
    writer.m_frameStyle = frameStyle;
    writer.m_credit = false;
    if (!writer.BeginPage(temporary.Path().c_str())) return false;
    if (writer.IsOpen()) (void)writer.BeginMeshFunction(false);
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects,
                            CRhinoObjectIterator::active_and_reference_objects);
    KAM_LeftOut leftOut;
    for (const CRhinoObject* o = it.First(); o; o = it.Next()) {
        if (!o->IsVisible() || InMainPlugInAnalysis(*o)) continue;
        const unsigned int kind = static_cast<unsigned int>(o->ObjectType());
        if (kind == ON::point_object) ++leftOut.points;
        if (kind == ON::pointset_object) ++leftOut.clouds;
        if (!CRhinoMeshObject::Cast(o) && !attributes.m_bShadeSurface) continue;
        ON_SimpleArray<const CRhinoObject*> one;
        one.Append(o);
        ON_ClassArray<CRhinoObjectMesh> meshes;
        (void)RhinoGetRenderMeshes(one, meshes, true, false);
        bool drawn = meshes.Count() == 0;
        for (int i = 0; i < meshes.Count(); ++i) {
            const ON_Mesh* mesh = meshes[i].m_mesh;
            if (!mesh || mesh->m_V.Count() == 0) continue;
            // A mesh without vertex normals gets them from its faces rather than missing from the page.
            ON_Mesh withNormals;
            if (!mesh->HasVertexNormals()) {
                withNormals = *mesh;
                if (!withNormals.ComputeVertexNormals()) continue;
                mesh = &withNormals;
            }
            const int m = o->Attributes().m_material_index;
            bool textured = false;
            if (m >= 0 && m < doc->m_material_table.MaterialCount() && attributes.m_bUseObjectMaterial) {
                const ON_Material& material = doc->m_material_table[m];
                for (ON_Texture::TYPE type : {ON_Texture::TYPE::bitmap_texture, ON_Texture::TYPE::bump_texture}) {
                    const int k = material.FindTexture(nullptr, type, -1);
                    textured = textured || (k >= 0 && material.m_textures[k].m_bOn);
                }
            }
            std::vector<int> faces;
            for (int f = 0; f < mesh->m_F.Count(); ++f)
                for (int k = 0; k < 4; ++k) faces.push_back(mesh->m_F[f].vi[k]);
            if (!writer.IsOpen()) continue;
            const bool uv = textured && mesh->m_T.Count() == mesh->m_V.Count();
            drawn = writer.WriteRenderMesh(writer.PageMaterialIndex(m), mesh->m_V.Count(), &mesh->m_V[0].x,
                                           &mesh->m_N[0].x, uv ? mesh->m_T.Count() : 0, uv ? &mesh->m_T[0].x : nullptr,
                                           mesh->m_F.Count(), faces.data()) ||
                    drawn;
        }
        if (!drawn && CRhinoMeshObject::Cast(o)) ++leftOut.meshes;
    }
    writer.WriteMaterials();
    if (writer.IsOpen()) (void)writer.BeginMeshFunction(true);
    writer.WriteDocumentCurves();
    writer.WriteDocumentDots(Ticked(m_dotsCheck));
    if (writer.IsOpen()) {
        writer.Write("function initEnv(gl,EposLoc,EtexLoc,Etex2Loc,Eparm,Ebuff,Ebl){\n");
        writer.Write("}\n");
        (void)writer.WriteEnvironmentTextures();
        if (writer.IsOpen()) (void)writer.WriteSettingsFunction(1.0f, 1.0f);
    }
    const ON_Viewport& vp = view->ActiveViewport().VP();
    double angle = 0.0;
    ON_3dPoint ll, lr, ul, ur;
    (void)vp.GetCameraAngle(&angle);
    (void)vp.GetNearRect(ll, lr, ul, ur);
    const ON_3dPoint eye = vp.CameraLocation(), target = vp.TargetPoint();
    const float e[3] = {float(eye.x), float(eye.y), float(eye.z)},
                t[3] = {float(target.x), float(target.y), float(target.z)};
    const float fll[3] = {float(ll.x), float(ll.y), float(ll.z)}, flr[3] = {float(lr.x), float(lr.y), float(lr.z)},
                ful[3] = {float(ul.x), float(ul.y), float(ul.z)};
    float x[3], y[3];
    for (int k = 0; k < 3; ++k) {
        x[k] = (fll[k] - flr[k]) * 0.5f;
        y[k] = (fll[k] - ful[k]) * -0.5f;
    }
    if (writer.IsOpen()) (void)writer.WriteViewFunction(e, t, x, y, float(angle), vp.IsPerspectiveProjection());
    if (writer.IsOpen()) {
        const ON_Color back = RhinoApp().AppSettings().ViewportBackgroundColor();
        if (attributes.m_eFillMode == CDisplayPipelineAttributes::fill_default_colour)
            (void)writer.WriteBackgroundFunction(2, Colour(back), Colour(back), Colour(back), Colour(back));
        else
            (void)writer.WriteBackgroundFunction(
                attributes.m_eFillMode,
                Colour(attributes.m_eFillMode == CDisplayPipelineAttributes::fill_solid_colour
                           ? attributes.m_SolidColor
                           : attributes.m_GradTopLeft),
                Colour(attributes.m_GradBotLeft), Colour(attributes.m_GradTopRight), Colour(attributes.m_GradBotRight));
    }
    if (!writer.EndPage() || !temporary.Place()) {
        ShowWriteFailure(file);
        return false;
    }
    const std::wstring line = leftOut.Line();
    if (!line.empty()) RhinoApp().Print(L"%s\n", line.c_str());
    return true;
}

void KAM_WebGL_Dialog::OnApply() {
    EnableAllControls(false);
    // The document closed while the dialog was open: nothing to save or mail.
    if (!RhinoApp().ActiveDoc() || !RhinoApp().ActiveView()) return;
    std::wstring path;
    if (m_exportMode == kFileMode) {
        KAM_FileDialog dialog(FALSE, L"html", LastPagePath().c_str(), L"WebGL HTML Files (*.html)|*.html||", this);
        dialog.SetPreviewSource(&PreviewPageFile);
        if (dialog.DoModal() != IDOK) return;
        path = dialog.GetPathName().GetString();
        LastPagePath() = path;
    } else {
        const std::wstring temp = GetTempFolder();
        const std::wstring folder = temp + L"KAM\\";
        if (temp.empty()) {
            // Without the private folder the page would land in whatever folder is current.
            const std::wstring page =
                folder + KAM_MailPageName(folder, GetActiveDocumentBaseName().c_str(), false) + L".html";
            (void)RhinoMessageBox((L"Failed to write file :  " + page).c_str(), L"Error", MB_OK);
            return;
        }
        (void)CreateDirectoryW(folder.c_str(), nullptr);
        path = folder + KAM_MailPageName(folder, GetActiveDocumentBaseName().c_str(), Ticked(m_zipCheck)) + L".html";
    }
    if (m_sizeLabel.GetSafeHwnd()) {
        m_sizeLabel.SetWindowText(L"Creating WebGL file...");
        (void)m_sizeLabel.EnableWindow(TRUE);
    }
    if (!ExportPage(path.c_str()) || m_exportMode != kEmailMode) return;
    const std::wstring subject = std::wstring(KAM_kMailSubjectPrefix) + EditText(m_titleEdit);
    if (!Ticked(m_zipCheck)) {
        ShowWindow(SW_HIDE);
        (void)SendMailWithAttachment(AfxGetHostMainWindow(), path, subject, KAM_MailBody(false));
        (void)DeleteFileW(path.c_str());
    } else {
        const std::wstring archive = path + L".zip";
        // Mailing an archive without the page in it would hand over an empty attachment.
        if (!CreateZipArchive(path, archive)) {
            (void)DeleteFileW(path.c_str());
            (void)DeleteFileW(archive.c_str());
            (void)RhinoMessageBox((L"Failed to write file :  " + archive).c_str(), L"Error", MB_OK);
            return;
        }
        ShowWindow(SW_HIDE);
        (void)SendMailWithAttachment(AfxGetHostMainWindow(), archive, subject, KAM_MailBody(true));
        (void)DeleteFileW(path.c_str());
        (void)DeleteFileW(archive.c_str());
    }
}
