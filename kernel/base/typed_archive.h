// KAM_TypedArchive: the typed host-side archive interface, implemented outside the kernel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

// Typed reads and writes of a second, host-side form of persistence, used by the knot vectors and
// the NURBS surface through the geometry archive operations. Each operation answers true on success.
// The kernel supplies no implementation.
class KAM_TypedArchive {
public:
    virtual ~KAM_TypedArchive() = default;

    [[nodiscard]] virtual bool WriteBool(bool value) = 0;
    virtual bool ReadBool(bool& value) = 0;
    [[nodiscard]] virtual bool WriteInt(const int32_t& value) = 0;
    virtual bool ReadInt(int32_t& value) = 0;
    [[nodiscard]] virtual bool WriteDoubles(int32_t count, const double* values) = 0;
    virtual bool ReadDoubles(int32_t count, double* values) = 0;
};

// Reads count doubles into out in chunks, growing out only as the reads succeed, so that a count
// the archive cannot back allocates at most half again what has been read plus one chunk. False,
// with out emptied, for a negative count, a failed read or storage that cannot be had.
inline bool KAM_ReadDoublesInChunks(KAM_TypedArchive& archive, int32_t count, std::vector<double>& out) {
    // 64 KB: large enough that a sound archive is read in few calls.
    constexpr int32_t kChunk = 8192;
    out.clear();
    if (count < 0) return false;
    try {
        while (int32_t(out.size()) < count) {
            const int32_t done = int32_t(out.size());
            const int32_t step = std::min(kChunk, count - done);
            if (out.capacity() < out.size() + std::size_t(step))
                out.reserve(std::size_t(std::min<int64_t>(count, int64_t(done) + std::max<int64_t>(step, done / 2))));
            out.resize(out.size() + std::size_t(step));
            if (!archive.ReadDoubles(step, out.data() + done)) {
                out.clear();
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}
