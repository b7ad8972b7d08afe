// A control's key -> action table: rows of a key, the edit's own work (a member of the control, or
// none) and what follows it (bits the control names), searched in order. The rows of step rules and
// enable states are in framework/commands/key_reactions.h.
#pragma once

#include <cstddef>

#include "core/string.h"

template <class Act>
struct KAM_KeyActionRow {
    const char* key;
    Act act = nullptr;
    unsigned follows = 0;
};

// The first row whose key is the edited one; nothing for a key no row has.
template <class Row, std::size_t N>
const Row* RowOfKey(const Row (&rows)[N], const KAM_String& key) {
    for (const Row& row : rows)
        if (key == row.key) return &row;
    return nullptr;
}
