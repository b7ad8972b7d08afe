// A colour packed as 0xAABBGGRR: red in the low byte, alpha (0 opaque) in the high one.
#pragma once

#include <cstdint>

#include "platform/opennurbs/opennurbs_api.h"

class KAM_PLATFORM_API ON_Color {
public:
    ON_Color() = default;
    ON_Color(int red, int green, int blue, int alpha = 0);
    explicit ON_Color(uint32_t abgr) : m_color(abgr) {}
    operator uint32_t() const { return m_color; }

    int Red() const { return static_cast<int>(m_color & 0xFF); }
    int Green() const { return static_cast<int>((m_color >> 8) & 0xFF); }
    int Blue() const { return static_cast<int>((m_color >> 16) & 0xFF); }
    int Alpha() const { return static_cast<int>((m_color >> 24) & 0xFF); }
    void SetRGB(int red, int green, int blue);  // each clamped to 0..255; alpha kept
    // Hue in radians (any value, taken modulo a turn), saturation and value in 0..1 (clamped); each
    // channel is rounded half up.
    void SetHSV(double hue, double saturation, double value);
    bool operator==(const ON_Color& o) const { return m_color == o.m_color; }
    bool operator!=(const ON_Color& o) const { return m_color != o.m_color; }

private:
    uint32_t m_color = 0;
};
