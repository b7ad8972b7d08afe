// CRhinoGetObject: the object getter. Answers are picks (`@pick O[.edge N|.face N|.part N] [at x,y,z]`
// in the headless host); each candidate passes the geometry filter, then the attribute filter (which the
// host applies itself), then CustomGeometryFilter, and a refused pick keeps the get open.
//
// GetObjects(min, max): max 1 ends the get at the first accepted pick, max > 1 at the max-th, and
// max <= 0 takes any number until Enter ("enter" or @enter), which ends it with the objects picked
// (result object when at least min, else refused, or nothing when none was picked). With
// preselection enabled, objects already selected that pass the filters answer the get at once,
// without reading an answer: those that pass are the objects, when at least min do.
//
// Geometry filter bits (0 or any_object: everything): point 1, curve 4 (curve objects, edges and
// trims), surface 8 (surface objects, single-face breps and extrusions, faces), brep 0x10 and
// polysrf 0x200000 (brep and extrusion objects), mesh 0x20, instance reference 0x1000, edge
// 0x400000 (edges), extrusion 0x40000000. A component pick is tested by its component's type; a
// block part reaches CustomGeometryFilter as the part's own object (instance-definition geometry).
//
// Attribute filter bits (0 or 0xFFFFFFFF: everything), by the kind of the candidate: curves closed
// 0x4 or open 0x8, wire 0x1 without edge 0x2 refuses edges; surfaces closed both ways 0x200 or open
// 0x400, untrimmed 0x1000 (a single-face brep, a plain surface) or trimmed 0x800, sub-surface 0x2000
// refuses a whole surface; breps untrimmed 0x1000 / trimmed single face 0x800, manifold 0x8000 /
// non-manifold 0x10000, closed 0x20000 / open 0x40000; meshes closed 0x80000 / open 0x100000; faces
// of several-face breps 0x2000 / of single-face breps 0x4000; trims boundary 0x80 or 0x100, mated
// 0x10, 0x20 or 0x40. A test applies only when the filter holds one of its bits.
#pragma once

#include <vector>

#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_obj_ref.h"

class CRhinoView;
class ON_Geometry;

class KAM_PLATFORM_API CRhinoGetObject : public CRhinoGet {
public:
    CRhinoGetObject() = default;

    void SetGeometryFilter(unsigned int filter) { m_geometry_filter = filter; }
    unsigned int GeometryFilter() const { return m_geometry_filter; }
    void SetGeometryAttributeFilter(unsigned int filter) { m_attribute_filter = filter; }
    unsigned int GeometryAttributeFilter() const { return m_attribute_filter; }
    // A pick of an object that is selected already is refused unless enabled (the default).
    void EnableAlreadySelectedObjectSelect(bool enable = true) { m_already_selected = enable; }
    // When the get ends with objects: the document's selection is cleared first (the default).
    void EnableDeselectAllBeforePostSelect(bool enable = true) { m_deselect_all = enable; }
    // When the get ends with objects: they are selected (the default).
    void EnableHighlight(bool enable = true) { m_highlight = enable; }
    // Objects selected before the get answer it (off by default).
    void EnablePreSelect(bool enable = true, bool ignore_unacceptable = true) {
        m_preselect = enable;
        m_ignore_unacceptable = ignore_unacceptable;
    }
    // Whether GetObjects forgets the objects of an earlier call (the default); without it they are
    // kept and count towards the new call's limits.
    void EnableClearObjectsOnEntry(bool enable = true) { m_clear_on_entry = enable; }

    result GetObjects(int minimum_number = 1, int maximum_number = 1);
    // success for an object result, nothing for nothing, cancel otherwise.
    CRhinoCommand::result CommandResult() const;
    int ObjectCount() const { return static_cast<int>(m_objects.size()); }
    // The i-th object (geometry type, component index, parameters and the 2D pick point); an empty
    // reference outside the range.
    const CRhinoObjRef& Object(int i) const;
    // The view the objects were picked in: the active view of the last pick; null after preselection.
    CRhinoView* View() const { return m_view; }
    // The window point in View() of the last pick; (0, 0) without one.
    ON_2dPoint Point2d() const { return m_point2d; }

    // Called per candidate after the geometry and attribute filters; false refuses it.
    virtual bool CustomGeometryFilter(const CRhinoObject* object, const ON_Geometry* geometry,
                                      ON_COMPONENT_INDEX component_index) const;
    // Whether a candidate passes the geometry and attribute filters (not the custom one).
    bool PassesGeometryFilter(const CRhinoObjRef& candidate) const;
    bool PassesAttributeFilter(const CRhinoObjRef& candidate) const;

protected:
    bool Interpret(const std::vector<std::wstring>& tokens, result& r, std::wstring& refusal) override;
    bool InterpretPick(const CRhinoScriptAnswer& pick, result& r, std::wstring& refusal) override;

private:
    // The filters in order; false with the refusal's text.
    bool Accepts(const CRhinoObjRef& candidate, std::wstring& refusal) const;
    bool Enough() const { return ObjectCount() >= m_minimum; }
    bool Full() const { return m_maximum > 0 && ObjectCount() >= m_maximum; }
    void PostSelect();

    unsigned int m_geometry_filter = 0;
    unsigned int m_attribute_filter = 0;
    bool m_already_selected = true;
    bool m_deselect_all = true;
    bool m_highlight = true;
    bool m_preselect = false;
    bool m_ignore_unacceptable = true;
    bool m_clear_on_entry = true;
    int m_minimum = 1;
    int m_maximum = 1;
    std::vector<CRhinoObjRef> m_objects;
    CRhinoView* m_view = nullptr;
    ON_2dPoint m_point2d{0.0, 0.0};
};
