#include "fuzz/binary_element_readers.h"

#include "fuzz/binary_element_classes.h"

void KAM_RegisterFuzzedClasses() { KAM_RegisterFuzzClasses(); }

const KAM_FuzzElementReader* KAM_FuzzElementReaders(int* count) {
    static const KAM_FuzzElementReader kReaders[] = {
        {"any serialisable", KAM_FuzzReadAs<KAM_Serializable>, true},
        {"fuzz leaf", KAM_FuzzReadAs<KAM_FuzzLeaf>, true},
        {"fuzz node", KAM_FuzzReadAs<KAM_FuzzNode>, true},
        {"fuzz pair", KAM_FuzzReadAs<KAM_FuzzPair>, true},
    };
    *count = int(sizeof kReaders / sizeof kReaders[0]);
    return kReaders;
}
