// KAM_ObjectArray: the growable array of elements with constructors (texts, pointers, records).
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/array.h"

// A growable array of elements with constructors and destructors (texts, smart pointers, records
// that hold them, nested arrays). The whole capacity is default-constructed, so growth only
// copy-assigns. Each growth keeps the storage it replaces alive, elements and all, until the next
// growth, FreeAll or destruction: an element passed to Append stays valid while the array grows,
// and references held by elements of that storage live on until then.
//
// Indices outside 0..count - 1 never reach the storage: element access then answers a scratch
// element of the calling thread holding T's default value, whose writes are lost; RemoveAt and
// Insert ignore them.
template <class T>
class KAM_ObjectArray {
public:
    static constexpr int kDefaultCapacity = 10;
    static constexpr int kMaxCount = INT32_MAX;

    // Construction: capacity and grow step both n, at least 10.
    KAM_ObjectArray() : KAM_ObjectArray(kDefaultCapacity) {}
    explicit KAM_ObjectArray(int n)
        : m_capacity(std::max(n, kDefaultCapacity)),
          m_growStep(m_capacity),
          m_data(new T[static_cast<std::size_t>(m_capacity)]) {}
    // A copy takes the elements, the capacity and the grow step.
    KAM_ObjectArray(const KAM_ObjectArray& other)
        : m_count(other.m_count),
          m_capacity(other.m_capacity),
          m_growStep(other.m_growStep),
          m_data(m_capacity > 0 ? new T[static_cast<std::size_t>(m_capacity)] : nullptr) {
        for (int i = 0; i < m_count; ++i) m_data[i] = other.m_data[i];
    }
    KAM_ObjectArray(KAM_ObjectArray&& other) noexcept
        : m_count(std::exchange(other.m_count, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)),
          m_growStep(other.m_growStep),
          m_data(std::exchange(other.m_data, nullptr)),
          m_previous(std::exchange(other.m_previous, nullptr)) {}
    ~KAM_ObjectArray() {
        delete[] m_data;
        delete[] m_previous;
    }

