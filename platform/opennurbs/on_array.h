// Growable arrays: ON_SimpleArray for trivially copied values, ON_ClassArray for classes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/opennurbs/on_point.h"

template <class T>
class ON_SimpleArray {
public:
    ON_SimpleArray() = default;
    explicit ON_SimpleArray(int capacity) { Reserve(capacity); }
    virtual ~ON_SimpleArray() = default;
    ON_SimpleArray(const ON_SimpleArray&) = default;
    ON_SimpleArray& operator=(const ON_SimpleArray&) = default;
    ON_SimpleArray(ON_SimpleArray&&) noexcept = default;
    ON_SimpleArray& operator=(ON_SimpleArray&&) noexcept = default;

    // Queries
    int Count() const { return static_cast<int>(m_a.size()); }
    int Capacity() const { return static_cast<int>(m_a.capacity()); }
    T* Array() { return m_a.empty() ? nullptr : m_a.data(); }
    const T* Array() const { return m_a.empty() ? nullptr : m_a.data(); }
    T& operator[](int i) { return m_a[static_cast<size_t>(i)]; }
    const T& operator[](int i) const { return m_a[static_cast<size_t>(i)]; }
    T* At(int i) { return i >= 0 && i < Count() ? &m_a[static_cast<size_t>(i)] : nullptr; }
    const T* At(int i) const { return i >= 0 && i < Count() ? &m_a[static_cast<size_t>(i)] : nullptr; }
    T* First() { return At(0); }
    T* Last() { return At(Count() - 1); }
    const T* Last() const { return At(Count() - 1); }
    // Edits
    T& AppendNew() {
        m_a.emplace_back();
        return m_a.back();
    }
    void Append(const T& x) { m_a.push_back(x); }
    void Append(int count, const T* p) {
        if (count > 0 && p) m_a.insert(m_a.end(), p, p + count);
    }
    void Insert(int i, const T& x) {
        if (i >= 0 && i <= Count()) m_a.insert(m_a.begin() + i, x);
    }
    void Remove() {
        if (!m_a.empty()) m_a.pop_back();
    }
    void Remove(int i) {
        if (i >= 0 && i < Count()) m_a.erase(m_a.begin() + i);
    }
    void Empty() { m_a.clear(); }
    void Destroy() {
        m_a.clear();
        m_a.shrink_to_fit();
    }
    void Reserve(int capacity) {
        if (capacity > 0) m_a.reserve(static_cast<size_t>(capacity));
    }
    void SetCapacity(int capacity) {
        if (capacity < Count()) m_a.resize(static_cast<size_t>(std::max(capacity, 0)));
        Reserve(capacity);
    }
    // New elements are value-initialised; a negative count is refused.
    void SetCount(int count) {
        if (count >= 0) m_a.resize(static_cast<size_t>(count));
    }
    void Zero() { std::fill(m_a.begin(), m_a.end(), T()); }
    void Reverse() { std::reverse(m_a.begin(), m_a.end()); }
    void Swap(int i, int j) { std::swap(m_a[static_cast<size_t>(i)], m_a[static_cast<size_t>(j)]); }
    // cmp answers <0, 0, >0 as qsort's comparison does. A merge sort with bounded indices: callers'
    // comparisons need not be orders (one that calls most pairs equal stays safe), and equal elements
    // keep their order.
    bool QuickSort(int (*cmp)(const T*, const T*)) {
        if (!cmp) return false;
        const size_t n = m_a.size();
        std::vector<T> from(std::move(m_a)), to(n);
        for (size_t width = 1; width < n; width *= 2) {
            for (size_t lo = 0; lo < n; lo += 2 * width) {
                const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
                size_t i = lo, j = mid, k = lo;
                while (i < mid && j < hi) to[k++] = cmp(&from[j], &from[i]) < 0 ? from[j++] : from[i++];
                while (i < mid) to[k++] = from[i++];
                while (j < hi) to[k++] = from[j++];
            }
            from.swap(to);
        }
        m_a = std::move(from);
        return true;
    }
    int Search(const T& key) const {
        for (int i = 0; i < Count(); ++i)
            if (m_a[static_cast<size_t>(i)] == key) return i;
        return -1;
    }

protected:
    std::vector<T> m_a;
};

template <class T>
class ON_ClassArray : public ON_SimpleArray<T> {};

class ON_3dPointArray : public ON_SimpleArray<ON_3dPoint> {
public:
    ON_3dPointArray() = default;
    explicit ON_3dPointArray(int capacity) : ON_SimpleArray<ON_3dPoint>(capacity) {}
};

class ON_2dPointArray : public ON_SimpleArray<ON_2dPoint> {
public:
    ON_2dPointArray() = default;
    explicit ON_2dPointArray(int capacity) : ON_SimpleArray<ON_2dPoint>(capacity) {}
};
