// KAM_FileName: an absolute, normalised path made through the process-wide file system.
#pragma once

#include "core/base_unknown.h"
#include "core/string.h"

// An absolute, normalised path, made through the process-wide file system: a relative path is put
// below the current folder. Without a file system the path stays as given.
class KAM_FileName : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_FileName)
public:
    explicit KAM_FileName(const char* path);
    explicit KAM_FileName(const KAM_String& path);

    KAM_String GetPath() const { return m_path; }

private:
    KAM_String m_path;
};
KAM_DECLARE_PTR(KAM_FileName);
