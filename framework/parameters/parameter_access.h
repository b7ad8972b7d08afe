// Short-lived typed views over compound parameters: KAM_ParameterAccess, the item-list view
// KAM_ParameterListViewAccess and the tool-array view KAM_ParameterToolArrayAccess.
#pragma once

#include "core/array.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/parameter_ui.h"

// Holds the viewed parameter for the view's life; views are made on the stack and dropped.
class KAM_ParameterAccess {
public:
    explicit KAM_ParameterAccess(const KAM_SmartPointerBase& parameter) : m_parameter(parameter) {}
    virtual ~KAM_ParameterAccess() = default;
    KAM_ParameterAccess(const KAM_ParameterAccess&) = delete;
    KAM_ParameterAccess& operator=(const KAM_ParameterAccess&) = delete;

    const KAM_ParameterBase_ptr& GetParameter() const { return m_parameter; }

protected:
    KAM_ParameterBase_ptr m_parameter;
};

// The item list of the list widgets: children keyed by the list's key and a fixed suffix. Each
// getter is empty when the viewed parameter is no list or holds no value parameter of that key.
class KAM_ParameterListViewAccess : public KAM_ParameterAccess {
public:
    using KAM_ParameterAccess::KAM_ParameterAccess;

    KAM_ValueParameter_ptr GetItemList() const { return Get("ItemList"); }
    KAM_ValueParameter_ptr GetSelItems() const { return Get("SelItems"); }
    KAM_ValueParameter_ptr GetDelItems() const { return Get("DelItems"); }
    KAM_ValueParameter_ptr GetItemRsc() const { return Get("ItemRsc"); }
    KAM_ValueParameter_ptr GetItemDblClick() const { return Get("ItemDblClick"); }
    KAM_ValueParameter_ptr GetItemAttr() const { return Get("ItemAttr"); }
    KAM_ValueParameter_ptr GetAttrModifiedFlag() const { return Get("AttrModifiedFlag"); }

private:
    KAM_ValueParameter_ptr Get(const char* suffix) const;
};

// An array of tool lists, each holding the bare keys "ItemId" and "ItemSelectionFlag". The selection
// of an element is held twice: in its "ItemSelectionFlag" value and, in a UI array, in the selected
// flag of its "ItemId" UI parameter.
class KAM_ParameterToolArrayAccess : public KAM_ParameterAccess {
public:
    using KAM_ParameterAccess::KAM_ParameterAccess;

    // -1 when none, or when the viewed parameter is no array.
    int IndexOfItemId(int itemId) const;
    // A value parameter: itself when its key is name; a list: the recursive search in it; an array:
    // the recursive search in the element list at index. Empty otherwise.
    KAM_ParameterBase_ptr FindChild(const KAM_String& name, int index) const;
    KAM_ValueParameter_ptr GetItemId(int index) const;
    KAM_ValueParameter_ptr GetItemSelectionFlag(int index) const;
    KAM_ParameterList_ptr GetElementList(int index) const;
    KAM_ValueParameterUI_ptr GetItemUI(int index) const;  // empty for elements of a model array
    // The UI parameter of the element's "ItemSelectionFlag" (its attributes carry the element tool's
    // visible, enabled and highlight flags); empty for elements of a model array.
    KAM_ValueParameterUI_ptr GetItemSelectionFlagUI(int index) const;
    void SendArrayAttributeChange() const;
    // With select and exclusive, every element is deselected first.
    void SelectElement(bool select, bool exclusive, int index) const;
    void ClearSelection() const;
    // The ids of m_ModifiedElements whose child (template key + suffix) is flagged modified; false
    // when none, or when the viewed parameter is no array.
    bool SyncWithIds(KAM_Array<int>& out, const KAM_String& suffix) const;

private:
    KAM_ParameterArray* Array() const { return KAM_KindCast<KAM_ParameterArray>(m_parameter.Get()); }
};

// True as soon as one element, through its UI point-tool view (GetPointToolAccess), has the selected
// flag of its "ItemId" UI parameter set; false for an empty or missing array.
bool AnyElementExtraFlag(const KAM_ParameterArrayUI_ptr& array);
