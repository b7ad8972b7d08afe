// KAM_ConstructionPlaneList: the construction planes of the views and the named ones of the active
// document, with their names, for the option dialogs; and the adding of a named construction plane.
#pragma once

#include "core/string.h"
#include "core/wstring.h"
#include "kernel/base/plane.h"
#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_string.h"

class ON_3dmConstructionPlane;

// The planes belong to the host (views and document) and must outlive the list's use; the names are
// the list's own. The user re-collects after the views or the document change.
class KAM_ConstructionPlaneList {
public:
    KAM_ConstructionPlaneList() = default;
    KAM_ConstructionPlaneList(const KAM_ConstructionPlaneList&) = delete;
    KAM_ConstructionPlaneList& operator=(const KAM_ConstructionPlaneList&) = delete;
    ~KAM_ConstructionPlaneList();

    // Edits
    // First every view's construction plane named by its viewport, then the document's named planes.
    void Collect();
    // Adds the plane (origin and normal) under the name as a named construction plane of the active
    // document, keeping the active view's grid settings; prints the outcome and collects again. False
    // without a document or an active view, or when the host refuses the plane.
    bool AddNamedConstructionPlane(const KAM_Plane& plane, const wchar_t* name);

    // Queries: out of range, an empty text or the default plane
    int Count() const { return m_planes.Count(); }
    ON_wString GetName(int index) const;
    KAM_String GetEntry(int index) const;  // the name narrowed to the low byte of each character
    KAM_WString GetLabel(int index) const;
    // The default plane reset from the construction plane's origin and normal (its own x axis is not
    // carried over).
    KAM_Plane GetPlane(int index) const;

private:
    void Clear();

    ON_SimpleArray<const ON_3dmConstructionPlane*> m_planes;
    ON_SimpleArray<ON_wString*> m_names;
};
