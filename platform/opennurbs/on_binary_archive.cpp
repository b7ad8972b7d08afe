// The binary archive's typed values, object envelope, and the memory and file archives.
#include "platform/opennurbs/on_binary_archive.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_plane.h"

namespace {
// Longest text or array a count may announce; anything longer is refused before allocating.
constexpr int kMaxCount = 1 << 28;

template <class T>
void PutLE(T v, unsigned char* out) {
    for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}
template <class T>
T GetLE(const unsigned char* in) {
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>(v | (static_cast<T>(in[i]) << (8 * i)));
    return v;
}
}  // namespace

ON_BinaryArchive::ON_BinaryArchive(ON::archive_mode mode) : m_mode(mode) {}

bool ON_BinaryArchive::WriteBytes(size_t count, const void* p) {
    if (!WriteMode()) return WriteFailed();
    if (count == 0) return true;
    if (!m_write_stack.empty()) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        m_write_stack.back().insert(m_write_stack.back().end(), b, b + count);
        return true;
    }
    return Write(count, p) == count || WriteFailed();
}
bool ON_BinaryArchive::WriteFailed() {
    m_write_failed = true;
    return false;
}
bool ON_BinaryArchive::ReadBytes(size_t count, void* p) {
    if (!ReadMode()) return false;
    if (count == 0) return true;
    if (!m_read_limits.empty() && CurrentPosition() + count > m_read_limits.back()) return false;
    return Read(count, p) == count;
}
bool ON_BinaryArchive::CanRead(size_t count) {
    if (!ReadMode()) return false;
    const size_t here = CurrentPosition();
    if (!m_read_limits.empty()) return count <= m_read_limits.back() - std::min(here, m_read_limits.back());
    if (count == 0) return true;
    // Probe with the archive's own seek, which refuses to pass the end.
    if (count > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    if (!SeekFromCurrentPosition(static_cast<int>(count))) return false;
    return SeekFromCurrentPosition(-static_cast<int>(count));
}

bool ON_BinaryArchive::WriteBool(bool b) {
    const unsigned char c = b ? 1 : 0;
    return WriteBytes(1, &c);
}
bool ON_BinaryArchive::WriteChar(char c) { return WriteBytes(1, &c); }
bool ON_BinaryArchive::WriteInt(int i) { return WriteLong(static_cast<int32_t>(i)); }
bool ON_BinaryArchive::WriteLong(int32_t i) {
    unsigned char b[4];
    PutLE(static_cast<uint32_t>(i), b);
    return WriteBytes(4, b);
}
bool ON_BinaryArchive::WriteDouble(double x) {
    uint64_t bits = 0;
    std::memcpy(&bits, &x, 8);
    unsigned char b[8];
    PutLE(bits, b);
    return WriteBytes(8, b);
}
bool ON_BinaryArchive::WriteFloat(float x) {
    uint32_t bits = 0;
    std::memcpy(&bits, &x, 4);
    unsigned char b[4];
    PutLE(bits, b);
    return WriteBytes(4, b);
}
bool ON_BinaryArchive::WriteString(const ON_String& s) {
    if (!WriteInt(s.Length())) return false;
    return WriteBytes(static_cast<size_t>(s.Length()), s.Array());
}
bool ON_BinaryArchive::WriteString(const ON_wString& s) {
    // UTF-16 units; a character above U+FFFF is not representable and becomes '?'.
    std::vector<unsigned char> b(static_cast<size_t>(s.Length()) * 2);
    for (int i = 0; i < s.Length(); ++i) {
        const uint32_t c = static_cast<uint32_t>(s[i]);
        PutLE(static_cast<uint16_t>(c <= 0xFFFF ? c : '?'), b.data() + 2 * i);
    }
    return WriteInt(s.Length()) && WriteBytes(b.size(), b.data());
}
bool ON_BinaryArchive::WriteUuid(const ON_UUID& u) {
    unsigned char b[16];
    PutLE(u.Data1, b);
    PutLE(u.Data2, b + 4);
    PutLE(u.Data3, b + 6);
    std::memcpy(b + 8, u.Data4, 8);
    return WriteBytes(16, b);
}
bool ON_BinaryArchive::WriteComponentIndex(const ON_COMPONENT_INDEX& ci) {
    return WriteInt(static_cast<int>(ci.m_type)) && WriteInt(ci.m_index);
}
bool ON_BinaryArchive::WriteColor(const ON_Color& color) {
    return WriteLong(static_cast<int32_t>(static_cast<uint32_t>(color)));
}
bool ON_BinaryArchive::WriteInterval(const ON_Interval& d) { return WriteDouble(d[0]) && WriteDouble(d[1]); }
bool ON_BinaryArchive::WritePoint(const ON_3dPoint& p) {
    return WriteDouble(p.x) && WriteDouble(p.y) && WriteDouble(p.z);
}
bool ON_BinaryArchive::WriteVector(const ON_3dVector& v) {
    return WriteDouble(v.x) && WriteDouble(v.y) && WriteDouble(v.z);
}
bool ON_BinaryArchive::WritePlane(const ON_Plane& p) {
    return WritePoint(p.origin) && WriteVector(p.xaxis) && WriteVector(p.yaxis) && WriteVector(p.zaxis);
}
bool ON_BinaryArchive::WriteArray(const ON_SimpleArray<int>& a) {
    if (!WriteInt(a.Count())) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!WriteInt(a[i])) return false;
    return true;
}
bool ON_BinaryArchive::WriteArray(const ON_SimpleArray<double>& a) {
    if (!WriteInt(a.Count())) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!WriteDouble(a[i])) return false;
    return true;
}
bool ON_BinaryArchive::WriteArray(const ON_SimpleArray<ON_3dPoint>& a) {
    if (!WriteInt(a.Count())) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!WritePoint(a[i])) return false;
    return true;
}
bool ON_BinaryArchive::WriteArray(const ON_ClassArray<ON_String>& a) {
    if (!WriteInt(a.Count())) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!WriteString(a[i])) return false;
    return true;
}
bool ON_BinaryArchive::WriteArray(const ON_ClassArray<ON_wString>& a) {
    if (!WriteInt(a.Count())) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!WriteString(a[i])) return false;
    return true;
}
bool ON_BinaryArchive::Write3dmChunkVersion(int major_version, int minor_version) {
    if (major_version < 0 || major_version > 15 || minor_version < 0 || minor_version > 15) return WriteFailed();
    const unsigned char b = static_cast<unsigned char>(major_version * 16 + minor_version);
    return WriteBytes(1, &b);
}

