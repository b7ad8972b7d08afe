// KAM_Settings: the process-wide holder of the settings store.
#include "core/settings.h"

#include "core/rhino_settings_impl.h"

namespace {

KAM_Settings* g_settings = nullptr;

}  // namespace

KAM_Settings::KAM_Settings(KAM_SettingsImpl* store) : m_store(store) {}

KAM_Settings::~KAM_Settings() {
    delete m_store;
    if (g_settings == this) g_settings = nullptr;
}

void KAM_Settings::SetStore(KAM_SettingsImpl* store) {
    if (store == m_store) return;
    KAM_SettingsImpl* old = m_store;
    m_store = store;
    delete old;
}

KAM_Settings* KAM_Settings::GetInstance() { return g_settings; }

KAM_RhinoSettingsImpl* KAM_Settings::GetRhinoStore() {
    return g_settings ? dynamic_cast<KAM_RhinoSettingsImpl*>(g_settings->m_store) : nullptr;
}

void KAM_Settings::DeleteInstance() {
    KAM_Settings* holder = g_settings;
    g_settings = nullptr;
    delete holder;
}

void CreateSettingsStore(const wchar_t* subFolder) {
    auto* store = new KAM_RhinoSettingsImpl();
    store->SetLocation(nullptr, subFolder);
    if (!g_settings) g_settings = new KAM_Settings();
    g_settings->SetStore(store);
}
