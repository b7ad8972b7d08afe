// KAM_ParameterArray and KAM_ParameterArrayUI: elements, id lists, dispatch and mirroring.
#include "framework/parameters/parameter_array.h"

#include "core/trace.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/value_parameter.h"

namespace {

constexpr const char* kItemIdKey = "ItemId";

bool Holds(const KAM_Array<int>& list, int id) {
    for (int v : list)
        if (v == id) return true;
    return false;
}

// The "ItemId" value of an element: -1 when it has no int "ItemId" child.
int ItemIdOf(const KAM_ParameterBase* element) {
    const KAM_ParameterList* list = element ? element->AsList() : nullptr;
    if (!list) return -1;
    static const KAM_String key(kItemIdKey);
    const KAM_ValueParameter* id = KAM_KindCast<KAM_ValueParameter>(list->FindChild(key, true));
    return id && id->GetStorageType() == ParTypeIntValue ? id->GetIntValue() : -1;
}

void SetItemIdValue(KAM_ParameterBase* element, int itemId) {
    KAM_ParameterList* list = element ? element->AsList() : nullptr;
    if (!list) return;
    static const KAM_String key(kItemIdKey);
    KAM_ValueParameter* id = KAM_KindCast<KAM_ValueParameter>(list->FindChild(key, true));
    if (id && id->GetStorageType() == ParTypeIntValue) id->SetIntValue(itemId, false);
}

}  // namespace

KAM_ParameterArray::KAM_ParameterArray(const KAM_EventSubscriber_ptr& father, const KAM_String& key,
                                       const KAM_ParameterBase_ptr& templateList, int capacity)
    : KAM_ParameterBase(ParTypeParameterArray, father, key, 0),
      m_capacity(capacity),
      m_elements(capacity),
      m_AddedElements(capacity),
      m_DeletedElements(capacity),
      m_ModifiedElements(capacity) {
    if (templateList) m_template = templateList->Clone();
}

KAM_ParameterArray::~KAM_ParameterArray() { KAM_ParameterArray::Invalidate(); }

void KAM_ParameterArray::EmptyIdLists() {
    m_AddedElements.SetCount(0);
    m_DeletedElements.SetCount(0);
    m_ModifiedElements.SetCount(0);
}

KAM_ParameterBase_ptr KAM_ParameterArray::GetElement(int index) const {
    if (index < 0 || index >= m_elements.GetCount()) return KAM_ParameterBase_ptr();
    return m_elements[index];
}

KAM_ParameterList_ptr KAM_ParameterArray::GetElementList(int index) const {
    return KAM_ParameterList_ptr(GetElement(index));
}

KAM_ParameterBase_ptr KAM_ParameterArray::FindElementById(int itemId) const {
    return GetElement(IndexOfElementId(itemId));
}

int KAM_ParameterArray::IndexOfElementId(int itemId) const {
    for (int i = 0; i < m_elements.GetCount(); ++i)
        if (m_elements[i] && m_elements[i]->GetElementId() == itemId) return i;
    return -1;
}

int KAM_ParameterArray::IndexOfItemId(int itemId) const {
    for (int i = 0; i < m_elements.GetCount(); ++i)
        if (ItemIdOf(m_elements[i].Get()) == itemId) return i;
    return -1;
}

void KAM_ParameterArray::AdoptChildren(KAM_ParameterBase& element) {
    KAM_ParameterList* list = element.AsList();
    if (!list) return;
    const KAM_EventSubscriber_ptr father(&element);
    for (int i = 0; i < list->GetCount(); ++i) {
        KAM_ParameterBase_ptr child = list->GetChild(i);
        if (!child) continue;
        const KAM_ParameterBase* current = child->GetFatherParameter();
        if (!current || current->IsDifferent(element)) child->SetFather(father);
    }
}

void KAM_ParameterArray::InsertElement(const KAM_ParameterBase_ptr& element, int index, bool notify) {
    if (!element) return;
    if (index < 0 || index >= m_elements.GetCount()) {
        m_elements.Append(element);
        m_currentIndex = m_elements.GetCount() - 1;
    } else {
        m_elements.Insert(index, element);
        m_currentIndex = index;
    }
    if (!Holds(m_AddedElements, element->GetElementId())) m_AddedElements.Append(element->GetElementId());
    element->SetFather(KAM_EventSubscriber_ptr(this));
    AdoptChildren(*element);
    HandleArrayModified(m_currentIndex, notify);
}

