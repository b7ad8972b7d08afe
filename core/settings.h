// KAM_Settings: the process-wide holder of the settings store, and the settings folders.
#pragma once

class KAM_SettingsImpl;
class KAM_RhinoSettingsImpl;

// The sub-folders of the application-data folder that hold each deliverable's settings.
inline constexpr const wchar_t* KAM_kPlyraSettingsFolder = L"Norvel\\PlyraPlugInForRhino\\";
inline constexpr const wchar_t* KAM_kWebGLSettingsFolder = L"Norvel\\WebGLPlugInForRhino\\";

// The process-wide holder of the settings store, from plug-in load to unload. It owns the store.
class KAM_Settings {
public:
    explicit KAM_Settings(KAM_SettingsImpl* store = nullptr);
    virtual ~KAM_Settings();
    KAM_Settings(const KAM_Settings&) = delete;
    KAM_Settings& operator=(const KAM_Settings&) = delete;

    KAM_SettingsImpl* GetStore() const { return m_store; }
    // Takes the store over; the one held before is deleted.
    void SetStore(KAM_SettingsImpl* store);

    // The holder, or null before load and after unload.
    static KAM_Settings* GetInstance();
    // The INI store when the holder and its store exist, else null: callers then act as without a store.
    static KAM_RhinoSettingsImpl* GetRhinoStore();
    // Deletes the holder, and with it the store, and clears the process-wide pointer.
    static void DeleteInstance();

private:
    KAM_SettingsImpl* m_store;
};

// Makes the INI store located in the sub-folder of the application-data folder and hands it to the
// holder, which is created when missing; a store held before is replaced.
void CreateSettingsStore(const wchar_t* subFolder = KAM_kPlyraSettingsFolder);
