// KAM_ContainerDisplayableID: the identifier a display container gives a displayable (0: in none).
#pragma once

#include "core/base_unknown.h"

// Held by value in every displayable. Identifiers come from one process-wide counter of the display
// containers and are never reused.
class KAM_ContainerDisplayableID : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ContainerDisplayableID)

public:
    static constexpr int kNone = 0;

    KAM_ContainerDisplayableID() = default;
    // A copy is a new identifier object holding the same value.
    KAM_ContainerDisplayableID(const KAM_ContainerDisplayableID& other) : KAM_BaseUnknown(other), m_id(other.m_id) {}
    KAM_ContainerDisplayableID& operator=(const KAM_ContainerDisplayableID& other) {
        m_id = other.m_id;
        return *this;
    }
    ~KAM_ContainerDisplayableID() override { m_id = kNone; }

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    bool IsInContainer() const { return m_id != kNone; }

private:
    int m_id = kNone;
};
KAM_DECLARE_PTR(KAM_ContainerDisplayableID);