KAM_ParameterBase_ptr KAM_ParameterArray::GetOrAddElement(int itemId, int index, bool notify) {
    if (!m_template) return KAM_ParameterBase_ptr();
    const int found = IndexOfItemId(itemId);
    if (found >= 0) return m_elements[found];
    KAM_ParameterBase_ptr clone = m_template->Clone();
    if (!clone) return clone;
    clone->SetElementId(itemId);
    InsertElement(clone, index, notify);
    SetItemIdValue(GetElement(m_currentIndex).Get(), itemId);
    return clone;
}

KAM_ParameterBase_ptr KAM_ParameterArray::AddNewElement(int itemId) {
    if (!m_template) return KAM_ParameterBase_ptr();
    KAM_ParameterBase_ptr clone = m_template->Clone();
    if (!clone || !clone->AsList()) return KAM_ParameterBase_ptr();
    clone->SetElementId(itemId);
    clone->SetFather(KAM_EventSubscriber_ptr(this));
    AdoptChildren(*clone);
    SetItemIdValue(clone.Get(), itemId);
    m_elements.Append(clone);
    m_currentIndex = m_elements.GetCount() - 1;
    m_AddedElements.Append(itemId);
    return clone;
}

bool KAM_ParameterArray::HasElements(const KAM_ParameterArray_ptr& other) const {
    return other && !m_elements.IsEmpty();
}

void KAM_ParameterArray::RemoveElement(int index, bool notify) {
    if (index < 0) index = m_currentIndex;
    if (index < 0 || index >= m_elements.GetCount()) return;
    KAM_ParameterBase_ptr element = m_elements[index];
    m_DeletedElements.Append(element ? element->GetElementId() : -1);
    if (element) element->Invalidate();
    m_elements.RemoveAt(index);
    m_currentIndex = -1;
    HandleArrayModified(-1, notify);
}

void KAM_ParameterArray::RemoveAllElements(bool notify) {
    for (int i = 0; i < m_elements.GetCount(); ++i) {
        KAM_ParameterBase_ptr element = m_elements[i];
        if (element) element->Invalidate();
    }
    m_DeletedElements.SetCount(0);
    m_DeletedElements.Append(-1);
    m_AddedElements.SetCount(0);
    m_ModifiedElements.SetCount(0);
    m_elements.Clear();
    m_currentIndex = -1;
    HandleArrayModified(-1, notify);
}

void KAM_ParameterArray::HandleArrayModified(int index, bool notify) {
    if (index >= m_elements.GetCount()) return;
    const int first = index < 0 ? 0 : index;
    const int last = index < 0 ? m_elements.GetCount() - 1 : index;
    bool recorded = false;
    for (int i = first; i <= last; ++i) {
        const KAM_ParameterBase_ptr& element = m_elements[i];
        if (!element || !element->IsModified()) continue;
        const int id = element->GetElementId();
        if (Holds(m_AddedElements, id) || Holds(m_ModifiedElements, id)) continue;
        m_ModifiedElements.Append(id);
        recorded = true;
    }
    if (!m_modified || recorded)
        KAM_ParameterBase::SetModified(notify);
    else if (notify)
        DispatchModified();
}

void KAM_ParameterArray::SetModified(bool notify) { HandleArrayModified(-1, notify); }

int KAM_ParameterArray::IndexOfElement(const KAM_ParameterBase& element) const {
    for (int i = 0; i < m_elements.GetCount(); ++i)
        if (m_elements[i].Get() == &element) return i;
    return -1;
}

void KAM_ParameterArray::ChildModified(KAM_ParameterBase& child) {
    const int index = IndexOfElement(child);
    // Not one of the elements (a stale father): the array is marked as a whole, as before.
    if (index < 0)
        SetModified(false);
    else
        HandleArrayModified(index, false);
}

