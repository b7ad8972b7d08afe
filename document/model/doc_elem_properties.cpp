// KAM_IdPair's binary form, KAM_DocElemProperties and KAM_DocGeoElemProperties.
#include "document/model/doc_elem_properties.h"

#include <climits>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "core/trace.h"
#include "core/uuid_text.h"

int WriteUuid(const KAM_IdPair& pair, KAM_BinaryWriter& writer) {
    if (writer.WriteUuid(pair.m_secondUuid) < 0) return kIdPairFirstTextFailed;
    if (writer.WriteUuid(pair.m_uuid) < 0) return kIdPairSecondTextFailed;
    return 72;
}

int ReadUuid(KAM_IdPair& pair, KAM_BinaryReader& reader) {
    if (reader.ReadUuid(pair.m_secondUuid) < 0) return kIdPairFirstTextFailed;
    if (reader.ReadUuid(pair.m_uuid) < 0) return kIdPairSecondTextFailed;
    return 72;
}

bool KAM_DocElemProperties::CopyFrom(const KAM_DocElemProperties& other, bool force) {
    if ((force || other.m_modifiedFlags != 0) && &other != this) {
        m_visible = other.m_visible;
        m_name = other.m_name;
        m_materialId = other.m_materialId;
        m_modifiedFlags = other.m_modifiedFlags;
        m_status = other.m_status;
        m_reserved = other.m_reserved;
        m_trace = other.m_trace;
        m_propertySets = other.m_propertySets;
    }
    return true;
}

int KAM_DocElemProperties::FindPropertySet(const KAM_IdPair& key) const {
    for (int i = 0; i < m_propertySets.GetCount(); ++i)
        if (m_propertySets[i].m_key.HasSameFirst(key)) return i;
    return -1;
}

void KAM_DocElemProperties::TraceFields(const char* heading) const {
    if (!m_trace || !TraceIsActive()) return;
    TraceText(heading, true);
    TraceText(m_visible ? " m_visible = true" : " m_visible = false", true);
    TraceText("Name = ", false);
    TraceText(KAM_String(m_name).c_str(), true);
    char text[37];
    (void)UuidToText(m_materialId.m_uuid, text);  // an unprintable id traces as an empty text
    TraceText("Material UUID = ", false);
    TraceText(text, true);
}

int KAM_DocElemProperties::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int64_t total = 0;
    int n = writer.WriteBool(m_visible);
    if (n < 0) return kVisibleReadFailed;
    total += n;
    if ((n = writer.WriteWString(m_name)) < 0) return kNameFailed;
    total += n;
    if ((n = WriteUuid(m_materialId, writer)) < 0) return kMaterialFailed;
    total += n;
    if ((n = writer.WriteInt(m_propertySets.GetCount())) < 0) return kSetCountFailed;
    total += n;
    for (const KAM_DocElemPropertySet& set : m_propertySets) {
        if ((n = writer.WriteBool(set.m_visible)) < 0) return kSetVisibleFailed;
        total += n;
        if ((n = WriteUuid(set.m_key, writer)) < 0) return kSetKeyFailed;
        total += n;
        if ((n = WriteUuid(set.m_materialId, writer)) < 0) return kSetMaterialFailed;
        total += n;
        if ((n = WriteUuid(set.m_thirdId, writer)) < 0) return kSetThirdIdFailed;
        total += n;
    }
    TraceFields("Write properties");
    return total <= INT_MAX ? static_cast<int>(total) : kSetThirdIdFailed;
}

int KAM_DocElemProperties::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    int64_t total = 0;
    int n = reader.ReadBool(m_visible);
    if (n < 0) return kVisibleReadFailed;
    total += n;
    if ((n = reader.ReadWString(m_name)) < 0) return kNameFailed;
    total += n;
    if ((n = ReadUuid(m_materialId, reader)) < 0) return kMaterialFailed;
    total += n;
    int count = 0;
    if ((n = reader.ReadInt(count)) < 0 || count < 0) return kSetCountFailed;
    total += n;
    // Sets are appended as they arrive, so that a count the bytes cannot hold allocates nothing
    // for it and the list always holds whole sets.
    m_propertySets.Clear();
    for (int i = 0; i < count; ++i) {
        KAM_DocElemPropertySet set;
        if ((n = reader.ReadBool(set.m_visible)) < 0) return kSetVisibleFailed;
        total += n;
        if ((n = ReadUuid(set.m_key, reader)) < 0) return kSetKeyFailed;
        total += n;
        if ((n = ReadUuid(set.m_materialId, reader)) < 0) return kSetMaterialFailed;
        total += n;
        if ((n = ReadUuid(set.m_thirdId, reader)) < 0) return kSetThirdIdFailed;
        total += n;
        m_propertySets.Append(set);
    }
    TraceFields("Read properties");
    return total <= INT_MAX ? static_cast<int>(total) : kSetThirdIdFailed;
}

int KAM_DocGeoElemProperties::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    const int base = KAM_DocElemProperties::Write(writer);
    if (base < 0) return kBaseFailed;
    int64_t total = base;
    if (!m_renderData) {
        if (writer.WriteBool(false) < 0) return kRenderDataFailed;
        return static_cast<int>(total + 1);
    }
    if (writer.WriteBool(true) < 0) return kRenderDataFailed;
    const int n = m_renderData->WriteElement(writer);
    if (n <= 0) return kRenderDataFailed;
    total += 1 + int64_t{n};
    return total <= INT_MAX ? static_cast<int>(total) : kRenderDataFailed;
}

int KAM_DocGeoElemProperties::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int base = KAM_DocElemProperties::Read(reader);
    if (base < 0) return kBaseFailed;
    bool present = false;
    if (reader.ReadBool(present) < 0) return kRenderDataFailed;
    int64_t total = int64_t{base} + 1;
    if (present) {
        KAM_ObjectRenderData_ptr data;
        const int n = reader.ReadElement(data);
        if (n <= 0) {
            m_renderData.Reset();
            return kRenderDataFailed;
        }
        m_renderData = data;
        total += n;
    }
    return total <= INT_MAX ? static_cast<int>(total) : kRenderDataFailed;
}
