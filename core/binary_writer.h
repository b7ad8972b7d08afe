// KAM_BinaryWriter: writes the binary format's little-endian primitives to a stream.
#pragma once

#include <cstdint>
#include <ostream>

#include "core/array.h"
#include "core/binary_stream_codes.h"
#include "core/string.h"
#include "core/wstring.h"

// The platform's UUID, declared only: the kernel writing through this header does not see the platform.
struct UUID;

// Writes the little-endian primitives of the binary format to a byte stream it does not own. Every
// operation returns the bytes it wrote, or the negative code of the failing field: a stream that
// has gone bad (before or during the write) fails the field instead of being counted.
class KAM_BinaryWriter {
public:
    explicit KAM_BinaryWriter(std::ostream& out) : m_out(out) {}
    KAM_BinaryWriter(const KAM_BinaryWriter&) = delete;
    KAM_BinaryWriter& operator=(const KAM_BinaryWriter&) = delete;

    // Numbers: 1, 4, 4, 8, 4, 8 bytes; kNotWritten on failure
    static constexpr int kNotWritten = -1;
    int WriteBool(bool value);  // the character '1' or '0'
    int WriteInt(int value);
    int WriteUInt(unsigned int value);
    int WriteLong(int32_t value);  // the 4 bytes of the value, then 4 zero bytes
    int WriteFloat(float value);
    int WriteDouble(double value);

    // Texts: an int length n, then n bytes (no terminator): n + 4, or a code.
    static constexpr int kLengthNotWritten = -1;
    static constexpr int kBadLength = -2;  // negative or unrepresentable, or the bytes failed
    int WriteString(const char* text, int length);
    // Wide texts: an int count n of 16-bit units, then the units: 2n + 4. A character above U+FFFF is
    // written as '?'.
    int WriteWString(const wchar_t* text, int length);
    int WriteString(const KAM_String& text);
    int WriteWString(const KAM_WString& text);

    // 36 characters of the lower-case text form, no terminator: 36; kNotWritten on failure
    int WriteUuid(const UUID& uuid);

    // Three doubles x, y, z of any point record: 24, or the code of the failing coordinate
    static constexpr int kXFailed = -1;
    static constexpr int kYFailed = -2;
    static constexpr int kZFailed = -3;
    template <class Point>
    int WritePoint3d(const Point& p) {
        if (WriteDouble(p.x) < 0) return kXFailed;
        if (WriteDouble(p.y) < 0) return kYFailed;
        if (WriteDouble(p.z) < 0) return kZFailed;
        return 24;
    }
    int WriteFloat4(const float values[4]);  // 16; -1 to -4

    // n values, n not written: n times the size; -(i+1) when element i fails; 0 when n <= 0;
    // kBadValues when the values are null or n times the size does not fit an int
    static constexpr int kBadValues = -1;
    int WriteInts(int n, const int* values);
    int WriteFloats(int n, const float* values);
    int WriteDoubles(int n, const double* values);
    // An int count n, then n values: 4 + n times the size; KAM_BadCount when the count fails or the
    // result would not fit an int, -(i+1) when element i fails.
    int WriteIntArray(int n, const int* values);
    int WriteDoubleArray(int n, const double* values);
    int WriteBoolArray(int n, const bool* values);
    int WriteIntArray(const KAM_Array<int>& values) { return WriteIntArray(values.GetCount(), values.GetData()); }
    int WriteDoubleArray(const KAM_Array<double>& values) {
        return WriteDoubleArray(values.GetCount(), values.GetData());
    }
    int WriteBoolArray(const KAM_Array<bool>& values) { return WriteBoolArray(values.GetCount(), values.GetData()); }

    // The bytes as they stand, count not written: n; kNotWritten on failure
    int WriteBytes(const void* bytes, int n);

    std::ostream& Stream() { return m_out; }

private:
    bool Put(const unsigned char* bytes, std::size_t n);

    std::ostream& m_out;
    unsigned char m_scratch[8] = {};
};
