// KAM_SettingsImpl: the settings file's path from the store's location.
#include "core/settings_impl.h"

#include <cwchar>

namespace {

bool EndsWithSeparator(const KAM_WString& text) {
    const size_t n = text.GetLength();
    if (n == 0) return false;
    const wchar_t last = text.c_str()[n - 1];
    return last == L'\\' || last == L'/';
}

}  // namespace

KAM_SettingsImpl::KAM_SettingsImpl() {
    m_directory = L".\\";
    m_subFolder = L"";
    m_defaultFileName = L"KAMSettings.ini";
}

KAM_SettingsImpl::~KAM_SettingsImpl() = default;

KAM_WString KAM_SettingsImpl::GetFilePath(const wchar_t* file) {
    KAM_WString path;
    if (m_directory.GetLength() > 0) {
        if (!EndsWithSeparator(m_directory)) m_directory += L"\\";
        path = m_directory.c_str();
    } else {
        path = L".\\";
    }
    if (m_subFolder.GetLength() > 0) {
        if (!EndsWithSeparator(m_subFolder)) m_subFolder += L"\\";
        path += m_subFolder.c_str();
    }
    path += (file && *file) ? file : m_defaultFileName.c_str();
    const size_t n = path.GetLength();
    // Compared exactly: "Opts.INI" becomes "Opts.INI.ini", as the store has always named it.
    if (n < 4 || std::wcscmp(path.c_str() + n - 4, L".ini") != 0) path += L".ini";
    return path;
}
