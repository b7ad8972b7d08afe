// KAM_BaseUnknown's reference count and kind test by name, and the smart pointers' kind queries.
#include "core/base_unknown.h"

#include <cstring>

bool KAM_NameInChain(const char* name, const char* const* chain, std::size_t count) {
    if (!name) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (std::strcmp(name, chain[i]) == 0) return true;
    return false;
}

const char* KAM_BaseUnknown::GetClassName() const { return "KAM_BaseUnknown"; }

bool KAM_BaseUnknown::IsKindOf(const char* name) const { return name && std::strcmp(name, "KAM_BaseUnknown") == 0; }

KAM_BaseUnknown::~KAM_BaseUnknown() = default;

int32_t KAM_BaseUnknown::AddRef() { return m_refCount.fetch_add(1, std::memory_order_relaxed) + 1; }

int32_t KAM_BaseUnknown::Release() {
    int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
}

bool KAM_BaseUnknown::IsSame(const KAM_BaseUnknown* other) const { return this == other; }

bool KAM_BaseUnknown::IsNotSame(const KAM_BaseUnknown* other) const { return !IsSame(other); }

void KAM_BaseUnknown::ClearSubscriptions() {}

const char* KAM_SmartPointerBase::PointeeClassName() const { return m_object ? m_object->GetClassName() : ""; }

bool KAM_SmartPointerBase::PointeeIsKindOf(const char* name) const { return m_object && m_object->IsKindOf(name); }
