// Fuzz target: the host's .k3dm document reader. A refused file must leave the output empty and say
// why; an accepted one must write back to bytes that read again and write back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rhino/host/k3dm_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ON_MemoryArchive in(data, size);
    kamhost::K3dmFile file;
    std::string error;
    if (!kamhost::ReadK3dm(in, file, error)) {
        if (!file.layers.empty() || !file.objects.empty() || !file.chunks.empty() || error.empty()) __builtin_trap();
        return 0;
    }
    ON_MemoryArchive once(ON::write3dm);
    if (!kamhost::WriteK3dm(file, once)) __builtin_trap();
    ON_MemoryArchive again(once.Bytes().data(), once.Bytes().size());
    kamhost::K3dmFile back;
    if (!kamhost::ReadK3dm(again, back, error)) __builtin_trap();
    ON_MemoryArchive twice(ON::write3dm);
    if (!kamhost::WriteK3dm(back, twice) || twice.Bytes() != once.Bytes()) __builtin_trap();
    return 0;
}
