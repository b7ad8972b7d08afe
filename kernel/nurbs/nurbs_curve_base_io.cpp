// Binary form and text dump of the NURBS curve engine.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/string.h"
#include "kernel/nurbs/nurbs_curve_base.h"

namespace {

// Control values are read in blocks of this many doubles, so that a count from a stream that cannot
// tell its length makes the reader allocate no more than about twice the bytes that really arrive.
constexpr int kValueReadBlock = 8192;

// n doubles into values; the bytes read, kValuesCutShort (or the reader's code) when they run short.
constexpr int kValuesCutShort = -1;
int ReadValues(KAM_BinaryReader& reader, int n, std::vector<double>& values) {
    const int64_t remaining = reader.RemainingBytes();
    if (remaining >= 0 && int64_t(n) * 8 > remaining) return kValuesCutShort;
    if (remaining >= 0) {
        values.resize(std::size_t(n));
        return reader.ReadDoubles(n, values.data());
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

void AppendNumber(KAM_String& text, double value) { text += KAM_String(value); }
void AppendInt(KAM_String& text, int value) { text += KAM_String(value); }
void AppendFlag(KAM_String& text, bool value) { text += value ? "true" : "false"; }

// "( v0, v1, .. )" of n values
void AppendTuple(KAM_String& text, const double* values, int n, double divisor) {
    text += "( ";
    for (int i = 0; i < n; ++i) {
        if (i > 0) text += ", ";
        AppendNumber(text, values[i] / divisor);
    }
    text += " )";
}

void AppendInterval(KAM_String& text, const KAM_Interval& interval) {
    text += "[ ";
    AppendNumber(text, interval.t0);
    text += ", ";
    AppendNumber(text, interval.t1);
    text += " ]";
}

}  // namespace

int KAM_NurbsCurveBase::Write(KAM_BinaryWriter& writer) const {
    // A body that could not be read back is refused before anything is written.
    if (m_knots.Degree() != m_degree || m_knots.Count() != m_count || !m_knots.IsValid(false)) return kKnotsFailed;
    if (m_dimension <= 0 || m_stride != m_dimension + (m_rational ? 1 : 0)) return kDimensionFailed;
    const int64_t n = int64_t(m_count) * m_stride;
    if (!m_values || n > m_capacity) return kValuesFailed;
    const int a = m_knots.Write(writer);
    if (a <= 0) return kKnotsFailed;
    const int b = writer.WriteInt(m_dimension);
    if (b <= 0) return kDimensionFailed;
    writer.WriteBool(m_rational);
    writer.WriteInt(int(n));
    const int c = writer.WriteDoubles(int(n), m_values.get());
    if (c <= 0) return kValuesFailed;
    const int d = writer.WriteDouble(m_tolerance);
    if (d <= 0) return kToleranceFailed;
    return a + b + c + d + 5;
}

int KAM_NurbsCurveBase::Read(KAM_BinaryReader& reader) {
    // Everything is read into locals first, so that a failure leaves the engine as it was.
    KAM_KnotVector knots;
    const int knotBytes = knots.Read(reader);
    if (knotBytes <= 0) return kKnotsFailed;
    int dimension = 0;
    const int dimensionBytes = reader.ReadInt(dimension);
    if (dimensionBytes <= 0) return kDimensionFailed;
    bool rational = false;
    const int flagBytes = reader.ReadBool(rational);
    if (flagBytes <= 0) return kFlagFailed;
    const int degree = knots.Degree(), count = knots.Count();
    const int64_t stride = int64_t(dimension) + (rational ? 1 : 0);
    if (dimension <= 0 || degree < 1 || degree > KAM_KnotVector::kMaxDegree || degree >= count ||
        stride * count > INT32_MAX)
        return kUnusableSize;
    int valueCount = 0;
    const int countBytes = reader.ReadInt(valueCount);
    if (countBytes <= 0) return kValueCountFailed;
    if (int64_t(valueCount) != stride * count) return kCountMismatch;
    std::vector<double> values;
    const int valueBytes = ReadValues(reader, valueCount, values);
    if (valueBytes <= 0) return kValuesFailed;
    double tolerance = 0.0;
    const int toleranceBytes = reader.ReadDouble(tolerance);
    if (toleranceBytes <= 0) return kToleranceFailed;

    std::unique_ptr<double[]> storage(new (std::nothrow) double[std::size_t(valueCount)]);
    if (!storage) return kUnusableSize;
    std::copy(values.begin(), values.end(), storage.get());
    m_knots = knots;
    m_dimension = dimension;
    m_rational = rational;
    m_stride = int(stride);
    m_degree = degree;
    m_count = count;
    m_values = std::move(storage);
    m_capacity = valueCount;
    m_tolerance = tolerance;
    InvalidateCache();
    return knotBytes + dimensionBytes + flagBytes + countBytes + valueBytes + toleranceBytes;
}

void KAM_NurbsCurveBase::Dump(KAM_String& text, bool append) const {
    if (!append) text = "";
    const KAM_KnotVector& k = m_knots;
    const int knotCount = k.KnotCount();

    text += "\n";
    text += "General Properties:\n";
    text += "-------------------\n";
    text += "                   Dimension: ";
    AppendInt(text, m_dimension);
    text += "\n";
    text += "                      Degree: ";
    AppendInt(text, m_degree);
    text += "\n";
    text += "    Number of Control Points: ";
    AppendInt(text, m_count);
    text += "\n";
    text += "                 is Rational: ";
    AppendFlag(text, m_rational);
    text += "\n\n";

    text += "Derived Properties:\n";
    text += "-------------------\n";
    text += "                 Valid Curve: ";
    AppendFlag(text, IsValid());
    text += "\n";
    text += "       Length of Knot Vector: ";
    AppendInt(text, knotCount);
    text += "\n";
    text += "              Support Domain: ";
    AppendInterval(text, Domain());
    text += "\n";
    const bool clamped =
        knotCount > 0 && k.Knot(0) == k.Knot(m_degree - 1) && k.Knot(m_count - 1) == k.Knot(m_degree + m_count - 2);
    text += "                  is Clamped: ";
    AppendFlag(text, clamped);
    text += "\n";
    // The closure test evaluates, which writes scratch buffers: it runs on a copy.
    KAM_NurbsCurveBase probe(*this);
    text += "                   is Closed: ";
    if (probe.IsClosed(KAM_ZERO_TOLERANCE)) {
        text += "true (Closeness Continuity = ";
        AppendInt(text, PeriodicContinuity());
        text += ")";
    } else {
        text += "false";
    }
    text += "\n";
    text += "                 is Periodic: ";
    AppendFlag(text, IsPeriodic());
    text += "\n";
    const int spans = k.SpanCount();
    text += "  Number of Spans / Segments: ";
    AppendInt(text, spans);
    text += "\n";
    text += "        Set of Support Spans: { ";
    AppendInterval(text, k.SpanInterval(0));
    for (int i = 1; i < spans; ++i) {
        text += "; ";
        AppendInterval(text, k.SpanInterval(i));
    }
    text += " }\n\n";

    text += "Knot Vector:\n";
    text += "------------\n";
    text += "    ";
    AppendTuple(text, k.Knots(), knotCount, 1.0);
    text += "\n\n";

    text += "Control points:\n";
    text += "---------------\n";
    const bool rows = m_values && m_count > 0 && m_dimension > 0 && m_stride == m_dimension + (m_rational ? 1 : 0) &&
                      int64_t(m_count) * m_stride <= m_capacity;
    const int shown = rows ? m_count : 0;
    if (m_rational) {
        text += "    Homogeneous form:\n";
        text += "    {\n";
        for (int i = 0; i < shown; ++i) {
            text += "        ";
            AppendTuple(text, m_values.get() + int64_t(i) * m_stride, m_stride, 1.0);
            text += "\n";
        }
        text += "    }\n";
        text += "    Canonical form:\n";
        text += "    {\n";
        for (int i = 0; i < shown; ++i) {
            const double* p = m_values.get() + int64_t(i) * m_stride;
            text += "        ";
            AppendTuple(text, p, m_dimension, p[m_dimension]);
            text += "\n";
        }
        text += "    }\n";
    } else {
        text += "    {\n";
        for (int i = 0; i < shown; ++i) {
            text += "        ";
            AppendTuple(text, m_values.get() + int64_t(i) * m_stride, m_dimension, 1.0);
            text += "\n";
        }
        text += "    }\n";
    }
}
