// The kind filter, the current document query and the container collection.
#include "document/model/doc_iterator.h"

bool FeatureKindPassesFilter(int kind, int filter) {
    struct Admits {
        int bit;
        int kind;
    };
    static constexpr Admits kTable[] = {{kFilterSurface, KAM_FeatureObj::kFeatureSurface},
                                        {kFilterPolysurface, KAM_FeatureObj::kFeaturePolysurface},
                                        {kFilterMesh, KAM_FeatureObj::kFeatureMesh},
                                        {kFilterCurve, KAM_FeatureObj::kFeatureCurve},
                                        {kFilterPolyline, KAM_FeatureObj::kFeaturePolylineCurve},
                                        {kFilterEdge, KAM_FeatureObj::kFeatureEdge},
                                        {kFilterPoint, KAM_FeatureObj::kFeaturePoint}};
    for (const Admits& a : kTable)
        if ((filter & a.bit) != 0 && a.kind == kind) return true;
    return false;
}

KAM_Document_ptr GetCurrentDocument() { return KAM_Document_ptr(); }

void CollectContainerElements(const KAM_ObjectArray<KAM_DocElement_ptr>& elements,
                              KAM_ObjectArray<KAM_DocElement_ptr>& out) {
    for (const KAM_DocElement_ptr& element : elements) {
        const KAM_DocContainer_ptr container(element);
        if (container) out.Append(element);
    }
}
