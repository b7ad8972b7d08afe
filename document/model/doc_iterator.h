// KAM_DocIterator (the filters of a document iteration), the kind filter and the document queries.
#pragma once

#include "core/object_array.h"
#include "document/model/doc_element.h"

// The filters of an iteration over the host document; the host iterator applies them.
class KAM_DocIterator {
public:
    virtual KAM_FeatureObj_ptr First() = 0;
    virtual KAM_FeatureObj_ptr Next() = 0;
    virtual void SetTypeFilter(int filter) { m_kindFilter = filter; }
    virtual void SetSingleFacePolysurfacesOnly(bool on) { m_singleFaceOnly = on; }
    virtual void SetUntrimmedFacesOnly(bool on) { m_untrimmedOnly = on; }
    virtual void SetVisibleFilter(bool on) { m_visibleOnly = on; }
    virtual void SetLayerFilter(int layer) { m_layerFilter = layer; }

protected:
    // Iterators are not deleted through this base.
    ~KAM_DocIterator() = default;

    int m_kindFilter = -1;  // bits of FeatureKindPassesFilter; -1 none
    bool m_singleFaceOnly = false;
    bool m_untrimmedOnly = false;
    bool m_visibleOnly = true;
    int m_layerFilter = -1;  // -1 none
};

// Bits of the kind filter and the feature kind each admits.
constexpr int kFilterSurface = 1;      // 6
constexpr int kFilterPolysurface = 2;  // 7
constexpr int kFilterMesh = 4;         // 5
constexpr int kFilterCurve = 8;        // 2
constexpr int kFilterPolyline = 16;    // 3
constexpr int kFilterEdge = 32;        // 4
constexpr int kFilterPoint = 64;       // 1
// True when any set bit admits the kind (KAM_FeatureObj::GetFeatureKind); a filter of 0 admits nothing.
bool FeatureKindPassesFilter(int kind, int filter);

// The program keeps no document of its own and defines no container kind: these classes exist so
// that their pointers can be tested, and no object is ever of them.
class KAM_Document : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Document)
public:
    KAM_Document() = delete;
};
KAM_DECLARE_PTR(KAM_Document);
class KAM_DocContainer : public KAM_DocElement {
    KAM_DECLARE_KIND(KAM_DocContainer, "KAM_DocElement", "KAM_Serializable")
public:
    KAM_DocContainer() = delete;
};
KAM_DECLARE_PTR(KAM_DocContainer);

// Always empty: callers skip their document step.
KAM_Document_ptr GetCurrentDocument();
// Appends every entry of elements that is a container; with no container kind, nothing.
void CollectContainerElements(const KAM_ObjectArray<KAM_DocElement_ptr>& elements,
                              KAM_ObjectArray<KAM_DocElement_ptr>& out);
