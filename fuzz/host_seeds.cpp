// Writes seed inputs of the host's scene and script fuzz targets into the folder given as the
// argument: the example scene and script, and a few small variants. Built twice, once per target.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
#else
        "@open \"a b.json\"\n!\n_Cmd 1 2,3 \"t\" Opt=1\n@move a 1,2,3\n# c\n3\n",
#endif
    };
    for (size_t i = 0; i < seeds.size(); ++i) {
        std::ofstream out(folder + "/seed-" + std::to_string(i), std::ios::binary);
        out << seeds[i];
    }
    return 0;
}
