// The .k3dm document file: writer, reader and the snapshot of a document.
#include "platform/rhino/host/k3dm_archive.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>

#include "platform/opennurbs/on_crc32.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"

namespace kamhost {
namespace {

// Least sizes in the file, so that a count is checked against what is left before anything is made.
constexpr size_t kHeaderBytes = sizeof kK3dmMagic + 4 + 1 + 8 + 4 + 4;  // the CRC follows
constexpr size_t kFrameBytes = 4 + 4;                                   // length and CRC
constexpr size_t kLeastLayerBytes = 4 + 1;
constexpr size_t kLeastObjectBytes = kFrameBytes + 16 + 4 + 4 + 1 + 1 + 20;
constexpr size_t kLeastChunkBytes = kFrameBytes + 16;
constexpr size_t kLeastPartBytes = 20;
constexpr int kMaxCount = 1 << 28;

// A layer name as the layer table compares them: ASCII letters' case aside.
std::wstring FoldedName(const ON_wString& name) {
    std::wstring folded = name.Std();
    for (wchar_t& c : folded)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    return folded;
}

bool WriteAttributes(ON_BinaryArchive& a, const ON_3dmObjectAttributes& at) {
    return a.WriteUuid(at.m_uuid) && a.WriteString(at.m_name) && a.WriteInt(at.m_layer_index) &&
           a.WriteBool(at.IsVisible());
}

bool WriteXform(ON_BinaryArchive& a, const ON_Xform& x) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!a.WriteDouble(x.m_xform[i][j])) return false;
    return true;
}

bool WriteCrc(ON_BinaryArchive& a, const std::vector<unsigned char>& bytes) {
    return a.WriteInt(static_cast<int>(ON_CRC32(0, bytes.size(), bytes.data())));
}

// A record: its length, its bytes and their CRC-32.
bool WriteFrame(ON_BinaryArchive& a, const ON_MemoryArchive& record) {
    const std::vector<unsigned char>& bytes = record.Bytes();
    if (bytes.size() > static_cast<size_t>(INT32_MAX) || !a.WriteInt(static_cast<int>(bytes.size()))) return false;
    return a.Write(bytes.size(), bytes.data()) == bytes.size() && WriteCrc(a, bytes);
}

bool WriteObjectRecord(ON_BinaryArchive& a, const K3dmObject& o) {
    const bool instance = !o.geometry;
    if (!WriteAttributes(a, o.attributes) || !a.WriteBool(instance)) return false;
    if (!instance) return a.WriteObject(*o.geometry);
    if (o.parts.empty() || !a.WriteInt(static_cast<int>(o.parts.size()))) return false;
    for (const auto& p : o.parts)
        if (!p || !a.WriteObject(*p)) return false;
    return WriteXform(a, o.xform);
}

// A count read and checked against what is left.
bool ReadCount(ON_BinaryArchive& a, size_t least, int& n) {
    int count = 0;
    if (!a.ReadInt(&count) || count < 0 || count > kMaxCount) return false;
    if (count > 0 && !a.CanRead(static_cast<size_t>(count) * least)) return false;
    n = count;
    return true;
}

// One geometry object; null for a failure, an unknown class, something that is not geometry, or
// geometry that fails IsValid.
std::unique_ptr<ON_Geometry> ReadGeometry(ON_BinaryArchive& a, std::string& why) {
    ON_Object* object = nullptr;
    const int code = a.ReadObject(&object);
    std::unique_ptr<ON_Object> held(code == ON_BinaryArchive::kReadObject ? object : nullptr);
    if (code == ON_BinaryArchive::kSkippedUnknownClass) {
        why = "an object of a class this host does not know";
        return nullptr;
    }
    if (!held) {
        why = "a damaged object";
        return nullptr;
    }
    ON_Geometry* g = ON_Geometry::Cast(held.get());
    if (!g) {
        why = "an object that is not geometry";
        return nullptr;
    }
    if (!g->IsValid()) {
        why = "invalid geometry";
        return nullptr;
    }
    (void)held.release();
    return std::unique_ptr<ON_Geometry>(g);
}

