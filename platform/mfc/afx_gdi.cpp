// The GDI wrappers: ownership of handles, and one call each.
#include "platform/mfc/afx_gdi.h"

#include <cstdlib>

#include "platform/mfc/afx_module_state.h"

CGdiObject::~CGdiObject() { (void)DeleteObject(); }

BOOL CGdiObject::Attach(HGDIOBJ object) {
    if (m_hObject || !object) return FALSE;
    m_hObject = object;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    const HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return object;
}

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    const HGDIOBJ object = m_hObject;
    m_hObject = nullptr;
    return ::DeleteObject(object);
}

int CGdiObject::GetObject(int size, void* out) const { return m_hObject ? ::GetObjectW(m_hObject, size, out) : 0; }

BOOL CGdiObject::CreateStockObject(int which) { return Attach(::GetStockObject(which)); }

BOOL CBrush::CreateSolidBrush(COLORREF colour) { return Attach(::CreateSolidBrush(colour)); }

BOOL CFont::CreateFontIndirect(const LOGFONTW* font) { return Attach(::CreateFontIndirectW(font)); }

BOOL CFont::CreatePointFont(int tenths_of_points, LPCWSTR face) {
    // 96 pixels an inch, 72 points an inch: a negative height asks for the character height.
    constexpr int kPixelsPerInch = 96, kPointsPerInch = 72, kTenths = 10;
    LOGFONTW font{};
    font.lfHeight = -((tenths_of_points * kPixelsPerInch + kTenths * kPointsPerInch / 2) / (kTenths * kPointsPerInch));
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = face[i];
    return CreateFontIndirect(&font);
}

int CFont::GetLogFont(LOGFONTW* font) const { return GetObject(sizeof(LOGFONTW), font); }

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    return Attach(::CreateBitmap(width, height, planes, bits_per_pixel, bits));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
    return Attach(::CreateCompatibleBitmap(dc ? dc->m_hDC : nullptr, width, height));
}
BOOL CBitmap::LoadBitmap(UINT id, HINSTANCE module) {
    return Attach(::LoadBitmapW(module ? module : AfxGetResourceHandle(), MAKEINTRESOURCEW(id)));
}
int CBitmap::GetBitmap(BITMAP* info) const { return GetObject(sizeof(BITMAP), info); }
DWORD CBitmap::GetBitmapBits(DWORD count, void* bits) const {
    return m_hObject
               ? static_cast<DWORD>(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), static_cast<LONG>(count), bits))
               : 0;
}
DWORD CBitmap::SetBitmapBits(DWORD count, const void* bits) {
    return m_hObject ? static_cast<DWORD>(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), count, bits)) : 0;
}

CDC::~CDC() { (void)DeleteDC(); }

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    if (m_hDC) return FALSE;
    m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    m_owned = m_hDC != nullptr;
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    const HDC dc = m_hDC;
    const bool owned = m_owned;
    m_hDC = nullptr;
    m_owned = false;
    return owned ? ::DeleteDC(dc) : TRUE;
}

BOOL CDC::Attach(HDC dc) {
    if (m_hDC || !dc) return FALSE;
    m_hDC = dc;
    m_owned = false;
    return TRUE;
}

HDC CDC::Detach() {
    const HDC dc = m_hDC;
    m_hDC = nullptr;
    m_owned = false;
    return dc;
}

HGDIOBJ CDC::SelectObject(CGdiObject* object) { return object ? ::SelectObject(m_hDC, object->m_hObject) : nullptr; }
HGDIOBJ CDC::SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
HGDIOBJ CDC::SelectStockObject(int which) { return ::SelectObject(m_hDC, ::GetStockObject(which)); }
COLORREF CDC::SetTextColor(COLORREF colour) { return ::SetTextColor(m_hDC, colour); }
COLORREF CDC::SetBkColor(COLORREF colour) { return ::SetBkColor(m_hDC, colour); }
int CDC::SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
void CDC::FillRect(const RECT* rect, CBrush* brush) {
    (void)::FillRect(m_hDC, rect, brush ? static_cast<HBRUSH>(*brush) : nullptr);
}
void CDC::FillSolidRect(const RECT* rect, COLORREF colour) {
    // As the class library does it: the background colour, an opaque empty text, the colour back.
    const COLORREF old = ::SetBkColor(m_hDC, colour);
    (void)::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rect, L"", 0, nullptr);
    (void)::SetBkColor(m_hDC, old);
}
void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
    const RECT r{x, y, x + width, y + height};
    FillSolidRect(&r, colour);
}
COLORREF CDC::SetPixel(int x, int y, COLORREF colour) { return ::SetPixel(m_hDC, x, y, colour); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
BOOL CDC::TextOut(int x, int y, LPCWSTR text, int count) {
    return ::ExtTextOutW(m_hDC, x, y, 0, nullptr, text, static_cast<UINT>(count < 0 ? 0 : count), nullptr);
}
CSize CDC::GetTextExtent(LPCWSTR text, int count) const {
    SIZE s{0, 0};
    (void)::GetTextExtentPoint32W(m_hDC, text, count, &s);
    return CSize(s);
}
CSize CDC::GetTextExtent(const CString& text) const { return GetTextExtent(text.GetString(), text.GetLength()); }

CClientDC::CClientDC(CWnd* window) : m_window(window ? window->m_hWnd : nullptr) { (void)Attach(::GetDC(m_window)); }

CClientDC::~CClientDC() {
    const HDC dc = Detach();
    if (dc) (void)::ReleaseDC(m_window, dc);
}
