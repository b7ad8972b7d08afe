// Archive helpers of the read/write tests: objects written to bytes and read back, seekable or not.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/serializable.h"
#include "tests/support/unseekable_buf.h"

// Reads the object's body from the bytes, through a seekable stream or one that cannot seek.
template <class T>
int ReadFrom(T& object, const std::string& bytes, bool pipe) {
    UnseekableBuf pipeBuf(bytes);
    std::istringstream seekable(bytes);
    std::istream piped(&pipeBuf);
    KAM_BinaryReader reader(pipe ? piped : static_cast<std::istream&>(seekable));
    return object.Read(reader);
}

// The object's body as bytes; `result` gets what Write answered.
template <class T>
std::string Written(const T& object, int* result = nullptr) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    const int n = object.Write(writer);
    if (result) *result = n;
    return out.str();
}

// The object as a whole element (kind, version and body), which must write.
inline std::string WrittenElement(const KAM_Serializable& object) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    EXPECT_GT(object.WriteElement(writer), 0);
    return out.str();
}
