// The shell's zip folder through its automation object: CoCreateInstance(CLSID_Shell) gives an
// IShellDispatch, whose NameSpace on the path of a zip archive gives a Folder. Folder::CopyHere adds
// a file to the archive through libzip, synchronously, deflated under its base name (an entry of that
// name is replaced); Folder::Items counts the archive's entries. The 22-byte end record alone is a
// valid empty archive.
//
// Answers: NameSpace gives S_FALSE and null for a path that is missing, is not a zip archive, or
// when the host makes it fail; a VARIANT that is not a VT_BSTR is DISP_E_TYPEMISMATCH. CopyHere of a
// source that is not a regular file adds nothing and answers KAM_HRESULT_FILE_NOT_FOUND (the shell
// would show its error later); a write libzip refuses answers E_FAIL, leaving the archive as it was.
// The options argument is taken and means nothing here.
#pragma once

#include <string>

#include "platform/windows/shell/win_com.h"

// {13709620-C279-11CE-A49E-444553540000}
constexpr GUID CLSID_Shell = {0x13709620, 0xC279, 0x11CE, {0xA4, 0x9E, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {D8F015C0-C278-11CE-A49E-444553540000}
constexpr GUID IID_IShellDispatch = {0xD8F015C0, 0xC278, 0x11CE, {0xA4, 0x9E, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// {00000000-0000-0000-C000-000000000046}
constexpr GUID IID_IUnknown = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class FolderItems : public IUnknown {
public:
    virtual HRESULT get_Count(LONG* count) = 0;
};

class Folder : public IUnknown {
public:
    virtual HRESULT CopyHere(VARIANT item, VARIANT options) = 0;
    virtual HRESULT Items(FolderItems** items) = 0;
};

class IShellDispatch : public IUnknown {
public:
    virtual HRESULT NameSpace(VARIANT folder, Folder** out) = 0;
};

// Host side: the modes of the next shell objects' calls, and a recorder for each CopyHere.
struct WinZipCall {
    std::string archive;  // native paths
    std::string source;
    HRESULT answer = S_OK;
};
using WinZipRecorder = void (*)(const WinZipCall& call, void* context);
KAM_PLATFORM_API void WinSetZipRecorder(WinZipRecorder recorder, void* context);
// stall: FolderItems::get_Count answers 0 whatever the archive holds (a copy that never ends);
// fail: NameSpace answers S_FALSE and null. Both off for a new run.
KAM_PLATFORM_API void WinSetZipModes(bool stall, bool fail);
