// Render materials and the textures they carry.
#pragma once

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_string.h"

class KAM_PLATFORM_API ON_Texture : public ON_Object {
    ON_OBJECT_DECLARE(ON_Texture);

public:
    enum class TYPE : unsigned int {
        no_texture_type = 0,
        bitmap_texture = 1,
        bump_texture = 2,
        transparency_texture = 3,
    };

    // A known type; the file name may be empty.
    bool IsValid() const override;
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    // How the texture's colour meets the material's.
    enum class MODE : unsigned int { no_texture_mode = 0, modulate_texture = 1, decal_texture = 2, blend_texture = 3 };

    ON_wString m_filename;
    TYPE m_type = TYPE::bitmap_texture;
    bool m_bOn = true;
    MODE m_mode = MODE::modulate_texture;
    double m_blend_constant_A = 1.0;  // the blend constant, 0..1
    double m_blend_A0 = 1.0;          // the first blend coefficient
};

class KAM_PLATFORM_API ON_Material : public ON_Object {
    ON_OBJECT_DECLARE(ON_Material);

public:
    // The largest shine the host keeps; shine runs 0..MaxShine().
    static constexpr double MaxShine() { return 255.0; }

    // Finite reflectivity and shine, transparency in 0..1, and every texture valid.
    bool IsValid() const override;

    int MaterialIndex() const { return m_material_index; }
    void SetMaterialIndex(int index) { m_material_index = index; }
    ON_Color Diffuse() const { return m_diffuse; }
    void SetDiffuse(ON_Color c) { m_diffuse = c; }
    ON_Color Specular() const { return m_specular; }
    void SetSpecular(ON_Color c) { m_specular = c; }
    double Reflectivity() const { return m_reflectivity; }
    void SetReflectivity(double r) { m_reflectivity = r; }
    double Shine() const { return m_shine; }
    void SetShine(double s) { m_shine = s; }
    double Transparency() const { return m_transparency; }
    void SetTransparency(double t) { m_transparency = t; }

    // Index of the first texture after from_index with the type (any type for no_texture_type) and,
    // when filename is given and not empty, that file name (compared without case); -1 when none.
    int FindTexture(const wchar_t* filename, ON_Texture::TYPE type, int from_index = -1) const;
    int AddTexture(const ON_Texture& texture);  // the new texture's index

    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

    int m_material_index = 0;
    ON_Color m_diffuse = ON_Color(128, 128, 128);
    ON_Color m_specular = ON_Color(255, 255, 255);
    ON_Color m_ambient = ON_Color(0, 0, 0);
    ON_Color m_emission = ON_Color(0, 0, 0);
    ON_Color m_reflection = ON_Color(255, 255, 255);
    ON_Color m_transparent = ON_Color(255, 255, 255);  // the colour seen through a transparent material
    double m_index_of_refraction = 1.0;
    ON_wString m_material_name;
    double m_reflectivity = 0.0;
    double m_shine = 0.0;
    double m_transparency = 0.0;  // 0 opaque .. 1 clear
    ON_ClassArray<ON_Texture> m_textures;
};
