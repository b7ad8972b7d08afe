// KAM_PlyraDisplayOptions: the plug-in's display switches (shading, control points, spans, U/V,
// see-through, transparency) and display scale, with their settings keys in the options file.
#pragma once

#include "core/event_subscriber.h"

class KAM_PlyraDisplayOptions;
class KAM_RhinoSettingsImpl;
KAM_DECLARE_PTR(KAM_PlyraDisplayOptions);

// The switches by index; the index is also the change kind of the event announcing a change.
enum KAM_DisplayOption : int {
    KAM_OptUseShading = 0,
    KAM_OptSurfaceControlPoints = 1,
    KAM_OptSurfaceSegments = 2,
    KAM_OptSurfaceShowUV = 3,
    KAM_OptCurveControlPoints = 4,
    KAM_OptCurveSegments = 5,
    KAM_OptShineThrough = 6,
    KAM_OptShadingTransparent = 7,
    KAM_OptCount = 8,
};

// A process-wide singleton, created on first use, that lives until the plug-in is unloaded.
class KAM_PlyraDisplayOptions : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_PlyraDisplayOptions, "KAM_EventSubscriber")

public:
    static constexpr int kMinScale = 1;
    static constexpr int kMaxScale = 100;
    // The environment variable whose presence (any value) offers the display scale to the user.
    static constexpr const char* kScaleVariable = "KAM_SCALE_DISPLAY";

    // Settings key of each switch and its value when the key is missing.
    struct OptionKey {
        const wchar_t* key;
        bool missingValue;
    };
    static const OptionKey kOptionKeys[KAM_OptCount];

    // A fresh set: not loaded, every switch 0, display scale 1. The program uses Instance.
    KAM_PlyraDisplayOptions() = default;

    static KAM_PlyraDisplayOptions_ptr Instance();
    // Drops the singleton (plug-in unload); the next Instance makes a new one.
    static void DeleteInstance();
    static bool IsScaleOffered();

    // Reads every switch from the options file (missing keys take their defaults) and sets the loaded
    // flag; false when a stored value did not convert (that switch then has its default).
    bool Load(KAM_RhinoSettingsImpl& settings);
    // Writes the switch into the options file and, when the value differs from the one held, stores
    // it and announces it (all names, kind = option). False for an unknown option or a failed write.
    bool SetOption(int option, bool value, KAM_RhinoSettingsImpl& settings);
    // Clamped to 1..100; not stored and not announced.
    void SetDisplayScale(int scale);
    // An event with only the all-names flag set and the given change kind.
    void PublishAllChanged(int changeKind);

    // Queries
    int GetOption(int option) const { return option >= 0 && option < KAM_OptCount ? m_options[option] : 0; }

    bool m_loaded = false;
    int m_options[KAM_OptCount] = {};
    int m_displayScale = kMinScale;
};
