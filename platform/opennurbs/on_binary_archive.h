// The binary archive: typed little-endian values over virtual byte I/O, and objects in a class
// envelope. The byte format is described in ARCHIVE.md beside this file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/opennurbs/on_array.h"
#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_interval.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_plane.h"
#include "platform/opennurbs/on_string.h"

class KAM_PLATFORM_API ON_BinaryArchive {
public:
    explicit ON_BinaryArchive(ON::archive_mode mode);
    virtual ~ON_BinaryArchive() = default;
    ON_BinaryArchive(const ON_BinaryArchive&) = delete;
    ON_BinaryArchive& operator=(const ON_BinaryArchive&) = delete;

    ON::archive_mode Mode() const { return m_mode; }
    bool ReadMode() const { return m_mode == ON::read3dm; }
    bool WriteMode() const { return m_mode == ON::write3dm; }

    // Byte I/O that each kind of archive provides.
    virtual size_t CurrentPosition() const = 0;
    // False, and nothing moves, when the new position would lie before the start or past the end.
    virtual bool SeekFromCurrentPosition(int offset) = 0;
    virtual bool SeekFromStartOfFile(size_t offset) = 0;
    virtual bool AtEnd() const = 0;
    virtual size_t Read(size_t count, void* buffer) = 0;         // count, or 0 when fewer remain
    virtual size_t Write(size_t count, const void* buffer) = 0;  // count, or 0 on failure
    virtual bool Flush() = 0;

    // Typed values; a read leaves its output unchanged when it fails.
    bool WriteBool(bool b);
    bool WriteChar(char c);
    bool WriteInt(int i);
    bool WriteLong(int32_t i);
    bool WriteDouble(double x);
    bool WriteFloat(float x);
    bool WriteString(const ON_String& s);
    bool WriteString(const ON_wString& s);
    bool WriteUuid(const ON_UUID& uuid);
    bool WriteComponentIndex(const ON_COMPONENT_INDEX& ci);
    bool WriteColor(const ON_Color& color);
    bool WriteInterval(const ON_Interval& interval);
    bool WritePoint(const ON_3dPoint& p);
    bool WriteVector(const ON_3dVector& v);
    bool WritePlane(const ON_Plane& plane);
    bool WriteArray(const ON_SimpleArray<int>& a);
    bool WriteArray(const ON_SimpleArray<double>& a);
    bool WriteArray(const ON_SimpleArray<ON_3dPoint>& a);
    bool WriteArray(const ON_ClassArray<ON_String>& a);
    bool WriteArray(const ON_ClassArray<ON_wString>& a);
    bool Write3dmChunkVersion(int major_version, int minor_version);  // each 0..15

    bool ReadBool(bool* b);
    bool ReadChar(char* c);
    bool ReadInt(int* i);
    bool ReadLong(int32_t* i);
    bool ReadDouble(double* x);
    bool ReadFloat(float* x);
    bool ReadString(ON_String& s);
    bool ReadString(ON_wString& s);
    bool ReadUuid(ON_UUID& uuid);
    bool ReadComponentIndex(ON_COMPONENT_INDEX& ci);
    bool ReadColor(ON_Color& color);
    bool ReadInterval(ON_Interval& interval);
    bool ReadPoint(ON_3dPoint& p);
    bool ReadVector(ON_3dVector& v);
    bool ReadPlane(ON_Plane& plane);
    bool ReadArray(ON_SimpleArray<int>& a);
    bool ReadArray(ON_SimpleArray<double>& a);
    bool ReadArray(ON_SimpleArray<ON_3dPoint>& a);
    bool ReadArray(ON_ClassArray<ON_String>& a);
    bool ReadArray(ON_ClassArray<ON_wString>& a);
    bool Read3dmChunkVersion(int* major_version, int* minor_version);

