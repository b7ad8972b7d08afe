// KAM_Array: the growable array of byte-wise copied elements (integers, doubles, points).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

// A growable array of plain elements that are copied byte-wise (integers, doubles, points).
// Grows by its grow step (the capacity given at construction, at least 10), by half its capacity
// once that is more, or straight to the requested size; the storage never shrinks. Elements beyond the count are not
// initialised.
//
// Indices outside 0..count - 1 never reach the storage: element access then answers a scratch
// element of the calling thread holding zero, whose writes are lost; Remove ignores them.
template <class T>
class KAM_Array {
    static_assert(std::is_trivially_copyable_v<T>, "KAM_Array holds byte-wise copyable elements; use KAM_ObjectArray");

public:
    static constexpr int kDefaultCapacity = 10;
    static constexpr int kMaxCount = INT32_MAX;

    // Construction
    KAM_Array() : KAM_Array(kDefaultCapacity) {}
    // Capacity n (none when n <= 0), grow step max(n, 10).
    explicit KAM_Array(int n)
        : m_capacity(std::max(n, 0)), m_growStep(std::max(n, kDefaultCapacity)), m_data(Allocate(m_capacity)) {}
    KAM_Array(const KAM_Array& other)
        : m_count(other.m_count),
          m_capacity(other.m_capacity),
          m_growStep(other.m_growStep),
          m_data(Allocate(m_capacity)) {
        CopyElements(m_data, other.m_data, m_count);
    }
    KAM_Array(KAM_Array&& other) noexcept
        : m_count(std::exchange(other.m_count, 0)),
          m_capacity(std::exchange(other.m_capacity, 0)),
          m_growStep(other.m_growStep),
          m_data(std::exchange(other.m_data, nullptr)) {}
    ~KAM_Array() { Deallocate(m_data, m_capacity); }

    // New storage of other's capacity only when the count does not fit; the grow step stays.
    KAM_Array& operator=(const KAM_Array& other) {
        if (this == &other) return *this;
        if (m_capacity < other.m_count && other.m_count > 0) {
            T* fresh = Allocate(other.m_capacity);
            Deallocate(m_data, m_capacity);
            m_data = fresh;
            m_capacity = other.m_capacity;
        }
        m_count = other.m_count;
        CopyElements(m_data, other.m_data, m_count);
        return *this;
    }
    KAM_Array& operator=(KAM_Array&& other) noexcept {
        std::swap(m_count, other.m_count);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_data, other.m_data);
        return *this;
    }

    // Queries
    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_capacity; }
    int GetGrowStep() const { return m_growStep; }
    bool IsEmpty() const { return m_count == 0; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int i) { return i >= 0 && i < m_count ? m_data[i] : OutOfRange(); }
    const T& operator[](int i) const { return i >= 0 && i < m_count ? m_data[i] : OutOfRange(); }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Equal counts and equal elements position by position (a NaN never equals itself).
    bool operator==(const KAM_Array& other) const { return !(*this != other); }
    bool operator!=(const KAM_Array& other) const {
        if (this == &other) return false;
        if (m_count != other.m_count) return true;
        for (int i = 0; i < m_count; ++i)
            if (!(m_data[i] == other.m_data[i])) return true;
        return false;
    }

    // Edits
    // Room for n elements: capacity + the larger of the grow step and half the capacity (so long
    // runs of appends copy each element a bounded number of times), or n when that is still less.
    void Reserve(int n) {
        if (m_capacity >= n) return;
        const int newCapacity = static_cast<int>(std::min<int64_t>(
            std::max<int64_t>(int64_t{m_capacity} + std::max(m_growStep, m_capacity / 2), n), kMaxCount));
        T* fresh = Allocate(newCapacity);
        CopyElements(fresh, m_data, m_count);
        Deallocate(m_data, m_capacity);
        m_data = fresh;
        m_capacity = newCapacity;
    }
    // New elements are not initialised; a negative count is taken as 0.
    void SetCount(int n) {
        if (n > 0) Reserve(n);
        m_count = std::max(n, 0);
    }
    // The value may be an element of this array. Nothing happens when the array is full.
    void Append(const T& value) {
        if (m_count == kMaxCount) return;
        const T copy = value;
        Reserve(m_count + 1);
        m_data[m_count++] = copy;
    }
    void Prepend(const T& value) { Insert(0, value); }
    // Ignored unless 0 <= index <= count; index = count appends.
    void Insert(int index, const T& value) {
        if (index < 0 || index > m_count || m_count == kMaxCount) return;
        const T copy = value;
        Reserve(m_count + 1);
        std::memmove(static_cast<void*>(m_data + index + 1), m_data + index,
                     sizeof(T) * static_cast<std::size_t>(m_count - index));
        m_data[index] = copy;
        ++m_count;
    }
    // The freed slot is set to zero; an index outside 0..count - 1 is ignored.
    void Remove(int index) {
        if (index < 0 || index >= m_count) return;
        std::memmove(static_cast<void*>(m_data + index), m_data + index + 1,
                     sizeof(T) * static_cast<std::size_t>(m_count - index - 1));
        --m_count;
        std::memset(static_cast<void*>(m_data + m_count), 0, sizeof(T));
    }
    // Stable bubble sorts with early stop; true when any pair was exchanged.
    bool SortAscending() {
        return BubbleSort([](const T& a, const T& b) { return a < b; });
    }
    bool SortDescending() {
        return BubbleSort([](const T& a, const T& b) { return b < a; });
    }
    bool Sort() { return SortAscending(); }
    // The ascending sort, with indices set to 0 .. count - 1 first and exchanged alongside, so that
    // afterwards indices[k] is the former position of the k-th smallest element.
    bool SortWithIndices(KAM_Array<int>& indices) {
        indices.SetCount(m_count);
        int* order = indices.GetData();
        for (int i = 0; i < m_count; ++i) order[i] = i;
        return BubbleSort([](const T& a, const T& b) { return a < b; },
                          [order](int j) { std::swap(order[j], order[j + 1]); });
    }

private:
    static T* Allocate(int n) { return n > 0 ? std::allocator<T>().allocate(static_cast<std::size_t>(n)) : nullptr; }
    static void Deallocate(T* data, int n) {
        if (data) std::allocator<T>().deallocate(data, static_cast<std::size_t>(n));
    }
    static void CopyElements(T* to, const T* from, int n) {
        if (n > 0) std::memcpy(static_cast<void*>(to), from, sizeof(T) * static_cast<std::size_t>(n));
    }
    static T& OutOfRange() {
        thread_local T scratch;
        std::memset(static_cast<void*>(&scratch), 0, sizeof(T));
        return scratch;
    }
    // Exchanges neighbours j and j + 1 when before(element j + 1, element j), and tells exchangedAt (j).
    template <class Before, class Exchanged = void (*)(int)>
    bool BubbleSort(
        Before before, Exchanged exchangedAt = [](int) {}) {
        bool exchangedAny = false;
        bool exchanged = true;
        for (int i = 0; i < m_count - 1 && exchanged; ++i) {
            exchanged = false;
            for (int j = 0; j <= m_count - 2 - i; ++j) {
                if (before(m_data[j + 1], m_data[j])) {
                    std::swap(m_data[j], m_data[j + 1]);
                    exchangedAt(j);
                    exchanged = true;
                }
            }
            exchangedAny = exchangedAny || exchanged;
        }
        return exchangedAny;
    }

    int m_count = 0;
    int m_capacity = 0;
    int m_growStep = kDefaultCapacity;
    T* m_data = nullptr;
};
