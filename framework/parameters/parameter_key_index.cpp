// KAM_ParameterKeyIndex: positions by key, kept by the owning list.
#include "framework/parameters/parameter_key_index.h"

#include "framework/parameters/parameter_base.h"

bool KAM_ParameterKeyIndex::IsCurrent() const {
    return m_built && m_generation == KAM_ParameterBase::GetKeyGeneration();
}

int KAM_ParameterKeyIndex::Find(const KAM_String& key) const {
    if (!key.HasBuffer()) return m_firstWithoutBuffer;
    const auto it = m_first.find(View(key));
    return it == m_first.end() ? -1 : it->second;
}

void KAM_ParameterKeyIndex::Reset() {
    m_first.clear();
    m_firstWithoutBuffer = -1;
    m_lists.clear();
    m_built = true;
    m_generation = KAM_ParameterBase::GetKeyGeneration();
}

void KAM_ParameterKeyIndex::Add(const KAM_ParameterBase* child, int at) {
    if (!child) return;
    const KAM_String& key = child->GetKey();
    // The earlier of two equal keys answers, as a scan in order would.
    if (!key.HasBuffer()) {
        if (m_firstWithoutBuffer == -1) m_firstWithoutBuffer = at;
    } else {
        (void)m_first.emplace(std::string(View(key)), at);
    }
    if (child->GetTypeCode() == ParTypeList && child->AsList()) m_lists.push_back(at);
}

void KAM_ParameterKeyIndex::Drop() {
    m_first.clear();
    m_firstWithoutBuffer = -1;
    m_lists.clear();
    m_built = false;
}
