// KAM_RenderContent and KAM_BaseMaterial: a named set of shading values with a UUID.
#pragma once

#include "core/serializable.h"
#include "core/wstring.h"
#include "platform/windows/win_uuid.h"

// Content of a renderer, numbered at construction; it has no binary form.
class KAM_RenderContent : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_RenderContent, "KAM_Serializable")
public:
    KAM_RenderContent();
    virtual int GetContentNumber() const { return m_contentNumber; }

private:
    int m_contentNumber;
};

// The store that WriteProperties and ReadProperties go through: one operation per value kind, each
// false when it fails (a read leaves its value alone then).
class KAM_RenderPropertyArchive {
public:
    virtual ~KAM_RenderPropertyArchive() = default;
    virtual bool WriteUuid(const UUID& value) = 0;
    virtual bool WriteColor(const float value[4]) = 0;
    virtual bool WriteFloat(float value) = 0;
    virtual bool WriteBool(bool value) = 0;
    virtual bool WriteInt(int value) = 0;
    virtual bool WriteWString(const KAM_WString& value) = 0;
    virtual bool ReadUuid(UUID& value) = 0;
    virtual bool ReadColor(float value[4]) = 0;
    virtual bool ReadFloat(float& value) = 0;
    virtual bool ReadBool(bool& value) = 0;
    virtual bool ReadInt(int& value) = 0;
    virtual bool ReadWString(KAM_WString& value) = 0;
};

// Shading values the program stores, copies and writes without naming them: four colours, eight
// values, three flags, an integer and two texture names.
KAM_DECLARE_BUILDER(KAM_BaseMaterial);
class KAM_BaseMaterial : public KAM_RenderContent {
    KAM_DECLARE_KIND(KAM_BaseMaterial, "KAM_RenderContent", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_BaseMaterial, 1021, 1)
public:
    static constexpr int kColorCount = 4;
    static constexpr int kValueCount = 8;
    static constexpr int kFlagCount = 3;
    static constexpr int kTextureNameCount = 2;

    // A new UUID and the default values.
    KAM_BaseMaterial();
    // The same, with colours 1 and 3 set to the colour.
    explicit KAM_BaseMaterial(const float color[4]);

    // Fields by their number, from 1; numbers outside the range read as zero and are not stored.
    const UUID& GetUuid() const { return m_uuid; }
    void SetUuid(const UUID& uuid) { m_uuid = uuid; }
    const KAM_WString& GetName() const { return m_name; }
    void SetName(const KAM_WString& name) { m_name = name; }
    void GetColor(int i, float color[4]) const;
    void SetColor(int i, const float color[4]);
    float GetValue(int i) const;
    void SetValue(int i, float value);
    bool GetFlag(int i) const;
    void SetFlag(int i, bool value);
    KAM_WString GetTextureName(int i) const;
    void SetTextureName(int i, const KAM_WString& name);
    int GetInteger() const { return m_integer; }
    void SetInteger(int value) { m_integer = value; }

    // Through a property archive in the order UUID, colours 1 to 4, values 1 to 4, flag 1, value 7,
    // texture name 1, integer, flag 2, texture name 2, value 8, flag 3, value 5, value 6; false at the
    // first operation that fails.
    [[nodiscard]] virtual bool WriteProperties(KAM_RenderPropertyArchive& archive) const;
    [[nodiscard]] virtual bool ReadProperties(KAM_RenderPropertyArchive& archive);

    // Binary form: the bytes (each flag one), or the code of the failing field: -2 UUID, -3 name,
    // -4 to -7 colours, -8 to -13 values 1 to 6, -14 flag 1, -15 value 7, -16 texture name 1,
    // -17 integer, -18 flag 2, -19 value 8, -20 texture name 2, -21 flag 3.
    static constexpr int kUuidFailed = -2;
    static constexpr int kNameFailed = -3;
    static constexpr int kFirstColorFailed = -4;
    static constexpr int kFirstValueFailed = -8;
    static constexpr int kFlag1Failed = -14;
    static constexpr int kValue7Failed = -15;
    static constexpr int kTextureName1Failed = -16;
    static constexpr int kIntegerFailed = -17;
    static constexpr int kFlag2Failed = -18;
    static constexpr int kValue8Failed = -19;
    static constexpr int kTextureName2Failed = -20;
    static constexpr int kFlag3Failed = -21;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

private:
    UUID m_uuid{};
    KAM_WString m_name;
    float m_colors[kColorCount][4] = {{0, 1, 0, 1}, {1, 1, 1, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
    float m_values[kValueCount] = {0.0f, 0.1f, 1.0f, 1.1f, 1.0f, 0.0f, 1.0f, 1.0f};
    bool m_flags[kFlagCount] = {false, false, true};
    KAM_WString m_textureNames[kTextureNameCount];
    int m_integer = 1;
};
KAM_DECLARE_PTR(KAM_BaseMaterial);
