// KAM_BinaryWriter: the little-endian primitives and arrays of the binary format.
#include "core/binary_writer.h"

#include <climits>

#include "core/binary_stream_codes.h"
#include "core/primary_type_converter.h"
#include "core/uuid_text.h"

bool KAM_BinaryWriter::Put(const unsigned char* bytes, std::size_t n) {
    std::streambuf* buffer = m_out.rdbuf();
    if (!m_out.good() || !buffer) return false;
    const auto count = static_cast<std::streamsize>(n);
    if (buffer->sputn(reinterpret_cast<const char*>(bytes), count) != count) {
        m_out.setstate(std::ios_base::badbit);
        return false;
    }
    return true;
}

int KAM_BinaryWriter::WriteBool(bool value) {
    m_scratch[0] = value ? '1' : '0';
    return Put(m_scratch, 1) ? 1 : kNotWritten;
}

int KAM_BinaryWriter::WriteInt(int value) { return Put(m_scratch, EncodeInt(value, m_scratch)) ? 4 : kNotWritten; }

int KAM_BinaryWriter::WriteUInt(unsigned int value) {
    return Put(m_scratch, EncodeUInt(value, m_scratch)) ? 4 : kNotWritten;
}

int KAM_BinaryWriter::WriteLong(int32_t value) {
    return Put(m_scratch, EncodeLong(value, m_scratch)) ? 8 : kNotWritten;
}

int KAM_BinaryWriter::WriteFloat(float value) {
    return Put(m_scratch, EncodeFloat(value, m_scratch)) ? 4 : kNotWritten;
}

int KAM_BinaryWriter::WriteDouble(double value) {
    const int n = EncodeDouble(value, m_scratch);
    return n > 0 && Put(m_scratch, std::size_t(n)) ? n : kNotWritten;
}

int KAM_BinaryWriter::WriteString(const char* text, int length) {
    if (length < 0 || length > INT_MAX - 4 || (length > 0 && !text)) return kBadLength;
    if (WriteInt(length) < 0) return kLengthNotWritten;
    if (!Put(reinterpret_cast<const unsigned char*>(text), std::size_t(length))) return kBadLength;
    return length + 4;
}

int KAM_BinaryWriter::WriteWString(const wchar_t* text, int length) {
    if (length < 0 || length > (INT_MAX - 4) / 2 || (length > 0 && !text)) return kBadLength;
    if (WriteInt(length) < 0) return kLengthNotWritten;
    for (int i = 0; i < length; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        const uint32_t unit = c > 0xFFFF ? uint32_t('?') : c;
        m_scratch[0] = static_cast<unsigned char>(unit);
        m_scratch[1] = static_cast<unsigned char>(unit >> 8);
        if (!Put(m_scratch, 2)) return kBadLength;
    }
    return 2 * length + 4;
}

int KAM_BinaryWriter::WriteString(const KAM_String& text) {
    if (text.GetLength() > std::size_t(INT_MAX - 4)) return kBadLength;
    return WriteString(text.GetBuffer(), int(text.GetLength()));
}

int KAM_BinaryWriter::WriteWString(const KAM_WString& text) {
    if (text.GetLength() > std::size_t((INT_MAX - 4) / 2)) return kBadLength;
    return WriteWString(text.GetBuffer(), int(text.GetLength()));
}

int KAM_BinaryWriter::WriteUuid(const UUID& uuid) {
    char text[37];
    if (!UuidToText(uuid, text)) return kNotWritten;
    return Put(reinterpret_cast<const unsigned char*>(text), 36) ? 36 : kNotWritten;
}

int KAM_BinaryWriter::WriteFloat4(const float values[4]) {
    for (int i = 0; i < 4; ++i)
        if (WriteFloat(values[i]) < 0) return -(i + 1);
    return 16;
}

namespace {

template <class T, class WriteOne>
int WriteSequence(int n, const T* values, int size, WriteOne writeOne) {
    if (n <= 0) return 0;
    if (!values || n > INT_MAX / size) return KAM_BinaryWriter::kBadValues;
    for (int i = 0; i < n; ++i)
        if (writeOne(values[i]) < 0) return -(i + 1);
    return n * size;
}

}  // namespace

int KAM_BinaryWriter::WriteInts(int n, const int* values) {
    return WriteSequence(n, values, 4, [this](int v) { return WriteInt(v); });
}

int KAM_BinaryWriter::WriteFloats(int n, const float* values) {
    return WriteSequence(n, values, 4, [this](float v) { return WriteFloat(v); });
}

int KAM_BinaryWriter::WriteDoubles(int n, const double* values) {
    return WriteSequence(n, values, 8, [this](double v) { return WriteDouble(v); });
}

int KAM_BinaryWriter::WriteIntArray(int n, const int* values) {
    if (n < 0 || n > (INT_MAX - 4) / 4 || (n > 0 && !values)) return KAM_BadCount;
    if (WriteInt(n) < 0) return KAM_BadCount;
    const int r = WriteInts(n, values);
    return r < 0 ? r : 4 + r;
}

int KAM_BinaryWriter::WriteDoubleArray(int n, const double* values) {
    if (n < 0 || n > (INT_MAX - 4) / 8 || (n > 0 && !values)) return KAM_BadCount;
    if (WriteInt(n) < 0) return KAM_BadCount;
    const int r = WriteDoubles(n, values);
    return r < 0 ? r : 4 + r;
}

int KAM_BinaryWriter::WriteBoolArray(int n, const bool* values) {
    if (n < 0 || n > INT_MAX - 4 || (n > 0 && !values)) return KAM_BadCount;
    if (WriteInt(n) < 0) return KAM_BadCount;
    for (int i = 0; i < n; ++i)
        if (WriteBool(values[i]) < 0) return -(i + 1);
    return 4 + n;
}

int KAM_BinaryWriter::WriteBytes(const void* bytes, int n) {
    if (n <= 0) return n == 0 ? 0 : kNotWritten;
    if (!bytes) return kNotWritten;
    return Put(static_cast<const unsigned char*>(bytes), std::size_t(n)) ? n : kNotWritten;
}
