// KAM_BinaryReader: the little-endian primitives and arrays; ReadElementInto is in binary_element.cpp.
#include "core/binary_reader.h"

#include <algorithm>
#include <climits>

#include "core/primary_type_converter.h"
#include "core/span_stream_buf.h"
#include "core/uuid_text.h"

namespace {

// Without a known end, a block grows by at most this much beyond the bytes already read.
constexpr std::size_t kBlockChunk = 1 << 16;
constexpr std::size_t kUuidTextCapacity = 37;

}  // namespace

KAM_BinaryReader::KAM_BinaryReader(std::istream& in) : m_in(in) { m_scratch.reserve(kUuidTextCapacity); }

KAM_BinaryReader::KAM_BinaryReader(std::istream& in, KAM_SpanStreamBuf* span, int nesting)
    : m_in(in), m_span(span), m_nesting(nesting) {}

KAM_BinaryReader::~KAM_BinaryReader() = default;

void KAM_BinaryReader::MarkExhausted() { m_in.setstate(std::ios_base::eofbit | std::ios_base::failbit); }

int64_t KAM_BinaryReader::RemainingBytes() const {
    if (m_span) return static_cast<int64_t>(m_span->Remaining());
    std::streambuf* buffer = m_in.rdbuf();
    if (!buffer || m_in.fail()) return m_in.fail() ? 0 : kRemainingUnknown;
    const auto here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1)) return kRemainingUnknown;
    const auto end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    buffer->pubseekpos(here, std::ios_base::in);
    if (end == std::streampos(-1) || end < here) return kRemainingUnknown;
    return static_cast<int64_t>(end - here);
}

bool KAM_BinaryReader::Get(void* bytes, std::size_t n) {
    std::streambuf* buffer = m_in.rdbuf();
    if (!m_in.good() || !buffer) {
        MarkExhausted();
        return false;
    }
    const auto count = static_cast<std::streamsize>(n);
    if (buffer->sgetn(static_cast<char*>(bytes), count) != count) {
        MarkExhausted();
        return false;
    }
    return true;
}

bool KAM_BinaryReader::GetBlock(std::string& out, std::size_t n) {
    out.clear();
    const int64_t remaining = RemainingBytes();
    if (remaining >= 0) {
        if (static_cast<uint64_t>(remaining) < n) {
            MarkExhausted();
            return false;
        }
        out.resize(n);
        return n == 0 || Get(out.data(), n);
    }
    while (out.size() < n) {
        const std::size_t done = out.size();
        const std::size_t step = std::min(kBlockChunk, n - done);
        out.resize(done + step);
        if (!Get(out.data() + done, step)) return false;
    }
    return true;
}

int KAM_BinaryReader::ReadBool(bool& value) {
    unsigned char c;
    if (!Get(&c, 1)) return kNotRead;
    value = c == '1';
    return 1;
}

int KAM_BinaryReader::ReadInt(int& value) {
    unsigned char b[4];
    if (!Get(b, 4)) return kNotRead;
    return DecodeInt(b, value);
}

int KAM_BinaryReader::ReadUInt(unsigned int& value) {
    unsigned char b[4];
    if (!Get(b, 4)) return kNotRead;
    return DecodeUInt(b, value);
}

int KAM_BinaryReader::ReadLong(int32_t& value) {
    unsigned char b[8];
    if (!Get(b, 8)) return kNotRead;
    const int n = DecodeLong(b, value);
    return n == KAM_BadPadding ? kNotRead : n;
}

int KAM_BinaryReader::ReadFloat(float& value) {
    unsigned char b[4];
    if (!Get(b, 4)) return kNotRead;
    return DecodeFloat(b, value);
}

int KAM_BinaryReader::ReadDouble(double& value) {
    unsigned char b[8];
    if (!Get(b, 8)) return kNotRead;
    return DecodeDouble(b, value);
}

int KAM_BinaryReader::ReadUuid(UUID& uuid) {
    char text[kUuidTextCapacity];
    if (!Get(text, 36)) return kNotRead;
    text[36] = '\0';
    return UuidFromText(uuid, text) ? 36 : kNotRead;
}

