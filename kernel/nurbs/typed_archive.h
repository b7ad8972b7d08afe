#pragma once

// Typed reads and writes of a host-side archive, the second form of persistence of knot vectors and
// NURBS surfaces. Each operation answers true on success. The system itself provides no archive;
// a host adapter implements this interface.
class KAM_TypedArchive {
public:
    virtual ~KAM_TypedArchive() = default;
    virtual bool WriteBool(bool value) = 0;
    virtual bool ReadBool(bool& value) = 0;
    virtual bool WriteInt(const int& value) = 0;
    virtual bool ReadInt(int& value) = 0;
    virtual bool WriteDoubles(int n, const double* values) = 0;
    virtual bool ReadDoubles(int n, double* values) = 0;
};
