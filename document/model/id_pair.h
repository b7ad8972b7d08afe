// KAM_IdPair: the identifier pair of document elements and materials, and its binary form.
#pragma once

#include "platform/windows/win_uuid.h"

class KAM_BinaryWriter;
class KAM_BinaryReader;

// Element UUID and second UUID (32 bytes). Elements are the same element when their first UUIDs
// are equal; the second takes no part in that test.
struct KAM_IdPair {
    UUID m_uuid{};
    UUID m_secondUuid{};

    bool HasSameFirst(const KAM_IdPair& other) const { return m_uuid == other.m_uuid; }
    bool operator==(const KAM_IdPair& other) const {
        return m_uuid == other.m_uuid && m_secondUuid == other.m_secondUuid;
    }
};

// The second UUID first, then the element UUID, each as its 36-character text: 72, or
inline constexpr int kIdPairFirstTextFailed = -1;
inline constexpr int kIdPairSecondTextFailed = -2;
int WriteUuid(const KAM_IdPair& pair, KAM_BinaryWriter& writer);
// The same codes; the pair keeps what was read before a failure.
int ReadUuid(KAM_IdPair& pair, KAM_BinaryReader& reader);