void KAM_ParameterArray::DispatchModified() {
    if (!m_modified) return;
    SendModifyEvent();
    EmptyIdLists();
    m_modified = false;
    for (int i = 0; i < m_elements.GetCount(); ++i) {
        KAM_ParameterBase_ptr element = m_elements[i];
        if (element && element->IsModified()) element->DispatchModified();
    }
}

void KAM_ParameterArray::ResetModifiedFlags() {
    if (!m_modified) return;
    for (const KAM_ParameterBase_ptr& element : m_elements)
        if (element) element->ResetModifiedFlags();
    EmptyIdLists();
    m_modified = false;
}

bool KAM_ParameterArray::MirrorElements(KAM_ParameterArray& other) {
    EmptyIdLists();
    bool changed = false;
    for (int i = m_elements.GetCount() - 1; i >= 0; --i) {
        const KAM_ParameterBase_ptr& element = m_elements[i];
        if (element && other.FindElementById(element->GetElementId())) continue;
        RemoveElement(i, false);
        changed = true;
    }
    const bool hasElements = HasElements(KAM_ParameterArray_ptr(&other));
    for (int i = 0; i < other.m_elements.GetCount(); ++i) {
        KAM_ParameterBase_ptr source = other.m_elements[i];
        if (!source) continue;
        const int id = source->GetElementId();
        KAM_ParameterBase_ptr element = hasElements ? FindElementById(id) : KAM_ParameterBase_ptr();
        if (element) {
            element->SyncData(*source);
            if (element->IsModified()) {
                m_ModifiedElements.Append(id);
                changed = true;
            }
            continue;
        }
        element = GetOrAddElement(id, i, false);
        if (!element) continue;  // without a template nothing can be made
        element->SetElementId(id);
        element->SyncData(*source);
        changed = true;
    }
    return changed;
}

void KAM_ParameterArray::SyncData(KAM_ParameterBase& other) {
    KAM_ParameterArray* source = KAM_KindCast<KAM_ParameterArray>(&other);
    if (!source || !MirrorElements(*source)) return;
    MarkFatherChainModified();
}

void KAM_ParameterArray::CopyData(KAM_ParameterBase& other, bool notify) {
    KAM_ParameterArray* source = KAM_KindCast<KAM_ParameterArray>(&other);
    if (!source || !MirrorElements(*source)) return;
    HandleArrayModified(-1, notify);
}

void KAM_ParameterArray::CopyFrom(KAM_ParameterBase_ptr other) {
    RemoveAllElements(false);
    KAM_ParameterArray* source = KAM_KindCast<KAM_ParameterArray>(other.Get());
    if (!source) return;
    m_template = source->m_template ? source->m_template->Clone() : KAM_ParameterBase_ptr();
    SetKey(source->GetKey());
    for (int i = 0; i < source->m_elements.GetCount(); ++i) {
        KAM_ParameterBase_ptr from = source->m_elements[i];
        if (!from) continue;
        KAM_ParameterBase_ptr element = GetOrAddElement(from->GetElementId(), i, false);
        if (!element) continue;
        element->CopyData(*from, false);
        element->SetElementId(from->GetElementId());
    }
    HandleArrayModified(-1, false);
}

KAM_ParameterBase_ptr KAM_ParameterArray::Clone() {
    KAM_ParameterArray_ptr copy =
        KAM_ParameterArray_ptr::Adopt(new KAM_ParameterArray(m_father, GetKey(), m_template, 10));
    copy->CopyFrom(KAM_ParameterBase_ptr(this));
    return KAM_ParameterBase_ptr(copy);
}

KAM_ParameterBase_ptr KAM_ParameterArray::CreateUIParameter(const KAM_EventSubscriber_ptr& father) {
    return KAM_ParameterBase_ptr::Adopt(new KAM_ParameterArrayUI(father, KAM_ParameterArray_ptr(this), m_capacity));
}

void KAM_ParameterArray::Invalidate() {
    if (m_template) m_template->Invalidate();
    for (int i = 0; i < m_elements.GetCount(); ++i) {
        KAM_ParameterBase_ptr element = m_elements[i];
        if (element) element->Invalidate();
    }
    m_elements.FreeAll();
    KAM_ParameterBase::Invalidate();
}

