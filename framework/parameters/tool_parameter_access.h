// Typed views over the tool lists of the 3D manipulators: the children a view needs are found once,
// when it is made, under the list's key and a fixed suffix ("ItemId" and "ItemSelectionFlag" under
// their bare keys), and the view is valid only when all of them were found with the expected types.
#pragma once

#include "core/wstring.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"

class KAM_ParameterCompoundAccess;
class KAM_UiToolParameterAccess;
class KAM_PointToolParameterAccess;
class KAM_UiPointToolParameterAccess;
class KAM_PlaneToolParameterAccess;
class KAM_UiPlaneToolParameterAccess;
class KAM_VectorToolParameterAccess;
class KAM_UiVectorToolParameterAccess;
KAM_DECLARE_PTR(KAM_ParameterCompoundAccess);
KAM_DECLARE_PTR(KAM_UiToolParameterAccess);
KAM_DECLARE_PTR(KAM_PointToolParameterAccess);
KAM_DECLARE_PTR(KAM_UiPointToolParameterAccess);
KAM_DECLARE_PTR(KAM_PlaneToolParameterAccess);
KAM_DECLARE_PTR(KAM_UiPlaneToolParameterAccess);
KAM_DECLARE_PTR(KAM_VectorToolParameterAccess);
KAM_DECLARE_PTR(KAM_UiVectorToolParameterAccess);

// The viewed list and whether every child was found. A view holds the list and its children, so that
// they outlive a removal from the tree; it does not follow later changes of the list's structure.
class KAM_ParameterCompoundAccess : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ParameterCompoundAccess)

public:
    // Valid exactly when a list is given.
    explicit KAM_ParameterCompoundAccess(const KAM_ParameterList_ptr& list);

    // One child to find: the list's key + suffix among the direct children, a value parameter of the type.
    struct ChildEntry {
        const char* suffix;
        KAM_ValueParameter_ptr* target;
        int typeCode;
    };
    // Nothing when already invalid; stops at the first entry that is missing or mistyped, leaving it and
    // the later targets empty.
    void ResolveChildren(const ChildEntry* entries, int count);
    // For an element of a parameter array, the array records it (HandleArrayModified with
    // notification) first; then the list's own DispatchModified.
    void DispatchModified();

    // Queries
    bool IsValid() const { return m_valid; }
    const KAM_ParameterList_ptr& GetList() const { return m_list; }

protected:
    // The direct child of exactly that key, or null.
    KAM_ParameterBase* FindDirectChild(const KAM_String& key) const;
    void Narrow(bool found) { m_valid = m_valid && found; }

    KAM_ParameterList_ptr m_list;
    bool m_valid;
};

// The UI tool parameters every tool list carries. Valid only over UI lists, whose "ItemId" is a
// KAM_ValueParameterUI.
class KAM_UiToolParameterAccess : public KAM_ParameterCompoundAccess {
    KAM_DECLARE_KIND(KAM_UiToolParameterAccess, "KAM_ParameterCompoundAccess")

public:
    static constexpr int kToolFlag2 = 2;
    static constexpr int kReferenceGeometryChanged = 0x1000000;

    explicit KAM_UiToolParameterAccess(const KAM_ParameterList_ptr& list);

    // Sets or clears bit 2 of the attributes (no notification); clearing it on a selected tool also
    // deselects it (the item's selected flag, published, and "ItemSelectionFlag").
    void SetToolFlag2(bool on);
    // Curve matching's end tool: sets or clears bit 0x10000 of the attributes, without notification
    // and only when it differs.
    static constexpr int kToolFlagBit16 = 0x10000;
    void SetToolFlagsBit16(bool on);
    // Takes the features when they differ; a marked reference list sets bit 0x1000000 of the attributes.
    void SetReferenceGeometry(const KAM_FeatureList& features);
    // The index with notification, then its parameters (none for a negative index) without.
    void SetUsedReferenceGeometry(int index, const KAM_Array<double>& values);

    // Children
    const KAM_ValueParameter_ptr& GetSelectionFlag() const { return m_selectionFlag; }
    const KAM_ValueParameter_ptr& GetAttributes() const { return m_attributes; }
    const KAM_ValueParameterUI_ptr& GetItemUI() const { return m_itemUI; }
    const KAM_ValueParameter_ptr& GetMovementIncrement() const { return m_movementIncrement; }
    const KAM_ValueParameter_ptr& GetEvent() const { return m_event; }
    const KAM_ObjListParameter_ptr& GetReferenceGeometry() const { return m_referenceGeometry; }
    const KAM_ValueParameter_ptr& GetUsedReferenceGeometry() const { return m_usedReferenceGeometry; }
    const KAM_ValueParameter_ptr& GetUsedReferenceParameters() const { return m_usedReferenceParameters; }
    const KAM_ObjListParameter_ptr& GetSnappingGeometry() const { return m_snappingGeometry; }