    // New storage of other's capacity (through Reallocate) only when the count does not fit;
    // surplus elements are reset to the default value; the grow step stays.
    KAM_ObjectArray& operator=(const KAM_ObjectArray& other) {
        if (this == &other) return *this;
        if (m_capacity < other.m_count && other.m_count > 0) Reallocate(other.m_capacity);
        for (int i = other.m_count; i < m_count; ++i) m_data[i] = T();
        m_count = other.m_count;
        for (int i = 0; i < m_count; ++i) m_data[i] = other.m_data[i];
        return *this;
    }
    KAM_ObjectArray& operator=(KAM_ObjectArray&& other) noexcept {
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_data, other.m_data);
        std::swap(m_previous, other.m_previous);
        return *this;
    }

    // Queries
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetGrowStep() const { return m_growStep; }
    bool IsEmpty() const { return m_count == 0; }
    bool HasPreviousStorage() const { return m_previous != nullptr; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int i) { return i >= 0 && i < m_count ? m_data[i] : OutOfRange(); }
    const T& operator[](int i) const { return i >= 0 && i < m_count ? m_data[i] : OutOfRange(); }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Same count and equal elements position by position.
    bool Equals(const KAM_ObjectArray& other) const {
        if (this == &other) return true;
        if (m_count != other.m_count) return false;
        for (int i = 0; i < m_count; ++i)
            if (!(m_data[i] == other.m_data[i])) return false;
        return true;
    }

    // Edits
    // Room for n elements: capacity + the larger of the grow step and half the capacity (so long
    // runs of appends copy each element a bounded number of times), or n when that is still less. The replaced
    // storage becomes the previous one; the one before it is destroyed.
    void Reserve(int n) {
        if (m_capacity >= n) return;
        const int newCapacity = static_cast<int>(std::min<int64_t>(
            std::max<int64_t>(int64_t{m_capacity} + std::max(m_growStep, m_capacity / 2), n), kMaxCount));
        T* fresh = new T[static_cast<std::size_t>(newCapacity)];
        delete[] m_previous;
        m_previous = m_data;
        m_data = fresh;
        m_capacity = newCapacity;
        for (int i = 0; i < m_count; ++i) m_data[i] = m_previous[i];
    }
    // Fresh storage of n default elements; nothing is copied (the caller overwrites the elements).
    void Reallocate(int n) {
        n = std::max(n, 0);
        T* fresh = n > 0 ? new T[static_cast<std::size_t>(n)] : nullptr;
        delete[] m_previous;
        m_previous = m_data;
        m_data = fresh;
        m_capacity = n;
        m_count = std::min(m_count, n);
    }
    // Both storages destroyed; capacity 0 until the next growth.
    void FreeAll() {
        delete[] m_data;
        delete[] m_previous;
        m_data = m_previous = nullptr;
        m_count = m_capacity = 0;
    }
    // Shrinking leaves the elements beyond the new count as they were; negative counts are 0.
    void SetCount(int n) {
        if (n > 0) Reserve(n);
        m_count = std::max(n, 0);
    }
    // The value may be an element of this array. Nothing happens when the array is full.
    void Append(const T& value) {
        if (m_count == kMaxCount) return;
        Reserve(m_count + 1);
        m_data[m_count] = value;
        ++m_count;
    }
    void Prepend(const T& value) { Insert(0, value); }
    // Ignored unless 0 <= index <= count; the later elements move up one place.
    void Insert(int index, const T& value) {
        if (index < 0 || index > m_count || m_count == kMaxCount) return;
        const T copy = value;
        Reserve(m_count + 1);
        for (int i = m_count; i > index; --i) m_data[i] = m_data[i - 1];
        m_data[index] = copy;
        ++m_count;
    }
    // Later elements move down; the freed slot gets the default value at once. An index outside
    // 0..count - 1 is ignored.
    void RemoveAt(int index) {
        if (index < 0 || index >= m_count) return;
        for (int i = index; i < m_count - 1; ++i) m_data[i] = m_data[i + 1];
        --m_count;
        m_data[m_count] = T();
    }
    // Every element in use back to the default value; the storage stays.
    void Clear() {
        for (int i = 0; i < m_count; ++i) m_data[i] = T();
        m_count = 0;
    }
    // Every element in use emptied where it stands, count 0: an element that holds a list keeps its
    // storage (lists of lists), any other goes back to the default value.
    void Empty() {
        for (int i = 0; i < m_count; ++i) {
            if constexpr (requires(T & e) { e.Empty(); })
                m_data[i].Empty();
            else if constexpr (requires(T & e) { e.SetCount(0); })
                m_data[i].SetCount(0);
            else
                m_data[i] = T();
        }
        m_count = 0;
    }
    // The name the point lists use for RemoveAt.
    void Remove(int index) { RemoveAt(index); }
    // Exchanges elements i and j; ignored unless both lie in 0..count - 1.
    void Swap(int i, int j) {
        if (i < 0 || i >= m_count || j < 0 || j >= m_count || i == j) return;
        T held = m_data[i];
        m_data[i] = m_data[j];
        m_data[j] = held;
    }
    // New storage of exactly count elements receives element order[i] at position i; the old storage
    // becomes the previous one. False, and nothing changes, unless order holds each of 0..count - 1
    // once.
    bool Permute(const KAM_Array<int>& order) {
        if (order.GetCount() != m_count) return false;
        KAM_Array<bool> seen(m_count);
        seen.SetCount(m_count);
        for (bool& s : seen) s = false;
        for (int k : order) {
            if (k < 0 || k >= m_count || seen[k]) return false;
            seen[k] = true;
        }
        T* fresh = m_count > 0 ? new T[static_cast<std::size_t>(m_count)] : nullptr;
        for (int i = 0; i < m_count; ++i) fresh[i] = m_data[order[i]];
        delete[] m_previous;
        m_previous = m_data;
        m_data = fresh;
        m_capacity = m_count;
        return true;
    }

private:
    static T& OutOfRange() {
        thread_local T scratch;
        scratch = T();
        return scratch;
    }

    int m_count = 0;
    int m_capacity = 0;
    int m_growStep = kDefaultCapacity;
    T* m_data = nullptr;
    T* m_previous = nullptr;
};
