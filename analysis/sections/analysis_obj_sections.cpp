// KAM_AnalysisObj_Sections: the curves and graphs of one sectioned object, owned here.
#include "analysis/sections/analysis_obj_sections.h"

#include "analysis/geometry/curve_deviation.h"
#include "platform/opennurbs/on_curve.h"

KAM_AnalysisObj_Sections::KAM_AnalysisObj_Sections(const KAM_Rhino_Object_ptr& object)
    : m_object(new KAM_Rhino_Object_ptr(object)) {}

KAM_AnalysisObj_Sections::~KAM_AnalysisObj_Sections() {
    delete m_object;
    m_object = nullptr;
    ClearSections();
    m_displayId = 0;
}

void KAM_AnalysisObj_Sections::AddSections(ON_SimpleArray<ON_Curve*>& curves,
                                           ON_SimpleArray<KAM_CurveDeviation*>& graphs) {
    for (int i = 0; i < curves.Count(); ++i) m_curves.Append(curves[i]);
    for (int i = 0; i < graphs.Count(); ++i) m_graphs.Append(graphs[i]);
    curves.SetCount(0);
    graphs.SetCount(0);
}

void KAM_AnalysisObj_Sections::ClearSections() {
    for (int i = 0; i < m_graphs.Count(); ++i) delete m_graphs[i];
    for (int i = 0; i < m_curves.Count(); ++i) delete m_curves[i];
    m_graphs.SetCount(0);
    m_curves.SetCount(0);
}

bool KAM_AnalysisObj_Sections::IsSameObject(const KAM_AnalysisObj_Sections& other) const {
    if (!m_object || !other.m_object) return false;
    const KAM_Rhino_Object_ptr& mine = *m_object;
    const KAM_Rhino_Object_ptr& theirs = *other.m_object;
    return mine && theirs && mine->IsSameHostObject(*theirs);
}
