// KAM_BinaryReader: reads the binary format's little-endian primitives, bounded by the bytes left.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "core/array.h"
#include "core/serializable.h"
#include "core/string.h"
#include "core/wstring.h"

class KAM_SpanStreamBuf;
// The platform's UUID, declared only: the kernel reading through this header does not see the platform.
struct UUID;

// Reads the little-endian primitives of the binary format from a byte stream it does not own. Every
// operation returns the bytes it consumed or the negative code of the failing field. No count read
// from the stream makes the reader allocate more than the bytes that remain on it (when the stream
// can tell) or than it has already read (when it cannot).
class KAM_BinaryReader {
public:
    explicit KAM_BinaryReader(std::istream& in);
    ~KAM_BinaryReader();
    KAM_BinaryReader(const KAM_BinaryReader&) = delete;
    KAM_BinaryReader& operator=(const KAM_BinaryReader&) = delete;

    // Numbers: 1, 4, 4, 8, 4, 8 bytes; kNotRead when they cannot be read
    static constexpr int kNotRead = -1;
    int ReadBool(bool& value);  // true only for the character '1'
    int ReadInt(int& value);
    int ReadUInt(unsigned int& value);
    int ReadLong(int32_t& value);  // kNotRead also when one of the 4 padding bytes is not zero
    int ReadFloat(float& value);
    int ReadDouble(double& value);

    // Texts: an int length n, then n bytes (wide: n 16-bit units): n + 4 (2n + 4), or a code. The
    // text is replaced.
    static constexpr int kLengthUnreadable = -1;
    static constexpr int kBadLength = -2;  // negative, or the bytes run short
    int ReadString(KAM_String& text);
    int ReadWString(KAM_WString& text);

    // 36 characters of a UUID text in either case: 36; kNotRead
    int ReadUuid(UUID& uuid);

    // Three doubles x, y, z: 24, or the code of the failing coordinate
    static constexpr int kXFailed = -1;
    static constexpr int kYFailed = -2;
    static constexpr int kZFailed = -3;
    template <class Point>
    int ReadPoint3d(Point& p) {
        if (ReadDouble(p.x) < 0) return kXFailed;
        if (ReadDouble(p.y) < 0) return kYFailed;
        if (ReadDouble(p.z) < 0) return kZFailed;
        return 24;
    }
    int ReadFloat4(float values[4]);  // 16; -1 to -4

    // n values the caller counts: n times the size; -(i+1) when element i fails; 0 when n <= 0;
    // kBadValues when the values are null or n times the size does not fit an int
    static constexpr int kBadValues = -1;
    int ReadInts(int n, int* values);
    int ReadFloats(int n, float* values);
    int ReadDoubles(int n, double* values);

    // An int count n, then n values: 4 + n times the size. The count read goes to count and the
    // array holds the elements read. KAM_BadCount when the count cannot be read or is negative;
    // -(i+1) when element i fails (a count beyond the data fails at the first missing element).
    int ReadIntArray(KAM_Array<int>& values, int& count);
    int ReadDoubleArray(KAM_Array<double>& values, int& count);
    int ReadBoolArray(KAM_Array<bool>& values, int& count);

    // One element of any class into any typed pointer, which takes the new object only when it is a
    // kind of its class: 16 + body length, or one of these codes.
    static constexpr int kBadHeader = -1;  // also a negative length, or an element nested too deep
    static constexpr int kBodyCutShort = -2;
    static constexpr int kBadFooter = -3;
    static constexpr int kChecksumMismatch = -4;
    static constexpr int kNoFittingClass = -5;  // no object of a fitting class for the id
    static constexpr int kVersionMismatch = -6;
    static constexpr int kBodyMisread = -7;  // the object read less or more than its body
    // From kChecksumMismatch on the header, body and footer have been consumed. On kVersionMismatch
    // and kBodyMisread the destination holds the new, incompletely read object.
    template <class T>
    int ReadElement(KAM_Ptr<T>& destination) {
        return ReadElementInto(destination, [](KAM_SmartPointerBase& d, const KAM_Serializable_ptr& o) {
            static_cast<KAM_Ptr<T>&>(d) = o;
        });
    }

    // Bytes that remain on the stream, or kRemainingUnknown when the stream cannot tell.
    static constexpr int64_t kRemainingUnknown = -1;
    int64_t RemainingBytes() const;
    std::istream& Stream() { return m_in; }

    // Elements nested deeper than this are refused, so that hostile data cannot exhaust the stack.
    static constexpr int kMaxElementNesting = 64;

private:
    using AssignFn = void (*)(KAM_SmartPointerBase&, const KAM_Serializable_ptr&);
    int ReadElementInto(KAM_SmartPointerBase& destination, AssignFn assign);
    // A body reader over bytes in memory, one nesting level down.
    KAM_BinaryReader(std::istream& in, KAM_SpanStreamBuf* span, int nesting);

    bool Get(void* bytes, std::size_t n);
    // Replaces out by the next n bytes, growing it only as bytes arrive; false when they run short.
    bool GetBlock(std::string& out, std::size_t n);
    template <class T, class ReadOne>
    int ReadArray(KAM_Array<T>& values, int& count, int size, ReadOne readOne);
    // Fails the stream as a read past its end would.
    void MarkExhausted();

    std::istream& m_in;
    std::string m_scratch;                // reused across reads; starts with room for a UUID text and its NUL
    KAM_SpanStreamBuf* m_span = nullptr;  // set for body readers
    int m_nesting = 0;
};