bool HoldsNul(const ON_wString& s) { return s.Std().find(L'\0') != std::wstring::npos; }

class Reader {
public:
    Reader(ON_BinaryArchive& a, K3dmChecksums checksums) : m_a(a), m_check(checksums == K3dmChecksums::check) {}

    bool Read(K3dmFile& f, std::string& why) {
        int objects = 0, chunks = 0;
        if (!Header(f, objects, chunks, why) || !Layers(f, why)) return false;
        std::vector<unsigned char> bytes;
        std::unordered_set<ON_UUID, CRhinoDoc::UuidHash> ids;
        ids.reserve(static_cast<size_t>(objects));
        for (int i = 0; i < objects; ++i) {
            const std::string where = "object " + std::to_string(i);
            if (!Frame("at " + where, bytes, why)) return false;
            ON_MemoryArchive record(bytes.data(), bytes.size());
            K3dmObject o;
            if (!Object(record, f, o, why)) {
                why = where + ": " + why;
                return false;
            }
            if (!ids.insert(o.attributes.m_uuid).second) {
                why = where + ": an id held twice";
                return false;
            }
            f.objects.push_back(std::move(o));
        }
        std::unordered_set<ON_UUID, CRhinoDoc::UuidHash> plugins;
        for (int i = 0; i < chunks; ++i) {
            const std::string where = "plug-in chunk " + std::to_string(i);
            if (!Frame("at " + where, bytes, why)) return false;
            ON_MemoryArchive record(bytes.data(), bytes.size());
            K3dmChunk c;
            if (!record.ReadUuid(c.plugin)) {
                why = where + ": truncated";
                return false;
            }
            if (!plugins.insert(c.plugin).second) {
                why = where + ": a plug-in with two chunks";
                return false;
            }
            c.bytes.assign(record.Bytes().begin() + static_cast<std::ptrdiff_t>(record.CurrentPosition()),
                           record.Bytes().end());
            f.chunks.push_back(std::move(c));
        }
        if (!m_a.AtEnd()) {
            why = "bytes after the end of the archive";
            return false;
        }
        return true;
    }

private:
    bool Header(K3dmFile& f, int& objects, int& chunks, std::string& why) {
        // The magic and the version first, so that another format or version is named as such.
        std::vector<unsigned char> bytes(kHeaderBytes);
        int version = 0, crc = 0;
        if (m_a.Read(sizeof kK3dmMagic, bytes.data()) != sizeof kK3dmMagic ||
            std::memcmp(bytes.data(), kK3dmMagic, sizeof kK3dmMagic) != 0) {
            why = "not a .k3dm archive";
            return false;
        }
        const size_t rest = kHeaderBytes - sizeof kK3dmMagic - sizeof version;
        unsigned char* at = bytes.data() + sizeof kK3dmMagic;
        if (m_a.Read(sizeof version, at) != sizeof version || !ON_MemoryArchive(at, sizeof version).ReadInt(&version)) {
            why = "truncated in the header";
            return false;
        }
        if (version != kK3dmVersion) {
            why = "a .k3dm archive of version " + std::to_string(version) + ", not " + std::to_string(kK3dmVersion);
            return false;
        }
        if (m_a.Read(rest, at + sizeof version) != rest || !m_a.ReadInt(&crc)) {
            why = "truncated in the header";
            return false;
        }
        if (m_check && static_cast<uint32_t>(crc) != ON_CRC32(0, bytes.size(), bytes.data())) {
            why = "damaged in the header (its checksum does not match)";
            return false;
        }
        ON_MemoryArchive header(at + sizeof version, rest);
        why = "damaged in the header";
        if (!header.ReadBool(&f.has_tolerance) || !header.ReadDouble(&f.tolerance) || !header.ReadInt(&objects) ||
            !header.ReadInt(&chunks))
            return false;
        if (f.has_tolerance && !(f.tolerance > 0.0 && f.tolerance < 1e30)) {
            why = "a tolerance that is not positive";
            return false;
        }
        if (objects < 0 || objects > kMaxCount || chunks < 0 || chunks > kMaxCount ||
            !m_a.CanRead(static_cast<size_t>(objects) * kLeastObjectBytes +
                         static_cast<size_t>(chunks) * kLeastChunkBytes)) {
            why = "truncated, or a count in the header beyond the file";
            return false;
        }
        return true;
    }

