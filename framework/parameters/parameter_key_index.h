// KAM_ParameterKeyIndex: the direct children of a long parameter list by key, so that binding a
// dialog's widgets one key at a time costs no scan of the whole list per widget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/string.h"

class KAM_ParameterBase;

// The first position of each key among a list's children, and the positions of the children that are
// lists, in order. The owning list keeps it in step with every edit of its children; a key changed
// behind its back shows as a newer key generation (KAM_ParameterBase::GetKeyGeneration).
class KAM_ParameterKeyIndex {
public:
    // Queries
    // True when built at the current key generation.
    bool IsCurrent() const;
    int Find(const KAM_String& key) const;  // the first position, or -1
    const std::vector<int>& GetListPositions() const { return m_lists; }

    // Edits
    // Empty and current: the next child added takes position 0.
    void Reset();
    // The child that was appended at position at (null children only take their position).
    void Add(const KAM_ParameterBase* child, int at);
    // Not current until the next Reset.
    void Drop();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    static std::string_view View(const KAM_String& key) { return {key.GetBuffer(), key.GetLength()}; }

    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_first;
    int m_firstWithoutBuffer = -1;  // a key without a buffer equals only another such key
    std::vector<int> m_lists;
    bool m_built = false;
    uint64_t m_generation = 0;
};
