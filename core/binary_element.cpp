// Element frames: header and footer, CRC-32 checksum, KAM_Serializable::WriteElement and ReadElementInto.
#include "core/binary_element.h"

#include <array>
#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/primary_type_converter.h"
#include "core/span_stream_buf.h"

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

void EnsureConverter() {
    if (!IsPrimaryTypeCheckPassed()) InitPrimaryTypeConverter();
}

}  // namespace

int ComputeElementChecksum(int length, const void* bytes) {
    if (!bytes) return KAM_UnsetSerialValue;
    const auto* p = static_cast<const unsigned char*>(bytes);
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < length; ++i) crc = kCrcTable[(crc ^ p[i]) & 0xFFu] ^ (crc >> 8);
    return static_cast<int>(~crc);
}

int KAM_BinaryElementHeader::Write(KAM_BinaryWriter& writer) const {
    EnsureRegistered();
    if (writer.WriteInt(m_classId) < 0) return kClassIdFailed;
    if (writer.WriteInt(m_version) < 0) return kVersionFailed;
    if (writer.WriteInt(m_length) < 0) return kLengthFailed;
    return 12;
}

int KAM_BinaryElementHeader::Read(KAM_BinaryReader& reader) {
    EnsureRegistered();
    if (reader.ReadInt(m_classId) < 0) return kClassIdFailed;
    if (reader.ReadInt(m_version) < 0) return kVersionFailed;
    if (reader.ReadInt(m_length) < 0) return kLengthFailed;
    return 12;
}

int KAM_BinaryElementFooter::Write(KAM_BinaryWriter& writer) const {
    EnsureRegistered();
    return writer.WriteInt(m_checksum);
}

int KAM_BinaryElementFooter::Read(KAM_BinaryReader& reader) {
    EnsureRegistered();
    return reader.ReadInt(m_checksum);
}

int KAM_Serializable::WriteElement(KAM_BinaryWriter& writer) const {
    EnsureConverter();
    std::ostringstream bodyStream;
    KAM_BinaryWriter bodyWriter(bodyStream);
    const int bodyLength = Write(bodyWriter);
    const std::string_view body = bodyStream.view();
    if (bodyLength < 0 || !bodyStream.good() || body.size() != static_cast<std::size_t>(bodyLength) ||
        bodyLength > INT32_MAX - 16)
        return kBodyDisagrees;

    KAM_BinaryElementHeader header;
    header.m_classId = GetClassId();
    header.m_version = GetVersion();
    header.m_length = bodyLength;
    if (header.Write(writer) < 1) return kHeaderNotWritten;
    if (bodyLength > 0 && writer.WriteBytes(body.data(), bodyLength) != bodyLength) return kBodyNotWritten;

    KAM_BinaryElementFooter footer;
    footer.m_checksum = ComputeElementChecksum(bodyLength, body.data());
    if (footer.Write(writer) < 1) return kFooterNotWritten;
    writer.Stream().flush();
    return 12 + bodyLength + 4;
}

int KAM_BinaryReader::ReadElementInto(KAM_SmartPointerBase& destination, AssignFn assign) {
    EnsureConverter();
    if (m_nesting >= kMaxElementNesting) return kBadHeader;

    KAM_BinaryElementHeader header;
    if (header.Read(*this) <= 0 || header.m_classId == KAM_UnsetSerialValue ||
        header.m_version == KAM_UnsetSerialValue || header.m_length == KAM_UnsetSerialValue || header.m_length < 0)
        return kBadHeader;
    const int bodyLength = header.m_length;

    // The body: in place when this reader is itself over a body in memory, else one block read.
    const unsigned char* body = nullptr;
    std::string ownBody;
    if (m_span) {
        body = m_span->Current();
        if (!m_span->Skip(static_cast<std::size_t>(bodyLength))) {
            m_span->Skip(m_span->Remaining());
            MarkExhausted();
            return kBodyCutShort;
        }
    } else {
        if (!GetBlock(ownBody, static_cast<std::size_t>(bodyLength))) return kBodyCutShort;
        body = reinterpret_cast<const unsigned char*>(ownBody.data());
    }
    static const unsigned char kNoBytes = 0;
    if (!body) body = &kNoBytes;

    KAM_BinaryElementFooter footer;
    if (footer.Read(*this) <= 0) return kBadFooter;
    const int checksum = ComputeElementChecksum(bodyLength, body);
    // An unset footer is refused, unless the body's checksum happens to take that value.
    if (footer.m_checksum == KAM_UnsetSerialValue && checksum != KAM_UnsetSerialValue) return kBadFooter;
#ifndef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    if (footer.m_checksum != checksum) return kChecksumMismatch;
#else
    // Fuzz builds let damaged bodies through, so that the fuzzer reaches the objects' own readers.
    (void)checksum;
#endif

    const KAM_Serializable_ptr created = KAM_Serializable::CreateByClassId(header.m_classId);
    assign(destination, created);
    if (!destination.RawObject()) return kNoFittingClass;
    KAM_Serializable* object = created.Get();
    if (header.m_version != object->GetVersion()) return kVersionMismatch;

    KAM_SpanStreamBuf bodyBuffer(body, static_cast<std::size_t>(bodyLength));
    std::istream bodyStream(&bodyBuffer);
    KAM_BinaryReader bodyReader(bodyStream, &bodyBuffer, m_nesting + 1);
    const int bytesRead = object->Read(bodyReader);
    if (bytesRead != bodyLength || bodyBuffer.Remaining() != 0) return kBodyMisread;
    return 12 + bodyLength + 4;
}
