// KAM_OperatorInputRecord and KAM_OperatorInputRecordList: the watched input lists of an operator and
// the breps with inaccurate input edges that are rebuilt for them.
#pragma once

#include "core/object_array.h"
#include "document/model/doc_element.h"
#include "framework/parameters/obj_list_parameter.h"

// Watches one object-list parameter: when its objects change, finds the input edges whose 3D curve
// lies farther than the tolerance from their curve on the face, and has the breps that own them rebuilt.
class KAM_OperatorInputRecord {
public:
    static constexpr double kDefaultTolerance = 0.001;
    // States
    static constexpr int kStateFresh = 0;
    static constexpr int kStateAccurate = 1;   // no inaccurate edge among the inputs
    static constexpr int kStateCollected = 2;  // owners of inaccurate edges collected
    static constexpr int kStateRebuilt = 3;    // every owner rebuilt
    static constexpr int kStatePartly = 4;     // at least one owner was not rebuilt

    // False without a parameter or when its objects are the inputs already; otherwise takes them as the
    // new inputs, forgets owners and rebuilt copies, and classifies afresh: true.
    bool Refresh();
    // In the fresh state only: collects one owner brep per host object with an inaccurate input edge.
    bool Classify();
    // A host brep edge (stored serial 0) whose kernel curve lies farther than the tolerance from its
    // strip curve.
    bool IsInaccurateEdge(const KAM_FeatureObj_ptr& feature) const;
    // In states 2 and 4 only: appends a rebuilt copy of each owner that gives one.
    bool RebuildOwners();

    double m_tolerance = kDefaultTolerance;
    KAM_ObjListParameter_ptr m_parameter;
    int m_state = kStateFresh;
    KAM_FeatureList m_inputs{10};
    KAM_FeatureList m_owners{10};
    KAM_FeatureList m_rebuilt{10};
};

// Copies share the features and the parameter; Clear resets every record to a fresh one.
class KAM_OperatorInputRecordList : public KAM_ObjectArray<KAM_OperatorInputRecord> {
public:
    KAM_OperatorInputRecordList() : KAM_ObjectArray<KAM_OperatorInputRecord>(10) {}

    // The first record watching the same parameter (two empty parameters match); -1.
    int Find(const KAM_OperatorInputRecord& record) const;
};