    bool Layers(K3dmFile& f, std::string& why) {
        std::vector<unsigned char> bytes;
        if (!Frame("in the layer table", bytes, why)) return false;
        ON_MemoryArchive record(bytes.data(), bytes.size());
        why = "damaged in the layer table";
        int count = 0;
        if (!ReadCount(record, kLeastLayerBytes, count)) return false;
        if (count == 0) {
            why = "no layer";
            return false;
        }
        std::unordered_set<std::wstring> names;
        for (int i = 0; i < count; ++i) {
            K3dmLayer l;
            if (!record.ReadString(l.name) || !record.ReadBool(&l.visible)) return false;
            if (l.name.IsEmpty() || HoldsNul(l.name) || !names.insert(FoldedName(l.name)).second) {
                why = "layer " + std::to_string(i) + ": a name that is empty, holds U+0000 or is taken";
                return false;
            }
            f.layers.push_back(l);
        }
        if (!record.AtEnd()) return false;
        return true;
    }

    // A record's bytes, their CRC checked; at names the record in the message.
    bool Frame(const std::string& at, std::vector<unsigned char>& bytes, std::string& why) {
        int length = 0, crc = 0;
        if (!m_a.ReadInt(&length) || length < 0 || !m_a.CanRead(static_cast<size_t>(length) + 4)) {
            why = "truncated or damaged " + at + " (a length beyond the file)";
            return false;
        }
        bytes.resize(static_cast<size_t>(length));
        if ((length > 0 && m_a.Read(bytes.size(), bytes.data()) != bytes.size()) || !m_a.ReadInt(&crc)) {
            why = "truncated " + at;
            return false;
        }
        if (m_check && static_cast<uint32_t>(crc) != ON_CRC32(0, bytes.size(), bytes.data())) {
            why = "damaged " + at + " (its checksum does not match)";
            return false;
        }
        return true;
    }

    static bool Object(ON_MemoryArchive& a, const K3dmFile& f, K3dmObject& o, std::string& why) {
        ON_UUID id;
        ON_wString name;
        int layer = 0;
        bool visible = true;
        bool instance = false;
        why = "truncated or damaged";
        if (!a.ReadUuid(id) || !a.ReadString(name) || !a.ReadInt(&layer) || !a.ReadBool(&visible) ||
            !a.ReadBool(&instance))
            return false;
        if (layer < 0 || layer >= static_cast<int>(f.layers.size())) {
            why = "a layer index out of range";
            return false;
        }
        if (ON_UuidIsNil(id)) {
            why = "a nil id";
            return false;
        }
        o.attributes.m_uuid = id;
        o.attributes.m_name = name;
        o.attributes.m_layer_index = layer;
        o.attributes.SetVisible(visible);
        if (instance) {
            int parts = 0;
            if (!ReadCount(a, kLeastPartBytes, parts)) return false;
            if (parts == 0) {
                why = "an instance without parts";
                return false;
            }
            for (int k = 0; k < parts; ++k) {
                std::unique_ptr<ON_Geometry> g = ReadGeometry(a, why);
                if (!g) return false;
                o.parts.push_back(std::move(g));
            }
            why = "truncated or damaged";
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    if (!a.ReadDouble(&o.xform.m_xform[r][c])) return false;
        } else {
            o.geometry = ReadGeometry(a, why);
            if (!o.geometry) return false;
        }
        if (!a.AtEnd()) {
            why = "bytes after the end of its record";
            return false;
        }
        return true;
    }

    ON_BinaryArchive& m_a;
    bool m_check;
};

}  // namespace

