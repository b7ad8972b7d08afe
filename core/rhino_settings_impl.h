// KAM_RhinoSettingsImpl: the settings store over the private-profile (INI) functions.
#pragma once

#include <cstdint>

#include "core/array.h"
#include "core/object_array.h"
#include "core/settings_impl.h"
#include "core/string.h"
#include "core/wstring.h"

// The options file of the plug-in's display and selection switches.
inline constexpr const wchar_t* KAM_kPlyraOptionsFile = L"KAMPlyraOptions";

// The settings store over the private-profile (INI) functions. Every value is text: integers and
// flags as "%d", doubles by the number-to-text rule ("%f", or "%g" above 1e12 in magnitude, 0 below
// 1e-10), lists as their items each followed by ";;". Values come back through a buffer of 255
// characters. A null file means the default file; getters and setters that take no section use
// "settings". Each call opens and closes the file; no locking.
class KAM_RhinoSettingsImpl : public KAM_SettingsImpl {
public:
    KAM_RhinoSettingsImpl();
    ~KAM_RhinoSettingsImpl() override;

    // Location and raw access
    // A null directory is the roaming application-data folder; when that cannot be found the
    // directory keeps its value.
    void SetLocation(const wchar_t* directory, const wchar_t* subFolder) override;
    // Creates the file's folders when the file does not exist yet. A null value writes the empty text.
    bool Write(const wchar_t* value, const wchar_t* key, const wchar_t* section, const wchar_t* file) override;
    int Read(const wchar_t* key, const wchar_t* defaultValue, const wchar_t* section, KAM_WString& out,
             const wchar_t* file) override;
    // False for a null section.
    virtual bool DeleteSection(const wchar_t* section, const wchar_t* file);
    // The section holds at least one key (a null section: the file has a section); the name is passed
    // on as given.
    virtual bool HasSection(const wchar_t* section, const wchar_t* file);

    // Typed getters: a missing key gives the default; false when the stored text does not convert
    // (the out value is then the default).
    bool GetBool(const wchar_t* key, bool& out, bool defaultValue, const wchar_t* file = nullptr);
    bool GetInt(const wchar_t* key, int& out, int defaultValue, const wchar_t* file = nullptr,
                const wchar_t* section = nullptr);
    bool GetLong(const wchar_t* key, int32_t& out, int32_t defaultValue, const wchar_t* file = nullptr);
    bool GetDouble(const wchar_t* key, double& out, double defaultValue, const wchar_t* file = nullptr,
                   const wchar_t* section = nullptr);
    // False only for an empty key.
    bool GetString(const wchar_t* key, KAM_String& out, const KAM_String& defaultValue, const wchar_t* file = nullptr,
                   const wchar_t* section = nullptr);
    // False only for an empty key. A missing key copies the default; empty items are skipped in
    // number lists and kept in text lists; a rest after the last ";;" is dropped.
    bool GetIntList(const wchar_t* key, KAM_Array<int>& out, const KAM_Array<int>& defaultValue,
                    const wchar_t* file = nullptr);
    bool GetDoubleList(const wchar_t* key, KAM_Array<double>& out, const KAM_Array<double>& defaultValue,
                       const wchar_t* file = nullptr);
    bool GetStringList(const wchar_t* key, KAM_ObjectArray<KAM_String>& out,
                       const KAM_ObjectArray<KAM_String>& defaultValue, const wchar_t* file = nullptr);
    bool GetWStringList(const wchar_t* key, KAM_ObjectArray<KAM_WString>& out,
                        const KAM_ObjectArray<KAM_WString>& defaultValue, const wchar_t* file = nullptr);

    // Typed setters: the result of Write.
    bool SetInt(const wchar_t* key, int value, const wchar_t* file = nullptr, const wchar_t* section = nullptr);
    bool SetDouble(const wchar_t* key, double value, const wchar_t* file = nullptr, const wchar_t* section = nullptr);
    bool SetIntList(const wchar_t* key, const KAM_Array<int>& values, const wchar_t* file = nullptr);
    bool SetDoubleList(const wchar_t* key, const KAM_Array<double>& values, const wchar_t* file = nullptr);
    bool SetStringList(const wchar_t* key, const KAM_ObjectArray<KAM_String>& values, const wchar_t* file = nullptr);
    bool SetWStringList(const wchar_t* key, const KAM_ObjectArray<KAM_WString>& values, const wchar_t* file = nullptr);
    // "0" or "1" in the options file "KAMPlyraOptions".
    bool SetPlyraOption(const wchar_t* key, bool value);
};

// Makes every missing folder along a path; the part after the last separator (the file name) is
// not made. Both separators count. True when the last folder exists afterwards.
bool CreateFolderPath(const wchar_t* path);