int KAM_BinaryReader::ReadFloat4(float values[4]) {
    for (int i = 0; i < 4; ++i)
        if (ReadFloat(values[i]) < 0) return -(i + 1);
    return 16;
}

namespace {

template <class T, class ReadOne>
int ReadSequence(int n, T* values, int size, ReadOne readOne) {
    if (n <= 0) return 0;
    if (!values || n > INT_MAX / size) return KAM_BinaryReader::kBadValues;
    for (int i = 0; i < n; ++i)
        if (readOne(values[i]) < 0) return -(i + 1);
    return n * size;
}

}  // namespace

int KAM_BinaryReader::ReadInts(int n, int* values) {
    return ReadSequence(n, values, 4, [this](int& v) { return ReadInt(v); });
}

int KAM_BinaryReader::ReadFloats(int n, float* values) {
    return ReadSequence(n, values, 4, [this](float& v) { return ReadFloat(v); });
}

int KAM_BinaryReader::ReadDoubles(int n, double* values) {
    return ReadSequence(n, values, 8, [this](double& v) { return ReadDouble(v); });
}

int KAM_BinaryReader::ReadString(KAM_String& text) {
    int n = 0;
    if (ReadInt(n) < 0) return kLengthUnreadable;
    if (n < 0 || n > INT_MAX - 4) return kBadLength;
    if (!GetBlock(m_scratch, std::size_t(n))) return kBadLength;
    text.Assign(m_scratch.data(), std::size_t(n));
    return n + 4;
}

int KAM_BinaryReader::ReadWString(KAM_WString& text) {
    int n = 0;
    if (ReadInt(n) < 0) return kLengthUnreadable;
    if (n < 0 || n > (INT_MAX - 4) / 2) return kBadLength;
    if (!GetBlock(m_scratch, 2 * std::size_t(n))) return kBadLength;
    std::wstring wide(std::size_t(n), L'\0');
    for (int i = 0; i < n; ++i) {
        const auto lo = static_cast<unsigned char>(m_scratch[2 * std::size_t(i)]);
        const auto hi = static_cast<unsigned char>(m_scratch[2 * std::size_t(i) + 1]);
        wide[std::size_t(i)] = static_cast<wchar_t>(lo | (hi << 8));
    }
    text.Assign(wide.data(), wide.size());
    return 2 * n + 4;
}

template <class T, class ReadOne>
int KAM_BinaryReader::ReadArray(KAM_Array<T>& values, int& count, int size, ReadOne readOne) {
    values.SetCount(0);
    count = 0;
    int n = 0;
    if (ReadInt(n) < 0 || n < 0 || n > (INT_MAX - 4) / size) return KAM_BadCount;
    count = n;
    // Room only for what the stream can still hold; without a known end, growth follows the data.
    const int64_t remaining = RemainingBytes();
    const int64_t fits = remaining >= 0 ? remaining / size : int64_t(kBlockChunk) / size;
    values.Reserve(int(std::min<int64_t>(n, std::max<int64_t>(fits, 1))));
    for (int i = 0; i < n; ++i) {
        if (values.GetCount() == values.GetCapacity())
            values.Reserve(int(std::min<int64_t>(n, 2 * int64_t(values.GetCapacity()))));
        T value;
        if (readOne(value) < 0) return -(i + 1);
        values.Append(value);
    }
    return 4 + n * size;
}

int KAM_BinaryReader::ReadIntArray(KAM_Array<int>& values, int& count) {
    return ReadArray(values, count, 4, [this](int& v) { return ReadInt(v); });
}

int KAM_BinaryReader::ReadDoubleArray(KAM_Array<double>& values, int& count) {
    return ReadArray(values, count, 8, [this](double& v) { return ReadDouble(v); });
}

int KAM_BinaryReader::ReadBoolArray(KAM_Array<bool>& values, int& count) {
    return ReadArray(values, count, 1, [this](bool& v) { return ReadBool(v); });
}
