// The host's document file, `.k3dm`: the document's settings, layers and live objects, then one chunk
// per plug-in, in the archive values of platform/opennurbs (the layout is in ARCHIVE.md there,
// "Documents"). Reading is all or nothing: a refused file leaves the output empty, so that an open
// never loads half a document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/on_3dm_attributes.h"
#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_point.h"

class CRhinoDoc;

namespace kamhost {

struct K3dmLayer {
    ON_wString name;
    bool visible = true;
};

struct K3dmObject {
    ON_3dmObjectAttributes attributes;                // id, name, layer and visibility are kept
    std::unique_ptr<ON_Geometry> geometry;            // null for a block instance
    std::vector<std::unique_ptr<ON_Geometry>> parts;  // an instance's parts, in place
    ON_Xform xform;
};

struct K3dmChunk {
    ON_UUID plugin;
    std::vector<unsigned char> bytes;
};

struct K3dmFile {
    bool has_tolerance = false;
    double tolerance = 0.0;
    std::vector<K3dmLayer> layers;  // the first is the document's layer 0
    std::vector<K3dmObject> objects;
    std::vector<K3dmChunk> chunks;
};

// The leading bytes of every .k3dm file, and the version this host writes and reads.
inline constexpr char kK3dmMagic[8] = {'K', 'A', 'M', 'K', '3', 'D', 'M', '\n'};
inline constexpr int kK3dmVersion = 2;

// Whether a read compares each record's CRC-32: a file is opened with the check; the fuzz target reads
// without it, so that its changed bytes reach the record readers.
enum class K3dmChecksums { check, ignore };

// False when a write fails, or for an object the format cannot hold.
KAM_PLATFORM_API bool WriteK3dm(const K3dmFile& file, ON_BinaryArchive& archive);
// False, with the reason and the output empty, for another format or version, a record whose CRC-32
// does not match ("damaged at object 3 ..."), a truncated file, bytes after the end, a count or length
// beyond what is left, an unknown class, invalid geometry, a layer index out of range, a layer name the
// layer table refuses, or an id held twice. Linear in the file's size.
KAM_PLATFORM_API bool ReadK3dm(ON_BinaryArchive& archive, K3dmFile& file, std::string& error,
                               K3dmChecksums checksums = K3dmChecksums::check);
// The document's settings, layers and live objects (only the selected ones when asked); false for
// an object kind the format does not hold.
KAM_PLATFORM_API bool K3dmFromDocument(CRhinoDoc& doc, bool selected_only, K3dmFile& file, std::string& error);

}  // namespace kamhost
