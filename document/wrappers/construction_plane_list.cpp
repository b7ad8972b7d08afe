// KAM_ConstructionPlaneList: view and named construction planes.
#include "document/wrappers/construction_plane_list.h"

#include "platform/opennurbs/on_3dm_settings.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_view.h"

KAM_ConstructionPlaneList::~KAM_ConstructionPlaneList() { Clear(); }

void KAM_ConstructionPlaneList::Clear() {
    for (int i = 0; i < m_names.Count(); ++i) delete m_names[i];
    m_names.Empty();
    m_planes.Empty();
}

void KAM_ConstructionPlaneList::Collect() {
    Clear();
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    ON_SimpleArray<CRhinoView*> views;
    doc->GetViewList(views, true, true);
    for (int i = 0; i < views.Count(); ++i) {
        if (!views[i]) continue;
        const CRhinoViewport& viewport = views[i]->Viewport();
        m_planes.Append(&viewport.ConstructionPlane());
        m_names.Append(new ON_wString(viewport.Name()));
    }
    for (int i = 0;; ++i) {
        const ON_3dmConstructionPlane* cplane = doc->Properties().NamedConstructionPlane(i);
        if (!cplane) break;
        m_planes.Append(cplane);
        m_names.Append(new ON_wString(cplane->m_name));
    }
}

bool KAM_ConstructionPlaneList::AddNamedConstructionPlane(const KAM_Plane& plane, const wchar_t* name) {
    const ON_Plane on_plane(ON_3dPoint(plane.origin.x, plane.origin.y, plane.origin.z),
                            ON_3dVector(plane.zAxis.x, plane.zAxis.y, plane.zAxis.z));
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    const CRhinoView* view = RhinoApp().ActiveView();
    bool ok = false;
    if (doc && view) {
        ON_3dmConstructionPlane cplane = view->ActiveViewport().ConstructionPlane();
        cplane.m_plane = on_plane;
        cplane.m_name = ON_wString(name);
        ok = doc->Properties().AddNamedConstructionPlane(cplane) >= 0;
    }
    // The name is the user's: an argument of the fixed format, never part of it.
    if (ok)
        RhinoApp().Print(L"CPlane '%s' has ben successfully created.\n", name ? name : L"");
    else
        RhinoApp().Print(L"Failed to create CPlane.\n");
    Collect();
    return ok;
}

ON_wString KAM_ConstructionPlaneList::GetName(int index) const {
    if (index < 0 || index >= m_names.Count() || !m_names[index]) return ON_wString();
    return *m_names[index];
}

KAM_String KAM_ConstructionPlaneList::GetEntry(int index) const {
    if (index < 0 || index >= m_names.Count() || !m_names[index]) return KAM_String();
    return KAM_String(m_names[index]->Array());
}

KAM_WString KAM_ConstructionPlaneList::GetLabel(int index) const {
    if (index < 0 || index >= m_names.Count() || !m_names[index]) return KAM_WString();
    return KAM_WString(m_names[index]->Array());
}

KAM_Plane KAM_ConstructionPlaneList::GetPlane(int index) const {
    KAM_Plane result;
    if (index < 0 || index >= m_planes.Count() || !m_planes[index]) return result;
    const ON_Plane& p = m_planes[index]->m_plane;
    // The in-plane axes are the kernel's choice; a degenerate normal leaves the default axes' state.
    (void)result.CreateFromNormal(KAM_Point3d(p.origin.x, p.origin.y, p.origin.z),
                                  KAM_Point3d(p.zaxis.x, p.zaxis.y, p.zaxis.z));
    return result;
}
