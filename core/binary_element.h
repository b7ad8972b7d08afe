// KAM_BinaryElementHeader/Footer: the frame and checksum around one element's body.
#pragma once

#include <cstdint>

#include "core/serializable.h"

// The frame of one element: class id, version and body length of the framed object.
KAM_DECLARE_BUILDER(KAM_BinaryElementHeader);
class KAM_BinaryElementHeader : public KAM_Serializable {
    KAM_DECLARE_SERIALIZABLE(KAM_BinaryElementHeader, 1, 1)
public:
    // 12, or the code of the failing field
    static constexpr int kClassIdFailed = -1;
    static constexpr int kVersionFailed = -2;
    static constexpr int kLengthFailed = -3;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    int m_classId = KAM_UnsetSerialValue;
    int m_version = KAM_UnsetSerialValue;
    int m_length = KAM_UnsetSerialValue;
};

// The checksum that follows an element's body.
KAM_DECLARE_BUILDER(KAM_BinaryElementFooter);
class KAM_BinaryElementFooter : public KAM_Serializable {
    KAM_DECLARE_SERIALIZABLE(KAM_BinaryElementFooter, 2, 1)
public:
    int Write(KAM_BinaryWriter& writer) const override;  // 4; -1
    int Read(KAM_BinaryReader& reader) override;         // 4; -1

    int m_checksum = KAM_UnsetSerialValue;
};

// CRC-32 (reflected polynomial 0xEDB88320) of the bytes, stored as a signed int; 0 for no bytes,
// KAM_UnsetSerialValue when bytes is null.
int ComputeElementChecksum(int length, const void* bytes);
