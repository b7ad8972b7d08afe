// Host archive helpers of the openNURBS tests: an object written to bytes, an int overwritten in
// them, and the check that every cut-short archive fails with the output unset.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"

namespace on_archive {

inline std::vector<unsigned char> Written(const ON_Object& object) {
    ON_MemoryArchive ar(ON::write3dm);
    EXPECT_TRUE(ar.WriteObject(object));
    return ar.Bytes();
}

// Overwrites the little-endian int at byte offset with value.
inline std::vector<unsigned char> Patched(std::vector<unsigned char> bytes, size_t offset, int32_t value) {
    if (offset + 4 > bytes.size()) {
        ADD_FAILURE() << "patch past the end";
        return bytes;
    }
    for (size_t k = 0; k < 4; ++k)
        bytes.at(offset + k) = static_cast<unsigned char>((static_cast<uint32_t>(value) >> (8 * k)) & 0xFF);
    return bytes;
}

// Reading every proper prefix of the object's bytes fails and leaves the output unset.
inline void ExpectEveryTruncationFails(const ON_Object& object) {
    const std::vector<unsigned char> bytes = Written(object);
    for (size_t n = 0; n < bytes.size(); ++n) {
        ON_MemoryArchive in(bytes.data(), n);
        ON_Object* read = nullptr;
        EXPECT_EQ(in.ReadObject(&read), ON_BinaryArchive::kReadFailed) << n;
        EXPECT_EQ(read, nullptr) << n;
    }
}

}  // namespace on_archive
