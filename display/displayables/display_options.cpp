// The display-options singleton, its settings keys and the announcement of a changed switch.
#include "display/displayables/display_options.h"

#include <algorithm>
#include <cstdlib>

#include "core/event_classes.h"
#include "core/rhino_settings_impl.h"

namespace {

KAM_PlyraDisplayOptions_ptr& Singleton() {
    static KAM_PlyraDisplayOptions_ptr instance;
    return instance;
}

}  // namespace

const KAM_PlyraDisplayOptions::OptionKey KAM_PlyraDisplayOptions::kOptionKeys[KAM_OptCount] = {
    {L"UseShading", true},     {L"SurfaceControlPoints", true}, {L"SurfaceSegments", false},
    {L"SurfaceShowUV", false}, {L"CurveControlPoints", true},   {L"CurveSegments", false},
    {L"ShineThrough", false},  {L"ShadingTransparent", true},
};

KAM_PlyraDisplayOptions_ptr KAM_PlyraDisplayOptions::Instance() {
    KAM_PlyraDisplayOptions_ptr& instance = Singleton();
    if (instance.IsEmpty()) instance = new KAM_PlyraDisplayOptions;
    return instance;
}

void KAM_PlyraDisplayOptions::DeleteInstance() { Singleton().Reset(); }

bool KAM_PlyraDisplayOptions::IsScaleOffered() { return std::getenv(kScaleVariable) != nullptr; }

bool KAM_PlyraDisplayOptions::Load(KAM_RhinoSettingsImpl& settings) {
    bool allRead = true;
    for (int i = 0; i < KAM_OptCount; ++i) {
        bool value = kOptionKeys[i].missingValue;
        allRead =
            settings.GetBool(kOptionKeys[i].key, value, kOptionKeys[i].missingValue, KAM_kPlyraOptionsFile) && allRead;
        m_options[i] = value ? 1 : 0;
    }
    m_loaded = true;
    return allRead;
}

bool KAM_PlyraDisplayOptions::SetOption(int option, bool value, KAM_RhinoSettingsImpl& settings) {
    if (option < 0 || option >= KAM_OptCount) return false;
    const bool written = settings.SetPlyraOption(kOptionKeys[option].key, value);
    const int stored = value ? 1 : 0;
    if (m_options[option] != stored) {
        m_options[option] = stored;
        PublishAllChanged(option);
    }
    return written;
}

void KAM_PlyraDisplayOptions::SetDisplayScale(int scale) { m_displayScale = std::clamp(scale, kMinScale, kMaxScale); }

void KAM_PlyraDisplayOptions::PublishAllChanged(int changeKind) {
    KAM_DisplayEvent event;
    event.m_allChanged = true;
    event.m_changeKind = changeKind;
    event.m_objectName = "";
    Publish(event);
}
