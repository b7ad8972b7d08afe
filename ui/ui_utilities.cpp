// The user-interface utilities.
#include "ui/ui_utilities.h"

#include <cwchar>
#include <vector>

#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"

int PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        (void)TranslateMessage(&msg);
        (void)DispatchMessageW(&msg);
    }
    return 0;
}

int GetTextWidth(HWND window, const wchar_t* text) {
    if (!text || !*text) return -1;
    HDC dc = GetDC(window);
    if (!dc) return -1;
    const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{0, 0};
    (void)GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
    if (old) (void)SelectObject(dc, old);
    (void)ReleaseDC(window, dc);
    return size.cx;
}

CString TrimTrailingZeros(CString& text) {
    std::wstring s = text.Str();
    while (!s.empty() && s.back() == L'0') s.pop_back();
    if (!s.empty() && s.back() == L'.') s.push_back(L'0');
    text = CString(s);
    return text;
}

CString FormatReal(double value) {
    CString text;
    text.Format(L"%f", value);
    return TrimTrailingZeros(text);
}

CString FormatInt(int value) {
    CString text;
    text.Format(L"%d", value);
    return text;
}

bool MakeGreyBitmap(HBITMAP bitmap) {
    if (!bitmap) return false;
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) != static_cast<int>(sizeof info)) return false;
    if (info.bmBitsPixel != 24 && info.bmBitsPixel != 32) return false;
    const int pixelBytes = info.bmBitsPixel / 8;
    const LONG total = info.bmWidthBytes * info.bmHeight;
    std::vector<BYTE> bytes(static_cast<size_t>(total));
    if (GetBitmapBits(bitmap, total, bytes.data()) != total) return false;
    for (LONG row = 0; row < info.bmHeight; ++row) {
        BYTE* p = bytes.data() + static_cast<size_t>(row) * static_cast<size_t>(info.bmWidthBytes);
        for (LONG x = 0; x < info.bmWidth; ++x, p += pixelBytes) {
            // Each weighted channel truncated before the sum: white gives 76 + 149 + 29 = 254.
            const int grey =
                static_cast<int>(p[2] * 0.299) + static_cast<int>(p[1] * 0.587) + static_cast<int>(p[0] * 0.114);
            p[0] = p[1] = p[2] = static_cast<BYTE>(grey);
            if (pixelBytes == 4) p[3] = static_cast<BYTE>(static_cast<int>(p[3] * 0.5));
        }
    }
    return SetBitmapBits(bitmap, static_cast<DWORD>(total), bytes.data()) == total;
}
