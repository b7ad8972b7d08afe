// ETSLayoutDialog: the box layout applied to a dialog's children, and its placement in the profile.
#include "platform/etslayout/layout_dialog.h"

#include <cstring>
#include <vector>

#include "platform/mfc/afx_win_app.h"
#include "platform/windows/user/win_window.h"

KAM_IMPLEMENT_PLATFORM_DYNAMIC(ETSLayoutDialog, CDialog)

BEGIN_MESSAGE_MAP(ETSLayoutDialog, CDialog)
ON_WM_SIZE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

ETSLayoutDialog::ETSLayoutDialog(UINT templateId, CWnd* parent, LPCWSTR name)
    : CDialog(templateId, parent), m_name(name) {}

ETSLayoutDialog::~ETSLayoutDialog() = default;

ETSLayoutPane& ETSLayoutDialog::CreateRoot(ETSLayoutOrientation orientation, unsigned mode, int border) {
    m_root = std::make_unique<ETSLayoutPane>(orientation, mode, border);
    return *m_root;
}

bool ETSLayoutDialog::IsOwnChild(HWND window) const {
    return m_hWnd && window && ::IsWindow(window) && ::GetParent(window) == m_hWnd;
}

bool ETSLayoutDialog::AddItem(ETSLayoutPane& pane, CWnd* window, unsigned mode, CSize preferred, CSize minimum) {
    if (!window || !IsOwnChild(window->m_hWnd)) return false;
    RECT r{};
    (void)::GetWindowRect(window->m_hWnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const ETSLayoutSize asked{preferred.cx > 0 ? preferred.cx : w, preferred.cy > 0 ? preferred.cy : h};
    const ETSLayoutSize least{minimum.cx > w ? minimum.cx : w, minimum.cy > h ? minimum.cy : h};
    pane.AddItem(reinterpret_cast<uintptr_t>(window->m_hWnd), asked, mode, least);
    return true;
}

bool ETSLayoutDialog::AddItem(ETSLayoutPane& pane, int id, unsigned mode, CSize preferred, CSize minimum) {
    if (!m_hWnd) return false;
    return AddItem(pane, CWnd::FromHandle(::GetDlgItem(m_hWnd, id)), mode, preferred, minimum);
}

bool ETSLayoutDialog::SetGroupFrame(ETSLayoutPane& pane, CWnd* group_box) {
    if (!group_box || !IsOwnChild(group_box->m_hWnd)) return false;
    pane.SetFrame(reinterpret_cast<uintptr_t>(group_box->m_hWnd));
    return true;
}

CSize ETSLayoutDialog::GetMinimumClientSize() const {
    if (!m_root) return CSize(0, 0);
    const ETSLayoutSize n = m_root->NaturalSize();
    return CSize(n.cx, n.cy);
}

void ETSLayoutDialog::UpdateLayout() {
    if (!m_root || !m_hWnd) return;
    RECT client{};
    (void)::GetClientRect(m_hWnd, &client);
    std::vector<ETSLayoutPlacement> placed;
    m_root->Place({client.left, client.top, client.right, client.bottom}, placed);
    for (const ETSLayoutPlacement& p : placed) {
        const HWND window = reinterpret_cast<HWND>(p.key);
        if (!IsOwnChild(window)) continue;  // destroyed since it was added
        RECT now{};
        (void)::GetWindowRect(window, &now);
        POINT origin{now.left, now.top};
        (void)::ScreenToClient(m_hWnd, &origin);
        if (origin.x == p.rect.left && origin.y == p.rect.top && now.right - now.left == p.rect.Width() &&
            now.bottom - now.top == p.rect.Height())
            continue;
        (void)::MoveWindow(window, p.rect.left, p.rect.top, p.rect.Width(), p.rect.Height(), TRUE);
    }
}

CString ETSLayoutDialog::PlacementName() const {
    if (!m_name.IsEmpty() || !m_hWnd) return m_name;
    CString title;
    GetWindowText(title);
    return title;
}

bool ETSLayoutDialog::SavePlacement() const {
    CWinApp* app = AfxGetApp();
    const CString name = PlacementName();
    if (!app || !m_hWnd || name.IsEmpty()) return false;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!::GetWindowPlacement(m_hWnd, &placement)) return false;
    return app->WriteProfileBinary(name, kETSPlacementEntry, reinterpret_cast<const BYTE*>(&placement),
                                   sizeof placement) != FALSE;
}

void ETSLayoutDialog::RestorePlacement() {
    CWinApp* app = AfxGetApp();
    const CString name = PlacementName();
    if (!app || name.IsEmpty()) return;
    std::vector<BYTE> data;
    if (!app->GetProfileBinary(name, kETSPlacementEntry, data) || data.size() != sizeof(WINDOWPLACEMENT)) return;
    WINDOWPLACEMENT stored{};
    std::memcpy(&stored, data.data(), sizeof stored);
    RECT& r = stored.rcNormalPosition;
    if (stored.length != sizeof stored || r.right <= r.left || r.bottom <= r.top) return;
    if (!(GetStyle() & WS_THICKFRAME)) {
        RECT now{};
        (void)::GetWindowRect(m_hWnd, &now);
        r.right = r.left + (now.right - now.left);
        r.bottom = r.top + (now.bottom - now.top);
    }
    stored.showCmd = IsWindowVisible() ? SW_SHOW : SW_HIDE;
    (void)::SetWindowPlacement(m_hWnd, &stored);
}

BOOL ETSLayoutDialog::OnInitDialog() {
    const BOOL answer = CDialog::OnInitDialog();
    RestorePlacement();
    UpdateLayout();
    return answer;
}

void ETSLayoutDialog::OnCancel() {
    (void)SavePlacement();
    CDialog::OnCancel();
}

void ETSLayoutDialog::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    UpdateLayout();
}

void ETSLayoutDialog::OnDestroy() {
    (void)SavePlacement();
    CWnd::OnDestroy();
}
