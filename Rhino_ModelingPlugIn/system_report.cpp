// The system report's probes and text.
#include "Rhino_ModelingPlugIn/system_report.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/gl/gl_api.h"
#include "platform/gl/gl_wgl.h"
#include "platform/rhino/rhino_app.h"
#include "platform/windows/gdi/win_gdi.h"
#include "platform/windows/user/win_user_types.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_code_page.h"
#include "platform/windows/win_module.h"
#include "platform/windows/win_security.h"
#include "platform/windows/win_sockets.h"
#include "platform/windows/win_system_info.h"

namespace {

// UTF-16 names narrowed by their low bytes.
std::string LowBytes(const wchar_t* text) {
    std::string out;
    for (const wchar_t* c = text; c && *c; ++c) out += static_cast<char>(static_cast<unsigned>(*c) & 0xFF);
    return out;
}

std::string GlText(GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
}

// The OpenGL driver's file version, "Driver Version.......: a.b.c.d\n"; "" when none is found.
std::string DriverLine() {
    HMODULE modules[128];
    DWORD needed = 0;
    if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed)) return "";
    const DWORD count = std::min<DWORD>(needed / sizeof(HMODULE), 128);
    for (DWORD i = 0; i < count; ++i) {
        wchar_t base[256];
        if (!GetModuleBaseNameW(GetCurrentProcess(), modules[i], base, 256)) continue;
        if (!std::wcsstr(base, L".dll") && !std::wcsstr(base, L".DLL")) continue;
        if (!GetProcAddress(modules[i], "DrvGetProcAddress")) continue;
        wchar_t path[256];
        if (!GetModuleFileNameW(modules[i], path, 256)) return "";
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path, &handle);
        if (size == 0) return "";
        std::vector<unsigned char> block(size);
        if (!GetFileVersionInfoW(path, handle, size, block.data())) return "";
        void* fixed = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), L"\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) return "";
        const auto* f = static_cast<const VS_FIXEDFILEINFO*>(fixed);
        char text[96];
        std::snprintf(text, sizeof text, "Driver Version.......: %d.%d.%d.%d\n",
                      static_cast<int>(f->dwFileVersionMS >> 16), static_cast<int>(f->dwFileVersionMS & 0xFFFF),
                      static_cast<int>(f->dwFileVersionLS >> 16), static_cast<int>(f->dwFileVersionLS & 0xFFFF));
        return text;
    }
    return "";
}

std::string DefaultProgram(const wchar_t* association) {
    wchar_t name[360];
    DWORD length = 360;
    if (AssocQueryStringW(0, ASSOCSTR_FRIENDLYAPPNAME, association, L"open", name, &length) != S_OK) return "";
    return LowBytes(name);
}

}  // namespace

std::string GraphicsInfoFromStrings(const std::string& version, const std::string& vendor, const std::string& renderer,
                                    const std::string& glsl, const std::string& extensions, bool renderbufferEntry,
                                    const std::string& driverLine) {
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) major = minor = 0;
    std::string text;
    if (major > 1) {
        const bool all = extensions.find("texture_float") != std::string::npos &&
                         extensions.find("framebuffer_object") != std::string::npos &&
                         extensions.find("depth_texture") != std::string::npos && renderbufferEntry;
        if (!all) text += "Not all TQ Velloran features available !\n\n";
    } else {
        text += "Not all graphics features available !\n";
    }
    text += "Vendor Name..........: " + vendor + "\n";
    text += "GPU Name.............: " + renderer + "\n";
    text += "OpenGL Version.......: " + version + "\n";
    text += "GLSL Version.........: " + glsl + "\n";
    return text + driverLine;
}

std::string GetGraphicsInfoText() {
    (void)wglMakeCurrent(nullptr, nullptr);
    HWND window = CreateWindowExW(0, L"Static", L"Static", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HDC dc = window ? GetDC(window) : nullptr;
    const auto release = [&](HGLRC context) {
        if (context) {
            (void)wglMakeCurrent(nullptr, nullptr);
            (void)wglDeleteContext(context);
        }
        if (dc) (void)ReleaseDC(window, dc);
        if (window) (void)DestroyWindow(window);
    };
    PIXELFORMATDESCRIPTOR f{};
    f.nSize = sizeof f;
    f.nVersion = 1;
    f.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    f.iPixelType = PFD_TYPE_RGBA;
    f.cColorBits = 24;
    f.cDepthBits = 16;
    f.iLayerType = PFD_MAIN_PLANE;
    const int format = dc ? ChoosePixelFormat(dc, &f) : 0;
    if (format == 0 || !SetPixelFormat(dc, format, &f)) {
        release(nullptr);
        return "";
    }
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context)) {
        release(context);
        return "";
    }
    glBegin(GL_LINES);
    glEnd();
    const std::string version = GlText(GL_VERSION);
    int major = 0, minor = 0;
    if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) != 2) major = 0;
    // The extension test is made only for a version above 1.
    const std::string extensions = major > 1 ? GlText(GL_EXTENSIONS) : "";
    const bool entry = major > 1 && wglGetProcAddress("glIsRenderbufferEXT") != nullptr;
    const std::string text =
        GraphicsInfoFromStrings(version, GlText(GL_VENDOR), GlText(GL_RENDERER), GlText(GL_SHADING_LANGUAGE_VERSION),
                                extensions, entry, DriverLine());
    release(context);
    return text;
}

