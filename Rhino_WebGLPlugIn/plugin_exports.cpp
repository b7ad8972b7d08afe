// The library's exported entry points: the SDK versions and the developer's texts.
#include "platform/rhino/rhino_plugin.h"

KAM_RHINO_PLUG_IN_ENTRY_POINTS()

#define KAM_PLUG_IN_TEXT_EXPORT(name, text) \
    extern "C" __attribute__((visibility("default"))) const wchar_t* name(void) { return text; }

KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInDeveloperOrganization, L"Norvel Surface Systems")
KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInDeveloperAddress, L"Kestrel Yard 4\r\n20457 Harbour Town")
KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInDeveloperCountry, L"Germany")
KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInDeveloperPhone, L"+49 40 555 0100")
KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInDeveloperFax, L"+49 40 555 0101")
KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInDeveloperEmail, L"support@norvel.example")
KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInDeveloperWebsite, L"https://www.norvel.example")
KAM_PLUG_IN_TEXT_EXPORT(RhinoPlugInUpdateURL, L"")