bool ON_BinaryArchive::ReadBool(bool* b) {
    unsigned char c = 0;
    if (!b || !ReadBytes(1, &c) || c > 1) return false;
    *b = c == 1;
    return true;
}
bool ON_BinaryArchive::ReadChar(char* c) { return c && ReadBytes(1, c); }
bool ON_BinaryArchive::ReadInt(int* i) {
    int32_t v = 0;
    if (!i || !ReadLong(&v)) return false;
    *i = v;
    return true;
}
bool ON_BinaryArchive::ReadLong(int32_t* i) {
    unsigned char b[4];
    if (!i || !ReadBytes(4, b)) return false;
    *i = static_cast<int32_t>(GetLE<uint32_t>(b));
    return true;
}
bool ON_BinaryArchive::ReadDouble(double* x) {
    unsigned char b[8];
    if (!x || !ReadBytes(8, b)) return false;
    const uint64_t bits = GetLE<uint64_t>(b);
    std::memcpy(x, &bits, 8);
    return true;
}
bool ON_BinaryArchive::ReadFloat(float* x) {
    unsigned char b[4];
    if (!x || !ReadBytes(4, b)) return false;
    const uint32_t bits = GetLE<uint32_t>(b);
    std::memcpy(x, &bits, 4);
    return true;
}
bool ON_BinaryArchive::ReadString(ON_String& s) {
    int n = 0;
    if (!ReadInt(&n) || n < 0 || n > kMaxCount || !CanRead(static_cast<size_t>(n))) return false;
    std::string text(static_cast<size_t>(n), '\0');
    if (!ReadBytes(static_cast<size_t>(n), text.data())) return false;
    s = ON_String(std::move(text));
    return true;
}
bool ON_BinaryArchive::ReadString(ON_wString& s) {
    int n = 0;
    if (!ReadInt(&n) || n < 0 || n > kMaxCount || !CanRead(2 * static_cast<size_t>(n))) return false;
    std::vector<unsigned char> b(2 * static_cast<size_t>(n));
    if (!ReadBytes(b.size(), b.data())) return false;
    std::wstring text(static_cast<size_t>(n), L'\0');
    for (int i = 0; i < n; ++i) text[static_cast<size_t>(i)] = static_cast<wchar_t>(GetLE<uint16_t>(b.data() + 2 * i));
    s = ON_wString(std::move(text));
    return true;
}
bool ON_BinaryArchive::ReadUuid(ON_UUID& u) {
    unsigned char b[16];
    if (!ReadBytes(16, b)) return false;
    u.Data1 = GetLE<uint32_t>(b);
    u.Data2 = GetLE<uint16_t>(b + 4);
    u.Data3 = GetLE<uint16_t>(b + 6);
    std::memcpy(u.Data4, b + 8, 8);
    return true;
}
bool ON_BinaryArchive::ReadComponentIndex(ON_COMPONENT_INDEX& ci) {
    int type = 0, index = 0;
    if (!ReadInt(&type) || !ReadInt(&index)) return false;
    ci = ON_COMPONENT_INDEX(static_cast<ON_COMPONENT_INDEX::TYPE>(type), index);
    return true;
}
bool ON_BinaryArchive::ReadColor(ON_Color& color) {
    int32_t v = 0;
    if (!ReadLong(&v)) return false;
    color = ON_Color(static_cast<uint32_t>(v));
    return true;
}
bool ON_BinaryArchive::ReadInterval(ON_Interval& d) {
    double a = 0.0, b = 0.0;
    if (!ReadDouble(&a) || !ReadDouble(&b)) return false;
    d = ON_Interval(a, b);
    return true;
}
bool ON_BinaryArchive::ReadPoint(ON_3dPoint& p) {
    double x = 0.0, y = 0.0, z = 0.0;
    if (!ReadDouble(&x) || !ReadDouble(&y) || !ReadDouble(&z)) return false;
    p = ON_3dPoint(x, y, z);
    return true;
}
bool ON_BinaryArchive::ReadVector(ON_3dVector& v) {
    ON_3dPoint p;
    if (!ReadPoint(p)) return false;
    v = ON_3dVector(p);
    return true;
}
bool ON_BinaryArchive::ReadPlane(ON_Plane& plane) {
    ON_Plane p;
    if (!ReadPoint(p.origin) || !ReadVector(p.xaxis) || !ReadVector(p.yaxis) || !ReadVector(p.zaxis)) return false;
    p.UpdateEquation();
    plane = p;
    return true;
}