std::string GetCpuBrandText() {
    int regs[12] = {};
    for (int i = 0; i < 3; ++i) __cpuid(regs + 4 * i, static_cast<int>(0x80000002u) + i);
    char raw[49] = {};
    std::memcpy(raw, regs, 48);
    std::string out;
    for (size_t i = 0; i < 48 && raw[i]; ++i) {
        if (i > 0 && raw[i] == ' ' && !out.empty() && out.back() == ' ') continue;
        out += raw[i];
    }
    return out;
}

int CountSetBits(uint64_t mask) {
    int n = 0;
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

KAM_ProcessorCounts GetProcessorCounts() {
    KAM_ProcessorCounts counts;
    using Query = BOOL (*)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, DWORD*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32");
    const FARPROC entry = kernel ? GetProcAddress(kernel, "GetLogicalProcessorInformation") : nullptr;
    if (entry) {
        Query query = nullptr;
        std::memcpy(&query, &entry, sizeof query);
        std::vector<unsigned char> buffer;
        DWORD length = 0;
        bool done = false;
        for (int attempt = 0; attempt < 8 && !done; ++attempt) {
            if (query(buffer.empty() ? nullptr : reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION>(buffer.data()),
                      &length)) {
                done = true;
            } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && length > 0 && length < (1u << 24)) {
                buffer.assign(length, 0);
            } else {
                break;
            }
        }
        if (done) {
            counts.cpus = 0;
            constexpr size_t record = sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
            for (size_t at = 0; at + record <= length; at += record) {
                SYSTEM_LOGICAL_PROCESSOR_INFORMATION r;
                std::memcpy(&r, buffer.data() + at, record);
                if (r.Relationship == RelationProcessorPackage) ++counts.cpus;
                if (r.Relationship == RelationProcessorCore) {
                    ++counts.cores;
                    counts.threads += CountSetBits(r.ProcessorMask);
                }
            }
            counts.fromRecords = true;
            return counts;
        }
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    counts.cpus = 1;
    counts.cores = counts.threads = static_cast<int>(info.dwNumberOfProcessors);
    return counts;
}

bool HasAvxSupport() {
    int r[4] = {};
    __cpuid(r, 1);
    const bool xsave = (r[2] & (1 << 27)) != 0, avx = (r[2] & (1 << 28)) != 0;
    return xsave && avx && (_xgetbv(0) & 6) == 6;
}

std::string GetCpuSpecText() {
    const KAM_ProcessorCounts c = GetProcessorCounts();
    char text[96];
    std::snprintf(text, sizeof text, "CPUs %d, COREs %d, THREADs %d", c.cpus, c.cores, c.threads);
    std::string out = text;
    int r[4] = {};
    __cpuid(r, 1);
    if (r[3] & (1 << 25)) {
        out += ", SSE";
        if (r[3] & (1 << 26)) {
            out += ", SSE2";
            if (r[2] & 1) out += ", SSE3";
        }
    }
    if (HasAvxSupport()) out += ", AVX";
    return out;
}

std::string GetWindowsVersionText() {
    OSVERSIONINFOEXW v{};
    v.dwOSVersionInfoSize = sizeof v;
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&v))) return "";
    SYSTEM_INFO si{};
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel && GetProcAddress(kernel, "GetNativeSystemInfo"))
        GetNativeSystemInfo(&si);
    else
        GetSystemInfo(&si);
    if (v.dwPlatformId != VER_PLATFORM_WIN32_NT || v.dwMajorVersion <= 4) return "";
    const bool workstation = v.wProductType == VER_NT_WORKSTATION;
    const WORD suite = v.wSuiteMask;
    const WORD arch = si.wProcessorArchitecture;
    std::string out;
    if (v.dwMajorVersion == 6) {
        if (v.dwMinorVersion == 0) out += workstation ? "Windows Vista " : "Windows Server 2008 ";
        if (v.dwMinorVersion == 1) out += workstation ? "Windows 7 " : "Windows Server 2008 R2 ";
    } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2) {
        if (GetSystemMetrics(SM_SERVERR2))
            out += "Windows Server 2003 R2 ";
        else if (suite & VER_SUITE_STORAGE_SERVER)
            out += "Windows Storage Server 2003 ";
        else if (workstation && arch == PROCESSOR_ARCHITECTURE_AMD64)
            out += "Windows XP Professional x64 Edition ";
        else
            out += "Windows Server 2003 ";
        if (!workstation) {
            if (arch == PROCESSOR_ARCHITECTURE_IA64) {
                if (suite & VER_SUITE_DATACENTER)
                    out += "Datacenter Edition for Itanium-based Systems ";
                else if (suite & VER_SUITE_ENTERPRISE)
                    out += "Enterprise Edition for Itanium-based Systems ";
            } else if (arch == PROCESSOR_ARCHITECTURE_AMD64) {
                if (suite & VER_SUITE_DATACENTER)
                    out += "Datacenter x64 Edition ";
                else if (suite & VER_SUITE_ENTERPRISE)
                    out += "Enterprise x64 Edition ";
                else
                    out += "Standard x64 Edition ";
            } else {
                if (suite & VER_SUITE_COMPUTE_SERVER)
                    out += "Compute Cluster Edition ";
                else if (suite & VER_SUITE_DATACENTER)
                    out += "Datacenter Edition ";
                else if (suite & VER_SUITE_ENTERPRISE)
                    out += "Enterprise Edition ";
                else if (suite & VER_SUITE_BLADE)
                    out += "Web Edition ";
                else
                    out += "Standard Edition ";
            }
        }
    } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1) {
        out += "Windows XP ";
        out += (suite & VER_SUITE_PERSONAL) ? "Home Edition " : "Professional ";
    } else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) {
        out += "Windows 2000 ";
        if (workstation)
            out += "Professional ";
        else if (suite & VER_SUITE_DATACENTER)
            out += "Datacenter Server ";
        else if (suite & VER_SUITE_ENTERPRISE)
            out += "Advanced Server ";
        else
            out += "Server ";
    }
    if (v.szCSDVersion[0]) out += LowBytes(v.szCSDVersion);
    return out;
}

