// The export dialog: its widgets, the mode it is shown in and the defaults of every show.
#include "Rhino_WebGLPlugIn/webgl_dialog.h"

#include <cwchar>
#include <string>

#include "Rhino_WebGLPlugIn/rhino_webgl_plugin.h"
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
    // The host keeps no creator name yet: an empty remembered author stays empty.
    if (m_authorEdit.GetSafeHwnd()) m_authorEdit.SetText(m_rememberedAuthor.c_str(), false);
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
