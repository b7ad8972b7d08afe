// KAM_BaseUnknown, the root of the object model (reference count, kind by name), KAM_Ptr and KAM_KindCast.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

// True when name equals one entry of the chain (whole, case-sensitive texts).
bool KAM_NameInChain(const char* name, const char* const* chain, std::size_t count);

// Declares a class's name and its chain of kinds. The chain lists the names the class answers
// after its own, nearest base first; "KAM_BaseUnknown" is appended. Intermediate bases may be left out.
#define KAM_DECLARE_KIND(Class, ...)                                                                          \
public:                                                                                                       \
    static constexpr const char* KindName() { return #Class; }                                                \
    const char* GetClassName() const override { return #Class; }                                              \
    bool IsKindOf(const char* name) const override {                                                          \
        static constexpr const char* const kChain[] = {#Class __VA_OPT__(, ) __VA_ARGS__, "KAM_BaseUnknown"}; \
        return KAM_NameInChain(name, kChain, std::size(kChain));                                              \
    }                                                                                                         \
                                                                                                              \
private:

// Root of the object model: an intrusive, atomic reference count starting at 1 and a kind test by name.
class KAM_BaseUnknown {
public:
    static constexpr const char* KindName() { return "KAM_BaseUnknown"; }

    KAM_BaseUnknown() = default;
    // A copy is a new object: it starts with its own count of 1.
    KAM_BaseUnknown(const KAM_BaseUnknown&) {}
    KAM_BaseUnknown& operator=(const KAM_BaseUnknown&) { return *this; }

    virtual const char* GetClassName() const;
    virtual bool IsKindOf(const char* name) const;
    virtual ~KAM_BaseUnknown();
    virtual int32_t AddRef();
    virtual int32_t Release();  // destroys the object when the count reaches 0
    virtual bool IsSame(const KAM_BaseUnknown* other) const;
    virtual bool IsNotSame(const KAM_BaseUnknown* other) const;
    virtual void ClearSubscriptions();

    int32_t RefCount() const { return m_refCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int32_t> m_refCount{1};
};

// One counted reference to an object, or empty.
class KAM_SmartPointerBase {
public:
    virtual ~KAM_SmartPointerBase() = default;
    virtual const char* PointeeClassName() const;  // "" when empty
    virtual bool PointeeIsKindOf(const char* name) const;

    KAM_BaseUnknown* RawObject() const { return m_object; }

protected:
    KAM_SmartPointerBase() = default;
    KAM_SmartPointerBase(const KAM_SmartPointerBase&) = delete;
    KAM_SmartPointerBase& operator=(const KAM_SmartPointerBase&) = delete;

    KAM_BaseUnknown* m_object = nullptr;
};

// The typed pointer of class T; every KAM_<Class>_ptr is one of these. An object enters only when it
// passes the kind test for T's name.
template <class T>
class KAM_Ptr final : public KAM_SmartPointerBase {
public:
    // Construction
    KAM_Ptr() = default;
    // Adds a reference. Explicit, so that `ptr = new X` (adoption) is never confused with it.
    explicit KAM_Ptr(KAM_BaseUnknown* object) { Take(object); }
    KAM_Ptr(const KAM_Ptr& other) : KAM_SmartPointerBase() {
        m_object = other.m_object;
        if (m_object) m_object->AddRef();
    }
    KAM_Ptr(KAM_Ptr&& other) noexcept : KAM_SmartPointerBase() { std::swap(m_object, other.m_object); }
    template <class U>
    KAM_Ptr(const KAM_Ptr<U>& other) {
        if (other.PointeeIsKindOf(T::KindName())) Take(other.RawObject());
    }
    KAM_Ptr(const KAM_SmartPointerBase& other) {
        if (other.PointeeIsKindOf(T::KindName())) Take(other.RawObject());
    }
    // For classes that make instances by id (KAM_Serializable_ptr(classId)); the new object enters
    // only when it is a kind of T.
    template <class Id>
    requires std::same_as<Id, int> && requires(Id id) { T::CreateByClassId(id); }
    explicit KAM_Ptr(Id classId) { *this = T::CreateByClassId(classId); }
    // For classes that load instances by name (KAM_ResourceBundle_ptr(baseName, locale) and
    // KAM_ResourceBundle_ptr(baseName)): empty when T::Load finds nothing. The tests before the Load
    // keep object pointers, other pointers and class ids on the constructors above.
    template <class Name>
    requires(!std::integral<Name>) && (!std::convertible_to<const Name&, KAM_BaseUnknown*>)&&(
                                          !std::derived_from<Name, KAM_SmartPointerBase>)&&requires(const Name& name) {
        T::Load(name);
    }
    explicit KAM_Ptr(const Name& baseName) { *this = T::Load(baseName); }
    template <class Name, class Locale>
    requires requires(const Name& name, const Locale& locale) { T::Load(name, locale); }
    explicit KAM_Ptr(const Name& baseName, const Locale& locale) { *this = T::Load(baseName, locale); }
    ~KAM_Ptr() override {
        if (m_object) m_object->Release();
    }

    // Wraps a new object, taking over its creation reference.
    static KAM_Ptr Adopt(KAM_BaseUnknown* object) {
        KAM_Ptr p;
        p = object;
        return p;
    }

    // Assignment of a raw object adopts the caller's reference; a failed kind test leaves the
    // pointer empty and the object untouched.
    KAM_Ptr& operator=(KAM_BaseUnknown* object) {
        KAM_BaseUnknown* old = m_object;
        m_object = (object && object->IsKindOf(T::KindName())) ? object : nullptr;
        if (old) old->Release();
        return *this;
    }
    KAM_Ptr& operator=(const KAM_Ptr& other) { return AssignChecked(other.m_object); }
    KAM_Ptr& operator=(KAM_Ptr&& other) noexcept {
        if (this != &other) {
            KAM_BaseUnknown* old = m_object;
            m_object = other.m_object;
            other.m_object = nullptr;
            if (old) old->Release();
        }
        return *this;
    }
    template <class U>
    KAM_Ptr& operator=(const KAM_Ptr<U>& other) {
        return AssignChecked(other.PointeeIsKindOf(T::KindName()) ? other.RawObject() : nullptr);
    }
    KAM_Ptr& operator=(const KAM_SmartPointerBase& other) {
        return AssignChecked(other.PointeeIsKindOf(T::KindName()) ? other.RawObject() : nullptr);
    }
    KAM_Ptr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Queries
    T* Get() const { return static_cast<T*>(m_object); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool IsEmpty() const { return m_object == nullptr; }
    explicit operator bool() const { return m_object != nullptr; }
    static constexpr const char* ClassName() { return T::KindName(); }

    void Reset() {
        KAM_BaseUnknown* old = m_object;
        m_object = nullptr;
        if (old) old->Release();
    }

    // Releases the held object and takes over the creation reference of the given one when it is a
    // kind of T. An object of another kind is released at once, so that the reference handed over
    // is never lost: false, and the pointer empty.
    bool Attach(KAM_BaseUnknown* object) {
        const bool kept = object && object->IsKindOf(T::KindName());
        *this = kept ? object : nullptr;
        if (object && !kept) object->Release();
        return kept;
    }

    // Hands the held reference to the caller; the pointer becomes empty.
    T* Detach() {
        T* object = Get();
        m_object = nullptr;
        return object;
    }

private:
    void Take(KAM_BaseUnknown* object) {
        if (object && object->IsKindOf(T::KindName())) {
            object->AddRef();
            m_object = object;
        }
    }
    // The new reference is added before the old one is dropped, so self-assignment is safe.
    KAM_Ptr& AssignChecked(KAM_BaseUnknown* object) {
        if (object) object->AddRef();
        KAM_BaseUnknown* old = m_object;
        m_object = object;
        if (old) old->Release();
        return *this;
    }
};

// Equal when both are empty or both hold the same object.
inline bool operator==(const KAM_SmartPointerBase& a, const KAM_SmartPointerBase& b) {
    if (!a.RawObject() || !b.RawObject()) return a.RawObject() == b.RawObject();
    return a.RawObject()->IsSame(b.RawObject());
}
inline bool operator!=(const KAM_SmartPointerBase& a, const KAM_SmartPointerBase& b) { return !(a == b); }

// The object as a T when it passes the kind test for T::KindName(), else null: the test and its
// cast in one step, so that the name is never typed beside the type.
template <class T>
T* KAM_KindCast(KAM_BaseUnknown* object) {
    return object && object->IsKindOf(T::KindName()) ? static_cast<T*>(object) : nullptr;
}
template <class T>
const T* KAM_KindCast(const KAM_BaseUnknown* object) {
    return object && object->IsKindOf(T::KindName()) ? static_cast<const T*>(object) : nullptr;
}
template <class T>
T* KAM_KindCast(const KAM_SmartPointerBase& pointer) {
    return KAM_KindCast<T>(pointer.RawObject());
}

#define KAM_DECLARE_PTR(Class) using Class##_ptr = KAM_Ptr<Class>

class KAM_BaseUnknown;
KAM_DECLARE_PTR(KAM_BaseUnknown);
