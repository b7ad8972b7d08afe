// The lookup of a control's key -> reaction table: rows of a key (a C string) and what follows an
// edit of it, searched in order.
#pragma once

#include <cstddef>

#include "core/string.h"

// The first row whose key is the edited one; nothing for a key no row has.
template <class Row, std::size_t N>
const Row* RowOfKey(const Row (&rows)[N], const KAM_String& key) {
    for (const Row& row : rows)
        if (key == row.key) return &row;
    return nullptr;
}
