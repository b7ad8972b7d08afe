// CObject and runtime classes.
#include "platform/mfc/afx_object.h"

#include <cstring>

#include "platform/mfc/afx_module_state.h"

CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr, nullptr};

CRuntimeClass* CObject::GetThisClass() { return &classCObject; }
CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }
CObject::~CObject() = default;

bool CObject::IsKindOf(const CRuntimeClass* type) const { return type && GetRuntimeClass()->IsDerivedFrom(type); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (c == base) return true;
    return false;
}

CRuntimeClass* CRuntimeClass::FromName(const char* name) {
    if (!name) return nullptr;
    for (CRuntimeClass* c = AfxGetModuleState()->m_pClassList; c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, name) == 0) return c;
    return nullptr;
}

void AfxClassInit(CRuntimeClass* type, AFX_MODULE_STATE* state) {
    if (!type || !state) return;
    for (CRuntimeClass* c = state->m_pClassList; c; c = c->m_pNextClass)
        if (c == type) return;
    type->m_pNextClass = state->m_pClassList;
    state->m_pClassList = type;
}
