// KAM_CurveRenderData and KAM_SurfaceRenderData: their lists and binary forms.
#include "display/render/render_data.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "core/binary_reader.h"
#include "core/binary_writer.h"

namespace {

// Without a known end of stream, the points grow by at most this many floats beyond those read.
constexpr int64_t kReadChunk = 1 << 14;

}  // namespace

KAM_CurveRenderData::~KAM_CurveRenderData() { Clear(); }

void KAM_CurveRenderData::Clear() {
    delete[] m_points;
    m_points = nullptr;
    m_count = 0;
}

void KAM_CurveRenderData::SetPoints(unsigned int count, float* points) {
    Clear();
    m_points = points;
    m_count = points ? count : 0;
}

bool KAM_CurveRenderData::CopyPoints(unsigned int count, const float* points) {
    Clear();
    if (count == 0 || !points) return true;
    float* copy = new (std::nothrow) float[std::size_t{3} * count];
    if (!copy) return false;
    std::memcpy(copy, points, std::size_t{3} * count * sizeof(float));
    SetPoints(count, copy);
    return true;
}

int KAM_CurveRenderData::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    if (writer.WriteUInt(m_count) < 0) return kCountFailed;
    const int64_t floats = int64_t{3} * m_count;
    if (floats * 4 > INT_MAX - 4) return kPointsFailed;
    if (floats > 0 && (!m_points || writer.WriteFloats(static_cast<int>(floats), m_points) < 0)) return kPointsFailed;
    return static_cast<int>(4 + floats * 4);
}

int KAM_CurveRenderData::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    unsigned int count = 0;
    if (reader.ReadUInt(count) < 0) return kCountFailed;
    Clear();
    // The edge wrappers store empty data for edges that give no points: it must read back.
    if (count == 0) return 4;
    const int64_t floats = int64_t{3} * count;
    if (floats * 4 > INT_MAX - 4) return kPointsFailed;
    const int64_t remaining = reader.RemainingBytes();
    if (remaining >= 0 && remaining < floats * 4) return kPointsFailed;
    // Grown as bytes arrive when the end of the stream is unknown.
    float* points = nullptr;
    int64_t done = 0;
    while (done < floats) {
        const int64_t step = remaining >= 0 ? floats - done : std::min(floats - done, kReadChunk);
        float* grown = new (std::nothrow) float[static_cast<std::size_t>(done + step)];
        if (!grown) {
            delete[] points;
            return kPointsFailed;
        }
        if (done > 0) std::memcpy(grown, points, static_cast<std::size_t>(done) * sizeof(float));
        delete[] points;
        points = grown;
        if (reader.ReadFloats(static_cast<int>(step), points + done) < 0) {
            delete[] points;
            return kPointsFailed;
        }
        done += step;
    }
    for (int64_t i = 0; i < floats; ++i)
        if (!std::isfinite(points[i])) {
            delete[] points;
            return kPointsFailed;
        }
    SetPoints(count, points);
    return static_cast<int>(4 + floats * 4);
}

KAM_SurfaceRenderData::KAM_SurfaceRenderData() { (void)UuidCreateNil(&m_uuid); }

KAM_RenderMesh_ptr KAM_SurfaceRenderData::GetRenderMesh(int index) const {
    if (index < 0 || index >= m_renderMeshes.GetCount()) return KAM_RenderMesh_ptr();
    return m_renderMeshes[index];
}

KAM_CurveRenderData_ptr KAM_SurfaceRenderData::GetCurveRenderData(int index) const {
    if (index < 0 || index >= m_objectRenderData.GetCount()) return KAM_CurveRenderData_ptr();
    return KAM_CurveRenderData_ptr(m_objectRenderData[index]);
}

void KAM_SurfaceRenderData::AddObjectRenderData(const KAM_SmartPointerBase& data) {
    m_objectRenderData.Append(KAM_ObjectRenderData_ptr(data));
}

void KAM_SurfaceRenderData::Clear() {
    m_renderMeshes.Clear();
    m_objectRenderData.Clear();
    m_secondRenderData.Clear();
}

namespace {

// Empty entries (left by elements of another class when reading) have no binary form: they are
// left out, so that data read with gaps can be written again.
template <class List>
int WriteList(KAM_BinaryWriter& writer, const List& list, int64_t& total) {
    int present = 0;
    for (const auto& entry : list)
        if (entry) ++present;
    const int n = writer.WriteInt(present);
    if (n > 0) total += n;  // the count's failure is not reported
    for (const auto& entry : list) {
        if (!entry) continue;
        const int written = entry->WriteElement(writer);
        if (written <= 0) return KAM_SurfaceRenderData::kElementNotWritten;
        total += written;
    }
    return 0;
}

// An element of another class (or none registered) leaves an empty entry; its bytes are consumed.
template <class Ptr, class List>
int ReadList(KAM_BinaryReader& reader, List& list, int code, int64_t& total) {
    int count = 0;
    const int n = reader.ReadInt(count);
    if (n < 0 || count < 0) return code;
    total += n;
    for (int i = 0; i < count; ++i) {
        Ptr entry;
        const int64_t before = reader.RemainingBytes();
        const int read = reader.ReadElement(entry);
        if (read == KAM_BinaryReader::kNoFittingClass) {
            // Its whole frame was consumed; the count of its bytes comes from the stream's end.
            const int64_t after = reader.RemainingBytes();
            if (before < 0 || after < 0 || after > before) return code;
            list.Append(Ptr());
            total += before - after;
            continue;
        }
        if (read <= 0) return code;
        list.Append(entry);
        total += read;
    }
    return 0;
}

}  // namespace

int KAM_SurfaceRenderData::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int64_t total = 0;
    const int n = writer.WriteUuid(m_uuid);
    if (n < 0) return kUuidFailed;
    total += n;
    int code = 0;
    if ((code = WriteList(writer, m_renderMeshes, total)) < 0) return code;
    if ((code = WriteList(writer, m_objectRenderData, total)) < 0) return code;
    if ((code = WriteList(writer, m_secondRenderData, total)) < 0) return code;
    return total <= INT_MAX ? static_cast<int>(total) : kElementNotWritten;
}

int KAM_SurfaceRenderData::Read(KAM_BinaryReader& reader) {
    if (!EnsureRegistered()) return kNotRegistered;
    Clear();
    int64_t total = 0;
    const int n = reader.ReadUuid(m_uuid);
    if (n < 0) return kUuidFailed;
    total += n;
    int code = 0;
    if ((code = ReadList<KAM_RenderMesh_ptr>(reader, m_renderMeshes, kRenderMeshesFailed, total)) < 0) return code;
    if ((code = ReadList<KAM_ObjectRenderData_ptr>(reader, m_objectRenderData, kObjectRenderDataFailed, total)) < 0)
        return code;
    if ((code = ReadList<KAM_ObjectRenderData_ptr>(reader, m_secondRenderData, kSecondListFailed, total)) < 0)
        return code;
    return total <= INT_MAX ? static_cast<int>(total) : kSecondListFailed;
}
