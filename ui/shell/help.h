// The plug-in's files found beside its library: the module folder, the toolbar files, the
// documentation folder and help language, and the two ways the plug-in opens its compiled help.
#pragma once

#include "platform/opennurbs/on_string.h"

// The folder of the loaded module of that name, without a trailing separator; empty when the
// module's file name cannot be read.
ON_wString GetPlugInModuleDirectory(const wchar_t* moduleName);

// Reads the first of the toolbar file beside the plug-in, in ..\..\Toolbars\ and in
// ..\..\..\Toolbars\ that the host reads, and shows its toolbar of that name. False when no file
// reads or the toolbar is missing (the file then stays loaded).
bool LoadPlugInToolbar(const wchar_t* plugInFile, const wchar_t* toolbarFile, const wchar_t* toolbarName);

// Fills the outputs given: the documentation folder (left unchanged without a recorded plug-in),
// the language folder and the language. Always true.
bool ResolveHelpLocation(ON_wString* docFolder, ON_wString* languageFolder, ON_wString* language);
// Both outputs set, each empty or ending in a backslash.
bool GetHelpFolder(ON_wString& docFolder, ON_wString& languageFolder);

inline constexpr const wchar_t* KAM_kHelpFileName = L"KAM_Plyra_help_.chm";
inline constexpr const wchar_t* KAM_kHelpUrlPrefix = L"mk:@MSITStore:";
inline constexpr const wchar_t* KAM_kModelingStartPage = L"::introModelingPlug-In.htm";
inline constexpr const wchar_t* KAM_kAnalysisStartPage = L"::introAnalysisPlug-In.htm";

// "mk:@MSITStore:" + documentation folder + language folder + the help file name.
ON_wString BuildHelpFileUrl();
// The compiled help with the display-topic command (the plug-in's help request).
void OpenPlugInHelp();
// The help file's start page with the table-of-contents command (the "Online Help" rows).
void OpenHelpStartPage(const wchar_t* page);