void KAM_ParameterArray::Dump(int level, int bits) const {
    if (!TraceIsActive()) return;
    DumpOwnLines(level, bits);
    TraceText("", true);
    if (bits & kDumpChildren)
        for (const KAM_ParameterBase_ptr& element : m_elements)
            if (element) element->Dump(level + 1, bits);
}

// KAM_ParameterArrayUI

KAM_ParameterArrayUI::KAM_ParameterArrayUI(const KAM_EventSubscriber_ptr& father, const KAM_ParameterArray_ptr& model,
                                           int capacity)
    : KAM_ParameterArray(father, model ? model->GetKey() : KAM_String(""),
                         model ? model->GetTemplate() : KAM_ParameterBase_ptr(), capacity),
      m_model(model) {
    if (!m_model) return;
    for (int i = 0; i < m_model->GetElementCount(); ++i) {
        KAM_ParameterBase_ptr element = m_model->GetElement(i);
        KAM_ParameterBase_ptr mirror = element ? element->CreateUIParameter(KAM_EventSubscriber_ptr()) : element;
        if (mirror) m_elements.Append(mirror);
    }
}

KAM_ParameterArrayUI::~KAM_ParameterArrayUI() { KAM_ParameterArrayUI::Invalidate(); }

KAM_ParameterBase_ptr KAM_ParameterArrayUI::GetOrAddElement(int itemId, int index, bool notify) {
    if (!m_model) return KAM_ParameterBase_ptr();
    const int found = IndexOfItemId(itemId);
    if (found >= 0) return m_elements[found];
    KAM_ParameterBase_ptr modelElement = m_model->GetOrAddElement(itemId, index, false);
    if (!modelElement) return modelElement;
    KAM_ParameterBase_ptr mirror = modelElement->CreateUIParameter(KAM_EventSubscriber_ptr());
    if (!mirror) return mirror;
    mirror->SetElementId(itemId);
    InsertElement(mirror, index, notify);
    return mirror;
}

bool KAM_ParameterArrayUI::HasElements(const KAM_ParameterArray_ptr& other) const {
    if (other && m_model && other.Get() == m_model.Get()) return true;
    return KAM_ParameterArray::HasElements(other);
}

void KAM_ParameterArrayUI::SetModified(bool notify) {
    if (m_model) {
        KAM_ParameterArray_ptr model = m_model;
        model->CopyData(*this, false);
    }
    HandleArrayModified(-1, notify);
}

void KAM_ParameterArrayUI::ChildModified(KAM_ParameterBase& child) {
    const int index = IndexOfElement(child);
    if (index < 0 || !m_model) {
        SetModified(false);
        return;
    }
    // The mirror and its model hold their elements in the same order unless one was removed on one
    // side only; the id decides.
    const int id = child.GetElementId();
    KAM_ParameterArray_ptr model = m_model;
    int modelIndex = index;
    const KAM_ParameterBase_ptr at = model->GetElement(index);
    if (!at || at->GetElementId() != id) modelIndex = model->IndexOfElementId(id);
    if (modelIndex < 0) {
        // A mirror element the model lacks: the whole walk adds it.
        SetModified(false);
        return;
    }
    const KAM_ParameterBase_ptr target = model->GetElement(modelIndex);
    target->SyncData(child);
    model->HandleArrayModified(modelIndex, false);
    HandleArrayModified(index, false);
}

KAM_ParameterBase_ptr KAM_ParameterArrayUI::Clone() {
    if (!m_model) return KAM_ParameterBase_ptr();
    KAM_ParameterArrayUI_ptr copy =
        KAM_ParameterArrayUI_ptr::Adopt(new KAM_ParameterArrayUI(m_father, m_model, m_model->GetCapacity()));
    copy->CopyData(*this, false);
    return KAM_ParameterBase_ptr(copy);
}

void KAM_ParameterArrayUI::Invalidate() {
    if (m_template) m_template->Invalidate();
    m_template.Reset();
    m_model.Reset();
    KAM_ParameterArray::Invalidate();
}

void KAM_ParameterArrayUI::SendAttributeChange() {
    KAM_ParameterChangeAttributeEvent event(KAM_UIAttributes(), kAttributeParameter);
    Publish(event);
}