    // The pending UI event code, which is then set to 0 without notification; 0 without the child.
    int TakeEvent();
    // The event code as it stands; 0 without the child.
    int PeekEvent() const { return m_event ? m_event->GetIntValue() : 0; }
    // The selected flag of the item's UI attributes; false without the item.
    bool IsSelected() const { return m_itemUI && m_itemUI->GetAttributes().m_selected; }
    // When the flag differs: the item's selected flag, published, and "ItemSelectionFlag" silently.
    void SetSelected(bool selected);

private:
    KAM_ValueParameter_ptr m_selectionFlag;
    KAM_ValueParameter_ptr m_attributes;
    KAM_ValueParameterUI_ptr m_itemUI;
    KAM_ValueParameter_ptr m_movementIncrement;
    KAM_ValueParameter_ptr m_event;
    KAM_ObjListParameter_ptr m_referenceGeometry;
    KAM_ValueParameter_ptr m_usedReferenceGeometry;
    KAM_ValueParameter_ptr m_usedReferenceParameters;
    KAM_ObjListParameter_ptr m_snappingGeometry;
};

class KAM_PointToolParameterAccess : public KAM_ParameterCompoundAccess {
    KAM_DECLARE_KIND(KAM_PointToolParameterAccess, "KAM_ParameterCompoundAccess")

public:
    explicit KAM_PointToolParameterAccess(const KAM_ParameterList_ptr& list);

    const KAM_ValueParameter_ptr& GetToolPosition() const { return m_toolPosition; }

private:
    KAM_ValueParameter_ptr m_toolPosition;
};

class KAM_UiPointToolParameterAccess : public KAM_PointToolParameterAccess {
    KAM_DECLARE_KIND(KAM_UiPointToolParameterAccess, "KAM_PointToolParameterAccess", "KAM_ParameterCompoundAccess")

public:
    explicit KAM_UiPointToolParameterAccess(const KAM_ParameterList_ptr& list);

    // The label of the item's UI attributes, published when it changed.
    void SetLabel(const KAM_WString& text);
    // SetLabel, then "ToolTextId" without notification.
    void SetText(const KAM_WString& text);
    KAM_WString GetText() const;  // the item's label; empty without the item
    int GetToolState() const;     // 0 or 1
    int TakeEvent() { return m_uiTool->TakeEvent(); }

    // Children
    const KAM_UiToolParameterAccess_ptr& GetUiTool() const { return m_uiTool; }  // never empty
    const KAM_ValueParameter_ptr& GetAttributes() const { return m_attributes; }
    const KAM_ValueParameter_ptr& GetTextParameter() const { return m_text; }
    const KAM_ValueParameter_ptr& GetReferenceDirection() const { return m_referenceDirection; }

private:
    KAM_UiToolParameterAccess_ptr m_uiTool;
    KAM_ValueParameter_ptr m_attributes;
    KAM_ValueParameter_ptr m_text;
    KAM_ValueParameter_ptr m_referenceDirection;
};

class KAM_PlaneToolParameterAccess : public KAM_ParameterCompoundAccess {
    KAM_DECLARE_KIND(KAM_PlaneToolParameterAccess, "KAM_ParameterCompoundAccess")

public:
    explicit KAM_PlaneToolParameterAccess(const KAM_ParameterList_ptr& list);

    const KAM_ValueParameter_ptr& GetPlane() const { return m_plane; }

private:
    KAM_ValueParameter_ptr m_plane;
};

class KAM_UiPlaneToolParameterAccess : public KAM_PlaneToolParameterAccess {
    KAM_DECLARE_KIND(KAM_UiPlaneToolParameterAccess, "KAM_PlaneToolParameterAccess", "KAM_ParameterCompoundAccess")

public:
    explicit KAM_UiPlaneToolParameterAccess(const KAM_ParameterList_ptr& list);

    const KAM_UiToolParameterAccess_ptr& GetUiTool() const { return m_uiTool; }  // never empty
    const KAM_ValueParameter_ptr& GetAttributes() const { return m_attributes; }
    const KAM_ValueParameter_ptr& GetTextParameter() const { return m_text; }

private:
    KAM_UiToolParameterAccess_ptr m_uiTool;
    KAM_ValueParameter_ptr m_attributes;
    KAM_ValueParameter_ptr m_text;
};

class KAM_VectorToolParameterAccess : public KAM_ParameterCompoundAccess {
    KAM_DECLARE_KIND(KAM_VectorToolParameterAccess, "KAM_ParameterCompoundAccess")

public:
    explicit KAM_VectorToolParameterAccess(const KAM_ParameterList_ptr& list);

