// KAM_FuzzElementReader: the destinations the element fuzz target reads into.
#pragma once

#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"

// The destinations the element fuzz target reads into. The first input byte picks one and the kind
// of stream it comes through.
//
// To fuzz another serialisable kind: register its class in KAM_RegisterFuzzedClasses and add a line
// to the table in binary_element_readers.cpp, e.g.
//     {"nurbs surface", KAM_FuzzReadAs<KAM_NurbsSurface>, true},
// and, for seeds, write a few of its elements in binary_element_seeds.cpp.
struct KAM_FuzzElementReader {
    const char* name;
    // Reads one element; on success, puts the object's rewritten element into *rewritten (left
    // empty for an object that read but is not meant to be written again).
    int (*read)(KAM_BinaryReader& reader, std::string* rewritten);
    // Whether an element that reads must write again and read back to the same bytes.
    bool roundTrip;
};

template <class T>
int KAM_FuzzReadAs(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_Ptr<T> object;
    const int n = reader.ReadElement(object);
    if (n > 0 && rewritten) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        if (object->WriteElement(writer) < 0) __builtin_trap();  // read, yet cannot be written
        *rewritten = out.str();
    }
    return n;
}

void KAM_RegisterFuzzedClasses();
const KAM_FuzzElementReader* KAM_FuzzElementReaders(int* count);
// The first input byte that picks reader `reader` of the table and stream kind 0, 1 or 2: reader +
// count x stream, so that the table may hold up to 85 readers.
int KAM_FuzzSelectorByte(int reader, int stream);
