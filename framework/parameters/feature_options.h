// KAM_FeatureOptions: the options page's switches for result selection and chain selection.
#pragma once

#include "core/event_subscriber.h"

class KAM_RhinoSettingsImpl;

// Two switches of the options page that reach every command. Both read 0 until the page has loaded
// them from the settings.
class KAM_FeatureOptions : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_FeatureOptions, "KAM_EventSubscriber")

public:
    // The singleton, made on first use.
    static KAM_Ptr<KAM_FeatureOptions> Instance();
    // Drops the singleton; a plug-in calls it at unload, since its library's memory goes with it.
    static void ReleaseInstance();

    bool GetLoaded() const { return m_loaded; }
    void SetLoaded(bool loaded) { m_loaded = loaded; }
    int GetSelectResults() const { return m_selectResults; }
    void SetSelectResults(int select) { m_selectResults = select; }
    int GetChainSelection() const { return m_chainSelection; }
    void SetChainSelection(int chain) { m_chainSelection = chain; }

private:
    KAM_FeatureOptions() = default;

    bool m_loaded = false;
    int m_selectResults = 0;
    int m_chainSelection = 0;
};

KAM_DECLARE_PTR(KAM_FeatureOptions);

// The options file and its keys, with the defaults of a missing key.
inline constexpr const wchar_t* KAM_kOptionsFile = L"KAMPlyraOptions";
inline constexpr const wchar_t* KAM_kSelectResultsKey = L"SelectResults";
inline constexpr const wchar_t* KAM_kChainSelectionKey = L"ChainSelection";
inline constexpr const wchar_t* KAM_kProjectionBaseActiveKey = L"GlobalProjectionBaseActive";
inline constexpr const wchar_t* KAM_kProjectionBaseDisplayKey = L"GlobalProjectionBaseDisplay";

// What the options page does when it loads: reads the four switches from the options file (a null
// store: the defaults), sets the feature options (then loaded) and the projection base's flags, which
// publish kind 0 or 1 when their value really changes.
void LoadFeatureOptions(KAM_RhinoSettingsImpl* store);
