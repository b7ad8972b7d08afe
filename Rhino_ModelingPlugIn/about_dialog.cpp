// The about window.
#include "Rhino_ModelingPlugIn/about_dialog.h"

#include <cstdio>
#include <string>

#include "Rhino_ModelingPlugIn/system_report.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/windows/gdi/win_resource_image.h"
#include "platform/windows/shell/shell_execute.h"
#include "platform/windows/user/win_user_types.h"
#include "platform/windows/win_code_page.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_stdio.h"
#include "ui/shell/definition.h"
#include "ui/shell/help.h"

namespace {

constexpr int kEulaId = 3201, kSystemInfoId = 3202, kOkId = 3203;

KAM_WString Wide(const std::string& narrow) {
    std::wstring w;
    for (unsigned char c : narrow) w += static_cast<wchar_t>(c);
    return KAM_WString(w.c_str());
}

std::string Narrow(const wchar_t* wide) {
    std::string out;
    for (const wchar_t* c = wide; c && *c; ++c) out += *c >= 0 && *c <= 0xFF ? static_cast<char>(*c) : '?';
    return out;
}

// The folder of the plug-in's own module, without a trailing separator.
ON_wString PlugInFolder() {
    KAM_Definition_ptr definition;
    if (!definition || !definition->GetPlugIn()) return ON_wString();
    return GetPlugInModuleDirectory(definition->GetPlugIn()->PlugInFileName());
}

std::string BuildDateText() {
    int month = 0, day = 0, year = 0, hours = 0, minutes = 0, seconds = 0;
    (void)std::sscanf(KAM_Dialog_TQ_About::kBuildDate, "%d/%d/%d", &month, &day, &year);
    (void)std::sscanf(KAM_Dialog_TQ_About::kBuildTime, "%d:%d:%d", &hours, &minutes, &seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d  %02d:%02d:%02d", day, month, year, hours, minutes, seconds);
    return text;
}

}  // namespace

KAM_Dialog_TQ_About::KAM_Dialog_TQ_About(CWnd* parent) : KAM_Dialog(parent, L"About...", 0) { BuildHostText(); }

KAM_Dialog_TQ_About::~KAM_Dialog_TQ_About() {
    if (m_pictureBitmap && !m_picture.GetSafeHwnd()) (void)::DeleteObject(m_pictureBitmap);
}

void KAM_Dialog_TQ_About::BuildHostText() {
    std::wstring text = L"Rhino ";
    text += L"5";
    text += L" (";
    text += L"64bit";
    text += L")";
    m_hostText = KAM_WString(text.c_str());
}

KAM_WString KAM_Dialog_TQ_About::VersionShown() { return KAM_WString(std::wstring(kVersionText).substr(0, 4).c_str()); }

KAM_WString KAM_Dialog_TQ_About::RevisionShown() {
    const std::wstring v = kVersionText;
    return KAM_WString(v.size() > 9 ? v.substr(9).c_str() : L"");
}

KAM_WString KAM_Dialog_TQ_About::BuildDateShown() { return Wide(BuildDateText()); }

void KAM_Dialog_TQ_About::SetProductTexts(const wchar_t* title, const char* code) {
    m_productTitle = KAM_WString(title ? title : L"");
    m_productCode = KAM_String(code ? code : "");
    m_pictureId = std::string(code ? code : "") == "MOD" ? kPictureMod : kPictureOther;
    if (m_pictureBitmap && !m_picture.GetSafeHwnd()) (void)::DeleteObject(m_pictureBitmap);
    m_pictureBitmap = LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_pictureId));
}

BOOL KAM_Dialog_TQ_About::OnInitDialog() {
    const BOOL result = KAM_Dialog::OnInitDialog();
    // The fixed template is smaller than the picture: the window takes the content's size, with the
    // dialog's borders of 3 + 3 pixels around the panes.
    constexpr int kBorder = 9, kRows = 3 * 16 + 24;
    (void)SetWindowPos(nullptr, 0, 0, kPictureWidth + 12 + 2 * kBorder, kPictureHeight + 18 + kRows + 2 * kBorder,
                       SWP_NOMOVE | SWP_NOZORDER);
    UpdateLayout();
    if (m_pictureGroup.GetSafeHwnd() && m_picture.GetSafeHwnd()) {
        RECT group{};
        m_pictureGroup.GetWindowRect(&group);
        ScreenToClient(&group);
        (void)m_picture.SetWindowPos(nullptr, group.left + 6, group.top + 12, kPictureWidth, kPictureHeight,
                                     SWP_NOZORDER);
    }
    return result;
}

