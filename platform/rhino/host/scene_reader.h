// The headless host's scene files: JSON ("format": "kamscene", "version": 1) read into geometry
// ready for the document, or refused as a whole with a message naming the file and line.
//
//   {"format": "kamscene", "version": 1, "tolerance": 0.01 | null,
//    "layers": [{"name": "Curves", "visible": true}],
//    "objects": [{"id": "srfA", "layer": "Curves", "visible": true, "geometry": G}],
//    "materials": [M, ...]}
//
// Layers and objects may carry "colour": [r, g, b] (0..255); an object's own colour is its draw
// colour, else its layer's (black unless given). An object's "material": i names materials[i].
// M is {"name", "diffuse", "ambient", "emission", "specular", "reflection", "transparent" (colours),
// "transparency", "reflectivity" (0..1), "shine" (0..ON_Material::MaxShine()), "ior",
// "textures": [{"type": "bitmap" | "bump" | "transparency", "file": NAME, "on": true,
// "mode": "none" | "modulate" | "decal" | "blend", "blend_constant", "blend_a0" (0..1)}, ...]},
// every member but a texture's type and file optional. A texture's file is kept as written and not
// looked for: a missing file is the reader's of the document to find.
//
// G is {"type": T, ...} with T one of
//   point          "point": P
//   line           "points": [P, P]
//   polyline       "points": [P, P, ...]
//   nurbs_curve    "degree": d, "knots": [order + count - 2 values, of a finite span], "points": [P, ...]
//   nurbs_surface  "degree": [du, dv], "knots": [[...], [...]], "points": [[P, ...], ...] (rows along u)
//   mesh           "vertices": [P, ...], "faces": [[a, b, c] or [a, b, c, d], ...]
//                  "normals": [V, ...] (optional: one a vertex)
//                  "texture_coordinates": [[u, v], ...] (optional: one a vertex)
//   instance       "parts": [G, ...], "translate": P (optional)
//   extrusion      "profile": G (a curve), "path": [P, P], "caps": true | false (optional)
//   dot            "point": P, "text": a text that is not empty
//   brep           "from_surface": G (a surface: its brep form), or the brep listed:
//                  "surfaces": [G, ...], "curves3d": [G, ...], "curves2d": [C, ...],
//                  "vertices": [{"point": P, "tolerance": t}, ...],
//                  "edges": [{"vertices": [i, j], "curve": k, "domain": [t0, t1], "tolerance": t}, ...],
//                  "faces": [{"surface": k, "reversed": false,
//                             "loops": [{"type": "outer" | "inner", "trims": [T, ...]}, ...]}, ...]
//                  T is {"edge": i, "reversed": false, "curve": k, "tolerance": [in u, in v]} or, where
//                  the surface collapses to a point, a singular trim {"vertex": i, "curve": k, ...}.
//                  C is a line, polyline or nurbs_curve of the parameter plane, with points [u, v]
//                  ([u, v] or [u, v, w] in NURBS). Indices count from 0 in their arrays; tolerances,
//                  "domain" (the curve's whole one) and "reversed" may be left out. Trim types (boundary,
//                  seam, mated) follow from the edges' uses, iso kinds from the trims' curves. The brep
//                  must pass its IsValid (trims chain, outer loops counter-clockwise, inner ones
//                  clockwise, edges on their trims); a loop whose trims do not chain is named.
// P is [x, y, z] or, in NURBS points, [x, y, z, w] (Euclidean, with a weight). A member the format does not name is
// refused at every level. Layer names follow the document's layer table: not empty, without U+0000, and unlike each
// other and the first layer "Default" in more than the case of ASCII letters. An object without "layer" goes on
// "Default". Lines may end in CR, LF or CR LF, and a UTF-8 byte-order mark may lead.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/opennurbs/on_color.h"
#include "platform/opennurbs/on_material.h"
#include "platform/opennurbs/on_object.h"
#include "platform/opennurbs/on_point.h"

namespace kamhost {

struct SceneLayer {
    std::string name;
    bool visible = true;
    int line = 0;  // where the layer starts in its file
    bool has_colour = false;
    ON_Color colour;
};

struct SceneObject {
    std::string id;     // the object's name in scripts
    std::string layer;  // empty: the first layer
    int line = 0;       // where the object starts in its file
    bool visible = true;
    std::unique_ptr<ON_Geometry> geometry;            // null for an instance
    std::vector<std::unique_ptr<ON_Geometry>> parts;  // an instance's parts
    ON_3dVector translate;
    bool has_colour = false;  // the object's own draw colour, else its layer's
    ON_Color colour;
    int material = -1;  // an index into the scene's materials, -1 the default material
};

struct Scene {
    bool has_tolerance = false;  // "tolerance": null leaves the document's unset
    double tolerance = 0.0;
    std::vector<SceneLayer> layers;
    std::vector<SceneObject> objects;
    std::vector<ON_Material> materials;  // the document's material table, in order
    // "document": {"notes", "notes_visible", "created_by"}: the document's notes and creator name.
    std::string notes;
    bool notes_visible = false;
    std::string created_by;
};

// False, with scene left empty and error "FILE:LINE: what", when any part of the text is wrong.
KAM_PLATFORM_API bool ReadScene(const std::string& text, const std::string& file_name, Scene& scene,
                                std::string& error);

}  // namespace kamhost
