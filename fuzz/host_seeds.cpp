// Writes seed inputs of the host's scene and script fuzz targets into the folder given as the
// argument: the example scene and script, and a few small variants. Built twice, once per target.
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A literal's bytes, zero bytes included.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string folder = argv[1];
    std::ifstream in(std::string(KAM_SOURCE_DIR) + "/examples/" + KAM_SEED_EXAMPLE, std::ios::binary);
    std::stringstream example;
    example << in.rdbuf();
    const std::vector<std::string> seeds = {
        example.str(),
#ifdef KAM_SEED_SCENE
        R"({"format": "kamscene", "version": 1, "tolerance": null, "objects": [
  {"id": "i", "geometry": {"type": "instance", "translate": [0, 0, 1],
   "parts": [{"type": "point", "point": [1, 2, 3]}, {"type": "line", "points": [[0, 0, 0], [1, 0, 0]]}]}},
  {"id": "m", "geometry": {"type": "mesh", "vertices": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "faces": [[0, 1, 2]]}}]})",
        R"({"format": "kamscene", "version": 1, "objects": [
  {"id": "b", "geometry": {"type": "brep", "from_surface": {"type": "nurbs_surface", "degree": [1, 1],
   "knots": [[0, 1], [0, 1]], "points": [[[0, 0, 0], [0, 1, 0]], [[1, 0, 0], [1, 1, 1]]]}}},
  {"id": "e", "geometry": {"type": "extrusion", "caps": true, "path": [[0, 0, 0], [0, 0, 2]],
   "profile": {"type": "polyline", "points": [[3, 0, 0], [4, 0, 0], [4, 1, 0], [3, 0, 0]]}}}]})",
        // Knots each finite whose span is not, beside a curve a trillion units out.
        R"({"format": "kamscene", "version": 1, "objects": [
  {"id": "k", "geometry": {"type": "nurbs_curve", "degree": 1, "knots": [-1e308, 1e308], "points": [[0, 0, 0], [1, 0, 0]]}},
  {"id": "f", "geometry": {"type": "nurbs_curve", "degree": 1, "knots": [0, 1], "points": [[1e12, 0, 0], [1e12, 1, 0]]}}]})",
        // A listed brep: a triangle of the plane, the trim of its long side rational.
        R"({"format": "kamscene", "version": 1, "objects": [
  {"id": "t", "geometry": {"type": "brep",
   "surfaces": [{"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
                 "points": [[[0, 0, 0], [0, 1, 0]], [[1, 0, 0], [1, 1, 0]]]}],
   "curves3d": [{"type": "line", "points": [[0, 0, 0], [1, 0, 0]]}, {"type": "line", "points": [[1, 0, 0], [0, 1, 0]]},
                {"type": "polyline", "points": [[0, 1, 0], [0, 0.5, 0], [0, 0, 0]]}],
   "curves2d": [{"type": "line", "points": [[0, 0], [1, 0]]},
                {"type": "nurbs_curve", "degree": 2, "knots": [0, 0, 1, 1], "points": [[1, 0], [0.5, 0.5, 2], [0, 1]]},
                {"type": "polyline", "points": [[0, 1], [0, 0.5], [0, 0]]}],
   "vertices": [{"point": [0, 0, 0]}, {"point": [1, 0, 0], "tolerance": 1e-6}, {"point": [0, 1, 0]}],
   "edges": [{"vertices": [0, 1], "curve": 0}, {"vertices": [1, 2], "curve": 1, "tolerance": 1e-6},
             {"vertices": [2, 0], "curve": 2, "domain": [0, 2]}],
   "faces": [{"surface": 0, "reversed": false, "loops": [{"type": "outer", "trims": [
     {"edge": 0, "curve": 0}, {"edge": 1, "curve": 1, "tolerance": [1e-6, 1e-6]}, {"edge": 2, "curve": 2}]}]}]}}]})",
        // Two faces sharing an edge (mated trims), one reversed, with a singular trim; the second loop does not chain.
        R"({"format": "kamscene", "version": 1, "objects": [
  {"id": "m", "geometry": {"type": "brep",
   "surfaces": [{"type": "nurbs_surface", "degree": [1, 1], "knots": [[0, 1], [0, 1]],
                 "points": [[[0, 0, 0], [0, 1, 0]], [[1, 0, 0], [1, 1, 0]]]}],
   "curves3d": [{"type": "line", "points": [[0, 0, 0], [1, 1, 0]]}, {"type": "line", "points": [[1, 1, 0], [0, 0, 0]]}],
   "curves2d": [{"type": "line", "points": [[0, 0], [1, 1]]}, {"type": "line", "points": [[1, 1], [0, 0]]},
                {"type": "line", "points": [[1, 1], [0.5, 0]]}],
   "vertices": [{"point": [0, 0, 0]}, {"point": [1, 1, 0]}],
   "edges": [{"vertices": [0, 1], "curve": 0}, {"vertices": [1, 0], "curve": 1}],
   "faces": [{"surface": 0, "loops": [{"type": "outer", "trims": [{"edge": 0, "curve": 0}, {"edge": 1, "curve": 1}]}]},
             {"surface": 0, "reversed": true, "loops": [{"type": "outer", "trims": [{"edge": 0, "reversed": true, "curve": 2},
              {"vertex": 0, "curve": 0}]}]}]}}]})",