bool WriteK3dm(const K3dmFile& f, ON_BinaryArchive& a) {
    if (f.objects.size() > static_cast<size_t>(kMaxCount) || f.chunks.size() > static_cast<size_t>(kMaxCount))
        return false;
    ON_MemoryArchive header(ON::write3dm);
    if (header.Write(sizeof kK3dmMagic, kK3dmMagic) != sizeof kK3dmMagic || !header.WriteInt(kK3dmVersion) ||
        !header.WriteBool(f.has_tolerance) || !header.WriteDouble(f.has_tolerance ? f.tolerance : 0.0) ||
        !header.WriteInt(static_cast<int>(f.objects.size())) || !header.WriteInt(static_cast<int>(f.chunks.size())))
        return false;
    if (a.Write(header.Bytes().size(), header.Bytes().data()) != header.Bytes().size() || !WriteCrc(a, header.Bytes()))
        return false;
    ON_MemoryArchive layers(ON::write3dm);
    if (!layers.WriteInt(static_cast<int>(f.layers.size()))) return false;
    for (const K3dmLayer& l : f.layers)
        if (!layers.WriteString(l.name) || !layers.WriteBool(l.visible)) return false;
    if (!WriteFrame(a, layers)) return false;
    for (const K3dmObject& o : f.objects) {
        ON_MemoryArchive record(ON::write3dm);
        if (!WriteObjectRecord(record, o) || !WriteFrame(a, record)) return false;
    }
    for (const K3dmChunk& c : f.chunks) {
        ON_MemoryArchive record(ON::write3dm);
        if (!record.WriteUuid(c.plugin) ||
            (!c.bytes.empty() && record.Write(c.bytes.size(), c.bytes.data()) != c.bytes.size()) ||
            !WriteFrame(a, record))
            return false;
    }
    return a.Flush();
}

bool ReadK3dm(ON_BinaryArchive& a, K3dmFile& f, std::string& error, K3dmChecksums checksums) {
    f = K3dmFile();
    std::string why;
    if (Reader(a, checksums).Read(f, why)) return true;
    f = K3dmFile();
    error = why;
    return false;
}

bool K3dmFromDocument(CRhinoDoc& doc, bool selected_only, K3dmFile& f, std::string& error) {
    f = K3dmFile();
    const double tolerance = doc.Properties().GetCurrentSettings().m_ModelAbsoluteTolerance;
    f.has_tolerance = tolerance != ON_UNSET_VALUE;
    f.tolerance = f.has_tolerance ? tolerance : 0.0;
    for (int i = 0; i < doc.m_layer_table.LayerCount(); ++i)
        f.layers.push_back({doc.m_layer_table[i].LayerName(), doc.m_layer_table[i].IsVisible()});
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::undeleted_objects);
    for (CRhinoObject* o = it.First(); o; o = it.Next()) {
        if (selected_only && !o->IsSelected()) continue;
        K3dmObject k;
        k.attributes.m_uuid = o->Attributes().m_uuid;
        k.attributes.m_name = o->Attributes().m_name;
        k.attributes.m_layer_index = o->Attributes().m_layer_index;
        k.attributes.SetVisible(o->Attributes().IsVisible());
        if (const CRhinoInstanceObject* instance = CRhinoInstanceObject::Cast(o)) {
            k.xform = instance->InstanceXform();
            for (int i = 0; i < instance->SubObjectCount(); ++i) {
                const ON_Geometry* g = instance->SubObject(i) ? instance->SubObject(i)->Geometry() : nullptr;
                ON_Geometry* copy = g ? ON_Geometry::Cast(g->Duplicate()) : nullptr;
                if (!copy) {
                    error = "an instance part that cannot be copied";
                    return false;
                }
                k.parts.emplace_back(copy);
            }
        } else {
            const ON_Geometry* g = o->Geometry();
            k.geometry.reset(g ? ON_Geometry::Cast(g->Duplicate()) : nullptr);
            if (!k.geometry) {
                error = "an object whose geometry cannot be copied";
                return false;
            }
        }
        f.objects.push_back(std::move(k));
    }
    return true;
}

}  // namespace kamhost
