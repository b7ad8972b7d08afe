// Materials and textures.
#include "platform/opennurbs/on_material.h"

#include <cmath>
#include <utility>

#include "platform/opennurbs/on_binary_archive.h"

ON_OBJECT_IMPLEMENT(ON_Texture, ON_Object, "8f2d4b17-6a3e-4c90-b5d1-0e9a7c3f2b64")
ON_OBJECT_IMPLEMENT(ON_Material, ON_Object, "5b7e1c93-2f48-4d6a-a0c5-9d3e8b1f7a20")

namespace {
bool KnownType(ON_Texture::TYPE t) {
    return t == ON_Texture::TYPE::no_texture_type || t == ON_Texture::TYPE::bitmap_texture ||
           t == ON_Texture::TYPE::bump_texture || t == ON_Texture::TYPE::transparency_texture;
}
}  // namespace

bool ON_Texture::IsValid() const {
    return KnownType(m_type) && static_cast<unsigned int>(m_mode) <= 3 && std::isfinite(m_blend_constant_A) &&
           std::isfinite(m_blend_A0);
}

bool ON_Texture::Write(ON_BinaryArchive& ar) const {
    return ar.WriteString(m_filename) && ar.WriteInt(static_cast<int>(m_type)) && ar.WriteBool(m_bOn) &&
           ar.WriteInt(static_cast<int>(m_mode)) && ar.WriteDouble(m_blend_constant_A) && ar.WriteDouble(m_blend_A0);
}
bool ON_Texture::Read(ON_BinaryArchive& ar) {
    ON_Texture t;
    int type = 0;
    int mode = 0;
    if (!ar.ReadString(t.m_filename) || !ar.ReadInt(&type) || !ar.ReadBool(&t.m_bOn) || !ar.ReadInt(&mode) ||
        !ar.ReadDouble(&t.m_blend_constant_A) || !ar.ReadDouble(&t.m_blend_A0))
        return false;
    t.m_type = static_cast<ON_Texture::TYPE>(static_cast<unsigned int>(type));
    t.m_mode = static_cast<ON_Texture::MODE>(static_cast<unsigned int>(mode));
    *this = t;
    return true;
}

bool ON_Material::IsValid() const {
    if (!std::isfinite(m_reflectivity) || !std::isfinite(m_shine) || !std::isfinite(m_index_of_refraction))
        return false;
    if (!(m_transparency >= 0.0 && m_transparency <= 1.0)) return false;
    for (int i = 0; i < m_textures.Count(); ++i)
        if (!m_textures[i].IsValid()) return false;
    return true;
}

int ON_Material::FindTexture(const wchar_t* filename, ON_Texture::TYPE type, int from_index) const {
    const bool by_name = filename && filename[0];
    for (int i = from_index < -1 ? 0 : from_index + 1; i < m_textures.Count(); ++i) {
        const ON_Texture& t = m_textures[i];
        if (type != ON_Texture::TYPE::no_texture_type && t.m_type != type) continue;
        if (by_name && t.m_filename.CompareNoCase(filename) != 0) continue;
        return i;
    }
    return -1;
}

int ON_Material::AddTexture(const ON_Texture& texture) {
    m_textures.Append(texture);
    return m_textures.Count() - 1;
}

bool ON_Material::Write(ON_BinaryArchive& ar) const {
    if (!ar.WriteInt(m_material_index) || !ar.WriteColor(m_diffuse) || !ar.WriteColor(m_specular) ||
        !ar.WriteDouble(m_reflectivity) || !ar.WriteDouble(m_shine) || !ar.WriteDouble(m_transparency) ||
        !ar.WriteColor(m_ambient) || !ar.WriteColor(m_emission) || !ar.WriteColor(m_reflection) ||
        !ar.WriteColor(m_transparent) || !ar.WriteDouble(m_index_of_refraction) || !ar.WriteString(m_material_name) ||
        !ar.WriteInt(m_textures.Count()))
        return false;
    for (int i = 0; i < m_textures.Count(); ++i)
        if (!ar.WriteObject(m_textures[i])) return false;
    return true;
}
bool ON_Material::Read(ON_BinaryArchive& ar) {
    ON_Material m;
    int n = 0;
    if (!ar.ReadInt(&m.m_material_index) || !ar.ReadColor(m.m_diffuse) || !ar.ReadColor(m.m_specular) ||
        !ar.ReadDouble(&m.m_reflectivity) || !ar.ReadDouble(&m.m_shine) || !ar.ReadDouble(&m.m_transparency) ||
        !ar.ReadColor(m.m_ambient) || !ar.ReadColor(m.m_emission) || !ar.ReadColor(m.m_reflection) ||
        !ar.ReadColor(m.m_transparent) || !ar.ReadDouble(&m.m_index_of_refraction) ||
        !ar.ReadString(m.m_material_name) || !ar.ReadInt(&n))
        return false;
    // Each texture takes at least its class id and length: refuse counts the bytes cannot hold.
    if (n < 0 || !ar.CanRead(static_cast<size_t>(n) * 20)) return false;
    for (int i = 0; i < n; ++i) {
        ON_Object* object = nullptr;
        if (ar.ReadObject(&object) != ON_BinaryArchive::kReadObject) return false;
        const ON_Texture* t = ON_Texture::Cast(object);
        if (t) m.m_textures.Append(*t);
        delete object;
        if (!t) return false;
    }
    *this = std::move(m);
    return true;
}
