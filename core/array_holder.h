// KAM_ArrayHolder: an owning, deep-copying pointer to one heap array.
#pragma once

#include <utility>

#include "core/object_array.h"

// An owning pointer to one heap array of elements T that copies it deeply. Never empty.
template <class T, class A = KAM_ObjectArray<T>>
class KAM_ArrayHolder {
public:
    using ArrayType = A;

    // Construction: a new array of capacity n (an object array raises it to 10).
    explicit KAM_ArrayHolder(int n = A::kDefaultCapacity) : m_array(new A(n)) {}
    // Copies hold a new array with the elements and the grow step of the other.
    KAM_ArrayHolder(const KAM_ArrayHolder& other) : m_array(new A(*other.m_array)) {}
    KAM_ArrayHolder& operator=(const KAM_ArrayHolder& other) {
        if (this != &other) {
            A* fresh = new A(*other.m_array);
            delete m_array;
            m_array = fresh;
        }
        return *this;
    }
    ~KAM_ArrayHolder() { delete m_array; }

    // Queries
    A& operator*() const { return *m_array; }
    A* operator->() const { return m_array; }
    A* Get() const { return m_array; }
    int GetCount() const { return m_array->GetCount(); }
    decltype(auto) operator[](int i) const { return (*m_array)[i]; }

    // Edits
    void SetCount(int n) { m_array->SetCount(n); }
    void Append(const T& value) { m_array->Append(value); }
    // Every element back to its default value, count 0.
    void Empty() { m_array->Clear(); }
    void Swap(KAM_ArrayHolder& other) noexcept { std::swap(m_array, other.m_array); }

private:
    A* m_array;
};
