// The help folder through the main plug-in's resolver. A file of its own: the export plug-in links
// the shell's help and defines its own GetHelpFolder over the resolver that prefers its partner.
#include "ui/shell/help.h"

bool GetHelpFolder(ON_wString& docFolder, ON_wString& languageFolder) {
    docFolder = L"";
    languageFolder = L"";
    return ResolveHelpLocation(&docFolder, &languageFolder, nullptr);
}
