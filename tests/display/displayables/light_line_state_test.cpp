// The light-line stripe texture against its closed forms, the HSV routine against an independent
// formula on random colours, and texture coordinates: projection, and continuity across the branch
// cut of the reflection angle.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "display/displayables/light_line_state.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::array<int, 3> Texel(const KAM_LightLineState& s, int i) {
    return {s.m_texture[3 * i], s.m_texture[3 * i + 1], s.m_texture[3 * i + 2]};
}

KAM_LightLineState Built(int kind) {
    KAM_LightLineState s;
    s.m_stripeKind = kind;
    s.BuildStripeTexture();
    return s;
}

TEST(LightLineTexture, SoftHighlightIsBrightAtTheEndsAndBlackInTheMiddle) {
    const KAM_LightLineState s = Built(KAM_LightLineState::kSoftHighlight);
    for (int i : {0, 255}) EXPECT_EQ(Texel(s, i), (std::array<int, 3>{255, 255, 255}));
    for (int i : {127, 128}) EXPECT_EQ(Texel(s, i), (std::array<int, 3>{0, 0, 0}));
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        const int j = i < 128 ? i : 255 - i;
        double b = std::pow((j - 128) / 128.0, 10.0);
        if (b > 0.9) b = 1.0;
        const std::array<int, 3> t = Texel(s, i);
        EXPECT_EQ(t[0], t[1]);
        EXPECT_EQ(t[1], t[2]);
        EXPECT_NEAR(t[0], std::floor(b * 255.0), 1.0);
        if (i > 0 && i < 128) EXPECT_LE(t[0], Texel(s, i - 1)[0]);  // falls towards the middle
    }
}

TEST(LightLineTexture, ColourBandsOfEightRunTwiceAroundTheHueCircle) {
    const KAM_LightLineState s = Built(KAM_LightLineState::kColourBands);
    for (int band = 0; band < 16; ++band) {
        SCOPED_TRACE(band);
        float rgb[3];
        HsvToRgb(rgb, static_cast<float>((band * 8 - 64 + 0.5) * 0.015625 * 3.1415 * 2), 1.0f, 1.0f);
        for (int k = 0; k < 8; ++k) {
            const int i = band * 8 + k;
            for (int c = 0; c < 3; ++c) EXPECT_EQ(Texel(s, i)[c], static_cast<int>(rgb[c] * 255.0f));
            EXPECT_EQ(Texel(s, i), Texel(s, 255 - i));
        }
        // Eight bands make one turn of the hue circle: band + 8 repeats the colour, band + 4 is opposite.
        if (band < 8) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(Texel(s, band * 8)[c], Texel(s, band * 8 + 64)[c], 1);
            EXPECT_GT(std::abs(Texel(s, band * 8)[0] - Texel(s, band * 8 + 32)[0]) +
                          std::abs(Texel(s, band * 8)[2] - Texel(s, band * 8 + 32)[2]),
                      200);
        }
    }
    EXPECT_EQ(Texel(s, 0), Texel(s, 7));
    EXPECT_EQ(Texel(s, 248), Texel(s, 0));
}

TEST(LightLineTexture, EveryOtherKindIsOneHardWhiteBand) {
    for (int kind : {2, 7, -1}) {
        SCOPED_TRACE(kind);
        const KAM_LightLineState s = Built(kind);
        for (int i = 0; i < 256; ++i) {
            const int grey = (i >= 64 && i <= 191) ? 255 : 0;
            EXPECT_EQ(Texel(s, i), (std::array<int, 3>{grey, grey, grey})) << i;
        }
    }
}

// The usual closed form of HSV, with the routine's own sixths of the circle (3 / 3.1415 a radian).
std::array<float, 3> ReferenceHsv(double h, double s, double v) {
    double x = std::fmod(h * (3.0 / 3.1415), 6.0);
    if (x < 0) x += 6.0;
    auto channel = [&](double n) {
        const double k = std::fmod(n + x, 6.0);
        return v - v * s * std::max(0.0, std::min({k, 4.0 - k, 1.0}));
    };
    return {static_cast<float>(channel(5)), static_cast<float>(channel(3)), static_cast<float>(channel(1))};
}

TEST(HsvToRgb, AgreesWithTheClosedFormOnRandomColours) {
    std::mt19937 rng(105);
    std::uniform_real_distribution<double> hue(-25.0, 25.0), unit(0.0, 1.0),
        saturation(0.005, 1.0);  // above the grey threshold
    for (int k = 0; k < 5000; ++k) {
        const double h = k % 10 == 0 ? std::round(hue(rng)) * 3.1415 / 3.0 : hue(rng);  // sector borders too
        const double s = k % 7 == 0 ? 1.0 : saturation(rng), v = unit(rng);
        float rgb[3];
        HsvToRgb(rgb, static_cast<float>(h), static_cast<float>(s), static_cast<float>(v));
        const std::array<float, 3> want =
            ReferenceHsv(static_cast<float>(h), static_cast<float>(s), static_cast<float>(v));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgb[c], want[c], 2e-5) << "h " << h << " s " << s << " v " << v;
    }
}

