// Writes seed inputs of the parameter stream fuzz target into the folder given as the argument: the
// lists of the round-trip tests, and object-list records.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/binary_writer.h"
#include "tests/support/parameter_fixtures.h"

namespace {

void Save(const std::string& folder, const std::string& name, char selector, const std::string& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(selector);
    out << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (bool filled : {true, false}) {
        KAM_ParameterList_ptr list = parameter_fixture::EveryStorageList(filled);
        const std::string bytes = parameter_fixture::Record(*list);
        Save(folder, filled ? "every-filled" : "every-default", 0, bytes);
        Save(folder, filled ? "every-filled-pipe" : "every-default-pipe", char(128), bytes);
        list->Invalidate();
    }
    // An object-list record body: the count, then second and element UUID texts.
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    writer.WriteInt(2);
    for (int i = 0; i < 2; ++i) {
        writer.WriteBytes("00000000-0000-0000-0000-000000000000", 36);
        writer.WriteBytes("6f1c2d3e-4a5b-4c6d-8e7f-901a2b3c4d5e", 36);
    }
    Save(folder, "objects", 1, out.str());
    Save(folder, "objects-pipe", char(129), out.str());
    return 0;
}
