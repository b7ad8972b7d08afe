// `@dump geometry`: the exact geometry of document objects as a scene (scene_reader.h) that the
// scene reader reads back. Curves and surfaces come as their NURBS forms, weights kept; breps listed
// with one 2D curve per trim and one 3D curve per edge, in their own domains and directions; meshes
// with their vertices, faces and, where they have them, vertex normals. Numbers that are not finite
// are written null, which the reader then refuses.
#pragma once

#include <string>
#include <utility>
#include <vector>

class ON_Geometry;

namespace kamhost {

struct DumpedObject {
    std::string name;
    const ON_Geometry* geometry = nullptr;
};

// The scene text, or false with why naming the object that has no scene form (a surface in a brep
// whose NURBS form has other parameters: its trims would not fit it, or a kind scenes cannot hold).
bool GeometrySceneText(const std::vector<DumpedObject>& objects, double tolerance, std::string& text, std::string& why);

}  // namespace kamhost