std::string GetDefaultMailClient() { return DefaultProgram(L"mailto"); }

std::string GetDefaultWebBrowser() {
    const std::string http = DefaultProgram(L"http");
    if (http.empty()) return "";
    const std::string html = DefaultProgram(L".html");
    return !html.empty() && html != http ? http + ", .html: " + html : http;
}

std::string GetHostNameText() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return "";
    char name[128] = {};
    const bool ok = gethostname(name, static_cast<int>(sizeof name)) == 0;
    (void)WSACleanup();
    return ok ? std::string(name, strnlen(name, sizeof name)) : "";
}

std::string GetUserNameText() {
    wchar_t name[256];
    DWORD size = 256;
    if (!GetUserNameW(name, &size)) return "";
    char narrow[512];
    const int n = WideCharToMultiByte(CP_ACP, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
    return n > 0 ? std::string(narrow) : "";
}

int IsUserInAdminGroup() {
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return -1;
    alignas(8) unsigned char buffer[4096];
    DWORD size = 0;
    const BOOL read = GetTokenInformation(token, TokenGroups, buffer, sizeof buffer, &size);
    (void)CloseHandle(token);
    if (!read) return -1;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                  &admins))
        return -1;
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer);
    int member = 0;
    for (DWORD i = 0; i < groups->GroupCount; ++i)
        if (EqualSid(groups->Groups[i].Sid, admins)) member = 1;
    (void)FreeSid(admins);
    return member;
}

KAM_SystemReport BuildSystemReport(const std::string& pluginFolder, const std::string& versionLine) {
    KAM_SystemReport r;
    std::string& s = r.systemLines;
    const std::string& folder = pluginFolder;
    char rhino[32];
    std::snprintf(rhino, sizeof rhino, "V%dSR%d", RhinoApp().ExeVersion(), RhinoApp().ExeServiceRelease());
    s += "Plugin Dir...........: " + folder + "\n";
    s += "Plugin Version.......: " + versionLine + "\n";
    s += std::string("Rhino Version........: ") + rhino + "\n";
    s += "Windows Version......: " + GetWindowsVersionText() + " - 64bit\n";
    s += "Mail Client..........: " + GetDefaultMailClient() + "\n";
    s += "Web Browser..........: " + GetDefaultWebBrowser() + "\n";
    s += "CPU..................: " + GetCpuBrandText() + "\n";
    s += "CPU Spec.............: " + GetCpuSpecText() + "\n";
    s += "Host.................: " + GetHostNameText() + "\n";
    s += "User.................: " + GetUserNameText() + "\n";
    s += std::string("Admin Privileges.....: ") + (IsUserInAdminGroup() == 1 ? "yes" : "No") + "\n";
    if (!RhinoApp().AppSettings().OpenGLSettings().m_bHardwareAcceleration)
        r.graphicsText += "Hardware Acceleration disabled !!\n";
    r.graphicsText += GetGraphicsInfoText();
    return r;
}

std::string FormatSystemReport(const KAM_SystemReport& report, const std::string& hostText) {
    return "System information:\n\n" + report.systemLines + "Binary compiled for..: " + hostText +
           "\n\n\nGraphics information:\n\n" + report.graphicsText + "\n\n";
}
