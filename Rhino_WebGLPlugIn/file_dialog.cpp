// The save dialog's preview pane and its worker.
#include "Rhino_WebGLPlugIn/file_dialog.h"

#include <cwchar>
#include <string>
#include <utility>

#include "display/webgl/page_header.h"
#include "platform/mfc/afx_win_app.h"
#include "platform/windows/shell/shell_items.h"
#include "platform/windows/user/win_list_view.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_thread.h"

void PreviewPageFile(const wchar_t* path, HBITMAP& picture, std::wstring& text) {
    picture = nullptr;
    text.clear();
    const std::unique_ptr<CRhinoDib> dib = ReadPageHeader(path, text);
    if (!dib || !dib->IsValid()) return;
    const int w = dib->Width(), h = dib->Height();
    // 32-bit blue, green, red, unused; top row first, as CreateBitmap takes them.
    std::vector<BYTE> bits(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char r = 0, g = 0, b = 0;
            (void)dib->GetPixel(x, y, r, g, b);
            BYTE* p = &bits[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = b, p[1] = g, p[2] = r;
        }
    picture = CreateBitmap(w, h, 1, 32, bits.data());
}

bool IsFolderPath(const wchar_t* path) {
    if (!path || !*path) return false;
    std::wstring full = path;
    const bool absolute = full[0] == L'\\' || full[0] == L'/' || (full.size() >= 2 && full[1] == L':');
    if (!absolute) {
        wchar_t folder[MAX_PATH] = {};
        const DWORD n = GetCurrentDirectoryW(MAX_PATH, folder);
        if (n == 0 || n >= MAX_PATH) return false;
        full = std::wstring(folder) + L"\\" + full;
    }
    if (full.size() >= MAX_PATH) return false;
    const DWORD attributes = GetFileAttributesW(full.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

CImagePreviewStatic::~CImagePreviewStatic() { delete m_picture; }

bool CImagePreviewStatic::InitPreview() { return GetSafeHwnd() != nullptr; }

void CImagePreviewStatic::SetImage(HBITMAP picture) {
    const HDC dc = ::GetDC(m_hWnd);
    const HPALETTE palette = CreateHalftonePalette(dc);
    delete m_picture;
    m_picture = picture ? new Gdiplus::Bitmap(picture, palette) : nullptr;
    (void)::ReleaseDC(m_hWnd, dc);
    if (m_hWnd) InvalidateRect(nullptr, TRUE);
    (void)DeleteObject(palette);
}

void CImagePreviewStatic::DrawItem(LPDRAWITEMSTRUCT item) {
    Gdiplus::Graphics g(static_cast<HDC>(item->hDC));
    const RECT& r = item->rcItem;
    const Gdiplus::Rect to(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (m_picture) {
        (void)g.DrawImage(m_picture, to);
    } else {
        Gdiplus::SolidBrush grey(Gdiplus::Color(240, 240, 240));
        (void)g.FillRectangle(&grey, to);
    }
}

int KAM_FileDialogPreviewThread::Run() {
    if (IsStopRequested()) return 0;
    HBITMAP picture = nullptr;
    std::wstring text;
    if (const KAM_FilePreviewSource source = m_dialog->Source()) source(m_path.c_str(), picture, text);
    if (IsStopRequested()) {
        if (picture) (void)DeleteObject(picture);
        return 0;
    }
    m_dialog->DeliverPreview(m_generation, picture, std::move(text));
    return 0;
}

KAM_FileDialog::KAM_FileDialog(BOOL open, const wchar_t* defaultExtension, const wchar_t* fileName,
                               const wchar_t* filter, CWnd* parent)
    : CFileDialog(open, defaultExtension, nullptr, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING, filter,
                  parent),
      m_buffer(kFileBufferSize, L'\0') {
    m_ofn.Flags |= OFN_ENABLETEMPLATE;
    m_ofn.hInstance = AfxGetResourceHandle();
    m_ofn.lpTemplateName = MAKEINTRESOURCEW(kPaneTemplate);
    // A name that does not fit would be cut to the name of some other file.
    if (fileName && std::wcslen(fileName) < kFileBufferSize) std::wcscpy(m_buffer.data(), fileName);
    m_ofn.lpstrFile = m_buffer.data();
    m_ofn.nMaxFile = static_cast<DWORD>(kFileBufferSize);
}

KAM_FileDialog::~KAM_FileDialog() {
    StopPreview();
    if (m_hook.m_hWnd) (void)m_hook.UnsubclassWindow();
    if (m_pending.picture) (void)DeleteObject(m_pending.picture);
}

INT_PTR KAM_FileDialog::DoModal() {
    Gdiplus::GdiplusStartupInput input;
    uintptr_t token = 0;
    const bool gdiplus = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    const INT_PTR answer = CFileDialog::DoModal();
    StopPreview();
    if (m_hook.m_hWnd) (void)m_hook.UnsubclassWindow();
    {
        const std::lock_guard<std::mutex> hold(m_pendingLock);
        if (m_pending.picture) (void)DeleteObject(m_pending.picture);
        m_pending = Pending();
        m_postTarget = nullptr;
    }
    if (gdiplus) {
        m_picture.SetImage(nullptr);  // its GDI+ bitmap goes before GDI+ does
        Gdiplus::GdiplusShutdown(token);
    }
    return answer;
}

BOOL KAM_FileDialog::OnInitDialog() {
    CFileDialog::OnInitDialog();
    (void)m_picture.SubclassDlgItem(kPictureControl, this);
    (void)m_picture.InitPreview();
    m_hook.m_dialog = this;
    {
        const std::lock_guard<std::mutex> hold(m_pendingLock);
        m_postTarget = m_hWnd;
    }
    return TRUE;
}

BOOL KAM_FileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* n = reinterpret_cast<const OFNOTIFYW*>(lParam);
    if (!n || n->hdr.code != CDN_FOLDERCHANGE) return CFileDialog::OnNotify(wParam, lParam, result);
    if (m_hook.m_hWnd) (void)m_hook.UnsubclassWindow();
    (void)m_hook.SubclassWindow(::GetDlgItem(::GetParent(m_hWnd), 1121));
    StartPreview(std::wstring());
    *result = 0;
    return TRUE;
}

void KAM_FileDialog::StopPreview() {
    if (!m_thread) return;
    m_thread->Stop(true);
    m_thread.reset();
}

void KAM_FileDialog::ShowPreview(HBITMAP picture, const std::wstring& text) {
    m_infoText = text;
    if (m_picture.GetSafeHwnd()) m_picture.SetImage(picture);
    if (m_hWnd) (void)SetDlgItemTextW(m_hWnd, kTextControl, m_infoText.c_str());
}

void KAM_FileDialog::StartPreview(const std::wstring& name) {
    if (!m_source) return;
    StopPreview();
    ++m_generation;
    const std::wstring path = name.empty() ? std::wstring() : std::wstring(GetFolderPath().GetString()) + L"\\" + name;
    if (path.empty() || IsFolderPath(path.c_str())) {
        ShowPreview(nullptr, std::wstring());
        return;
    }
    m_thread = std::make_unique<KAM_FileDialogPreviewThread>(this, path, m_generation);
    m_thread->SetPriority(THREAD_PRIORITY_BELOW_NORMAL);
    if (!m_thread->Start()) {
        m_thread.reset();
        ShowPreview(nullptr, std::wstring());
    }
}

void KAM_FileDialog::DeliverPreview(unsigned int generation, HBITMAP picture, std::wstring text) {
    {
        const std::lock_guard<std::mutex> hold(m_pendingLock);
        if (m_pending.picture) (void)DeleteObject(m_pending.picture);
        m_pending.generation = generation;
        m_pending.picture = picture;
        m_pending.text = std::move(text);
        m_pending.set = true;
    }
    // The window is the dialog thread's; the message carries nothing, the result stays with the dialog.
    const std::lock_guard<std::mutex> hold(m_pendingLock);
    if (m_postTarget) (void)PostMessageW(m_postTarget, kPreviewReady, 0, 0);
}

void KAM_FileDialog::ShowPending() {
    Pending pending;
    {
        const std::lock_guard<std::mutex> hold(m_pendingLock);
        if (!m_pending.set) return;
        pending = std::move(m_pending);
        m_pending = Pending();
    }
    // A result of a preview that a later selection replaced is dropped.
    if (pending.generation == m_generation) ShowPreview(pending.picture, pending.text);
    if (pending.picture) (void)DeleteObject(pending.picture);
}

LRESULT KAM_FileDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kPreviewReady) {
        ShowPending();
        return 0;
    }
    return CFileDialog::WindowProc(message, wParam, lParam);
}

BOOL KAM_FileDialog::CHookShellWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    *result = 0;
    if (!change || !m_dialog || change->hdr.code != LVN_ITEMCHANGED || change->iItem < 0 ||
        !(change->uChanged & LVIF_STATE) || !(change->uNewState & LVIS_SELECTED) || (change->uOldState & LVIS_SELECTED))
        return TRUE;
    wchar_t path[MAX_PATH] = {};
    if (change->lParam) {
        (void)SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(change->lParam), path);
    } else {
        // No data: the item through the dialog's shell browser and its folder view.
        auto* browser =
            reinterpret_cast<IShellBrowser*>(::SendMessageW(::GetParent(m_hWnd), WM_GETISHELLBROWSER, 0, 0));
        IShellView* view = nullptr;
        IFolderView* folder = nullptr;
        PITEMID_CHILD item = nullptr;
        if (browser && browser->QueryActiveShellView(&view) == S_OK &&
            view->QueryInterface(IID_IFolderView, reinterpret_cast<void**>(&folder)) == S_OK &&
            folder->Item(change->iItem, &item) == S_OK)
            (void)SHGetPathFromIDListW(item, path);
        ILFree(item);
        if (folder) folder->Release();
        if (view) view->Release();
    }
    const std::wstring full = path;
    const size_t slash = full.find_last_of(L"\\/");
    m_dialog->StartPreview(slash == std::wstring::npos ? full : full.substr(slash + 1));
    return TRUE;
}
