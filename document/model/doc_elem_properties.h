// KAM_DocElemProperties and KAM_DocGeoElemProperties: the display properties of a document element.
#pragma once

#include "core/object_array.h"
#include "core/serializable.h"
#include "core/wstring.h"
#include "display/render/render_data.h"
#include "document/model/id_pair.h"

// Visibility and material remembered under a key.
struct KAM_DocElemPropertySet {
    bool m_visible = false;
    KAM_IdPair m_key;  // found by its first UUID alone
    KAM_IdPair m_materialId;
    KAM_IdPair m_thirdId;
};

// Visibility, name, material and the property sets of one element.
KAM_DECLARE_BUILDER(KAM_DocElemProperties);
class KAM_DocElemProperties : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_DocElemProperties, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_DocElemProperties, 1105, 1)
public:
    // Bits of the modified flags.
    static constexpr int kNameModified = 1;
    static constexpr int kVisibilityModified = 2;
    static constexpr int kMaterialModified = 4;

    // When force is set or the other's modified flags are not 0 (and other is not this): copies every
    // field but render data. Always true.
    virtual bool CopyFrom(const KAM_DocElemProperties& other, bool force);

    // Index of the set whose key has the first UUID of the given key; -1 when none.
    int FindPropertySet(const KAM_IdPair& key) const;

    // Binary body: the bytes, or the code of the failing field.
    static constexpr int kNameFailed = -4;
    static constexpr int kMaterialFailed = -5;
    static constexpr int kSetCountFailed = -6;  // also a negative count
    static constexpr int kVisibleReadFailed = -3;
    static constexpr int kSetVisibleFailed = -7;
    static constexpr int kSetKeyFailed = -8;
    static constexpr int kSetMaterialFailed = -9;
    static constexpr int kSetThirdIdFailed = -10;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    bool m_visible = true;
    KAM_WString m_name;
    KAM_IdPair m_materialId;
    int m_modifiedFlags = 0;
    int m_status = 0;
    int m_reserved = 0;
    bool m_trace = false;
    KAM_ObjectArray<KAM_DocElemPropertySet> m_propertySets;

protected:
    void TraceFields(const char* heading) const;
};
KAM_DECLARE_PTR(KAM_DocElemProperties);

// The properties of a geometric element, with its render data (curve or surface render data).
KAM_DECLARE_BUILDER(KAM_DocGeoElemProperties);
class KAM_DocGeoElemProperties : public KAM_DocElemProperties {
    KAM_DECLARE_KIND(KAM_DocGeoElemProperties, "KAM_DocElemProperties", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_DocGeoElemProperties, 1106, 1)
public:
    KAM_ObjectRenderData_ptr GetRenderData() const { return m_renderData; }
    void SetRenderData(const KAM_ObjectRenderData_ptr& data) { m_renderData = data; }

    static constexpr int kBaseFailed = -2;
    static constexpr int kRenderDataFailed = -3;  // also render data of another class (then left empty)
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

private:
    KAM_ObjectRenderData_ptr m_renderData;
};
KAM_DECLARE_PTR(KAM_DocGeoElemProperties);
