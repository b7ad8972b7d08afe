// Fuzz target: the host's .k3dm document reader. A refused file must leave the output empty and say
// why; an accepted one must write back to bytes that read again and write back the same. The input is
// read twice: with the CRC-32 check, as @open reads, and without it, so that changed bytes reach every
// record reader rather than stopping at the first checksum.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rhino/host/k3dm_archive.h"

namespace {

void ReadAndWriteBack(const uint8_t* data, size_t size, kamhost::K3dmChecksums checksums) {
    ON_MemoryArchive in(data, size);
    kamhost::K3dmFile file;
    std::string error;
    if (!kamhost::ReadK3dm(in, file, error, checksums)) {
        if (!file.layers.empty() || !file.objects.empty() || !file.chunks.empty() || error.empty()) __builtin_trap();
        return;
    }
    ON_MemoryArchive once(ON::write3dm);
    if (!kamhost::WriteK3dm(file, once)) __builtin_trap();
    ON_MemoryArchive again(once.Bytes().data(), once.Bytes().size());
    kamhost::K3dmFile back;
    if (!kamhost::ReadK3dm(again, back, error)) __builtin_trap();  // written with its checksums
    ON_MemoryArchive twice(ON::write3dm);
    if (!kamhost::WriteK3dm(back, twice) || twice.Bytes() != once.Bytes()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadAndWriteBack(data, size, kamhost::K3dmChecksums::check);
    ReadAndWriteBack(data, size, kamhost::K3dmChecksums::ignore);
    return 0;
}
