// KAM_LightLineState: the process-wide light-line display, its 256-texel stripe texture and the
// texture coordinate of a vertex normal; with the HSV colour and float-vector routines they use.
#pragma once

// The light-line analysis writes the settings; the drawing code writes the camera direction and
// resets the unwrap fields before each mesh, then asks for one coordinate per vertex in drawing order.
struct KAM_LightLineState {
    static constexpr int kTexelCount = 256;
    // Stripe kinds; every other value is the hard white band.
    static constexpr int kSoftHighlight = 0;
    static constexpr int kColourBands = 1;

    // The one instance, zero at load.
    static KAM_LightLineState& Get();

    // Fills the texture from the stripe kind.
    void BuildStripeTexture();
    // The 1D coordinate of a vertex with this normal (not unitized). In reflection mode it updates
    // the previous coordinate and the unwrap offset, so that a mesh's coordinates stay continuous
    // across the branch cut of the reflection angle.
    float TextureCoordinate(const float normal[3]);

    bool m_active = false;
    double m_lightDirection[3] = {0.0, 0.0, 0.0};
    double m_firstAxis[3] = {0.0, 0.0, 0.0};
    double m_secondAxis[3] = {0.0, 0.0, 0.0};
    double m_cameraDirection[3] = {0.0, 0.0, 0.0};
    double m_scale = 0.0;
    bool m_additive = false;
    int m_stripeKind = 0;
    int m_reflection = 0;  // 0: projection on the light direction; else reflection of the view
    unsigned char m_texture[kTexelCount * 3] = {};
    double m_previousCoordinate = 0.0;
    double m_unwrapOffset = 0.0;
};

// Hue in radians, saturation and value from 0 to 1; writes red, green and blue from 0 to 1.
void HsvToRgb(float rgb[3], float hue, float saturation, float value);

// Scales the vector to unit length in place; a squared length not above 0 leaves it unchanged.
void NormalizeFloat3(float v[3]);
