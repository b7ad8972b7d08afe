// Writes seed inputs of the INI fuzz target into the folder given as the argument.

#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const char* seeds[] = {
        "[settings]\r\nUseShading=1\r\nRatio=0.500000\r\nList=1;;2;;3;;\r\n",
        "; comment\r\n[Language]\r\nOnlineHelpLanguage=de\r\n\r\n[settings]\r\nk = \"quoted\" \r\n",
        "[a]\nk=1\nk=2\n[A]\nj=3\nbroken line\n=orphan\n[b\nx=caf\xe9\r",
        "top=1\r\n[]\r\n e = mpty \r\n[s]]\r\nk==v=w",
    };
    int i = 0;
    for (const char* seed : seeds) std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(i++), std::ios::binary) << seed;
    return 0;
}
