// CString and the rectangle types: clamped positions, case over the code page, formatting through
// the one formatter, and rectangle set operations against a per-pixel count.
#include <gtest/gtest.h>

#include <random>

#include "platform/mfc/afx_geometry.h"
#include "platform/mfc/afx_string.h"

namespace {

TEST(CString, PositionsOutsideTheTextAreClamped) {
    const CString s(L"abcdef");
    EXPECT_EQ(s.Left(-3), L"");
    EXPECT_EQ(s.Left(99), L"abcdef");
    EXPECT_EQ(s.Right(2), L"ef");
    EXPECT_EQ(s.Right(99), L"abcdef");
    EXPECT_EQ(s.Mid(4), L"ef");
    EXPECT_EQ(s.Mid(9), L"");
    EXPECT_EQ(s.Mid(-2, 3), L"abc");
    EXPECT_EQ(s.Mid(2, 99), L"cdef");
    EXPECT_EQ(s.GetAt(6), 0);
    EXPECT_EQ(s.Find(L'c', 99), -1);
    EXPECT_EQ(s.Find(L"cd"), 2);
    EXPECT_EQ(s.ReverseFind(L'z'), -1);
    const CString null(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(null.IsEmpty());
}

TEST(CString, CaseFollowsTheCodePage) {
    CString s(L"Grüße ÿ\u221E");
    s.MakeUpper();
    EXPECT_EQ(s, L"GRÜßE ÿ\u221E");  // ß and ÿ have no upper case in ISO-8859-1; ∞ is no letter
    EXPECT_EQ(CString(L"ÄBC").CompareNoCase(L"äbc"), 0);
    EXPECT_LT(CString(L"abc").Compare(L"abd"), 0);
}

TEST(CString, FormatGrowsPastAnyBufferAndKeepsWindowsConventions) {
    CString s;
    s.Format(L"%s-%S-%ld", L"wide", "narrow", 42);
    EXPECT_EQ(s, L"wide-narrow-42");
    const std::wstring big(5000, L'x');
    s.Format(L"[%s]", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);
    s.AppendFormat(L"%d", 7);
    EXPECT_EQ(s.Right(2), L"]7");
}

TEST(CString, EditsAndBuffers) {
    CString s(L"  a,b,,c  ");
    s.Trim();
    EXPECT_EQ(s, L"a,b,,c");
    EXPECT_EQ(s.Replace(L",", L";;"), 3);
    EXPECT_EQ(s, L"a;;b;;;;c");
    EXPECT_EQ(s.Replace(L"", L"x"), 0);
    EXPECT_EQ(s.Remove(L';'), 6);
    s.Insert(99, L"!");
    s.Delete(-1, 3);
    EXPECT_EQ(s, L"abc!");
    wchar_t* b = s.GetBuffer(10);
    b[2] = 0;
    s.ReleaseBuffer();
    EXPECT_EQ(s, L"ab");
    EXPECT_EQ(CString("caf\xe9"), L"café");
}

// Set operations checked pixel by pixel on random rectangles, empty and inverted ones included.
TEST(CRect, IntersectAndUnionAgreeWithPixelCounts) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(-6, 6);
    for (int trial = 0; trial < 2000; ++trial) {
        const CRect a(coord(random), coord(random), coord(random), coord(random));
        const CRect b(coord(random), coord(random), coord(random), coord(random));
        CRect i, u;
        const bool some = i.IntersectRect(a, b);
        (void)u.UnionRect(a, b);
        bool any = false;
        for (int x = -7; x <= 7; ++x) {
            for (int y = -7; y <= 7; ++y) {
                const CPoint p(x, y);
                const bool ina = a.PtInRect(p), inb = b.PtInRect(p);
                EXPECT_EQ(i.PtInRect(p), ina && inb) << trial;
                if (ina || inb) EXPECT_TRUE(u.PtInRect(p)) << trial;
                any = any || (ina && inb);
            }
        }
        EXPECT_EQ(some, any) << trial;
        if (!some) EXPECT_TRUE(i.IsRectNull());
    }
}

TEST(CRect, Arithmetic) {
    CRect r(CPoint(1, 2), CSize(10, 20));
    EXPECT_EQ(r, CRect(1, 2, 11, 22));
    r.DeflateRect(1, 2);
    EXPECT_EQ(r.Size(), CSize(8, 16));
    r.MoveToXY(0, 0);
    EXPECT_EQ(r.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(r.CenterPoint(), CPoint(4, 8));
    CRect inverted(5, 5, 1, 1);
    EXPECT_TRUE(inverted.IsRectEmpty());
    inverted.NormalizeRect();
    EXPECT_EQ(inverted, CRect(1, 1, 5, 5));
    EXPECT_EQ(CPoint(MAKELPARAM(static_cast<uint32_t>(-3), 4)), CPoint(-3, 4));
}

}  // namespace