    // Objects: the class UUID, the payload's length, then the payload.
    bool WriteObject(const ON_Object* object);
    bool WriteObject(const ON_Object& object) { return WriteObject(&object); }
    // Codes of ReadObject.
    static constexpr int kReadFailed = 0;
    static constexpr int kReadObject = 1;
    static constexpr int kSkippedUnknownClass = 3;
    // *object must be null on entry; it receives a new object the caller owns only on kReadObject.
    int ReadObject(ON_Object** object);

    // True when at least count bytes remain for reading (within the object being read, if any).
    bool CanRead(size_t count);
    // Deepest object nesting that ReadObject follows.
    static constexpr int kMaxObjectDepth = 64;

protected:
    // True once a write of any kind failed or was refused.
    bool HasWriteFailed() const { return m_write_failed; }
    bool WriteFailed();  // records a failed write; false

private:
    bool WriteBytes(size_t count, const void* p);
    bool ReadBytes(size_t count, void* p);

    ON::archive_mode m_mode;
    bool m_write_failed = false;
    std::vector<std::vector<unsigned char>> m_write_stack;  // payloads of the objects being written
    std::vector<size_t> m_read_limits;                      // ends of the objects being read
};

// An archive over a byte buffer it owns: written in write mode, read from in read mode.
class KAM_PLATFORM_API ON_MemoryArchive : public ON_BinaryArchive {
public:
    explicit ON_MemoryArchive(ON::archive_mode mode) : ON_BinaryArchive(mode) {}
    // A read archive over a copy of the bytes.
    ON_MemoryArchive(const void* bytes, size_t count);

    size_t CurrentPosition() const override { return m_position; }
    bool SeekFromCurrentPosition(int offset) override;
    bool SeekFromStartOfFile(size_t offset) override;
    bool AtEnd() const override { return m_position >= m_bytes.size(); }
    size_t Read(size_t count, void* buffer) override;
    size_t Write(size_t count, const void* buffer) override;
    bool Flush() override { return true; }

    const std::vector<unsigned char>& Bytes() const { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
    size_t m_position = 0;
};

// An archive over a file. In read mode it reads the file. In write mode it writes a temporary file
// beside it (".name.kam-save-XXXXXX" in the same folder, locked while its writer lives) and puts that in
// place of the file on Close(), only when every write succeeded: the file is always the old archive or
// the new one, whole. A write archive destroyed without Close() removes its temporary and leaves the
// old file as it was.
class KAM_PLATFORM_API ON_FileArchive : public ON_BinaryArchive {
public:
    // Read mode opens regular files only. Write mode refuses (IsOpen() false) a path that is a folder, a
    // file that is not a regular file or not writable, and a folder where no temporary can be made.
    ON_FileArchive(const char* path, ON::archive_mode mode);
    ~ON_FileArchive() override;
    bool IsOpen() const { return m_file != nullptr || m_fd >= 0; }

    // Write mode: syncs the temporary to the disk, closes it and renames it over the file. False, with
    // the temporary removed and the old file kept, when any write failed or any of these steps fails;
    // true only when the new archive is in place, and then the temporaries of this file that writers
    // killed before their Close() left (their lock free) are removed too. Read mode: closes the file.
    // False when not open.
    bool Close();

    size_t CurrentPosition() const override;
    bool SeekFromCurrentPosition(int offset) override;
    bool SeekFromStartOfFile(size_t offset) override;
    bool AtEnd() const override;
    size_t Read(size_t count, void* buffer) override;
    // Hands the bytes to the system at once, so that a full disk fails the write that meets it.
    size_t Write(size_t count, const void* buffer) override;
    // Write mode: syncs the temporary to the disk; false once any write failed.
    bool Flush() override;

private:
    size_t Size() const;
    void Discard();
    void Unlock();

    std::FILE* m_file = nullptr;  // read mode
    size_t m_size = 0;            // read mode: the file's size when opened
    int m_fd = -1;                // write mode: the temporary
    int m_lock = -1;              // write mode: the temporary's lock, held until it is renamed or removed
    std::string m_path;           // write mode: the file to replace, links followed
    std::string m_temporary;
};
