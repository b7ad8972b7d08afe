// Binary body and host archive form of the NURBS surface.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "kernel/base/typed_archive.h"
#include "kernel/nurbs/nurbs_surface.h"

namespace {

// Control values arrive in blocks of this many doubles from a stream that cannot tell its length,
// so that a false count costs no more memory than about twice the bytes that really arrive.
constexpr int kValueReadBlock = 8192;

// n doubles into values; the bytes read, kValuesCutShort (or the reader's code) when they run short.
constexpr int kValuesCutShort = -1;
int ReadValues(KAM_BinaryReader& reader, int n, std::vector<double>& values) {
    const int64_t remaining = reader.RemainingBytes();
    if (remaining >= 0 && int64_t(n) * 8 > remaining) return kValuesCutShort;
    if (remaining >= 0) {
        values.resize(std::size_t(n));
        return n == 0 ? 0 : reader.ReadDoubles(n, values.data());
    }
    int done = 0;
    while (done < n) {
        const int block = std::min(kValueReadBlock, n - done);
        values.resize(std::size_t(done) + std::size_t(block));
        if (reader.ReadDoubles(block, values.data() + done) <= 0) return kValuesCutShort;
        done += block;
    }
    return n * 8;
}

bool DegreeAndCountOk(int degree, int count) {
    return degree >= 1 && degree <= KAM_KnotVector::kMaxDegree && degree < count;
}

// Stored values of a net of these sizes, or kUnusableNet when they are unusable or leave the int range.
constexpr int64_t kUnusableNet = -1;
int64_t ValueCount(const KAM_KnotVector& u, const KAM_KnotVector& v, bool rational) {
    if (!DegreeAndCountOk(u.Degree(), u.Count()) || !DegreeAndCountOk(v.Degree(), v.Count())) return kUnusableNet;
    const int64_t n = int64_t(u.Count()) * v.Count() * (rational ? 4 : 3);
    return n <= INT32_MAX ? n : kUnusableNet;
}

}  // namespace

int KAM_NurbsSurface::Write(KAM_BinaryWriter& writer) const {
    if (!EnsureRegistered()) return kNotRegistered;
    // A body that could not be read back is refused before anything is written.
    for (int d = 0; d < 2; ++d)
        if (m_knots[d].Degree() != m_degree[d] || m_knots[d].Count() != m_count[d] || !m_knots[d].IsValid(false))
            return d == 0 ? kUKnotsFailed : kVKnotsFailed;
    const int64_t n = int64_t(m_count[0]) * m_count[1] * m_stride;
    if (m_stride != 3 + (m_rational ? 1 : 0) || !m_net || n > m_capacity) return kValuesFailed;
    const int a = m_knots[0].Write(writer);
    if (a <= 0) return kUKnotsFailed;
    const int b = m_knots[1].Write(writer);
    if (b <= 0) return kVKnotsFailed;
    writer.WriteBool(m_rational);
    const int c = writer.WriteInt(int(n));
    if (c <= 0) return kValueCountFailed;
    const int e = writer.WriteDoubles(int(n), m_net.get());
    if (e <= 0) return kValuesFailed;
    const int f = writer.WriteDoubles(2, m_tolerance);
    if (f <= 0) return kTolerancesFailed;
    return a + b + 1 + c + e + f;
}

int KAM_NurbsSurface::Read(KAM_BinaryReader& reader) {
    Edited();
    if (!EnsureRegistered()) return kNotRegistered;
    // Everything is read into locals first, so that a failure leaves the surface as it was.
    KAM_KnotVector u, v;
    const int a = u.Read(reader);
    if (a <= 0) return kUKnotsFailed;
    const int b = v.Read(reader);
    if (b <= 0) return kVKnotsFailed;
    bool rational = false;
    const int c = reader.ReadBool(rational);
    if (c <= 0) return kFlagFailed;
    const int64_t expected = ValueCount(u, v, rational);
    if (expected < 0) return kUnusableSize;
    int n = 0;
    const int e = reader.ReadInt(n);
    if (e <= 0) return kValueCountFailed;
    if (int64_t(n) != expected) return kCountMismatch;
    std::vector<double> values;
    const int f = ReadValues(reader, n, values);
    if (f <= 0) return kValuesFailed;
    double tolerance[2] = {0, 0};
    const int g = reader.ReadDoubles(2, tolerance);
    if (g <= 0) return kTolerancesFailed;

    std::unique_ptr<double[]> net(new (std::nothrow) double[std::size_t(n)]);
    if (!net) return kUnusableSize;
    std::copy(values.begin(), values.end(), net.get());
    for (int d = 0; d < 2; ++d) {
        m_knots[d] = d == 0 ? u : v;
        m_degree[d] = m_knots[d].Degree();
        m_count[d] = m_knots[d].Count();
        m_tolerance[d] = tolerance[d];
    }
    m_rational = rational;
    m_stride = rational ? 4 : 3;
    m_net = std::move(net);
    m_capacity = n;
    return a + b + c + e + f + g;
}

bool KAM_NurbsSurface::WriteArchive(KAM_TypedArchive& archive) const {
    if (!IsValid()) return false;
    const int n = m_count[0] * m_count[1] * m_stride;
    return m_knots[0].WriteArchive(archive) && m_knots[1].WriteArchive(archive) && archive.WriteBool(m_rational) &&
           archive.WriteInt(n) && archive.WriteDoubles(n, m_net.get());
}

bool KAM_NurbsSurface::ReadArchive(KAM_TypedArchive& archive) {
    Edited();
    KAM_KnotVector u, v;
    bool rational = false;
    int n = 0;
    if (!u.ReadArchive(archive) || !v.ReadArchive(archive) || !archive.ReadBool(rational) || !archive.ReadInt(n))
        return IsValid();
    const int64_t expected = ValueCount(u, v, rational);
    if (expected < 0 || int64_t(n) != expected) return IsValid();
    // Read in chunks before the net is sized: the count may claim more than the archive holds.
    std::vector<double> values;
    if (!KAM_ReadDoublesInChunks(archive, n, values)) return IsValid();
    std::unique_ptr<double[]> net(new (std::nothrow) double[std::size_t(n)]);
    if (!net) return IsValid();
    std::copy(values.begin(), values.end(), net.get());
    for (int d = 0; d < 2; ++d) {
        m_knots[d] = d == 0 ? u : v;
        m_degree[d] = m_knots[d].Degree();
        m_count[d] = m_knots[d].Count();
    }
    m_rational = rational;
    m_stride = rational ? 4 : 3;
    m_net = std::move(net);
    m_capacity = n;
    return IsValid();
}
