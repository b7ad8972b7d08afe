// The in-memory openNURBS archives and the host-object record of the program's binary stream.
#include "document/model/on_memory_archive.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/binary_reader.h"
#include "core/binary_writer.h"

namespace {

// Without a known end of stream, the record's buffer grows by at most this much beyond the bytes read.
constexpr size_t kReadChunk = size_t{1} << 16;

}  // namespace

KAM_ON_BinaryArchive::~KAM_ON_BinaryArchive() { std::free(m_data); }

bool KAM_ON_BinaryArchive::SeekFromCurrentPosition(int offset) {
    const long long target = static_cast<long long>(m_position) + offset;
    if (target < 0 || static_cast<unsigned long long>(target) > m_end) return false;
    m_position = static_cast<size_t>(target);
    return true;
}

bool KAM_ON_BinaryArchive::SeekFromStartOfFile(size_t offset) {
    if (offset >= m_end) return false;
    m_position = offset;
    return true;
}

unsigned char* KAM_ON_BinaryArchive::ReleaseData() {
    unsigned char* data = m_data;
    m_data = nullptr;
    m_capacity = m_position = m_end = 0;
    return data;
}

KAM_ON_ReadArchive::KAM_ON_ReadArchive(KAM_BinaryReader* stream)
    : KAM_ON_BinaryArchive(ON::read3dm), m_stream(stream) {}

size_t KAM_ON_ReadArchive::Read(size_t count, void* buffer) {
    if (!m_data || count >= m_capacity || m_position > m_capacity - 1 - count) return 0;
    if (count > 0) std::memcpy(buffer, m_data + m_position, count);
    m_position += count;
    return count;
}

bool KAM_ON_ReadArchive::Fill(const void* bytes, size_t count) {
    std::free(m_data);
    m_data = static_cast<unsigned char*>(std::malloc(count + 1));
    m_position = 0;
    if (!m_data) {
        m_capacity = m_end = 0;
        return false;
    }
    if (count > 0) std::memcpy(m_data, bytes, count);
    m_capacity = count + 1;
    m_end = count;
    return true;
}

KAM_ON_WriteArchive::KAM_ON_WriteArchive(KAM_BinaryWriter* stream)
    : KAM_ON_BinaryArchive(ON::write3dm), m_stream(stream) {
    m_data = static_cast<unsigned char*>(std::malloc(kInitialCapacity));
    m_capacity = m_data ? kInitialCapacity : 0;
}

size_t KAM_ON_WriteArchive::Write(size_t count, const void* buffer) {
    if (count > SIZE_MAX / 2 - m_position) return 0;
    if (m_position + count >= m_capacity || !m_data) {
        const size_t grown = std::max(m_position + count, 2 * m_capacity);
        auto* data = static_cast<unsigned char*>(std::realloc(m_data, std::max<size_t>(grown, 1)));
        if (!data) return 0;
        m_data = data;
        m_capacity = grown;
    }
    if (count > 0) std::memcpy(m_data + m_position, buffer, count);
    m_position += count;
    m_end = std::max(m_end, m_position);
    return count;
}

int WriteONObjectToStream(KAM_ON_WriteArchive& archive, const ON_Object& object) {
    if (!archive.WriteObject(object)) return kHostObjectNotWritten;
    KAM_BinaryWriter* stream = archive.GetStream();
    if (!stream) return kHostRecordStreamFailed;
    const size_t count = archive.GetEnd();
    if (count > static_cast<size_t>(INT_MAX - 4)) return kHostRecordTooLong;
    if (stream->WriteInt(static_cast<int>(count)) < 0) return kHostRecordStreamFailed;
    if (count > 0 && stream->WriteBytes(archive.GetData(), static_cast<int>(count)) < 0) return kHostRecordStreamFailed;
    return static_cast<int>(count) + 4;
}

int ReadONObjectFromStream(KAM_ON_ReadArchive& archive, ON_Object*& object) {
    KAM_BinaryReader* stream = archive.GetStream();
    if (!stream) return kHostLengthUnreadable;
    int count = 0;
    if (stream->ReadInt(count) < 0) return kHostLengthUnreadable;
    // A stored length is refused when negative or beyond the bytes the stream still holds, before
    // anything is allocated for it.
    if (count < 0 || count > INT_MAX - 4) return kHostBytesUnreadable;
    const int64_t remaining = stream->RemainingBytes();
    if (remaining >= 0 && remaining < count) return kHostBytesUnreadable;
    const size_t n = static_cast<size_t>(count);
    std::unique_ptr<unsigned char, decltype(&std::free)> bytes(nullptr, &std::free);
    size_t done = 0;
    do {
        const size_t step = remaining >= 0 ? n - done : std::min(n - done, kReadChunk);
        auto* grown = static_cast<unsigned char*>(std::realloc(bytes.get(), done + step + 1));
        if (!grown) return kHostBytesUnreadable;
        (void)bytes.release();  // realloc took it over
        bytes.reset(grown);
        if (step > 0 &&
            !stream->Stream().read(reinterpret_cast<char*>(bytes.get()) + done, static_cast<std::streamsize>(step)))
            return kHostBytesUnreadable;
        done += step;
    } while (done < n);
    std::free(archive.m_data);
    archive.m_data = bytes.release();
    archive.m_capacity = n + 1;
    archive.m_end = n;
    archive.m_position = 0;
    ON_Object* read = nullptr;
    if (archive.ReadObject(&read) == ON_BinaryArchive::kReadObject) object = read;
    return count + 4;
}

void SerializeONObject(const ON_Object& object, int& count, unsigned char*& bytes) {
    count = 0;
    bytes = nullptr;
    KAM_ON_WriteArchive archive;
    if (!archive.WriteObject(object) || archive.GetEnd() > static_cast<size_t>(INT_MAX)) return;
    count = static_cast<int>(archive.GetEnd());
    bytes = archive.ReleaseData();
}
