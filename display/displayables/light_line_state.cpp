// The light-line stripe texture, its texture coordinates and the HSV colour routine.
#include "display/displayables/light_line_state.h"

#include <cmath>

namespace {

// The constants of the stripe texture and the colour circle as the light-line display has always
// used them: pi to four digits in the band hues and the radian-to-sixth factor.
constexpr float kBandPi = 3.1415f;
constexpr float kSixthsPerRadian = 0.9549578f;   // 3 / 3.1415
constexpr float kGreyThreshold = 1.0f / 256.0f;  // saturation at or below this is grey
constexpr double kPi = 3.14159265358979323846;
// Coordinates within this of 0 and 1 on either side of a step read as a crossing of the branch cut.
constexpr double kUnwrapMargin = 0.1;

void SetTexel(unsigned char* texture, int i, unsigned char r, unsigned char g, unsigned char b) {
    texture[3 * i] = r;
    texture[3 * i + 1] = g;
    texture[3 * i + 2] = b;
}

// Kinds 0 and 1 compute texels 0 to 127 and mirror them, so the texture is symmetric.
void SetMirroredTexel(unsigned char* texture, int i, unsigned char r, unsigned char g, unsigned char b) {
    SetTexel(texture, i, r, g, b);
    SetTexel(texture, KAM_LightLineState::kTexelCount - 1 - i, r, g, b);
}

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

KAM_LightLineState& KAM_LightLineState::Get() {
    static KAM_LightLineState state;
    return state;
}

void KAM_LightLineState::BuildStripeTexture() {
    const int half = kTexelCount / 2;
    if (m_stripeKind == kSoftHighlight) {
        for (int i = 0; i < half; ++i) {
            float b = std::pow(static_cast<float>(i - half) * 0.0078125f, 10.0f);
            if (b > 0.9f) b = 1.0f;
            const auto grey = static_cast<unsigned char>(b * 255.0f);
            SetMirroredTexel(m_texture, i, grey, grey, grey);
        }
    } else if (m_stripeKind == kColourBands) {
        const int band = 8;
        unsigned char rgb[3] = {0, 0, 0};
        for (int i = 0; i < half; ++i) {
            if (i % band == 0) {
                float colour[3];
                HsvToRgb(colour, (static_cast<float>(i - 64) + 0.5f) * 0.015625f * kBandPi * 2.0f, 1.0f, 1.0f);
                for (int c = 0; c < 3; ++c) rgb[c] = static_cast<unsigned char>(colour[c] * 255.0f);
            }
            SetMirroredTexel(m_texture, i, rgb[0], rgb[1], rgb[2]);
        }
    } else {
        const int band = 64;
        for (int i = 0; i < kTexelCount; ++i) {
            const int number = i < half ? i / band : (i + band) / band;
            const unsigned char grey = number % 2 == 1 ? 255 : 0;
            SetTexel(m_texture, i, grey, grey, grey);
        }
    }
}

float KAM_LightLineState::TextureCoordinate(const float normal[3]) {
    const double n[3] = {normal[0], normal[1], normal[2]};
    if (m_reflection == 0) return static_cast<float>(Dot(n, m_lightDirection) * m_scale);

    const double cn = Dot(m_cameraDirection, n);
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m_cameraDirection[i] - 2.0 * cn * n[i];
    const double length = std::sqrt(Dot(r, r));
    if (length > 0.0)
        for (double& x : r) x /= length;
    const double angle = std::atan2(Dot(r, m_secondAxis), Dot(r, m_firstAxis));
    const double h = m_unwrapOffset;
    const double p = m_previousCoordinate;
    double t = angle / kPi * 0.5 + h + 0.5;
    if (p - h < kUnwrapMargin && t - h > 1.0 - kUnwrapMargin) {
        m_unwrapOffset = h - 1.0;
        t -= 1.0;
    } else if (p - h > 1.0 - kUnwrapMargin && t - h < kUnwrapMargin) {
        m_unwrapOffset = h + 1.0;
        t += 1.0;
    }
    m_previousCoordinate = t;
    return static_cast<float>(t * m_scale);
}

void HsvToRgb(float rgb[3], float hue, float saturation, float value) {
    if (saturation <= kGreyThreshold) {
        rgb[0] = rgb[1] = rgb[2] = value;
        return;
    }
    float x = hue * kSixthsPerRadian;
    if (!std::isfinite(x)) x = 0.0f;  // an undefined hue reads as red rather than an undefined sector
    float k = std::floor(x);
    if (k < 0.0f || k > 5.0f) {
        x = std::fmod(x, 6.0f);
        if (x < 0.0f) x += 6.0f;
        k = std::floor(x);
    }
    const float f = x - k;
    const float p = (1.0f - saturation) * value;
    const float q = (1.0f - f * saturation) * value;
    const float t = (1.0f - (1.0f - f) * saturation) * value;
    const float v = value;
    const float table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    // fmod of a float just below 6 can round to 6 after adding 6; that is sector 0 again.
    const int sector = static_cast<int>(k) % 6;
    for (int c = 0; c < 3; ++c) rgb[c] = table[sector][c];
}

void NormalizeFloat3(float v[3]) {
    const float squared = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (!(squared > 0.0f)) return;
    const float length = std::sqrt(squared);
    for (int i = 0; i < 3; ++i) v[i] /= length;
}
