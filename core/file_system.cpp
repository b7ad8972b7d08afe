// The process-wide file system (install, release, get, set) and FileExists.
#include "core/file_system.h"

#include "core/file_name.h"
#include "core/win_file_system.h"

namespace {

KAM_FileSystem_ptr& Slot() {
    static KAM_FileSystem_ptr fileSystem;
    return fileSystem;
}

}  // namespace

void InitFileSystem() { Slot() = new KAM_WinFileSystem(); }

void ReleaseFileSystem() { Slot().Reset(); }

KAM_FileSystem_ptr GetFileSystem() { return Slot(); }

void SetFileSystem(const KAM_FileSystem_ptr& fileSystem) { Slot() = fileSystem; }

bool FileExists(const KAM_FileName& name) {
    KAM_FileSystem_ptr fileSystem = GetFileSystem();
    if (!fileSystem) return false;
    return (fileSystem->GetAccess(KAM_FileName(name.GetPath())) & 1) != 0;
}
