// KAM_ParameterArray: element lists made from one template and identified by their ItemId, with the
// ids added, modified and deleted since the last dispatch; KAM_ParameterArrayUI, its UI mirror.
#pragma once

#include "core/array.h"
#include "core/object_array.h"
#include "framework/parameters/parameter_list.h"

class KAM_ParameterArray;
class KAM_ParameterArrayUI;
KAM_DECLARE_PTR(KAM_ParameterArray);
KAM_DECLARE_PTR(KAM_ParameterArrayUI);

class KAM_ParameterArray : public KAM_ParameterBase {
    KAM_DECLARE_KIND(KAM_ParameterArray, "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    // Type 19, never persistent; keeps a clone of the template (none when it is empty).
    KAM_ParameterArray(const KAM_EventSubscriber_ptr& father, const KAM_String& key,
                       const KAM_ParameterBase_ptr& templateList, int capacity);
    ~KAM_ParameterArray() override;

    // Overrides of the node's operations (Write and Read are the node's: the header only, nothing).
    // The array's own event first, while the id lists are filled; then the flagged elements' events.
    void DispatchModified() override;
    void CopyData(KAM_ParameterBase& other, bool notify) override;
    void SyncData(KAM_ParameterBase& other) override;
    KAM_ParameterBase_ptr Clone() override;
    KAM_ParameterBase_ptr CreateUIParameter(const KAM_EventSubscriber_ptr& father) override;
    void CopyFrom(KAM_ParameterBase_ptr other) override;
    void Invalidate() override;
    // HandleArrayModified(-1, notify).
    void SetModified(bool notify) override;
    // HandleArrayModified for that element alone.
    void ChildModified(KAM_ParameterBase& child) override;
    void Dump(int level, int bits) const override;
    void ResetModifiedFlags() override;

    // Element operations, in the order of the array's design
    // Appends for an index outside 0..count-1, else inserts before it; records the id as added.
    virtual void InsertElement(const KAM_ParameterBase_ptr& element, int index, bool notify);
    // The element whose "ItemId" value is itemId, else a new one from the template; empty without template.
    virtual KAM_ParameterBase_ptr GetOrAddElement(int itemId, int index, bool notify);
    // Records the flagged elements (one index, or all for -1) and marks or dispatches the array.
    virtual void HandleArrayModified(int index, bool notify);
    // Appends a new element from the template without marking the array; empty without template.
    virtual KAM_ParameterBase_ptr AddNewElement(int itemId);
    virtual bool HasElements(const KAM_ParameterArray_ptr& other) const;

    // A negative index means the current element; nothing for an index outside the list.
    void RemoveElement(int index, bool notify);
    void RemoveAllElements(bool notify);

    // Queries
    KAM_ParameterBase_ptr GetElement(int index) const;        // empty outside 0..count-1
    KAM_ParameterList_ptr GetElementList(int index) const;    // empty outside, or when no list
    KAM_ParameterBase_ptr FindElementById(int itemId) const;  // by the element id field
    int IndexOfElementId(int itemId) const;                   // -1 when none
    // The first element whose "ItemId" child is an int value equal to itemId; an element without one
    // counts as -1. -1 when none.
    int IndexOfItemId(int itemId) const;
    int GetElementCount() const { return m_elements.GetCount(); }
    int GetCurrentElementIndex() const { return m_currentIndex; }
    int GetCapacity() const { return m_capacity; }
    const KAM_ParameterBase_ptr& GetTemplate() const { return m_template; }
    const KAM_Array<int>& GetAddedElements() const { return m_AddedElements; }
    const KAM_Array<int>& GetModifiedElements() const { return m_ModifiedElements; }
    const KAM_Array<int>& GetDeletedElements() const { return m_DeletedElements; }

protected:
    // The shared walk of SyncData and CopyData: true when anything changed.
    bool MirrorElements(KAM_ParameterArray& other);
    // Gives the element's direct children that name another father the element as father.
    static void AdoptChildren(KAM_ParameterBase& element);
    void EmptyIdLists();
    // The index of that element object, found first at the index its id suggests; -1 when it is none
    // of this array's.
    int IndexOfElement(const KAM_ParameterBase& element) const;

    int m_currentIndex = -1;
    int m_capacity;
    KAM_ObjectArray<KAM_ParameterBase_ptr> m_elements;
    KAM_Array<int> m_AddedElements;
    KAM_Array<int> m_DeletedElements;  // the single entry -1: every element was removed
    KAM_Array<int> m_ModifiedElements;
    KAM_ParameterBase_ptr m_template;
};

// The mirror of a model array: its elements are UI mirrors of the model's, kept in step both ways.
class KAM_ParameterArrayUI : public KAM_ParameterArray {
    KAM_DECLARE_KIND(KAM_ParameterArrayUI, "KAM_ParameterArray", "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    // The model's key and template; a mirror of each model element, without father or element id.
    KAM_ParameterArrayUI(const KAM_EventSubscriber_ptr& father, const KAM_ParameterArray_ptr& model, int capacity);
    ~KAM_ParameterArrayUI() override;

    KAM_ParameterBase_ptr Clone() override;  // empty without model
    void Invalidate() override;
    // The model takes this array's elements first (no notification), then the array records.
    void SetModified(bool notify) override;
    // A write into one element: the model takes that element alone, then both arrays record it.
    void ChildModified(KAM_ParameterBase& child) override;
    KAM_ParameterBase_ptr GetOrAddElement(int itemId, int index, bool notify) override;
    bool HasElements(const KAM_ParameterArray_ptr& other) const override;

    // Publishes default UI attributes (kind 5) to the subscribers.
    void SendAttributeChange();

    const KAM_ParameterArray_ptr& GetModel() const { return m_model; }

private:
    KAM_ParameterArray_ptr m_model;
};
