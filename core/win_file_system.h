// KAM_WinFileSystem: the file system over the Win32 calls, narrow paths as ISO-8859-1.
#pragma once

#include "core/file_system.h"

// The file system over the Win32 calls. A narrow path reaches them with each byte taken as its
// ISO-8859-1 character, so that a name read from the system goes back to the same file.
class KAM_WinFileSystem : public KAM_FileSystem {
    KAM_DECLARE_KIND(KAM_WinFileSystem, "KAM_FileSystem")
public:
    int GetAccess(const KAM_FileName& name) override;
    bool CheckAccess(const KAM_FileName& name, int mode) override;
    bool CreateFile(const KAM_FileName& name) override;
    bool CreateDirectory(const KAM_FileName& name) override;
    bool DeleteFile(const KAM_FileName& name) override;
    char GetSeparator() override;
    KAM_String NormalizePath(const KAM_String& path) override;
    bool IsAbsolutePath(const KAM_String& path) override;
    // Read through a buffer of MAX_PATH characters; empty when it does not fit.
    KAM_String GetCurrentDirectory() override;
};
KAM_DECLARE_PTR(KAM_WinFileSystem);
