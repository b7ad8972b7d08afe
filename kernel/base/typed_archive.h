// KAM_TypedArchive: the typed host-side archive interface, implemented outside the kernel.
#pragma once

#include <cstdint>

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
