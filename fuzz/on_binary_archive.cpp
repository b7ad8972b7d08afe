// Fuzz target of the openNURBS stand-in's object reader: any bytes as a memory archive. Every object
// read must write again, and the rewritten bytes must read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/opennurbs/on_binary_archive.h"

namespace {
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

std::vector<unsigned char> Rewrite(const ON_Object& object) {
    ON_MemoryArchive out(ON::write3dm);
    Check(out.WriteObject(object));
    return out.Bytes();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ON_MemoryArchive in(data, size);
    for (int guard = 0; guard < 64; ++guard) {
        ON_Object* read = nullptr;
        const int code = in.ReadObject(&read);
        if (code == ON_BinaryArchive::kSkippedUnknownClass) {
            Check(read == nullptr);
            continue;
        }
        if (code != ON_BinaryArchive::kReadObject) {
            Check(read == nullptr);
            break;
        }
        std::unique_ptr<ON_Object> owned(read);
        const ON_Geometry* geometry = ON_Geometry::Cast(read);
        if (geometry) (void)geometry->BoundingBox();  // exercised for its reads, any box will do
        (void)read->IsValid();                        // likewise: only a crash matters here
        const std::vector<unsigned char> bytes = Rewrite(*read);
        ON_MemoryArchive again(bytes.data(), bytes.size());
        ON_Object* second = nullptr;
        Check(again.ReadObject(&second) == ON_BinaryArchive::kReadObject);
        std::unique_ptr<ON_Object> owned_second(second);
        Check(Rewrite(*second) == bytes);
    }
    return 0;
}
