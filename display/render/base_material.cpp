// KAM_RenderContent and KAM_BaseMaterial: defaults, property archive and binary form.
#include "display/render/base_material.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"

KAM_RenderContent::KAM_RenderContent() : m_contentNumber(std::rand()) {}

KAM_BaseMaterial::KAM_BaseMaterial() { (void)UuidCreate(&m_uuid); }

KAM_BaseMaterial::KAM_BaseMaterial(const float color[4]) : KAM_BaseMaterial() {
    SetColor(1, color);
    SetColor(3, color);
}

void KAM_BaseMaterial::GetColor(int i, float color[4]) const {
    for (int k = 0; k < 4; ++k) color[k] = i >= 1 && i <= kColorCount ? m_colors[i - 1][k] : 0.0f;
}

void KAM_BaseMaterial::SetColor(int i, const float color[4]) {
    if (i < 1 || i > kColorCount) return;
    std::memcpy(m_colors[i - 1], color, sizeof(m_colors[0]));
}

float KAM_BaseMaterial::GetValue(int i) const { return i >= 1 && i <= kValueCount ? m_values[i - 1] : 0.0f; }

void KAM_BaseMaterial::SetValue(int i, float value) {
    if (i >= 1 && i <= kValueCount) m_values[i - 1] = value;
}

bool KAM_BaseMaterial::GetFlag(int i) const { return i >= 1 && i <= kFlagCount && m_flags[i - 1]; }

void KAM_BaseMaterial::SetFlag(int i, bool value) {
    if (i >= 1 && i <= kFlagCount) m_flags[i - 1] = value;
}

KAM_WString KAM_BaseMaterial::GetTextureName(int i) const {
    return i >= 1 && i <= kTextureNameCount ? m_textureNames[i - 1] : KAM_WString();
}

void KAM_BaseMaterial::SetTextureName(int i, const KAM_WString& name) {
    if (i >= 1 && i <= kTextureNameCount) m_textureNames[i - 1] = name;
}

bool KAM_BaseMaterial::WriteProperties(KAM_RenderPropertyArchive& archive) const {
    if (!archive.WriteUuid(m_uuid)) return false;
    for (const auto& color : m_colors)
        if (!archive.WriteColor(color)) return false;
    for (int i = 0; i < 4; ++i)
        if (!archive.WriteFloat(m_values[i])) return false;
    return archive.WriteBool(m_flags[0]) && archive.WriteFloat(m_values[6]) &&
           archive.WriteWString(m_textureNames[0]) && archive.WriteInt(m_integer) && archive.WriteBool(m_flags[1]) &&
           archive.WriteWString(m_textureNames[1]) && archive.WriteFloat(m_values[7]) &&
           archive.WriteBool(m_flags[2]) && archive.WriteFloat(m_values[4]) && archive.WriteFloat(m_values[5]);
}

bool KAM_BaseMaterial::ReadProperties(KAM_RenderPropertyArchive& archive) {
    if (!archive.ReadUuid(m_uuid)) return false;
    for (auto& color : m_colors)
        if (!archive.ReadColor(color)) return false;
    for (int i = 0; i < 4; ++i)
        if (!archive.ReadFloat(m_values[i])) return false;
    return archive.ReadBool(m_flags[0]) && archive.ReadFloat(m_values[6]) && archive.ReadWString(m_textureNames[0]) &&
           archive.ReadInt(m_integer) && archive.ReadBool(m_flags[1]) && archive.ReadWString(m_textureNames[1]) &&
           archive.ReadFloat(m_values[7]) && archive.ReadBool(m_flags[2]) && archive.ReadFloat(m_values[4]) &&
           archive.ReadFloat(m_values[5]);
}

int KAM_BaseMaterial::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int64_t total = 0;
    int n = writer.WriteUuid(m_uuid);
    if (n < 0) return kUuidFailed;
    total += n;
    // The name goes one byte a character.
    if ((n = writer.WriteString(KAM_String(m_name))) < 0) return kNameFailed;
    total += n;
    for (int i = 0; i < kColorCount; ++i) {
        if ((n = writer.WriteFloat4(m_colors[i])) < 0) return kFirstColorFailed - i;
        total += n;
    }
    for (int i = 0; i < 6; ++i) {
        if ((n = writer.WriteFloat(m_values[i])) < 0) return kFirstValueFailed - i;
        total += n;
    }
    // A flag that cannot be written has no code of its own: the next field reports the stream.
    if ((n = writer.WriteBool(m_flags[0])) > 0) total += n;
    if ((n = writer.WriteFloat(m_values[6])) < 0) return kValue7Failed;
    total += n;
    if ((n = writer.WriteWString(m_textureNames[0])) < 0) return kTextureName1Failed;
    total += n;
    if ((n = writer.WriteInt(m_integer)) < 0) return kIntegerFailed;
    total += n;
    if ((n = writer.WriteBool(m_flags[1])) > 0) total += n;
    if ((n = writer.WriteFloat(m_values[7])) < 0) return kValue8Failed;
    total += n;
    if ((n = writer.WriteWString(m_textureNames[1])) < 0) return kTextureName2Failed;
    total += n;
    if ((n = writer.WriteBool(m_flags[2])) < 0) return kFlag3Failed;
    total += n;
    return total <= INT_MAX ? static_cast<int>(total) : kFlag3Failed;
}

int KAM_BaseMaterial::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    int64_t total = 0;
    int n = reader.ReadUuid(m_uuid);
    if (n < 0) return kUuidFailed;
    total += n;
    KAM_String name;
    if ((n = reader.ReadString(name)) < 0) return kNameFailed;
    m_name = KAM_WString(name);
    total += n;
    for (int i = 0; i < kColorCount; ++i) {
        if ((n = reader.ReadFloat4(m_colors[i])) < 0) return kFirstColorFailed - i;
        total += n;
    }
    for (int i = 0; i < 6; ++i) {
        if ((n = reader.ReadFloat(m_values[i])) < 0) return kFirstValueFailed - i;
        total += n;
    }
    if ((n = reader.ReadBool(m_flags[0])) < 0) return kFlag1Failed;
    total += n;
    if ((n = reader.ReadFloat(m_values[6])) < 0) return kValue7Failed;
    total += n;
    if ((n = reader.ReadWString(m_textureNames[0])) < 0) return kTextureName1Failed;
    total += n;
    if ((n = reader.ReadInt(m_integer)) < 0) return kIntegerFailed;
    total += n;
    if ((n = reader.ReadBool(m_flags[1])) < 0) return kFlag2Failed;
    total += n;
    if ((n = reader.ReadFloat(m_values[7])) < 0) return kValue8Failed;
    total += n;
    if ((n = reader.ReadWString(m_textureNames[1])) < 0) return kTextureName2Failed;
    total += n;
    if ((n = reader.ReadBool(m_flags[2])) < 0) return kFlag3Failed;
    total += n;
    return total <= INT_MAX ? static_cast<int>(total) : kFlag3Failed;
}