void KAM_Dialog_TQ_About::CreateControls(ETSLayoutPane& root) {
    (void)m_pictureGroup.Create(this, L"");
    (void)m_picture.Create(this, kPictureWidth, kPictureHeight, m_pictureBitmap);
    (void)m_versionLabel.Create(this, L"Version:");
    (void)m_revisionLabel.Create(this, L"Build Revision:");
    (void)m_dateLabel.Create(this, L"Build Date:");
    (void)m_version.Create(this, VersionShown().c_str());
    (void)m_revision.Create(this, RevisionShown().c_str());
    (void)m_date.Create(this, BuildDateShown().c_str());
    (void)m_eula.Create(this, L"EULA", kEulaId);
    (void)m_systemInfo.Create(this, L"System Info", kSystemInfoId);
    (void)m_ok.Create(this, L"OK", kOkId);
    AddComponent(&m_eula, "EULA");
    AddComponent(&m_systemInfo, "SystemInfo");
    AddComponent(&m_ok, "OK");

    ETSLayoutPane& pane = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    (void)AddItem(pane, &m_pictureGroup, ETS_NORESIZE, CSize(kPictureWidth + 12, kPictureHeight + 18));
    const auto row = [&](KAM_Static& label, KAM_Static& value) {
        ETSLayoutPane& line = pane.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
        (void)AddItem(line, &label, ETS_NORESIZE, CSize(100, 16));
        (void)AddItem(line, &value, ETS_GROW_HORZ, CSize(0, 16));
    };
    row(m_versionLabel, m_version);
    row(m_revisionLabel, m_revision);
    row(m_dateLabel, m_date);
    ETSLayoutPane& buttons = pane.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    for (KAM_Button* b : {&m_eula, &m_systemInfo, &m_ok}) (void)AddItem(buttons, b, ETS_GROW_HORZ, CSize(0, 24));
}

void KAM_Dialog_TQ_About::OnCommandHook(int code, int id, NMHDR*) {
    if (code != BN_CLICKED) return;
    if (id == m_systemInfo.GetControlId())
        WriteSystemReport();
    else if (id == m_eula.GetControlId())
        OpenAgreement();
    else if (id == m_ok.GetControlId())
        EndDialog(0);
}

void KAM_Dialog_TQ_About::OpenAgreement() {
    const std::wstring folder = PlugInFolder().Array();
    for (const wchar_t* relative : {L"\\..\\English.rtf", L"\\..\\..\\..\\Installer\\English.rtf"}) {
        const std::wstring path = folder + relative;
        if (std::FILE* f = _wfopen(path.c_str(), L"r")) {
            (void)std::fclose(f);
            (void)ShellExecuteW(GetSafeHwnd(), L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            return;
        }
    }
}

void KAM_Dialog_TQ_About::WriteSystemReport() {
    const std::string version = Narrow(kVersionText) + "      built on " + BuildDateText();
    const KAM_SystemReport report = BuildSystemReport(Narrow(PlugInFolder().Array()), version);
    const std::string narrow = FormatSystemReport(report, Narrow(m_hostText.c_str()));
    // The report's text is wide in the system's code page, and written back in 8-bit characters.
    std::wstring wide(narrow.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), static_cast<int>(narrow.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);

    // Into the process's private temporary folder, a fresh file each time: an old report (or a link
    // planted at its name) goes, and the open there never follows a link.
    wchar_t folder[1024];
    const DWORD length = GetTempPathW(1024, folder);
    if (length == 0 || length >= 1024) return;
    const std::wstring path = std::wstring(folder) + L"KAM_SysInfo.txt";
    (void)DeleteFileW(path.c_str());
    std::FILE* f = _wfopen(path.c_str(), L"wt");
    if (!f) return;
    std::string bytes(wide.size(), '\0');
    (void)WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                              static_cast<int>(bytes.size()), nullptr, nullptr);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !written) return;
    (void)ShellExecuteW(GetSafeHwnd(), L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
