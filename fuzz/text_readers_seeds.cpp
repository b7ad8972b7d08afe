// Writes seed inputs of the text readers' fuzz target into the folder given as the argument: each
// is the reader's index in the target's table, then its input.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The indices of the target's readers.
enum Reader : char { kProfile, kSettings, kResourceBundle, kPaths, kLocale, kUuid, kTypedArchive };

void Put(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }
void Put(std::string& out, double value) { out.append(reinterpret_cast<const char*>(&value), 8); }

// A knot vector as the typed archive holds it: degree, knot count, knots.
void PutKnots(std::string& out, int degree, const std::vector<double>& knots) {
    Put(out, int32_t(degree));
    Put(out, int32_t(knots.size()));
    for (double k : knots) Put(out, k);
}

std::string KnotVectorSeed() {
    std::string out(1, '\0');  // even: a knot vector
    PutKnots(out, 3, {0, 0, 0, 0.5, 1, 1, 1});
    return out;
}

std::string SurfaceSeed(bool rational) {
    std::string out(1, '\1');  // odd: a surface
    PutKnots(out, 2, {0, 0, 1, 1});
    PutKnots(out, 1, {0, 2});
    out += rational ? '\1' : '\0';
    const int stride = rational ? 4 : 3, count = 3 * 2 * stride;
    Put(out, int32_t(count));
    for (int i = 0; i < count; ++i) Put(out, (i % stride == 3) ? 1.0 + 0.1 * i : 0.25 * i - 1.0);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    struct Seed {
        char reader;
        std::string input;
    };
    const Seed seeds[] = {
        {kProfile, "[settings]\r\nUseShading=1\r\nRatio=0.500000\r\nList=1;;2;;3;;\r\n"},
        {kProfile, "; comment\r\n[Language]\r\nOnlineHelpLanguage=de\r\n\r\n[settings]\r\nk = \"quoted\" \r\n"},
        {kProfile, "[a]\nk=1\nk=2\n[A]\nj=3\nbroken line\n=orphan\n[b\nx=caf\xe9\r"},
        {kProfile, "top=1\r\n[]\r\n e = mpty \r\n[s]]\r\nk==v=w"},
        {kSettings,
         "[settings]\r\ni=42\r\nd=2.5\r\nbig=1e999\r\nn=nan\r\nl=1;;2.5;;x;;;;\r\ns=a;;b;;\r\n"
         "[sec]\r\ni=-7\r\nd=-3e+14\r\n"},
        {kResourceBundle,
         "# bundle\nTitle = Fl\xe4"
         "che\nEmpty=\n= no key\nno equals\nkey = a = b # note\n"},
        {kPaths, "C:\\Users\\u\\AppData\\Roaming\\Norvel\\x.ini"},
        {kPaths, "../a/./b//c/..\\d"},
        {kLocale, "de_ch"},
        {kLocale, "EN_us"},
        {kUuid, "0123abcd-89AB-4def-8001-020304050607"},
        {kTypedArchive, KnotVectorSeed()},
        {kTypedArchive, SurfaceSeed(false)},
        {kTypedArchive, SurfaceSeed(true)},
    };
    int i = 0;
    for (const Seed& seed : seeds) {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i++), std::ios::binary);
        out.put(seed.reader);
        out << seed.input;
    }
    return 0;
}
