// Small helpers the Surface Blend control's sources share: per-side keys, single-bit writes of a
// flag word, and typed look-ups in the run's UI list.
#pragma once

#include "core/string.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/value_parameter.h"

namespace blend_control {

constexpr double kGolden = 0.6180339887498949;
constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 2.5;

inline KAM_String Key(const char* stem, int side) { return KAM_String(stem) + ((side & 1) ? "1" : "0"); }

// The side of a key "stem0" or "stem1"; -1 for any other key.
inline int SideOf(const KAM_String& key, const char* stem) {
    if (key == Key(stem, 0)) return 0;
    if (key == Key(stem, 1)) return 1;
    return -1;
}

inline double Clamp(double v) { return v < kMinScale ? kMinScale : (v > kMaxScale ? kMaxScale : v); }

// Flips one bit of an int parameter without notification, only when it differs.
inline void SetBit(const KAM_ValueParameter_ptr& p, int bit, bool on) {
    if (!p) return;
    const int v = p->GetIntValue();
    if (((v & bit) != 0) != on) p->SetIntValue(on ? (v | bit) : (v & ~bit), false);
}

template <class P>
P Find(const KAM_ParameterListUI_ptr& list, const KAM_String& key) {
    KAM_ParameterBase_ptr found;
    P out;
    if (list && list->FindParameter(key, found, true)) out = found;
    return out;
}

}  // namespace blend_control