namespace {
// A count is refused unless the bytes left hold that many elements of their least size, so that what is
// allocated stays within a fixed multiple of the input (an element's size in memory over its least size
// in the archive: 8 for texts, 1 for numbers and points).
template <class A, class F>
bool ReadCounted(ON_BinaryArchive& ar, A& a, size_t min_bytes_each, F read_one) {
    int n = 0;
    if (!ar.ReadInt(&n) || n < 0 || n > kMaxCount || !ar.CanRead(static_cast<size_t>(n) * min_bytes_each)) return false;
    // Read into a new array and moved into place: one allocation of the elements, not two.
    A out;
    out.SetCount(n);
    for (int i = 0; i < n; ++i)
        if (!read_one(out[i])) return false;
    a = std::move(out);
    return true;
}
}  // namespace

bool ON_BinaryArchive::ReadArray(ON_SimpleArray<int>& a) {
    return ReadCounted(*this, a, 4, [this](int& v) { return ReadInt(&v); });
}
bool ON_BinaryArchive::ReadArray(ON_SimpleArray<double>& a) {
    return ReadCounted(*this, a, 8, [this](double& v) { return ReadDouble(&v); });
}
bool ON_BinaryArchive::ReadArray(ON_SimpleArray<ON_3dPoint>& a) {
    return ReadCounted(*this, a, 24, [this](ON_3dPoint& v) { return ReadPoint(v); });
}
bool ON_BinaryArchive::ReadArray(ON_ClassArray<ON_String>& a) {
    return ReadCounted(*this, a, 4, [this](ON_String& v) { return ReadString(v); });
}
bool ON_BinaryArchive::ReadArray(ON_ClassArray<ON_wString>& a) {
    return ReadCounted(*this, a, 4, [this](ON_wString& v) { return ReadString(v); });
}
bool ON_BinaryArchive::Read3dmChunkVersion(int* major_version, int* minor_version) {
    unsigned char b = 0;
    if (!major_version || !minor_version || !ReadBytes(1, &b)) return false;
    *major_version = b / 16;
    *minor_version = b % 16;
    return true;
}

