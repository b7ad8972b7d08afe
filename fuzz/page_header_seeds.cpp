// Writes seed inputs of the page header fuzz target into the folder given as the argument: a framed
// page with its snapshot, background and icon, a full-screen one, and pages cut or without a body.
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string png =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAAC0lEQVR42mNgAAIAAAUAAen63NgAAAAASUVORK5CYII=";
    const std::string head =
        "<!--\n     WebGL Model (KAM): Wing &amp; &#10;tail\n     Author: Ann\n     Date: Fri Dec 18 08:00:00 2026\n\n"
        "     Created using kamhost\n\n-->\n<!DOCTYPE html><html>\n<head><title>Wing</title></head>\n";
    const std::string body =
        "<body onload=\"initWebGL();\"><img style=\"width:100%;height:100%;\" src=\"data:image/png;base64," + png +
        "\"/>\n";
    const std::string shot =
        "<div id=\"GLPreview\" style=\"background-image:url('data:image/jpeg;base64," + png + "');\"></div>\n";
    const std::string icon = "<div id=\"Icon\"><img id=\"edge\"></div>\n";
    const std::string seeds[] = {
        head + body + shot + icon + "</body></html>\n",
        head + body + shot + "</body></html>\n",
        head + body + "<div id=\"GLPreview\" style=\"background-image:url('data:image/jpeg;base64," + png.substr(0, 40),
        head + shot,
    };
    int i = 0;
    for (const std::string& s : seeds) {
        std::ofstream out(std::string(argv[1]) + "/seed" + std::to_string(i++) + ".html",
                          std::ios::binary | std::ios::trunc);
        out << s;
        if (!out) return 1;
    }
    return 0;
}
