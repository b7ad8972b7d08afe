// The feature options and the options page's loading of the switches.
#include "framework/parameters/feature_options.h"

#include "core/rhino_settings_impl.h"
#include "framework/parameters/projection_base.h"

namespace {

KAM_FeatureOptions* g_featureOptions = nullptr;

bool ReadSwitch(KAM_RhinoSettingsImpl* store, const wchar_t* key, bool missing) {
    bool value = missing;
    if (store) (void)store->GetBool(key, value, missing, KAM_kOptionsFile);  // a bad text gives the default
    return value;
}

}  // namespace

KAM_FeatureOptions_ptr KAM_FeatureOptions::Instance() {
    if (!g_featureOptions) g_featureOptions = new KAM_FeatureOptions;
    g_featureOptions->AddRef();
    KAM_FeatureOptions_ptr p;
    p = g_featureOptions;
    return p;
}

void KAM_FeatureOptions::ReleaseInstance() {
    KAM_FeatureOptions* options = g_featureOptions;
    if (!options) return;
    g_featureOptions = nullptr;
    options->Release();
}

void LoadFeatureOptions(KAM_RhinoSettingsImpl* store) {
    const KAM_FeatureOptions_ptr options = KAM_FeatureOptions::Instance();
    options->SetSelectResults(ReadSwitch(store, KAM_kSelectResultsKey, true) ? 1 : 0);
    options->SetChainSelection(ReadSwitch(store, KAM_kChainSelectionKey, false) ? 1 : 0);
    options->SetLoaded(true);
    const KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    const bool active = ReadSwitch(store, KAM_kProjectionBaseActiveKey, true);
    if (active != base->GetActive()) {
        base->SetActive(active);
        base->PublishKind(KAM_GlobalProjectionBaseEvent::kActiveChanged);
    }
    const bool display = ReadSwitch(store, KAM_kProjectionBaseDisplayKey, true);
    if (display != base->GetDisplay()) {
        base->SetDisplay(display);
        base->PublishKind(KAM_GlobalProjectionBaseEvent::kDisplayChanged);
    }
}
