// Shell item lists and the common dialog's shell browser chain, minimally: an item list here holds
// one item, a full Windows path, and SHGetPathFromIDListW gives it back. The browser that the file
// dialog answers to WM_GETISHELLBROWSER leads to its active view, that view's folder view, and the
// item at an index of the folder's list (the same list the dialog's folder view shows).
#pragma once

#include <cstddef>

#include "platform/windows/shell/win_com.h"
#include "platform/windows/user/win_user_types.h"

#pragma pack(push, 1)
struct SHITEMID {
    uint16_t cb;  // the item's size with this field; 0 ends the list
    BYTE abID[1];
};
#pragma pack(pop)
struct ITEMIDLIST {
    SHITEMID mkid;
};
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PITEMID_CHILD = ITEMIDLIST*;

// Task memory (item lists are made in it).
KAM_PLATFORM_API void* CoTaskMemAlloc(std::size_t size);
KAM_PLATFORM_API void CoTaskMemFree(void* block);

// An item list for the path (made in task memory; null for an empty path or one of MAX_PATH
// characters or more); ILFree frees it, null taken.
KAM_PLATFORM_API PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path);
KAM_PLATFORM_API void ILFree(LPITEMIDLIST list);
// The list's path into a buffer of MAX_PATH; FALSE (and an empty text) for null or a list not made here.
KAM_PLATFORM_API BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path);

// {000214E3-0000-0000-C000-000000000046}
constexpr GUID IID_IShellView = {0x000214E3, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {000214E2-0000-0000-C000-000000000046}
constexpr GUID IID_IShellBrowser = {0x000214E2, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {CDE725B0-CCC9-4519-917E-325D72FAB4CE}
constexpr GUID IID_IFolderView = {0xCDE725B0, 0xCCC9, 0x4519, {0x91, 0x7E, 0x32, 0x5D, 0x72, 0xFA, 0xB4, 0xCE}};

constexpr UINT SVGIO_ALLVIEW = 0x2;

class IFolderView : public IUnknown {
public:
    // A new list for the item at the index (the caller frees it with CoTaskMemFree or ILFree);
    // E_INVALIDARG outside the list.
    virtual HRESULT Item(int index, PITEMID_CHILD* item) = 0;
    virtual HRESULT ItemCount(UINT flags, int* count) = 0;
};

class IShellView : public IUnknown {};

class IShellBrowser : public IUnknown {
public:
    virtual HRESULT QueryActiveShellView(IShellView** view) = 0;
};

// The common dialog's answer to this message is its IShellBrowser, without a reference taken.
constexpr UINT WM_GETISHELLBROWSER = WM_USER + 7;
