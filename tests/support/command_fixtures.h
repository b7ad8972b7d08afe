// Features with chosen serial numbers and parameter lists for the transaction and operator tests.
#pragma once

#include "document/model/geo_feature_obj.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/value_parameter.h"

namespace command_fixture {

// A kernel-geometry feature that answers its stored serial number, as a wrapper without a live host
// object does.
class SerialFeature : public KAM_GeoFeatureObj {
public:
    explicit SerialFeature(unsigned int serial) { SetStoredSerialNumber(serial); }
    unsigned int GetSerialNumber() const override { return GetStoredSerialNumber(); }
    bool IsSameObject(const KAM_FeatureObj& other) const override { return this == &other; }
};

inline KAM_FeatureObj_ptr Feature(unsigned int serial) { return KAM_FeatureObj_ptr::Adopt(new SerialFeature(serial)); }

inline KAM_FeatureList Features(std::initializer_list<unsigned int> serials) {
    KAM_FeatureList list;
    for (unsigned int s : serials) list.Append(Feature(s));
    return list;
}

// A root list "Offset" with a double "Distance" and an object list "Curves".
inline KAM_ParameterList_ptr OffsetList(double distance) {
    KAM_ParameterList_ptr root = KAM_ParFactory::CreateRootParameterList("Offset", 1);
    KAM_ParFactory::CreateDoubleParameter(root, "Distance", distance, 1);
    KAM_ParFactory::CreateObjListParameter(root, "Curves", 1);
    return root;
}

// Owns a parameter tree and invalidates it at the end, as an operator does.
struct OwnedList {
    explicit OwnedList(KAM_ParameterList_ptr l) : list(std::move(l)) {}
    ~OwnedList() {
        if (list) list->Invalidate();
    }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    KAM_ParameterList_ptr list;
};

}  // namespace command_fixture