#else
        "@open \"a b.json\"\n!\n_Cmd 1 2,3 \"t\" Opt=1\n@move a 1,2,3\n# c\n3\n",
        // Bytes that are not UTF-8, in a word, in quoted text, as UTF-16 and as binary.
        "@open scene.json\n@select caf\xE9\n",
        "@open scene.json\n@expect printed \"caf\xE9\"\n",
        Bytes("\xFF\xFE@\0o\0p\0e\0n\0 \0s\0c\0e\0n\0e\0.\0j\0s\0o\0n\0\n\0"),
        Bytes("@expect objects 0\n\0\x01\x80\xFE\xFF\xC0\xAF\xED\xA0\x80\n"),
        // Scenes of the fixture folder: good, broken and not files at all.
        "@open latin1.json\n",
        "@open utf16.json\n",
        "@open binary.json\n",
        "@open folder.json\n",
        "@open small.json\n@expect objects 1\n@open bom.json\n@open cr.json\n@layer L off\n@dump events e.json\n@dump "
        "doc d.json\n",
        // Documents saved, opened and merged; command lines and cancels with no plug-in loaded.
        "@open scene.json\n@hide arc\n@save a.k3dm\n@open a.k3dm\n@merge a.k3dm\n@autosave\n@save b.k3dm selected\n",
        "! Nope 1 2\n!\n@dlg \"Panel\" click OK\n@open missing.k3dm\n",
        // The getters: picks with components and points, preselection, clicks, drags, strokes, keys.
        "@open scene.json\n@view Top\nFuzzPick\n@pick arc\n@pick dome.face 0 at 1,1,0\n@pick dome.edge 3\n@enter\n"
        "@select arc dome\nFuzzPick\nFuzzPoint\n5,1,3\nFuzzPoint\n@pick arc at 4,1,0\nFuzzPoint\n@mouse down 400 300\n",
        "@view Top\nFuzzStroke\n@drag 0:10,10 20:30,30 40:50,50\nFuzzStroke\n@stroke 0:1,1 10:2,2\n@mouse up 3 3\n"
        "@key press shift\n@key down ctrl\nFuzzPick\nescape\n@key up ctrl\nFuzzPoint\n@key press escape\n"
        "FuzzPoint\n! FuzzPick\n@pick nobody\n",
        // Modal answers with no box or popup open, of every form, and time for the timers.
        "@msgbox yes\n@msgbox IDCANCEL\n@msgbox 7\n@popup \"Shape > Angle\"\n@popup dismiss\n@popup\n@wait 250\n",
        // Line ends: CR only, CR LF, and a byte-order mark.
        "\xEF\xBB\xBF@open scene.json\r@expect objects 7\r\n@hide arc\r@undo\n@expect visible arc\r",
#endif
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder + "/seed-" + std::to_string(i), std::ios::binary);
        out << seeds[i];
    }
    return 0;
}
