// Colours and the HSV conversion.
#include "platform/opennurbs/on_color.h"

#include <algorithm>
#include <cmath>

#include "platform/opennurbs/on_defines.h"

namespace {
uint32_t Byte(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }
int RoundHalfUp(double x) { return static_cast<int>(std::floor(x + 0.5)); }
}  // namespace

ON_Color::ON_Color(int red, int green, int blue, int alpha)
    : m_color(Byte(red) | (Byte(green) << 8) | (Byte(blue) << 16) | (Byte(alpha) << 24)) {}

void ON_Color::SetRGB(int red, int green, int blue) {
    m_color = (m_color & 0xFF000000u) | Byte(red) | (Byte(green) << 8) | (Byte(blue) << 16);
}

void ON_Color::SetHSV(double hue, double saturation, double value) {
    if (!std::isfinite(hue) || !std::isfinite(saturation) || !std::isfinite(value)) return;
    const double s = std::clamp(saturation, 0.0, 1.0), v = std::clamp(value, 0.0, 1.0);
    double h = std::fmod(hue / (2.0 * ON_PI), 1.0);
    if (h < 0.0) h += 1.0;
    h *= 6.0;
    int sector = static_cast<int>(std::floor(h));
    if (sector > 5) sector = 5;
    const double f = h - sector;
    const double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    switch (sector) {
        case 0:
            r = v;
            g = t;
            b = p;
            break;
        case 1:
            r = q;
            g = v;
            b = p;
            break;
        case 2:
            r = p;
            g = v;
            b = t;
            break;
        case 3:
            r = p;
            g = q;
            b = v;
            break;
        case 4:
            r = t;
            g = p;
            b = v;
            break;
        default:
            r = v;
            g = p;
            b = q;
            break;
    }
    SetRGB(RoundHalfUp(r * 255.0), RoundHalfUp(g * 255.0), RoundHalfUp(b * 255.0));
}