TEST(HsvToRgb, GreyBelowTheSaturationThresholdAndWrappedNegativeHues) {
    float rgb[3];
    HsvToRgb(rgb, 2.0f, 0.001f, 0.4f);
    EXPECT_EQ(rgb[0], 0.4f);
    EXPECT_EQ(rgb[1], 0.4f);
    EXPECT_EQ(rgb[2], 0.4f);
    // Hue -0.1 lies at 6 - 0.0955 sixths: sector 5, red full, green at the floor, blue rising.
    HsvToRgb(rgb, -0.1f, 1.0f, 1.0f);
    const float f = (6.0f - 0.1f * 0.9549578f) - 5.0f;
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0.0f);
    EXPECT_NEAR(rgb[2], 1.0f - f, 1e-6);
    // Not a number: some colour, every channel within 0 to 1.
    HsvToRgb(rgb, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f);
    for (float c : rgb) EXPECT_TRUE(c >= 0.0f && c <= 1.0f);
}

TEST(NormalizeFloat3, UnitLengthOrUnchanged) {
    float v[3] = {3.0f, 0.0f, -4.0f};
    NormalizeFloat3(v);
    EXPECT_FLOAT_EQ(v[0], 0.6f);
    EXPECT_FLOAT_EQ(v[2], -0.8f);
    float zero[3] = {0.0f, 0.0f, 0.0f};
    NormalizeFloat3(zero);
    EXPECT_EQ(zero[0], 0.0f);
    float nan[3] = {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f};
    NormalizeFloat3(nan);
    EXPECT_EQ(nan[1], 1.0f);
}

KAM_LightLineState Light(int reflection, double scale) {
    KAM_LightLineState s;
    s.m_active = true;
    const double light[3] = {0, 0, 1}, a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0}, camera[3] = {0, 0, -1};
    std::copy(light, light + 3, s.m_lightDirection);
    std::copy(a1, a1 + 3, s.m_firstAxis);
    std::copy(a2, a2 + 3, s.m_secondAxis);
    std::copy(camera, camera + 3, s.m_cameraDirection);
    s.m_scale = scale;
    s.m_reflection = reflection;
    s.m_previousCoordinate = 0.5;
    return s;
}

TEST(LightLineTextureCoordinate, ProjectionOnTheLightDirection) {
    KAM_LightLineState s = Light(0, 3.0);
    const float tilted[3] = {0.6f, 0.0f, 0.8f}, across[3] = {0.0f, 1.0f, 0.0f}, longer[3] = {0.0f, 0.0f, 2.0f};
    EXPECT_FLOAT_EQ(s.TextureCoordinate(tilted), 2.4f);
    EXPECT_EQ(s.TextureCoordinate(across), 0.0f);
    EXPECT_FLOAT_EQ(s.TextureCoordinate(longer), 6.0f);  // the normal is not unitized
    EXPECT_EQ(s.m_previousCoordinate, 0.5);              // projection leaves the unwrap state alone
}

// Normals tilting round the camera axis sweep the reflected ray around the light's axes several
// times: the coordinates must follow the angle smoothly, past 1 and below 0, with steps that match
// the finite difference of the angle, and agree with the plain atan2 form modulo one.
TEST(LightLineTextureCoordinate, ReflectionStaysContinuousAcrossTheBranchCut) {
    for (int direction : {1, -1}) {
        SCOPED_TRACE(direction);
        KAM_LightLineState s = Light(1, 2.0);
        const int steps = 720;
        const double tilt = 0.3;
        double previous = 0.0;
        for (int k = 0; k <= steps; ++k) {
            const double phi = direction * 3.0 * 2.0 * kPi * k / steps;
            const float n[3] = {static_cast<float>(std::sin(tilt) * std::cos(phi)),
                                static_cast<float>(std::sin(tilt) * std::sin(phi)), static_cast<float>(std::cos(tilt))};
            const double t = s.TextureCoordinate(n) / 2.0;
            // r = c - 2 (c.n) n with c = -z: r's angle in the light's axes is phi itself.
            const double angle = std::atan2(std::sin(phi), std::cos(phi));
            const double plain = angle / kPi * 0.5 + 0.5;
            const double offByWhole = t - plain;
            EXPECT_NEAR(offByWhole, std::round(offByWhole), 1e-5) << k;
            if (k > 0) EXPECT_NEAR(t - previous, direction * 1.0 / (steps / 3.0), 1e-5) << k;
            previous = t;
        }
        // Three turns: three whole coordinates from where it started.
        EXPECT_NEAR(previous - 0.5, direction * 3.0, 1e-4);
    }
}

TEST(LightLineState, OneProcessWideInstanceStartsOff) {
    KAM_LightLineState& a = KAM_LightLineState::Get();
    EXPECT_EQ(&a, &KAM_LightLineState::Get());
    EXPECT_FALSE(a.m_active);
}

}  // namespace