    // Origin plus direction; a value that does not hold exactly 3 doubles counts as 0,0,0.
    KAM_Point3d GetTipPosition() const;
    // Direction := point - origin, without notification.
    void SetTipPosition(const KAM_Point3d& point);
    double GetLength() const;  // 0 when the squared length is not positive
    // Direction := its unit vector (unchanged when of zero length) times length, with notification.
    void SetLength(double length);

    const KAM_ValueParameter_ptr& GetOrigin() const { return m_origin; }
    const KAM_ValueParameter_ptr& GetDirection() const { return m_direction; }

private:
    KAM_Point3d GetDirectionValue() const;
    KAM_Point3d GetOriginValue() const;

    KAM_ValueParameter_ptr m_origin;
    KAM_ValueParameter_ptr m_direction;
};

class KAM_UiVectorToolParameterAccess : public KAM_VectorToolParameterAccess {
    KAM_DECLARE_KIND(KAM_UiVectorToolParameterAccess, "KAM_VectorToolParameterAccess", "KAM_ParameterCompoundAccess")

public:
    static constexpr int kToolFlag8 = 8;

    explicit KAM_UiVectorToolParameterAccess(const KAM_ParameterList_ptr& list);

    // The stored plane when it holds a valid one, else the world XY plane.
    KAM_Plane GetRotationPlane() const;
    // Sets or clears bit 8 of "VectorTool_Attributes" without notification.
    void SetToolFlag8(bool on);
    KAM_WString GetText() const;  // empty without the child
    int TakeEvent() { return m_uiTool->TakeEvent(); }

    const KAM_UiToolParameterAccess_ptr& GetUiTool() const { return m_uiTool; }  // never empty
    const KAM_ValueParameter_ptr& GetAttributes() const { return m_attributes; }
    const KAM_ValueParameter_ptr& GetRotationPlaneParameter() const { return m_rotationPlane; }
    const KAM_ValueParameter_ptr& GetAngleIncrement() const { return m_angleIncrement; }
    const KAM_ValueParameter_ptr& GetAngleMaxValue() const { return m_angleMaxValue; }
    const KAM_ValueParameter_ptr& GetAngleMinValue() const { return m_angleMinValue; }
    const KAM_ValueParameter_ptr& GetTextParameter() const { return m_text; }

private:
    KAM_UiToolParameterAccess_ptr m_uiTool;
    KAM_ValueParameter_ptr m_attributes;
    KAM_ValueParameter_ptr m_rotationPlane;
    KAM_ValueParameter_ptr m_angleIncrement;
    KAM_ValueParameter_ptr m_angleMaxValue;
    KAM_ValueParameter_ptr m_angleMinValue;
    KAM_ValueParameter_ptr m_text;
};

// A point view over the element list at index; empty when there is no such element or it is no list.
KAM_PointToolParameterAccess_ptr MakePointToolParameterAccess(const KAM_ParameterArray_ptr& array, int index);
// A UI point view over the element list at index when it is a KAM_ParameterListUI; empty otherwise.
KAM_UiPointToolParameterAccess_ptr GetPointToolAccess(const KAM_ParameterArrayUI_ptr& array, int index);
// GetPointToolAccess at the element whose element id is id; empty when none has it.
KAM_UiPointToolParameterAccess_ptr GetPointToolAccessById(const KAM_ParameterArrayUI_ptr& array, int id);
// The element ids of the selected tools, in element order.
KAM_Array<int> GetSelectedToolIds(const KAM_ParameterArrayUI_ptr& array);
// The element ids of the tools whose "UiTool_Event" is not 0, in element order.
KAM_Array<int> GetToolEventIds(const KAM_ParameterArrayUI_ptr& array);

// Vector-tool twins of the point-tool accesses above.
// A vector view over the element list at index; empty when there is no such element or it is no list.
KAM_VectorToolParameterAccess_ptr MakeVectorToolParameterAccess(const KAM_ParameterArray_ptr& array, int index);
// A UI vector view over the element at position when it is a KAM_ParameterListUI; empty otherwise.
KAM_UiVectorToolParameterAccess_ptr GetVectorToolAccess(const KAM_ParameterArrayUI_ptr& array, int position);
// GetVectorToolAccess at the element whose element id is id; empty when none has it.
KAM_UiVectorToolParameterAccess_ptr GetVectorToolAccessById(const KAM_ParameterArrayUI_ptr& array, int id);
// True as soon as one element's vector tool is selected; false for an empty or missing array.
bool AnyToolSelected(const KAM_ParameterArrayUI_ptr& array);
// The element ids of the selected vector tools, in element order.
KAM_Array<int> SelectedToolItemIds(const KAM_ParameterArrayUI_ptr& array);
// Sets bit 0x40000 of "UiTool_Attributes" (the base handle snaps) without notification when clear.
void SetToolFlagsBit18(const KAM_UiToolParameterAccess_ptr& tool);
