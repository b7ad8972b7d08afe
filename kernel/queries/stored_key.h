// kam_query::StoredKey: reads back, in order, the data a cache recorded of the object it was built
// from, so that any edit of the object is seen as a mismatch.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace kam_query {

class StoredKey {
public:
    explicit StoredKey(const std::vector<double>& data) : m_at(data.data()), m_end(data.data() + data.size()) {}

    // Whether the next n recorded values equal `values` bit for bit; moves past them when they do.
    [[nodiscard]] bool Same(const double* values, std::size_t n) {
        if (std::size_t(m_end - m_at) < n || (n && std::memcmp(values, m_at, n * sizeof(double)) != 0)) return false;
        m_at += n;
        return true;
    }
    // Whether everything recorded has been matched.
    [[nodiscard]] bool AtEnd() const { return m_at == m_end; }

private:
    const double* m_at;
    const double* m_end;
};

}  // namespace kam_query
