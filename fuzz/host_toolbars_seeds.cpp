// Writes seed inputs of the toolbar fuzz target into the folder given as the argument: files the
// reader takes (comments, CR LF, a byte-order mark, several toolbars) and a few it refuses.
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string seeds[] = {
        "toolbar \"KAM Analysis\"\nbutton \"Curvature\" = ! TQCurvatureAnalysis\nbutton \"Sections\" = ! "
        "TQSectionAnalysis\n",
        "\xEF\xBB\xBF# tools\r\ntoolbar \"A\"\r\n\tbutton \"a = b\" = ! _Zoom _Factor 1.05\r\n\r\ntoolbar \"B\"\r\n",
        "toolbar \"T\"\nbutton \"x\" = ! X\ntoolbar \"t\"\n",
        "button \"early\" = ! X\n",
        "toolbar \"open\nbutton \"b\" = \n",
    };
    int i = 0;
    for (const std::string& s : seeds) {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i++) + ".tb",
                          std::ios::binary | std::ios::trunc);
        out << s;
        if (!out) return 1;
    }
    return 0;
}
