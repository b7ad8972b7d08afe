// The static picture.
#include "ui/bitmap.h"

IMPLEMENT_DYNAMIC(KAM_Bitmap, CStatic)

KAM_Bitmap::~KAM_Bitmap() {
    if (GetSafeHwnd()) (void)DestroyWindow();
    if (m_bitmap) (void)DeleteObject(m_bitmap);
}

BOOL KAM_Bitmap::Create(CWnd* parent, int width, int height, HBITMAP bitmap, int parentItemId) {
    if (m_bitmap && m_bitmap != bitmap) (void)DeleteObject(m_bitmap);
    m_bitmap = bitmap;
    BeginCreate(parent, parentItemId, this);
    CWnd* host = ParentWindow();
    if (!host || !CStatic::Create(L"", WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE | SS_BITMAP, CRect(0, 0, width, height),
                                  host, static_cast<UINT>(m_controlId)))
        return FALSE;
    (void)SetBitmap(m_bitmap);
    (void)ShowWindow(SW_SHOW);
    return TRUE;
}

void KAM_Bitmap::SetPicture(HBITMAP bitmap) {
    if (GetSafeHwnd()) (void)SetBitmap(bitmap);
    if (m_bitmap && m_bitmap != bitmap) (void)DeleteObject(m_bitmap);
    m_bitmap = bitmap;
}