bool ON_BinaryArchive::WriteObject(const ON_Object* object) {
    if (!WriteMode() || !object) return WriteFailed();
    const ON_ClassId* id = object->ClassId();
    if (!id || id->IsAbstract()) return WriteFailed();  // only classes a reader can make again
    m_write_stack.emplace_back();
    const bool ok = object->Write(*this);
    std::vector<unsigned char> payload = std::move(m_write_stack.back());
    m_write_stack.pop_back();
    if (!ok || payload.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return WriteFailed();
    // The envelope in one piece and the payload in another: an object outside any other reaches the
    // byte I/O in two writes.
    unsigned char head[20];
    const ON_UUID& uuid = id->Uuid();
    PutLE(uuid.Data1, head);
    PutLE(uuid.Data2, head + 4);
    PutLE(uuid.Data3, head + 6);
    std::memcpy(head + 8, uuid.Data4, 8);
    PutLE(static_cast<uint32_t>(payload.size()), head + 16);
    return WriteBytes(sizeof head, head) && WriteBytes(payload.size(), payload.data());
}

int ON_BinaryArchive::ReadObject(ON_Object** object) {
    if (!object || *object || !ReadMode() || static_cast<int>(m_read_limits.size()) >= kMaxObjectDepth)
        return kReadFailed;
    ON_UUID uuid;
    int length = 0;
    if (!ReadUuid(uuid) || !ReadInt(&length) || length < 0 || !CanRead(static_cast<size_t>(length))) return kReadFailed;
    const size_t end = CurrentPosition() + static_cast<size_t>(length);
    const ON_ClassId* id = ON_ClassId::ClassId(uuid);
    std::unique_ptr<ON_Object> made(id ? id->Create() : nullptr);
    if (!made) {
        // Skipped whole, so that what follows stays readable.
        return SeekFromCurrentPosition(length) ? kSkippedUnknownClass : kReadFailed;
    }
    m_read_limits.push_back(end);
    const bool ok = made->Read(*this) && CurrentPosition() == end;
    m_read_limits.pop_back();
    if (!ok) return kReadFailed;
    *object = made.release();
    return kReadObject;
}

ON_MemoryArchive::ON_MemoryArchive(const void* bytes, size_t count) : ON_BinaryArchive(ON::read3dm) {
    if (bytes && count)
        m_bytes.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + count);
}
bool ON_MemoryArchive::SeekFromCurrentPosition(int offset) {
    if (offset < 0 && static_cast<size_t>(-static_cast<int64_t>(offset)) > m_position) return false;
    const size_t target = m_position + static_cast<size_t>(static_cast<int64_t>(offset));
    if (target > m_bytes.size()) return false;
    m_position = target;
    return true;
}
bool ON_MemoryArchive::SeekFromStartOfFile(size_t offset) {
    if (offset > m_bytes.size()) return false;
    m_position = offset;
    return true;
}
size_t ON_MemoryArchive::Read(size_t count, void* buffer) {
    if (!ReadMode() || !buffer || count > m_bytes.size() - m_position) return 0;
    std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
    return count;
}
size_t ON_MemoryArchive::Write(size_t count, const void* buffer) {
    if (!WriteMode() || !buffer) return 0;
    if (m_position + count > m_bytes.size()) m_bytes.resize(m_position + count);
    std::memcpy(m_bytes.data() + m_position, buffer, count);
    m_position += count;
    return count;
}
