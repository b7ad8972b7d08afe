// The .k3dm document file: writer, reader and the snapshot of a document.
#include "platform/rhino/host/k3dm_archive.h"

#include <cstring>

#include "platform/opennurbs/on_point_geometry.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object_iterator.h"

namespace kamhost {
namespace {

// Least sizes in the file, so that a count is checked against what is left before anything is made.
constexpr size_t kLeastLayerBytes = 4 + 1;
constexpr size_t kLeastObjectBytes = 16 + 4 + 4 + 1 + 1 + 20;
constexpr size_t kLeastChunkBytes = 16 + 4;
constexpr size_t kLeastPartBytes = 20;
constexpr int kMaxCount = 1 << 28;

bool WriteAttributes(ON_BinaryArchive& a, const ON_3dmObjectAttributes& at) {
    return a.WriteUuid(at.m_uuid) && a.WriteString(at.m_name) && a.WriteInt(at.m_layer_index) && a.WriteBool(at.IsVisible());
}

bool WriteXform(ON_BinaryArchive& a, const ON_Xform& x) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!a.WriteDouble(x.m_xform[i][j])) return false;
    return true;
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

bool ReadBody(ON_BinaryArchive& a, K3dmFile& f, std::string& why) {
    char magic[sizeof kK3dmMagic];
    int version = 0;
    if (a.Read(sizeof magic, magic) != sizeof magic || std::memcmp(magic, kK3dmMagic, sizeof magic) != 0) {
        why = "not a .k3dm archive";
        return false;
    }
    if (!a.ReadInt(&version) || version != kK3dmVersion) {
        why = "a .k3dm archive of version " + std::to_string(version) + ", not " + std::to_string(kK3dmVersion);
        return false;
    }
    why = "truncated or damaged";
    if (!a.ReadBool(&f.has_tolerance) || !a.ReadDouble(&f.tolerance)) return false;
    if (f.has_tolerance && !(f.tolerance > 0.0 && f.tolerance < 1e30)) {
        why = "a tolerance that is not positive";
        return false;
    }
    int count = 0;
    if (!ReadCount(a, kLeastLayerBytes, count)) return false;
    if (count == 0) {
        why = "no layer";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        K3dmLayer l;
        if (!a.ReadString(l.name) || !a.ReadBool(&l.visible)) return false;
        bool taken = l.name.IsEmpty() || HoldsNul(l.name);
        for (const K3dmLayer& other : f.layers) taken = taken || other.name.CompareNoCase(l.name.Array()) == 0;
        if (taken) {
            why = "layer " + std::to_string(i) + ": a name that is empty, holds U+0000 or is taken";
            return false;
        }
        f.layers.push_back(l);
    }
    if (!ReadCount(a, kLeastObjectBytes, count)) return false;
    for (int i = 0; i < count; ++i) {
        K3dmObject o;
        ON_UUID id;
        ON_wString name;
        int layer = 0;
        bool visible = true;
        bool instance = false;
        if (!a.ReadUuid(id) || !a.ReadString(name) || !a.ReadInt(&layer) || !a.ReadBool(&visible) || !a.ReadBool(&instance))
            return false;
        const std::string where = "object " + std::to_string(i) + ": ";
        if (layer < 0 || layer >= static_cast<int>(f.layers.size())) {
            why = where + "a layer index out of range";
            return false;
        }
        if (ON_UuidIsNil(id)) {
            why = where + "a nil id";
            return false;
        }
        for (const K3dmObject& other : f.objects)
            if (other.attributes.m_uuid == id) {
                why = where + "an id held twice";
                return false;
            }
        o.attributes.m_uuid = id;
        o.attributes.m_name = name;
        o.attributes.m_layer_index = layer;
        o.attributes.SetVisible(visible);
        std::string bad;
        if (instance) {
            int parts = 0;
            if (!ReadCount(a, kLeastPartBytes, parts)) return false;
            if (parts == 0) {
                why = where + "an instance without parts";
                return false;
            }
            for (int k = 0; k < parts; ++k) {
                std::unique_ptr<ON_Geometry> g = ReadGeometry(a, bad);
                if (!g) {
                    why = where + bad;
                    return false;
                }
                o.parts.push_back(std::move(g));
            }
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    if (!a.ReadDouble(&o.xform.m_xform[r][c])) return false;
        } else {
            o.geometry = ReadGeometry(a, bad);
            if (!o.geometry) {
                why = where + bad;
                return false;
            }
        }
        f.objects.push_back(std::move(o));
    }
    if (!ReadCount(a, kLeastChunkBytes, count)) return false;
    for (int i = 0; i < count; ++i) {
        K3dmChunk c;
        int length = 0;
        if (!a.ReadUuid(c.plugin) || !a.ReadInt(&length)) return false;
        if (length < 0 || !a.CanRead(static_cast<size_t>(length))) {
            why = "plug-in chunk " + std::to_string(i) + ": a length beyond the file";
            return false;
        }
        for (const K3dmChunk& other : f.chunks)
            if (other.plugin == c.plugin) {
                why = "plug-in chunk " + std::to_string(i) + ": a plug-in with two chunks";
                return false;
            }
        c.bytes.resize(static_cast<size_t>(length));
        if (length > 0 && a.Read(c.bytes.size(), c.bytes.data()) != c.bytes.size()) return false;
        f.chunks.push_back(std::move(c));
    }
    if (!a.AtEnd()) {
        why = "bytes after the end of the archive";
        return false;
    }
    return true;
}

}  // namespace

bool WriteK3dm(const K3dmFile& f, ON_BinaryArchive& a) {
    if (a.Write(sizeof kK3dmMagic, kK3dmMagic) != sizeof kK3dmMagic || !a.WriteInt(kK3dmVersion)) return false;
    if (!a.WriteBool(f.has_tolerance) || !a.WriteDouble(f.has_tolerance ? f.tolerance : 0.0)) return false;
    if (!a.WriteInt(static_cast<int>(f.layers.size()))) return false;
    for (const K3dmLayer& l : f.layers)
        if (!a.WriteString(l.name) || !a.WriteBool(l.visible)) return false;
    if (!a.WriteInt(static_cast<int>(f.objects.size()))) return false;
    for (const K3dmObject& o : f.objects) {
        const bool instance = !o.geometry;
        if (!WriteAttributes(a, o.attributes) || !a.WriteBool(instance)) return false;
        if (instance) {
            if (o.parts.empty() || !a.WriteInt(static_cast<int>(o.parts.size()))) return false;
            for (const auto& p : o.parts)
                if (!p || !a.WriteObject(*p)) return false;
            if (!WriteXform(a, o.xform)) return false;
        } else if (!a.WriteObject(*o.geometry)) {
            return false;
        }
    }
    if (!a.WriteInt(static_cast<int>(f.chunks.size()))) return false;
    for (const K3dmChunk& c : f.chunks) {
        if (!a.WriteUuid(c.plugin) || !a.WriteInt(static_cast<int>(c.bytes.size()))) return false;
        if (!c.bytes.empty() && a.Write(c.bytes.size(), c.bytes.data()) != c.bytes.size()) return false;
    }
    return a.Flush();
}

bool ReadK3dm(ON_BinaryArchive& a, K3dmFile& f, std::string& error) {
    f = K3dmFile();
    std::string why;
    if (ReadBody(a, f, why)) return true;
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
