// KAM_SettingsImpl: the abstract settings store (location and raw access to one value).
#pragma once

#include "core/wstring.h"

// The abstract settings store: where the settings files live and raw access to one value. Not
// reference-counted; the holder KAM_Settings owns it.
class KAM_SettingsImpl {
public:
    KAM_SettingsImpl();
    virtual ~KAM_SettingsImpl();

    // The directory (null: the user's application-data folder) and the sub-folder below it.
    virtual void SetLocation(const wchar_t* directory, const wchar_t* subFolder) = 0;
    // False for an empty key. A null or empty section means "settings", a null file the default file.
    virtual bool Write(const wchar_t* value, const wchar_t* key, const wchar_t* section, const wchar_t* file) = 0;
    // kEmptyKey (out empty); kFound when the file holds a non-empty value (out gets it), else
    // kDefaulted (out gets the default).
    static constexpr int kEmptyKey = -1;
    static constexpr int kDefaulted = 0;
    static constexpr int kFound = 1;
    virtual int Read(const wchar_t* key, const wchar_t* defaultValue, const wchar_t* section, KAM_WString& out,
                     const wchar_t* file) = 0;

    // Directory, sub-folder and file name (the default file when null or empty) joined with
    // backslashes, ".ini" appended unless the name ends in it. Completes the stored directory and
    // sub-folder with a backslash once when they end in neither separator.
    KAM_WString GetFilePath(const wchar_t* file);

    const KAM_WString& GetDirectory() const { return m_directory; }
    const KAM_WString& GetSubFolder() const { return m_subFolder; }
    const KAM_WString& GetDefaultFileName() const { return m_defaultFileName; }

protected:
    KAM_WString m_directory;  // ".\" until a location is set
    KAM_WString m_subFolder;
    KAM_WString m_defaultFileName;  // "KAMSettings.ini"
};
