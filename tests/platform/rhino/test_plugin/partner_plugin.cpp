// A stand-in for the main plug-in that speaks an older page-parts protocol: it carries the main
// plug-in's id and its hidden command "TQWriteWebGL_Plyra", which refuses protocol 6. Asked for the
// parts anyway (protocol 0), it writes a marked "AnaWebGL" set into the temporary folder, so that a
// page showing the mark proves the export appended after a refused probe.
#include <cstdio>
#include <string>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_command.h"
#include "platform/rhino/rhino_get.h"
#include "platform/rhino/rhino_plugin.h"
#include "platform/windows/win_files.h"
#include "platform/windows/win_stdio.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

namespace {

ON_UUID Id(const char* text) {
    ON_UUID id;
    (void)ON_UuidFromString(text, id);  // the literals below are well formed
    return id;
}

class PartnerPlugIn : public CRhinoUtilityPlugIn {
public:
    // The main plug-in's id: the export plug-in looks it up by that alone.
    ON_UUID PlugInID() const override { return Id("8d2f4b61-0c3a-4e95-b7d8-1a6e5c9f2b47"); }
    const wchar_t* PlugInName() const override { return L"TestPartnerOldProtocol"; }
    const wchar_t* PlugInVersion() const override { return L"1.0"; }
    int OnLoadPlugIn() override { return 1; }
} the_partner;

bool WriteMarked(const std::wstring& folder, const wchar_t* name, const char* text) {
    std::FILE* f = WinFopen((folder + name).c_str(), L"wt");
    if (!f) return false;
    (void)std::fputs(text, f);
    return std::fclose(f) == 0;
}

class OldPartsCommand : public CRhinoTestCommand {
public:
    ON_UUID CommandUUID() const override { return Id("6a3c1f0e-2b4d-4c8e-9f10-0000000099aa"); }
    const wchar_t* EnglishCommandName() override { return L"TQWriteWebGL_Plyra"; }
    result RunCommand(const CRhinoCommandContext&) override {
        CRhinoGetInteger get;
        get.SetCommandPrompt(L"Protocol");
        (void)get.GetNumber();
        const int protocol = get.Number();
        RhinoApp().Print(L"old partner asked for protocol %d\n", protocol);
        if (protocol >= 1) return protocol <= 5 ? success : failure;
        wchar_t buffer[600] = {};
        if (GetTempPathW(600, buffer) == 0) return failure;
        const std::wstring folder = buffer;
        const bool written = WriteMarked(folder, L"AnaWebGL", "function oldPartnerMark(){};\n") &&
                             WriteMarked(folder, L"AnaWebGLDIV", "") && WriteMarked(folder, L"AnaWebGLTextures", "");
        return written ? success : failure;
    }
} the_old_parts;

}  // namespace
