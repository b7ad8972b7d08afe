// KAM_FileSystem: what the program needs of the file system, and the process-wide instance.
#pragma once

#include "core/base_unknown.h"
#include "core/string.h"

class KAM_FileName;

// What the program needs of the file system: existence, creation, deletion, path syntax, the
// current folder. Paths are narrow texts in Windows form. Failures answer false, 0 or an empty text.
class KAM_FileSystem : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_FileSystem)
public:
    // 7 when the path exists, else 0; bit 0 tells existence.
    virtual int GetAccess(const KAM_FileName& name) = 0;
    // False when the path does not exist; with mode bit 2 (4), true only for a read-only path.
    virtual bool CheckAccess(const KAM_FileName& name, int mode) = 0;
    // A new, empty file, closed at once; false when it exists already or cannot be made.
    virtual bool CreateFile(const KAM_FileName& name) = 0;
    virtual bool CreateDirectory(const KAM_FileName& name) = 0;
    virtual bool DeleteFile(const KAM_FileName& name) = 0;
    virtual char GetSeparator() = 0;
    // Slashes become backslashes, runs of backslashes after the first character one backslash, and
    // one trailing backslash goes.
    virtual KAM_String NormalizePath(const KAM_String& path) = 0;
    // A drive letter (the first colon at index 1) or a leading backslash.
    virtual bool IsAbsolutePath(const KAM_String& path) = 0;
    virtual KAM_String GetCurrentDirectory() = 0;
};
KAM_DECLARE_PTR(KAM_FileSystem);

// The process-wide file system: InitFileSystem makes a KAM_WinFileSystem when the plug-in's globals
// are built, ReleaseFileSystem drops it when they go. Empty before and after.
void InitFileSystem();
void ReleaseFileSystem();
KAM_FileSystem_ptr GetFileSystem();
// Puts another implementation in its place (a host's or a test's).
void SetFileSystem(const KAM_FileSystem_ptr& fileSystem);

// True when the process-wide file system reports the path as existing; false without one.
bool FileExists(const KAM_FileName& name);
