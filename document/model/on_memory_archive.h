// KAM_ON_BinaryArchive and its read and write kinds: openNURBS archives in memory, and the embedded
// host-object record of the program's binary stream.
#pragma once

#include <cstddef>

#include "platform/opennurbs/on_binary_archive.h"

class KAM_BinaryWriter;
class KAM_BinaryReader;

// An openNURBS archive over a byte buffer it owns (malloc'ed), optionally linked to a program stream
// it does not own.
class KAM_ON_BinaryArchive : public ON_BinaryArchive {
public:
    ~KAM_ON_BinaryArchive() override;

    size_t CurrentPosition() const override { return m_position; }
    // False, nothing moving, when position + offset lies before 0 or beyond the end.
    bool SeekFromCurrentPosition(int offset) override;
    // Moves only when offset is less than the end.
    bool SeekFromStartOfFile(size_t offset) override;
    bool AtEnd() const override { return m_position == m_end; }
    bool Flush() override { return true; }

    const unsigned char* GetData() const { return m_data; }
    size_t GetCapacity() const { return m_capacity; }
    size_t GetEnd() const { return m_end; }
    // Hands the buffer to the caller (who frees it with std::free); the archive is empty after.
    unsigned char* ReleaseData();

protected:
    explicit KAM_ON_BinaryArchive(ON::archive_mode mode) : ON_BinaryArchive(mode) {}

    unsigned char* m_data = nullptr;
    size_t m_capacity = 0;
    size_t m_position = 0;
    size_t m_end = 0;
};

// Reads the bytes it was filled with; writes nothing.
class KAM_ON_ReadArchive : public KAM_ON_BinaryArchive {
public:
    explicit KAM_ON_ReadArchive(KAM_BinaryReader* stream = nullptr);
    // Copies count bytes, advancing, when position + count does not pass them; else 0.
    size_t Read(size_t count, void* buffer) override;
    size_t Write(size_t, const void*) override { return 0; }
    // Replaces the bytes by a copy of count bytes (capacity count + 1), position 0; false when
    // memory runs out (the archive is then empty).
    [[nodiscard]] bool Fill(const void* bytes, size_t count);
    KAM_BinaryReader* GetStream() const { return m_stream; }

private:
    friend int ReadONObjectFromStream(KAM_ON_ReadArchive& archive, ON_Object*& object);
    KAM_BinaryReader* m_stream;
};

// Grows its buffer as it is written; reads nothing.
class KAM_ON_WriteArchive : public KAM_ON_BinaryArchive {
public:
    static constexpr size_t kInitialCapacity = 8196;
    explicit KAM_ON_WriteArchive(KAM_BinaryWriter* stream = nullptr);
    size_t Read(size_t, void*) override { return 0; }
    // count, or 0 when the buffer cannot grow.
    size_t Write(size_t count, const void* buffer) override;
    KAM_BinaryWriter* GetStream() const { return m_stream; }

private:
    KAM_BinaryWriter* m_stream;
};

// The object's archive image into the archive, then its length (4 bytes) and the bytes into the
// linked stream: bytes + 4, or
inline constexpr int kHostObjectNotWritten = -1;
inline constexpr int kHostRecordStreamFailed = -2;  // no linked stream, or the stream failed
inline constexpr int kHostRecordTooLong = -3;
int WriteONObjectToStream(KAM_ON_WriteArchive& archive, const ON_Object& object);

// A 4-byte length, that many bytes into the archive, then the object read from them: bytes + 4.
// object must be null on entry and receives a new object the caller owns, or stays null when the
// bytes hold none. Codes:
inline constexpr int kHostLengthUnreadable = -1;
inline constexpr int kHostBytesUnreadable = -2;  // also a negative length, or one beyond the stream
int ReadONObjectFromStream(KAM_ON_ReadArchive& archive, ON_Object*& object);

// The object's archive image: on success count and a buffer the caller frees with std::free; on
// failure count 0 and no buffer.
void SerializeONObject(const ON_Object& object, int& count, unsigned char*& bytes);
