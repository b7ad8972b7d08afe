// The system report the about window writes for support requests: the plug-in, the host, the
// operating system, the processor and the graphics driver, probed afresh each time.
#pragma once

#include <cstdint>
#include <string>

struct KAM_SystemReport {
    std::string systemLines;   // eleven labelled lines, each ending in "\n"
    std::string graphicsText;  // the acceleration warning and the driver's strings
};

// The plug-in's folder and the version line's value, as the about window gives them.
KAM_SystemReport BuildSystemReport(const std::string& pluginFolder, const std::string& versionLine);
// The whole report text, with "\n" line ends.
std::string FormatSystemReport(const KAM_SystemReport& report, const std::string& hostText);

// The probes, each an 8-bit text (ISO-8859-1) unless said otherwise.
std::string GetGraphicsInfoText();
// The graphics text of the strings a context gave; driverLine "" when no driver was found.
std::string GraphicsInfoFromStrings(const std::string& version, const std::string& vendor, const std::string& renderer,
                                    const std::string& glsl, const std::string& extensions, bool renderbufferEntry,
                                    const std::string& driverLine);
std::string GetCpuBrandText();
std::string GetCpuSpecText();
struct KAM_ProcessorCounts {
    int cpus = 1, cores = 0, threads = 0;
    bool fromRecords = false;
};
KAM_ProcessorCounts GetProcessorCounts();
int CountSetBits(uint64_t mask);
bool HasAvxSupport();
std::string GetWindowsVersionText();
std::string GetDefaultMailClient();
std::string GetDefaultWebBrowser();
std::string GetHostNameText();
std::string GetUserNameText();
// 1 a member of the built-in Administrators, 0 not, -1 the question could not be asked.
int IsUserInAdminGroup();
