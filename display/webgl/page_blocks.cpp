// The frame style sheets and the page icon.
#include "display/webgl/page_blocks.h"

#include <cstdint>
#include <vector>

#include "core/base64.h"

namespace {

// The colours that tell the sheets apart.
struct Sheet {
    const char* body;        // body background
    const char* link;        // link, visited, active and focus colours
    const char* error_back;  // #ErrorText background and colour
    const char* error_text;
    const char* status;   // #STShadow colour
    const char* loading;  // #loading colour
    bool fullscreen;
};

std::string Build(const Sheet& s) {
    std::string t;
    t += "body {\n  font-family: arial, sans-serif;\n  color: white;\n  font-weight: 100;\n  background-color: ";
    t += s.body;
    t += ";\n}\nh2 { font-weight: 100; }\nh3 { font-weight: 100; }\nh4 { font-weight: 100; }\n";
    t += std::string("a:link, a:visited, a:active { text-decoration: none; color: ") + s.link + "; }\n";
    t += std::string("a:focus { text-decoration: none; color: ") + s.link + "; outline: 0px solid " + s.link + "; }\n";
    t += "a:hover { text-decoration: none; color: #ffffff; }\na img { border: none; }\n";
    const char* reflect =
        "-webkit-box-reflect: below 2px -webkit-gradient(linear, left top, left bottom, from(transparent), "
        "color-stop(0.5, transparent), to(rgba(255,255,255,0.12)));";
    if (s.fullscreen)
        t += "#Container {\n  background-color: #777777;\n  position: absolute;\n  left: 0%;\n  top: 0%;\n"
             "  width: 100%;\n  height: 100%;\n  border-width: 0px;\n}\n";
    else
        t += std::string(
                 "#Container {\n  background-color: #777777;\n  position: absolute;\n  left: 10%;\n  top: 18%;\n"
                 "  width: 80%;\n  height: 70%;\n  border-width: 6px;\n  border-style: solid;\n"
                 "  border-color: white;\n  ") +
             reflect + "\n}\n";
    t += "#GLCanvas { position: absolute; width: 100%; height: 100%; z-index: 3; }\n";
    t += "#Variants { position: absolute; top: 0px; left: 0px; width: 8%; height: 100%; z-index: 5;"
         " border-width: 0px 1px 0px 0px; border-style: solid; border-color: black; overflow-x: hidden;"
         " overflow-y: auto; }\n";
    t += "#Variant { position: relative; top: 5px; left: 5px; width: 85%; background-color: transparent;"
         " z-index: 6; margin-top: 5px; }\n";
    t += s.fullscreen ? "#HelpText { position: absolute; width: 80%; height: 80%; z-index: 2; text-align: left;"
                        " left: 10%; top: 10%; overflow: hidden; }\n"
                      : "#HelpText { position: absolute; width: 48%; height: 100%; z-index: 2; text-align: left;"
                        " left: 50%; overflow: hidden; }\n";
    t += std::string("#ErrorText { background-color: ") + s.error_back +
         "; position: absolute; bottom: 5%; width: 100%; z-index: 4; text-align: center; color: " + s.error_text +
         "; }\n";
    t += "#GLPreview { background-color: #777777; background-repeat: no-repeat; background-size: cover;"
         " background-position: center; display: block; position: absolute; width: 100%; height: 100%;"
         " z-index: 3; text-align: left; }\n";
    t += "#Icon { display: none; position: absolute; top: -6px; right: -6px; z-index: 5; }\n";
    t += "#Fold { display: none; position: absolute; top: -6px; right: -6px; z-index: 6; }\n";
    t += "#Edge { display: none; position: absolute; top: -6px; right: -6px; z-index: 4; }\n";
    const char* shadow = s.fullscreen ? " text-shadow: #555555 1px 1px 0px;" : "";
    t += std::string("#STShadow { position: absolute; width: 87%; bottom: 20px; left: 12%; text-align: left; color: ") +
         s.status + "; z-index: 4;" + shadow + " }\n";
    t += "#Logo { position: absolute; bottom: 8px; right: 12%; z-index: 4; }\n";
    t += std::string(
             "#LTShadow { position: absolute; width: 89%; height: 10%; top: 0px; left: 10%; text-align: left;"
             " z-index: 4;") +
         shadow + " }\n";
    t += std::string(
             "#TRL {\n  display: none;\n  position: fixed;\n  left: 0px;\n  top: 0px;\n"
             "  border-top: 100px solid black;\n  border-left: 50px solid transparent;\n"
             "  border-right: 50px solid transparent;\n  height: 0;\n  width: 100px;\n  opacity: 0.2;\n"
             "  filter: alpha(opacity = 20);\n  ") +
         reflect + "\n}\n";
    t += "#BX { display: none; position: fixed; width: 100%; height: 18%; left: 0px; top: 0px;"
         " background-color: black; opacity: 0.2; filter: alpha(opacity = 20); }\n";
    t += std::string("#loading { color: ") + s.loading +
         "; position: absolute; left: 50%; top: 50%; margin-top: -50px; margin-left: -100px; text-align: center; }\n";
    return t;
}

void Put16(std::vector<unsigned char>& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

}  // namespace

std::string KAM_PageStyleSheet(int frame_style) {
    static const Sheet sheets[4] = {
        {"#0e2b4d", "#aaaaaa", "#01162e", "#23487a", "#23487a", "#555555", false},  // Blue Frame
        {"#393836", "#dd6f00", "#1a1717", "#aaaaaa", "#aaaaaa", "#dd6f00", false},  // Grey Frame
        {"#0e2b4d", "#50bfcb", "#01162e", "#23487a", "#23487a", "#555555", false},  // Azur Frame
        {"#ffffff", "#777777", "#ffffff", "#777777", "#23487a", "#555555", true},   // Fullscreen
    };
    return Build(sheets[frame_style >= 0 && frame_style <= 3 ? frame_style : 0]);
}

const std::string& KAM_PageIconDataUrl() {
    // A 32 x 32 icon of 32-bit pixels: a blue disc on transparency, with its all-clear mask.
    static const std::string url = [] {
        const int n = 32;
        std::vector<unsigned char> b;
        Put16(b, 0), Put16(b, 1), Put16(b, 1);  // icon directory: one image
        const uint32_t bitmap = 40 + n * n * 4 + n * 4;
        b.push_back(n), b.push_back(n), b.push_back(0), b.push_back(0);
        Put16(b, 1), Put16(b, 32), Put32(b, bitmap), Put32(b, 22);
        Put32(b, 40), Put32(b, n), Put32(b, 2 * n), Put16(b, 1), Put16(b, 32);
        for (int i = 0; i < 6; ++i) Put32(b, 0);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int dx = 2 * x + 1 - n, dy = 2 * y + 1 - n;
                const bool inside = dx * dx + dy * dy <= (n - 2) * (n - 2);
                b.push_back(inside ? 0xB0 : 0), b.push_back(inside ? 0x50 : 0), b.push_back(inside ? 0x10 : 0);
                b.push_back(inside ? 0xFF : 0);
            }
        b.insert(b.end(), static_cast<size_t>(n) * 4, 0);  // the AND mask: the alpha decides
        std::string text(4 * ((b.size() + 2) / 3) + 1, '\0');
        if (!Base64Encode(b.data(), static_cast<int>(b.size()), text.data(), static_cast<int>(text.size())))
            return std::string("data:image/x-icon;base64,");
        text.pop_back();  // the NUL
        return "data:image/x-icon;base64," + text;
    }();
    return url;
}
