// KAM_AnalysisObj_Sections: the section curves of one input object of the classic section analysis,
// their curvature graphs and the id of the object's display.
#pragma once

#include "core/base_unknown.h"
#include "core/object_array.h"
#include "document/wrappers/rhino_object.h"
#include "platform/opennurbs/on_array.h"

class KAM_CurveDeviation;
class ON_Curve;

class KAM_AnalysisObj_Sections : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_AnalysisObj_Sections)

public:
    explicit KAM_AnalysisObj_Sections(const KAM_Rhino_Object_ptr& object);
    ~KAM_AnalysisObj_Sections() override;
    KAM_AnalysisObj_Sections(const KAM_AnalysisObj_Sections&) = delete;
    KAM_AnalysisObj_Sections& operator=(const KAM_AnalysisObj_Sections&) = delete;

    KAM_Rhino_Object_ptr GetObject() const { return *m_object; }
    // Takes over every curve and graph in order; both given arrays are left empty.
    void AddSections(ON_SimpleArray<ON_Curve*>& curves, ON_SimpleArray<KAM_CurveDeviation*>& graphs);
    void ClearSections();
    // Both objects exist and designate the same host object.
    virtual bool IsSameObject(const KAM_AnalysisObj_Sections& other) const;

    const ON_SimpleArray<ON_Curve*>& GetCurves() const { return m_curves; }
    const ON_SimpleArray<KAM_CurveDeviation*>& GetGraphs() const { return m_graphs; }

    int m_displayId = 0;  // 0: no display

private:
    KAM_Rhino_Object_ptr* m_object;
    ON_SimpleArray<ON_Curve*> m_curves;
    // One per intersection when graphs were asked for; an unusable intersection adds a graph but no
    // curve, so the two arrays need not run in parallel.
    ON_SimpleArray<KAM_CurveDeviation*> m_graphs;
};
KAM_DECLARE_PTR(KAM_AnalysisObj_Sections);

using KAM_AnalysisObj_SectionsArray = KAM_ObjectArray<KAM_AnalysisObj_Sections_ptr>;
