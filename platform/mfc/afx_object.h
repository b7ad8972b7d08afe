// CObject and its runtime classes: a record per class with its name, size, base and (for dynamic
// creation) a factory. IsKindOf compares record addresses, never names, so the same class compiled
// into two plug-ins gives two records that do not match.
//
// In a class: DECLARE_DYNAMIC(Class) or DECLARE_DYNCREATE(Class); in its source file
// IMPLEMENT_DYNAMIC(Class, Base) or IMPLEMENT_DYNCREATE(Class, Base), which also register the record
// with the module's state (AfxClassInit) when the library is loaded.
#pragma once

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"

class CObject;
struct AFX_MODULE_STATE;

struct KAM_PLATFORM_API CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();  // null: not dynamically creatable
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CRuntimeClass* m_pNextClass;  // the module's list of registered classes

    // A new object of the class; null when it cannot be made dynamically.
    CObject* CreateObject() const;
    // This record or one of its bases is base (by address).
    bool IsDerivedFrom(const CRuntimeClass* base) const;
    // A class registered with the calling module's state by name; null when none is.
    static CRuntimeClass* FromName(const char* name);
};

class KAM_PLATFORM_API CObject {
public:
    virtual ~CObject();
    virtual CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* type) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Adds the record to the module state's list (once).
KAM_PLATFORM_API void AfxClassInit(CRuntimeClass* type, AFX_MODULE_STATE* state);
// The state of the module that holds the caller: each library that uses the class library links its
// own copy (platform/module_stub), hidden.
AFX_MODULE_STATE* AfxGetStaticModuleState();

// Registers a class of a module at static construction.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* type) { AfxClassInit(type, AfxGetStaticModuleState()); }
};

#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)         \
public:                                     \
    static CRuntimeClass class##class_name; \
    static CRuntimeClass* GetThisClass();   \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// The record alone: the platform's own classes, which every module shares.
#define KAM_IMPLEMENT_RUNTIMECLASS(class_name, base_name, create)                                             \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }                      \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }             \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), create, \
                                                   &base_name::GetThisClass, nullptr};

#define IMPLEMENT_DYNAMIC(class_name, base_name)               \
    KAM_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr) \
    static const AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);

#define IMPLEMENT_DYNCREATE(class_name, base_name)                               \
    CObject* class_name::CreateObject() { return new class_name; }               \
    KAM_IMPLEMENT_RUNTIMECLASS(class_name, base_name, &class_name::CreateObject) \
    static const AFX_CLASSINIT _init_##class_name(&class_name::class##class_name);

// The platform's own dynamic classes (no module registration).
#define KAM_IMPLEMENT_PLATFORM_DYNAMIC(class_name, base_name) KAM_IMPLEMENT_RUNTIMECLASS(class_name, base_name, nullptr)
#define KAM_IMPLEMENT_PLATFORM_DYNCREATE(class_name, base_name)    \
    CObject* class_name::CreateObject() { return new class_name; } \
    KAM_IMPLEMENT_RUNTIMECLASS(class_name, base_name, &class_name::CreateObject)
