// CGdiObject, CBrush, CFont and CBitmap, and the device contexts CDC and CClientDC: class-library
// wrappers over GDI. An object deletes the handle it made or attached when it goes (stock objects
// stay, as DeleteObject leaves them); Detach gives the handle back.
#pragma once

#include "platform/mfc/afx_wnd.h"
#include "platform/windows/gdi/win_font.h"
#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/gdi/win_resource_image.h"

class KAM_PLATFORM_API CGdiObject {
public:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
    virtual ~CGdiObject();

    HGDIOBJ m_hObject = nullptr;
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ object);  // false when it holds one already
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int size, void* out) const;
    BOOL CreateStockObject(int which);
};

class KAM_PLATFORM_API CBrush : public CGdiObject {
public:
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT
    BOOL CreateSolidBrush(COLORREF colour);
};

class KAM_PLATFORM_API CFont : public CGdiObject {
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT
    BOOL CreateFontIndirect(const LOGFONTW* font);
    BOOL CreatePointFont(int tenths_of_points, LPCWSTR face);  // height = tenths / 10 * 96 / 72 pixels
    int GetLogFont(LOGFONTW* font) const;
};

class KAM_PLATFORM_API CBitmap : public CGdiObject {
public:
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
    BOOL CreateCompatibleBitmap(class CDC* dc, int width, int height);
    // The module's bitmap resource (null: the current module's resources).
    BOOL LoadBitmap(UINT id, HINSTANCE module);
    int GetBitmap(BITMAP* info) const;
    DWORD GetBitmapBits(DWORD count, void* bits) const;
    DWORD SetBitmapBits(DWORD count, const void* bits);
};

class KAM_PLATFORM_API CDC {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    virtual ~CDC();  // deletes a DC it made with CreateCompatibleDC

    HDC m_hDC = nullptr;
    operator HDC() const { return m_hDC; }  // NOLINT
    HDC GetSafeHdc() const { return m_hDC; }

    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    BOOL Attach(HDC dc);  // not deleted by this CDC
    HDC Detach();

    // The object replaced, as a handle (the caller selects it back).
    HGDIOBJ SelectObject(CGdiObject* object);
    HGDIOBJ SelectObject(HGDIOBJ object);
    HGDIOBJ SelectStockObject(int which);

    COLORREF SetTextColor(COLORREF colour);
    COLORREF SetBkColor(COLORREF colour);
    int SetBkMode(int mode);
    void FillRect(const RECT* rect, CBrush* brush);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
    COLORREF SetPixel(int x, int y, COLORREF colour);
    COLORREF GetPixel(int x, int y) const;
    BOOL TextOut(int x, int y, LPCWSTR text, int count);
    CSize GetTextExtent(LPCWSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const;

private:
    bool m_owned = false;
};

// A window's DC for the life of the object.
class KAM_PLATFORM_API CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    HWND m_window = nullptr;
};
