// KAM_FileName: a path made absolute and normalised through the file system.
#include "core/file_name.h"

#include "core/file_system.h"

KAM_FileName::KAM_FileName(const char* path) : KAM_FileName(KAM_String(path ? path : "")) {}

KAM_FileName::KAM_FileName(const KAM_String& path) : m_path(path) {
    KAM_FileSystem_ptr fileSystem = GetFileSystem();
    if (!fileSystem) return;
    m_path = fileSystem->NormalizePath(path);
    if (!fileSystem->IsAbsolutePath(m_path)) {
        const char separator[2] = {fileSystem->GetSeparator(), '\0'};
        KAM_String absolute = fileSystem->GetCurrentDirectory();
        absolute += separator;
        absolute += m_path.c_str();
        m_path = absolute;
    }
}
