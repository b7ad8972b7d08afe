// KAM_RhinoDocIterator: the objects of the active host document handed out as wrappers, filtered by
// feature kind, visibility, layer and two face conditions, block instances broken into their parts.
#pragma once

#include <memory>

#include "document/model/doc_iterator.h"
#include "platform/rhino/rhino_object_iterator.h"

class CRhinoObject;

class KAM_RhinoDocIterator : public KAM_DocIterator {
public:
    KAM_RhinoDocIterator();
    ~KAM_RhinoDocIterator();
    KAM_RhinoDocIterator(const KAM_RhinoDocIterator&) = delete;
    KAM_RhinoDocIterator& operator=(const KAM_RhinoDocIterator&) = delete;

    KAM_FeatureObj_ptr First() override;
    KAM_FeatureObj_ptr Next() override;
    // One candidate step: the next pending part, or the wrapper of the object; empty when it does
    // not pass.
    KAM_FeatureObj_ptr MakeFeature(CRhinoObject* object);

    bool m_acceptExtrusions = false;

private:
    KAM_FeatureObj_ptr Walk(bool first);
    std::unique_ptr<CRhinoObjectIterator> m_host;
    int m_nextPart = -1;
    KAM_FeatureList m_pending{10};
};
